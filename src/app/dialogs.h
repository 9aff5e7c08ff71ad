// The small dialogs the file commands share: a failure shown on screen, the questions before
// unsaved changes or an existing file are replaced and before a file's size is given up, and
// a save dialog opened with its file name ready to retype.
#pragma once
#include <gtk/gtk.h>

#include "document/document.h"

// The message dialog on screen, null when none; the discard question, null before its
// first use. Tests answer them.
extern GtkWidget* message_dialog;
extern GtkWidget* discard_dialog;
// The question asked now (Replace, the size to save), null when none.
extern GtkWidget* question_dialog;

// The responses of DIALOG_ASK's buttons.
enum DialogAnswer { ANSWER_CANCEL = 0, ANSWER_FIRST = 1, ANSWER_SECOND = 2 };

// A modal message dialog over parent with the text and one OK button, which closes it.
void DIALOG_MESSAGE(GtkWidget* parent, const char* text);
// DIALOG_MESSAGE with the last failure (COMMON_SHOWN_FAIL): the line reported on stderr, or
// the sentence that explains it; a path in it is shown through GLib's display conversion.
void DIALOG_SHOW_FAILURE(GtkWidget* parent);
// Runs proceed at once when the sheet is unmodified; otherwise asks "Discard unsaved
// changes?" (Cancel, OK) over the Memory window and runs it only after OK. Cancel leaves
// everything as it was. One question at a time: a second request while it is asked is
// ignored.
void DIALOG_ASK_DISCARD(void (*proceed)());
// A modal question titled title over parent with the text, a Cancel button and one or two
// more labelled first and second (second may be null), Cancel the default. answer(the DialogAnswer) runs
// once it is answered; closing the dialog answers Cancel. One question at a time: a second
// request while one is asked is ignored.
void DIALOG_ASK(GtkWidget* parent, const char* title, const char* text, const char* first, const char* second,
                void (*answer)(int));
// When path names an existing file (not a folder): asks "A file named "NAME" already exists. Replace it?"
// (NAME: the part after the last '/', in its display form)
// (titled "Replace File")
// (detail, when given, on the lines below) with Cancel and Replace, and runs proceed only
// after Replace. With no file there, runs proceed at once.
void DIALOG_ASK_REPLACE(GtkWidget* parent, const char* path, const char* detail, void (*proceed)());
// Before a direct Save of a canvas ("sheet" or "tile") that holds changes outside its
// file's area: names both sizes and asks whether to keep the file's (ANSWER_FIRST: the
// changes outside are not saved) or write the whole canvas (ANSWER_SECOND), or Cancel
// (titled "Save Size").
void DIALOG_ASK_SIZE(GtkWidget* parent, const FileIdentity& file, const Canvas& canvas, const char* canvas_name,
                     void (*answer)(int));
// Puts path into a file selection dialog's name. GTK's file selection holds only names that
// convert to UTF-8 (it refuses others with a critical warning): for a path that does not,
// the nearest folder above it that does is given instead, or nothing.
void DIALOG_SET_FILE_NAME(GtkWidget* file_dialog, const char* path);
// Shows a file selection dialog with the file name in its name field selected and focused,
// so that typing replaces the name while the folder stays.
void DIALOG_SHOW_FILE(GtkWidget* file_dialog);
