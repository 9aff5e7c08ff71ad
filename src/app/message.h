// The message dialog of a failed open or save: the stderr line says what went wrong in
// detail, the dialog tells the user at the window where it happened.
#pragma once
#include <gtk/gtk.h>

// The dialog shown last; null before the first and once it is closed.
extern GtkWidget* message_dialog;

// Shows a modal error dialog with the text and an OK button, transient for parent (may be
// null), and returns at once: OK or a close request destroys it. A dialog still open from an
// earlier message is closed first, so at most one is on the screen.
void COMMON_MESSAGE(GtkWidget* parent, const char* text);
