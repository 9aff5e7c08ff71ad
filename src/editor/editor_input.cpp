// The Editor window's tile files and its pointer and key input. The tools and tile files
// are not built yet: these handlers leave the event to GTK.
#include "editor/editor_commands.h"

void EDITOR_FILE_OPEN(gpointer, guint, GtkWidget*) {}
void EDITOR_FILE_SAVE(gpointer, guint, GtkWidget*) {}
void EDITOR_FILE_SAVE_AS(gpointer, guint, GtkWidget*) {}
void EDITOR_SAVE_OK(GtkWidget*) {}
void EDITOR_SAVE_CANCEL(GtkWidget*) {}
void EDITOR_OPEN_OK(GtkWidget*) {}
void EDITOR_OPEN_CANCEL(GtkWidget*) {}

gboolean EDITOR_BUTTON_PRESS(GtkWidget*, GdkEventButton*) { return FALSE; }
gboolean EDITOR_BUTTON_RELEASE(GtkWidget*, GdkEventButton*) { return FALSE; }
gboolean EDITOR_MOTION(GtkWidget*, GdkEventMotion*) { return FALSE; }
gboolean EDITOR_LEAVE(GtkWidget*, GdkEventCrossing*) { return FALSE; }
gboolean EDITOR_KEY_PRESS(GtkWidget*, GdkEventKey*) { return FALSE; }
gboolean EDITOR_KEY_RELEASE(GtkWidget*, GdkEventKey*) { return FALSE; }
