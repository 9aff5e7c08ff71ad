// /File/Export Tile Set... of the Memory window: the dialog's choice, the file dialog for the
// PNG's name, the Replace question for every file the export would replace, and the export.
#include "memory/memory_export.h"

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/change.h"
#include "app/dialogs.h"
#include "app/view_widget.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "formats/tileset_export.h"
#include "memory/memory.h"
#include "memory/memory_state.h"

static GtkWidget* file_dialog = nullptr;  // names the PNG
static TilesetChoice pending_choice;       // the dialog's choice, while the PNG is named
static std::string pending_png;           // the PNG's name, while the Replace question is asked

// The top-left area the tiles are cut from: the file's own size while everything outside it is
// still the margin it was read with (a 256x128 tile set gives 256x128 of tiles, not the square
// sheet's empty rows as well), else the whole sheet.
static void cut_area(int* width, int* height) {
    const FileIdentity& file = document.sheet_file;
    *width = document.sheet.width;
    *height = document.sheet.height;
    if (file.named == 1 && file.width > 0 && file.height > 0 && DOCUMENT_FILE_FIT(file, document.sheet) == FILE_FITS) {
        *width = file.width;
        *height = file.height;
    }
}

static bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int MEMORY_EXPORT_TILESET(const char* png, const TilesetChoice& choice) {
    COMMON_FORGET_FAIL();
    const TilesetFiles files = TILESET_FILES_FOR(png ? png : "", choice.tsx, choice.tsj, choice.tres);
    int width = 0, height = 0;
    cut_area(&width, &height);
    std::vector<std::string> written;
    const int exported = TILESET_EXPORT(document.sheet, width, height, choice.layout, shared.background, files, &written);
    // A file written over the sheet's own file no longer holds the sheet.
    unsigned changes = 0;
    for (const std::string& path : written) changes |= DOCUMENT_NOTE_FILE_WRITTEN(path.c_str());
    if (!exported) DIALOG_SHOW_FAILURE(memory.window);
    if (changes) CHANGE_NOTIFY(changes);
    return exported;
}

static void export_pending() { MEMORY_EXPORT_TILESET(pending_png.c_str(), pending_choice); }

GtkWidget* MEMORY_TILESET_FILE_DIALOG() { return file_dialog; }

// ---- GTK callbacks

// OK of the file dialog: one Replace question names the first file that exists and, below it,
// the others the export would replace too.
static void file_ok(GtkWidget*) {
    pending_png = gtk_file_selection_get_filename(GTK_FILE_SELECTION(file_dialog));
    const std::string& png = pending_png;
    gtk_widget_hide(file_dialog);
    const TilesetFiles files = TILESET_FILES_FOR(png, pending_choice.tsx, pending_choice.tsj, pending_choice.tres);
    // The PNG first: it is the name the user gave.
    std::vector<std::string> there;
    if (exists(png)) there.push_back(png);
    for (const std::string* path : {&files.tsx, &files.tsj, &files.tres})
        if (!path->empty() && exists(*path)) there.push_back(*path);
    std::string detail;
    for (size_t i = 1; i < there.size(); i++) {
        const size_t slash = there[i].rfind('/');
        gchar* name = g_filename_display_name(there[i].c_str() + (slash == std::string::npos ? 0 : slash + 1));
        detail += std::string(detail.empty() ? "The export also replaces \"" : ", \"") + name + "\"";
        g_free(name);
    }
    if (!detail.empty()) detail += ".";
    DIALOG_ASK_REPLACE(memory.window, there.empty() ? png.c_str() : there[0].c_str(), detail.c_str(), export_pending);
}

static void file_cancel(GtkWidget*) { gtk_widget_hide(file_dialog); }

// Export in the dialog: the PNG's name next, in the sheet's folder the first time, then with
// the name given last selected so that typing replaces it.
static void layout_chosen(const TilesetChoice& choice) {
    pending_choice = choice;
    if (!file_dialog) {
        file_dialog = VIEW_FILE_DIALOG("Export Tile Set PNG Image", G_CALLBACK(file_ok), G_CALLBACK(file_cancel));
        g_signal_connect(file_dialog, "destroy", G_CALLBACK(gtk_widget_destroyed), &file_dialog);
        if (document.sheet_file.folder[0]) DIALOG_SET_FILE_NAME(file_dialog, document.sheet_file.folder);
    }
    DIALOG_SHOW_FILE(file_dialog);
}

void MEMORY_FILE_EXPORT_TILESET(gpointer, guint, GtkWidget*) {
    TILESET_DIALOG_SHOW(memory.window, document.tile.width, document.tile.height, layout_chosen);
}
