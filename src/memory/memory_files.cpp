// The Memory window's file commands: the open and save dialogs, Save, Revert, and loading
// an image file into the sheet.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/change.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "editor/editor.h"
#include "formats/image.h"
#include "formats/png.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"

// file_path and file_dir hold 255 characters. A longer path is refused rather than cut,
// because a cut path names another file, which a later Save would write.
static int path_fits(const char* operation, const char* path) {
    const size_t length = strlen(path);
    if (length < sizeof memory.file_path) return 1;
    return COMMON_FAIL("%s: Path too long (%zu characters, at most %zu).\n", operation, length,
                       sizeof memory.file_path - 1);
}

// The sheet's file becomes path, which fits in file_path.
static void remember_file(const char* path) {
    char copy[sizeof memory.file_path];
    snprintf(copy, sizeof copy, "%s", path);  // path may be file_path itself
    memcpy(memory.file_path, copy, sizeof copy);
    COMMON_PATH_DIRECTORY(copy, memory.file_dir);
    memory.has_file = 1;
}

static void set_dialog_name(GtkWidget* dialog, const char* name) {
    if (dialog) gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), name);
}

int MEMORY_LOAD(const char* path) {
    if (!path || !path_fits("MEMORY_LOAD", path)) return 0;
    int width, height, channels, readers;
    uint8_t* pixels = nullptr;
    if (!COMMON_LOAD_IMAGE(path, &width, &height, &channels, &pixels, &readers)) return 0;
    // On failure the conversion has freed the buffer and said why.
    if (!COMMON_REFORMAT_IMAGE(&width, &height, &channels, &pixels)) return 0;
    Canvas& s = memory.sheet;
    // The view for the new size comes first: without it nothing changes.
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_VIEW_BYTES(width, height, s.zoom));
    if (!view) {
        free(pixels);
        return COMMON_FAIL("MEMORY_LOAD: Out of memory error.\n");
    }

    remember_file(path);
    if (readers == READER_PNG) {
        memory.save_direct = 1;
        set_dialog_name(memory.save_dialog, memory.file_path);
    } else {
        memory.save_direct = 0;  // Save asks for a new name, starting in the file's folder
        set_dialog_name(memory.save_dialog, memory.file_dir);
    }

    unsigned changes = CHANGE_SHEET_PIXELS | CHANGE_SHEET_SIZE | CHANGE_SHEET_STATUS;
    if (width != s.width || height != s.height) {
        MEMORY_MARK_SIZE(width);
        // The tile goes to the top-left cell, which lies inside any sheet (a sheet smaller
        // than the tile holds its top-left part).
        if (s.child) {
            s.child->x = 0;
            s.child->y = 0;
            s.child->tile_index = 0;
        }
        changes |= CHANGE_TILE_PLACE;
    }
    free(s.data);
    free(s.view);
    s.data = pixels;
    s.view = view;
    s.width = width;
    s.height = height;
    MEMORY_SET_MODIFIED(0);  // the sheet is the file's now
    CHANGE_NOTIFY(changes);
    return 1;
}

int MEMORY_SAVE(const char* path) {
    // An empty name (the dialog gives one for a folder it cannot enter) could not be tried again.
    if (!path || !path[0]) return COMMON_FAIL("MEMORY_SAVE: No file name given.\n");
    if (!path_fits("MEMORY_SAVE", path)) return 0;
    const Canvas& s = memory.sheet;
    const int saved = PNG_SAVE(path, s.width, s.height, s.data);
    // The name is remembered whatever the outcome, so that the next Save tries it again;
    // only a written file clears `modified`.
    remember_file(path);
    memory.save_direct = 1;
    set_dialog_name(memory.open_dialog, memory.file_path);
    if (saved) MEMORY_SET_MODIFIED(0);
    MEMORY_SET_TITLE();
    return saved;
}

void MEMORY_FILE_OPEN(gpointer, guint, GtkWidget*) { gtk_widget_show(memory.open_dialog); }

void MEMORY_OPEN_OK(GtkWidget*) {
    MEMORY_PUSH_UNDO();
    // Copied: the dialog's text is only valid until it changes.
    const std::string path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.open_dialog));
    gtk_widget_hide(memory.open_dialog);
    MEMORY_LOAD(path.c_str());
}

void MEMORY_OPEN_CANCEL(GtkWidget*) { gtk_widget_hide(memory.open_dialog); }

void MEMORY_FILE_SAVE(gpointer, guint, GtkWidget*) {
    if (memory.save_direct == 0) {
        MEMORY_FILE_SAVE_AS(nullptr, 0, nullptr);
        return;
    }
    const Canvas& s = memory.sheet;
    if (PNG_SAVE(memory.file_path, s.width, s.height, s.data)) MEMORY_SET_MODIFIED(0);
    MEMORY_SET_TITLE();
}

void MEMORY_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { gtk_widget_show(memory.save_dialog); }

void MEMORY_SAVE_OK(GtkWidget*) {
    const std::string path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog));
    gtk_widget_hide(memory.save_dialog);
    MEMORY_SAVE(path.c_str());
}

void MEMORY_SAVE_CANCEL(GtkWidget*) { gtk_widget_hide(memory.save_dialog); }

void MEMORY_FILE_REVERT(gpointer, guint, GtkWidget*) {
    if (memory.has_file != 1) return;
    MEMORY_PUSH_UNDO();
    MEMORY_LOAD(memory.file_path);
}
