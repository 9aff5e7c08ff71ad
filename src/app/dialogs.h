// The small dialogs the file commands share: a failure shown on screen, the question before
// unsaved changes are replaced, and a save dialog opened with its file name ready to retype.
#pragma once
#include <gtk/gtk.h>

// The message dialog on screen, null when none; the discard question, null before its
// first use. Tests answer them.
extern GtkWidget* message_dialog;
extern GtkWidget* discard_dialog;

// A modal message dialog over parent with the text and one OK button, which closes it.
void DIALOG_MESSAGE(GtkWidget* parent, const char* text);
// DIALOG_MESSAGE with the last failure line (COMMON_LAST_FAIL): the failure reported on
// stderr is shown on screen with the same text.
void DIALOG_SHOW_FAILURE(GtkWidget* parent);
// Runs proceed at once when the sheet is unmodified; otherwise asks "Discard unsaved
// changes?" (Cancel, OK) over the Memory window and runs it only after OK. Cancel leaves
// everything as it was. One question at a time: a second request while it is asked is
// ignored.
void DIALOG_ASK_DISCARD(void (*proceed)());
// Shows a file selection dialog with the file name in its name field selected and focused,
// so that typing replaces the name while the folder stays.
void DIALOG_SHOW_FILE(GtkWidget* file_dialog);
