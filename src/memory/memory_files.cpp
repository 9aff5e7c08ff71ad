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

static void set_dialog_name(GtkWidget* dialog, const char* name) {
    if (dialog) gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), name);
}

static int open_file(const char* path, int snapshot) {
    unsigned changes = 0;
    if (!DOCUMENT_OPEN_SHEET(path, snapshot, &changes)) return 0;
    // Save asks for a new name after any other format, starting in the file's folder.
    const FileIdentity& file = document.sheet_file;
    set_dialog_name(memory.save_dialog, file.save_direct == 1 ? file.path : file.folder);
    CHANGE_NOTIFY(changes);
    return 1;
}

int MEMORY_LOAD(const char* path) { return open_file(path, 0); }

int MEMORY_OPEN(const char* path) { return open_file(path, 1); }

int MEMORY_SAVE(const char* path) {
    unsigned changes = 0;
    const int saved = DOCUMENT_SAVE_SHEET(path, &changes);
    if (changes) set_dialog_name(memory.open_dialog, document.sheet_file.path);
    CHANGE_NOTIFY(changes);
    return saved;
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

// Save writes the sheet's file itself only when it is a PNG file of the sheet's size: a file
// of another size (an image padded up to a sheet size, or a sheet resized since) is not
// replaced unasked.
void MEMORY_FILE_SAVE(gpointer, guint, GtkWidget*) {
    if (!DOCUMENT_SHEET_SAVES_DIRECTLY()) {
        // Save As, primed with the file's name when it is one Save could write.
        if (document.sheet_file.save_direct == 1) set_dialog_name(memory.save_dialog, document.sheet_file.path);
        MEMORY_FILE_SAVE_AS(nullptr, 0, nullptr);
        return;
    }
    COMMON_FORGET_FAIL();
    unsigned changes = 0;
    if (!DOCUMENT_SAVE_SHEET(document.sheet_file.path, &changes)) DIALOG_SHOW_FAILURE(memory.window);
    CHANGE_NOTIFY(changes);
}

void MEMORY_FILE_SAVE_AS(gpointer, guint, GtkWidget*) { DIALOG_SHOW_FILE(memory.save_dialog); }

void MEMORY_SAVE_OK(GtkWidget*) {
    const std::string path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog));
    gtk_widget_hide(memory.save_dialog);
    COMMON_FORGET_FAIL();
    if (!MEMORY_SAVE(path.c_str())) DIALOG_SHOW_FAILURE(memory.window);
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
