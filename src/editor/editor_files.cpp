// The Editor window's tile files: an image file read into the tile, and the tile alone
// written as a PNG file, through the two file dialogs and the document.
#include <cstring>
#include <string>

#include "app/change.h"
#include "app/dialogs.h"
#include "canvas/report.h"
#include "document/document.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "tiled/tiled.h"

static const size_t NAME_SIZE = sizeof(FileIdentity::path);

// A file name holds 255 characters. A longer name is refused as a whole: cut short it would
// name another file, which a later Save would write.
static bool fits(const char* name, const char* operation) {
    if (strlen(name) < NAME_SIZE) return true;
    COMMON_FAIL("%s: File name longer than %zu characters: \"%.40s...\".\n", operation, NAME_SIZE - 1, name);
    return false;
}

// Writes the tile's top-left width x height, all four channels, whatever the view mode,
// and makes name the tile's file. A failure is reported by PNG_SAVE (the previous file is
// then left as it was) and shown over the Editor window.
static void save_tile(const char* name, int width, int height) {
    if (!document.tile.data) return;
    COMMON_FORGET_FAIL();
    unsigned changes = 0;
    if (!DOCUMENT_SAVE_TILE(name, width, height, &changes)) DIALOG_SHOW_FAILURE(editor.window);
    CHANGE_NOTIFY(changes);
}

// The whole tile, as Save As writes it.
static void save_whole(const char* name) { save_tile(name, document.tile.width, document.tile.height); }

// Save As and Open start in the tile's file's folder; Save As is primed with the file's name
// when Save could write it there, else with the folder alone.
static void prime_dialogs() {
    const FileIdentity& file = document.tile_file;
    if (!file.folder[0] || !editor.save_dialog) return;
    DIALOG_SET_FILE_NAME(editor.save_dialog, file.named == 1 && file.save_direct == 1 ? file.path : file.folder);
}

void EDITOR_STEP_HISTORY(int redo) {
    // While the Tiled View shows a map, its strokes are steps of the sheet's history, which
    // may have changed several tiles: Undo here takes them back too.
    if (TILED_MAP_MODE()) {
        CHANGE_NOTIFY(DOCUMENT_STEP_SHEET_HISTORY(redo));
        return;
    }
    const std::string before = document.tile_file.path;
    const unsigned changes = DOCUMENT_STEP_TILE_HISTORY(redo);
    if (before != document.tile_file.path) prime_dialogs();  // back across an Open
    CHANGE_NOTIFY(changes);
}

void EDITOR_FILE_OPEN(gpointer, guint, GtkWidget*) { gtk_widget_show(editor.open_dialog); }

void EDITOR_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { DIALOG_SHOW_FILE(editor.save_dialog); }

static void save_answered(int answer) {
    const FileIdentity& file = document.tile_file;
    if (answer == ANSWER_FIRST) save_tile(file.path, file.width, file.height);
    if (answer == ANSWER_SECOND) save_whole(file.path);
}

// Save writes the tile's file at the file's own size. A file larger than the tile, of which
// only a part was opened into it, is not replaced unasked (Save As then opens with its name);
// when the tile holds changes outside the file's area, the user chooses which size to write.
void EDITOR_FILE_SAVE(gpointer, guint, GtkWidget*) {
    const FileIdentity& file = document.tile_file;
    if (!DOCUMENT_TILE_SAVES_DIRECTLY()) {
        if (file.save_direct == 1) DIALOG_SET_FILE_NAME(editor.save_dialog, file.path);
        EDITOR_FILE_SAVE_AS(nullptr, 0, nullptr);
        return;
    }
    if (DOCUMENT_FILE_FIT(file, document.tile) == FILE_FITS) save_tile(file.path, file.width, file.height);
    else DIALOG_ASK_SIZE(editor.window, file, document.tile, "tile", save_answered);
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

// The name Save As was given, while the Replace question is asked.
static char save_name[NAME_SIZE];

static void save_chosen() {
    DIALOG_SET_FILE_NAME(editor.open_dialog, save_name);
    save_whole(save_name);
}

void EDITOR_SAVE_OK(GtkWidget*) {
    if (!chosen_name(editor.save_dialog, "EDITOR_SAVE_OK", save_name)) return;
    gtk_widget_hide(editor.save_dialog);
    const std::string lost = DOCUMENT_LOSS_IF_REPLACED(document.tile_file, document.tile, save_name, "tile");
    DIALOG_ASK_REPLACE(editor.window, save_name, lost.c_str(), save_chosen);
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
    prime_dialogs();
    CHANGE_NOTIFY(changes);
}
