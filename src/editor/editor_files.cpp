// The Editor window's tile files: an image file read into the tile, and the tile alone
// written as a PNG file, through the two file dialogs.
#include <cstdlib>
#include <cstring>

#include "app/change.h"
#include "canvas/report.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "formats/image.h"
#include "formats/png.h"

// save_path and file_directory hold 255 characters and the terminator. A longer name is
// refused as a whole: cut short it would name another file, which a later Save would write.
static bool fits(const char* name, const char* operation) {
    if (strlen(name) < sizeof editor.save_path) return true;
    COMMON_FAIL("%s: File name longer than %zu characters: \"%.40s...\".\n", operation,
                sizeof editor.save_path - 1, name);
    return false;
}

static void save_tile(const char* name) {
    const Canvas& c = editor.canvas;
    // The whole tile, all four channels, whatever the view mode. A failure is reported by
    // PNG_SAVE, and the previous file is then left as it was.
    if (c.data) PNG_SAVE(name, c.width, c.height, c.data);
}

void EDITOR_FILE_OPEN(gpointer, guint, GtkWidget*) { gtk_widget_show(editor.open_dialog); }

void EDITOR_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { gtk_widget_show(editor.save_dialog); }

void EDITOR_FILE_SAVE(gpointer, guint, GtkWidget*) {
    if (editor.has_save_path == 1) save_tile(editor.save_path);
    else EDITOR_FILE_SAVE_AS(nullptr, 0, nullptr);
}

void EDITOR_SAVE_CANCEL(GtkWidget*) { gtk_widget_hide(editor.save_dialog); }

void EDITOR_OPEN_CANCEL(GtkWidget*) { gtk_widget_hide(editor.open_dialog); }

void EDITOR_SAVE_OK(GtkWidget*) {
    GtkFileSelection* dialog = GTK_FILE_SELECTION(editor.save_dialog);
    // The dialog's own buffer: copied before anything else is asked of a dialog.
    const char* given = gtk_file_selection_get_filename(dialog);
    if (!given || !fits(given, "EDITOR_SAVE_OK")) return;  // the dialog stays for another name
    char name[sizeof editor.save_path];
    strcpy(name, given);
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.open_dialog), name);
    gtk_widget_hide(editor.save_dialog);
    save_tile(name);
    strcpy(editor.save_path, name);
    editor.has_save_path = 1;
    COMMON_PATH_DIRECTORY(name, editor.file_directory);
}

void EDITOR_OPEN_OK(GtkWidget*) {
    Canvas& c = editor.canvas;
    // Snapshot and mark first: an open that fails still leaves both.
    EDITOR_PUSH_UNDO();
    CHANGE_NOTIFY(CHANGE_MODIFIED);
    const char* given = gtk_file_selection_get_filename(GTK_FILE_SELECTION(editor.open_dialog));
    if (!given || !fits(given, "EDITOR_OPEN_OK")) return;  // the dialog stays for another name
    char name[sizeof editor.save_path];
    strcpy(name, given);
    gtk_widget_hide(editor.open_dialog);

    int width = 0, height = 0, channels = 0, readers = 0;
    uint8_t* image = nullptr;
    if (!COMMON_LOAD_IMAGE(name, &width, &height, &channels, &image, &readers)) return;
    // Out of memory here frees the image: the open counts as failed and the tile stays.
    if (!COMMON_REFORMAT_IMAGE(&width, &height, &channels, &image)) return;

    strcpy(editor.save_path, name);
    COMMON_PATH_DIRECTORY(name, editor.file_directory);
    // Save writes back over a PNG file; after any other format it asks for a name first,
    // starting in that file's directory, so PNG data never lands in a JPEG's file unasked.
    if (readers == READER_PNG) {
        editor.has_save_path = 1;
        gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.save_dialog), name);
    } else {
        editor.has_save_path = 0;
        gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.save_dialog), editor.file_directory);
    }
    // The tile keeps its size and place: the image's top-left corner, margins in background.
    if (c.data) COMMON_PASTE_IMAGE(c.data, c.width, c.height, image, width, height);
    free(image);
    CHANGE_NOTIFY(CHANGE_TILE_PIXELS);
}
