// The Memory window's menu commands and its pointer and key input.
#pragma once
#include <gtk/gtk.h>

// Menu callbacks: (callback data, the entry's action, the menu item).
void MEMORY_FILE_NEW(gpointer, guint action, GtkWidget* item);
void MEMORY_FILE_OPEN(gpointer, guint action, GtkWidget* item);
void MEMORY_FILE_SAVE(gpointer, guint action, GtkWidget* item);
void MEMORY_FILE_SAVE_AS(gpointer, guint action, GtkWidget* item);
void MEMORY_FILE_REVERT(gpointer, guint action, GtkWidget* item);
void MEMORY_EDIT_UNDO(gpointer, guint action, GtkWidget* item);
void MEMORY_EDIT_SCALE(gpointer, guint action, GtkWidget* item);
void MEMORY_ZOOM_STEP(gpointer, guint action, GtkWidget* item);
void MEMORY_ZOOM_SET(gpointer, guint action, GtkWidget* item);
void MEMORY_SET_SIZE(gpointer, guint action, GtkWidget* item);
void MEMORY_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item);
void MEMORY_TOGGLE_SNAP(gpointer, guint action, GtkWidget* item);
void MEMORY_TOGGLE_GRID(gpointer, guint action, GtkWidget* item);
void MEMORY_SET_GRID_SIZE(gpointer, guint action, GtkWidget* item);
void MEMORY_TOGGLE_REAL_TIME(gpointer, guint action, GtkWidget* item);
void MEMORY_TOGGLE_WINDOW(gpointer, guint action, GtkWidget* item);

// File dialog buttons.
void MEMORY_SAVE_OK(GtkWidget* button);
void MEMORY_SAVE_CANCEL(GtkWidget* button);
void MEMORY_OPEN_OK(GtkWidget* button);
void MEMORY_OPEN_CANCEL(GtkWidget* button);

// Drawing area and window input.
gboolean MEMORY_BUTTON_PRESS(GtkWidget* widget, GdkEventButton* event);
gboolean MEMORY_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event);
gboolean MEMORY_MOTION(GtkWidget* widget, GdkEventMotion* event);
gboolean MEMORY_KEY_PRESS(GtkWidget* widget, GdkEventKey* event);
