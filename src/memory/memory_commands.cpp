// The Memory window's commands and input. Commands whose behaviour has not been built yet
// do nothing; they are listed here so that the menu is complete.
#include "memory/memory_commands.h"

#include "memory/memory.h"

void MEMORY_FILE_NEW(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_OPEN(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_SAVE(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_SAVE_AS(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_REVERT(gpointer, guint, GtkWidget*) {}
void MEMORY_EDIT_UNDO(gpointer, guint, GtkWidget*) {}
void MEMORY_EDIT_SCALE(gpointer, guint, GtkWidget*) {}
void MEMORY_ZOOM_STEP(gpointer, guint, GtkWidget*) {}
void MEMORY_ZOOM_SET(gpointer, guint, GtkWidget*) {}
void MEMORY_SET_SIZE(gpointer, guint, GtkWidget*) {}
void MEMORY_SET_VIEW_MODE(gpointer, guint, GtkWidget*) {}
void MEMORY_TOGGLE_SNAP(gpointer, guint, GtkWidget*) {}
void MEMORY_TOGGLE_GRID(gpointer, guint, GtkWidget*) {}
void MEMORY_SET_GRID_SIZE(gpointer, guint, GtkWidget*) {}
void MEMORY_TOGGLE_REAL_TIME(gpointer, guint, GtkWidget*) {}
void MEMORY_TOGGLE_WINDOW(gpointer, guint, GtkWidget*) {}

void MEMORY_SAVE_OK(GtkWidget*) {}
void MEMORY_SAVE_CANCEL(GtkWidget*) {}
void MEMORY_OPEN_OK(GtkWidget*) {}
void MEMORY_OPEN_CANCEL(GtkWidget*) {}

gboolean MEMORY_BUTTON_PRESS(GtkWidget*, GdkEventButton*) { return FALSE; }
gboolean MEMORY_BUTTON_RELEASE(GtkWidget*, GdkEventButton*) { return FALSE; }
gboolean MEMORY_MOTION(GtkWidget*, GdkEventMotion*) { return FALSE; }
gboolean MEMORY_KEY_PRESS(GtkWidget*, GdkEventKey*) { return FALSE; }
