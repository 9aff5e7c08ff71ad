// The Editor window's tile files: an image file read into the tile, and the tile alone
// written as a PNG file, through the two file dialogs and the document.
#include <cstring>

#include "app/change.h"
#include "app/dialogs.h"
#include "canvas/report.h"
#include "document/document.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"

static const size_t NAME_SIZE = sizeof(FileIdentity::path);

// A file name holds 255 characters. A longer name is refused as a whole: cut short it would
// name another file, which a later Save would write.
static bool fits(const char* name, const char* operation) {
    if (strlen(name) < NAME_SIZE) return true;
    COMMON_FAIL("%s: File name longer than %zu characters: \"%.40s...\".\n", operation, NAME_SIZE - 1, name);
    return false;
}

// Writes the whole tile, all four channels, whatever the view mode, and makes name the
// tile's file. A failure is reported by PNG_SAVE (the previous file is then left as it was)
// and shown over the Editor window.
static void save_tile(const char* name) {
    if (!document.tile.data) return;
    COMMON_FORGET_FAIL();
    unsigned changes = 0;
    if (!DOCUMENT_SAVE_TILE(name, &changes)) DIALOG_SHOW_FAILURE(editor.window);
    CHANGE_NOTIFY(changes);
}

void EDITOR_FILE_OPEN(gpointer, guint, GtkWidget*) { gtk_widget_show(editor.open_dialog); }

void EDITOR_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { DIALOG_SHOW_FILE(editor.save_dialog); }

// Save writes the tile's file itself only when that file has the tile's size: an image of
// another size, of which only a part was opened into the tile, is not replaced by the tile
// unasked; Save As then opens with its name.
void EDITOR_FILE_SAVE(gpointer, guint, GtkWidget*) {
    if (DOCUMENT_TILE_SAVES_DIRECTLY()) {
        save_tile(document.tile_file.path);
        return;
    }
    if (document.tile_file.save_direct == 1 && editor.save_dialog)
        gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.save_dialog), document.tile_file.path);
    EDITOR_FILE_SAVE_AS(nullptr, 0, nullptr);
}

void EDITOR_SAVE_CANCEL(GtkWidget*) { gtk_widget_hide(editor.save_dialog); }

void EDITOR_OPEN_CANCEL(GtkWidget*) { gtk_widget_hide(editor.open_dialog); }

// The dialog's name, copied into name (NAME_SIZE bytes), or false after one line and a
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
    char name[NAME_SIZE];
    if (!chosen_name(editor.save_dialog, "EDITOR_SAVE_OK", name)) return;
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.open_dialog), name);
    gtk_widget_hide(editor.save_dialog);
    save_tile(name);
}

void EDITOR_OPEN_OK(GtkWidget*) {
    char name[NAME_SIZE];
    if (!chosen_name(editor.open_dialog, "EDITOR_OPEN_OK", name)) return;
    gtk_widget_hide(editor.open_dialog);
    COMMON_FORGET_FAIL();
    unsigned changes = 0;
    if (!DOCUMENT_OPEN_TILE(name, &changes)) {
        DIALOG_SHOW_FAILURE(editor.window);
        return;
    }
    // Save writes back over a PNG file; after any other format it asks for a name first,
    // starting in that file's directory.
    const FileIdentity& file = document.tile_file;
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.save_dialog),
                                    file.save_direct == 1 ? file.path : file.folder);
    CHANGE_NOTIFY(changes);
}
