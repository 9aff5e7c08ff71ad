// The Editor window's tile files: an image file read into the tile, and the tile alone
// written as a PNG file, through the two file dialogs.
#include <cstdlib>
#include <cstring>

#include "app/change.h"
#include "app/dialogs.h"
#include "canvas/report.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "formats/image.h"
#include "formats/png.h"
#include "memory/memory_commands.h"

// save_path and file_directory hold 255 characters and the terminator. A longer name is
// refused as a whole: cut short it would name another file, which a later Save would write.
static bool fits(const char* name, const char* operation) {
    if (strlen(name) < sizeof editor.save_path) return true;
    COMMON_FAIL("%s: File name longer than %zu characters: \"%.40s...\".\n", operation,
                sizeof editor.save_path - 1, name);
    return false;
}

// Writes the whole tile, all four channels, whatever the view mode, and makes name the
// tile's file. A failure is reported by PNG_SAVE (the previous file is then left as it was)
// and shown over the Editor window.
static void save_tile(const char* name) {
    const Canvas& c = editor.canvas;
    if (!c.data) return;
    COMMON_FORGET_FAIL();
    if (PNG_SAVE(name, c.width, c.height, c.data)) MEMORY_NOTE_FILE_WRITTEN(name);
    else DIALOG_SHOW_FAILURE(editor.window);
    // Written or not, the user chose to put a tile of this size there.
    editor.file_width = c.width;
    editor.file_height = c.height;
}

void EDITOR_FILE_OPEN(gpointer, guint, GtkWidget*) { gtk_widget_show(editor.open_dialog); }

void EDITOR_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { DIALOG_SHOW_FILE(editor.save_dialog); }

// Save writes save_path itself only when that file has the tile's size: an image of another
// size, of which only a part was opened into the tile, is not replaced by the tile unasked;
// Save As then opens with its name.
void EDITOR_FILE_SAVE(gpointer, guint, GtkWidget*) {
    const Canvas& c = editor.canvas;
    if (editor.has_save_path == 1 && editor.file_width == c.width && editor.file_height == c.height) {
        save_tile(editor.save_path);
        return;
    }
    if (editor.has_save_path == 1 && editor.save_dialog)
        gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.save_dialog), editor.save_path);
    EDITOR_FILE_SAVE_AS(nullptr, 0, nullptr);
}

void EDITOR_SAVE_CANCEL(GtkWidget*) { gtk_widget_hide(editor.save_dialog); }

void EDITOR_OPEN_CANCEL(GtkWidget*) { gtk_widget_hide(editor.open_dialog); }

// The dialog's name, copied into name (save_path's size), or false after one line and a
// message when it does not fit: the dialog then stays for another name.
static bool chosen_name(GtkWidget* dialog, const char* operation, char* name) {
    // The dialog's own buffer: copied before anything else is asked of a dialog.
    const char* given = gtk_file_selection_get_filename(GTK_FILE_SELECTION(dialog));
    if (!given) return false;
    COMMON_FORGET_FAIL();
    if (!fits(given, operation)) {
        DIALOG_SHOW_FAILURE(editor.window);
        return false;
    }
    strcpy(name, given);
    return true;
}

void EDITOR_SAVE_OK(GtkWidget*) {
    char name[sizeof editor.save_path];
    if (!chosen_name(editor.save_dialog, "EDITOR_SAVE_OK", name)) return;
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.open_dialog), name);
    gtk_widget_hide(editor.save_dialog);
    save_tile(name);
    strcpy(editor.save_path, name);
    editor.has_save_path = 1;
    COMMON_PATH_DIRECTORY(name, editor.file_directory);
}

void EDITOR_OPEN_OK(GtkWidget*) {
    Canvas& c = editor.canvas;
    char name[sizeof editor.save_path];
    if (!chosen_name(editor.open_dialog, "EDITOR_OPEN_OK", name)) return;
    gtk_widget_hide(editor.open_dialog);

    // Nothing changes until the image is in hand: a failed open takes no snapshot and
    // leaves the sheet unmodified.
    int width = 0, height = 0, channels = 0, readers = 0;
    uint8_t* image = nullptr;
    COMMON_FORGET_FAIL();
    const bool read = COMMON_LOAD_IMAGE(name, &width, &height, &channels, &image, &readers);
    const int file_width = width, file_height = height;  // before the padding to a sheet size
    // Out of memory here frees the image: the open counts as failed and the tile stays.
    if (!read || !COMMON_REFORMAT_IMAGE(&width, &height, &channels, &image)) {
        DIALOG_SHOW_FAILURE(editor.window);
        return;
    }
    EDITOR_PUSH_UNDO();

    strcpy(editor.save_path, name);
    COMMON_PATH_DIRECTORY(name, editor.file_directory);
    editor.file_width = file_width;
    editor.file_height = file_height;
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
    CHANGE_NOTIFY(CHANGE_TILE_PIXELS | CHANGE_MODIFIED);
}
