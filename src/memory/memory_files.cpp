// The Memory window's file commands: the open and save dialogs, Save, Revert, and reading an
// image file into the sheet through the document.
#include <cstring>
#include <string>

#include "app/change.h"
#include "app/dialogs.h"
#include "canvas/report.h"
#include "document/document.h"
#include "formats/image.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"
#include "memory/memory_state.h"

// Save As and Open start in the sheet's file's folder; Save As is primed with the file's
// name when Save could write it there, else with the folder alone.
static void prime_dialogs() {
    const FileIdentity& file = document.sheet_file;
    if (!file.folder[0]) return;
    DIALOG_SET_FILE_NAME(memory.save_dialog, file.named == 1 && file.save_direct == 1 ? file.path : file.folder);
    DIALOG_SET_FILE_NAME(memory.open_dialog, file.folder);
}

static int open_file(const char* path, int snapshot) {
    unsigned changes = 0;
    if (!DOCUMENT_OPEN_SHEET(path, snapshot, &changes)) return 0;
    prime_dialogs();
    CHANGE_NOTIFY(changes);
    return 1;
}

int MEMORY_LOAD(const char* path) { return open_file(path, 0); }

int MEMORY_OPEN(const char* path) { return open_file(path, 1); }

// Writes the sheet's top-left width x height to path; a failure is shown over the window
// when shown is set.
static int save_sheet(const char* path, int width, int height, bool shown) {
    COMMON_FORGET_FAIL();
    unsigned changes = 0;
    const int saved = DOCUMENT_SAVE_SHEET(path, width, height, &changes);
    if (changes) DIALOG_SET_FILE_NAME(memory.open_dialog, document.sheet_file.path);
    if (!saved && shown) DIALOG_SHOW_FAILURE(memory.window);
    CHANGE_NOTIFY(changes);
    return saved;
}

// The whole sheet, as Save As writes it.
static int save_whole(const char* path, bool shown) {
    return save_sheet(path, document.sheet.width, document.sheet.height, shown);
}

int MEMORY_SAVE(const char* path) { return save_whole(path, false); }

void MEMORY_STEP_HISTORY(int redo) {
    const std::string before = document.sheet_file.path;
    const unsigned changes = DOCUMENT_STEP_SHEET_HISTORY(redo);
    // A step back across an Open brings back the file of the sheet before it.
    if (before != document.sheet_file.path) prime_dialogs();
    CHANGE_NOTIFY(changes);
}

// The name File/Open was given, while the discard question is asked.
static std::string open_path;

// Opens open_path; a failure is shown over the Memory window.
static void open_chosen() {
    COMMON_FORGET_FAIL();
    if (!MEMORY_OPEN(open_path.c_str())) DIALOG_SHOW_FAILURE(memory.window);
}

void MEMORY_FILE_OPEN(gpointer, guint, GtkWidget*) { gtk_widget_show(memory.open_dialog); }

void MEMORY_OPEN_OK(GtkWidget*) {
    // Copied: the dialog's text is only valid until it changes.
    open_path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.open_dialog));
    gtk_widget_hide(memory.open_dialog);
    DIALOG_ASK_DISCARD(open_chosen);
}

void MEMORY_OPEN_CANCEL(GtkWidget*) { gtk_widget_hide(memory.open_dialog); }

// The answer to the size question of a direct Save: the file's size, or the whole sheet.
static void save_answered(int answer) {
    const FileIdentity& file = document.sheet_file;
    if (answer == ANSWER_FIRST) save_sheet(file.path, file.width, file.height, true);
    if (answer == ANSWER_SECOND) save_whole(file.path, true);
}

// Save writes the sheet's file at the file's own size. A file larger than the sheet is not
// replaced unasked (Save As opens with its name); when the sheet holds changes outside the
// file's area, the user chooses which size to write.
void MEMORY_FILE_SAVE(gpointer, guint, GtkWidget*) {
    const FileIdentity& file = document.sheet_file;
    if (!DOCUMENT_SHEET_SAVES_DIRECTLY()) {
        // Save As, primed with the file's name when it is one Save could write.
        if (file.save_direct == 1) DIALOG_SET_FILE_NAME(memory.save_dialog, file.path);
        MEMORY_FILE_SAVE_AS(nullptr, 0, nullptr);
        return;
    }
    if (DOCUMENT_FILE_FIT(file, document.sheet) == FILE_FITS) {
        save_sheet(file.path, file.width, file.height, true);
        return;
    }
    DIALOG_ASK_SIZE(memory.window, file, document.sheet, "sheet", save_answered);
}

void MEMORY_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { DIALOG_SHOW_FILE(memory.save_dialog); }

// The name Save As was given, while the Replace question is asked.
static std::string save_path;

static void save_chosen() { save_whole(save_path.c_str(), true); }

void MEMORY_SAVE_OK(GtkWidget*) {
    save_path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog));
    gtk_widget_hide(memory.save_dialog);
    const std::string lost = DOCUMENT_LOSS_IF_REPLACED(document.sheet_file, document.sheet, save_path.c_str(), "sheet");
    DIALOG_ASK_REPLACE(memory.window, save_path.c_str(), lost.c_str(), save_chosen);
}

void MEMORY_SAVE_CANCEL(GtkWidget*) { gtk_widget_hide(memory.save_dialog); }

// Reads the sheet's file again; a failure is shown over the Memory window.
static void revert_now() {
    if (document.sheet_file.named != 1) return;
    COMMON_FORGET_FAIL();
    const std::string path = document.sheet_file.path;  // the open rewrites the record's copy
    if (!MEMORY_OPEN(path.c_str())) DIALOG_SHOW_FAILURE(memory.window);
}

void MEMORY_FILE_REVERT(gpointer, guint, GtkWidget*) {
    if (document.sheet_file.named != 1) return;
    DIALOG_ASK_DISCARD(revert_now);
}
