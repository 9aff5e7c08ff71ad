// Quitting: the confirmation dialog and the handler that hides dialogs instead of
// letting them be destroyed.
#pragma once
#include <gtk/gtk.h>

// The "Really quit?" dialog; null before QUIT_DIALOG_CREATE.
extern GtkWidget* quit_dialog;

// Builds the hidden "Really quit?" dialog, transient for the Memory window. Returns 1.
int QUIT_DIALOG_CREATE();
// The quit command: asks first while the sheet is modified, else saves the settings and
// leaves the main loop.
void COMMON_QUIT();
// "response" of the dialog (connected swapped, so dialog is the null user data): OK leaves,
// anything else hides the dialog.
void QUIT_DIALOG_RESPONSE(GtkWidget* dialog, gint response);
// Hides the widget and returns TRUE so that GTK neither destroys it nor goes on.
gboolean COMMON_HIDE_ON_DELETE(GtkWidget* widget);
// A window manager's close request on the Memory or Editor window: the quit command; the
// window itself always stays (TRUE), so Cancel leaves it intact.
gboolean COMMON_QUIT_ON_DELETE(GtkWidget* widget);
// The Memory or Editor window being destroyed anyway: leave without touching its widgets.
// Connect it after MENU_FORGET_ON_DESTROY of the window's widgets, so they are forgotten first.
void COMMON_QUIT_ON_DESTROY(GtkWidget* widget);
