// The Editor window's menu commands, file dialogs and pointer and key input.
#pragma once
#include <gtk/gtk.h>

// Menu callbacks: (callback data, the entry's action, the menu item). They may be called from
// code with a null item. The whole-tile edits (Paste, Clear, Erosion to Negate) each take one
// snapshot, mark the sheet modified and report new tile pixels to the change notice.
// Radio handler: action is a ToolMode.
void EDITOR_SET_TOOL(gpointer, guint action, GtkWidget* item);
// Pops the tile's undo stack (Redo: reapplies what the last Undo took back); the tile
// (possibly of another size, at its restored origin, numbered by it) is written into the
// sheet, which a step taken marks modified.
void EDITOR_UNDO(gpointer, guint action, GtkWidget* item);
void EDITOR_REDO(gpointer, guint action, GtkWidget* item);
void EDITOR_COPY(gpointer, guint action, GtkWidget* item);
void EDITOR_PASTE(gpointer, guint action, GtkWidget* item);
void EDITOR_CLEAR(gpointer, guint action, GtkWidget* item);
void EDITOR_EROSION(gpointer, guint action, GtkWidget* item);
void EDITOR_FLIP_X_AXIS(gpointer, guint action, GtkWidget* item);
void EDITOR_FLIP_Y_AXIS(gpointer, guint action, GtkWidget* item);
void EDITOR_MIRROR_LEFT_RIGHT(gpointer, guint action, GtkWidget* item);
void EDITOR_MIRROR_TOP_BOTTOM(gpointer, guint action, GtkWidget* item);
void EDITOR_MIRROR_BLEND_LEFT_RIGHT_LIN(gpointer, guint action, GtkWidget* item);
void EDITOR_MIRROR_BLEND_LEFT_RIGHT_STO(gpointer, guint action, GtkWidget* item);
void EDITOR_MIRROR_BLEND_TOP_BOTTOM_LIN(gpointer, guint action, GtkWidget* item);
void EDITOR_MIRROR_BLEND_TOP_BOTTOM_STO(gpointer, guint action, GtkWidget* item);
void EDITOR_ROTATE_LEFT(gpointer, guint action, GtkWidget* item);
void EDITOR_ROTATE_RIGHT(gpointer, guint action, GtkWidget* item);
void EDITOR_SCALE(gpointer, guint action, GtkWidget* item);
void EDITOR_SHIFT_LEFT(gpointer, guint action, GtkWidget* item);
void EDITOR_SHIFT_RIGHT(gpointer, guint action, GtkWidget* item);
void EDITOR_SHIFT_UP(gpointer, guint action, GtkWidget* item);
void EDITOR_SHIFT_DOWN(gpointer, guint action, GtkWidget* item);
// Half the tile's width (height), wrapping around: the seam where the tile meets its copy
// moves into the middle, where it can be painted over.
void EDITOR_SHIFT_HALF_WIDTH(gpointer, guint action, GtkWidget* item);
void EDITOR_SHIFT_HALF_HEIGHT(gpointer, guint action, GtkWidget* item);
void EDITOR_FILTER_GAUSSIAN(gpointer, guint action, GtkWidget* item);
void EDITOR_FILTER_NORMAL(gpointer, guint action, GtkWidget* item);
void EDITOR_BUILD_ALPHA(gpointer, guint action, GtkWidget* item);
void EDITOR_NEGATE(gpointer, guint action, GtkWidget* item);
// The tile made to repeat without a seam (COMMON_MAKE_SEAMLESS), from the sheet around it
// where there is any: one whole-tile edit.
void EDITOR_MAKE_SEAMLESS(gpointer, guint action, GtkWidget* item);
void EDITOR_ZOOM_SET(gpointer, guint action, GtkWidget* item);
void EDITOR_ZOOM_STEP(gpointer, guint action, GtkWidget* item);
void EDITOR_SET_SIZE(gpointer, guint action, GtkWidget* item);
void EDITOR_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item);
void EDITOR_TOGGLE_GRID(gpointer, guint action, GtkWidget* item);

// Tile files.
// Undo (redo: Redo) of the tile's history; the save dialog follows a file brought back.
void EDITOR_STEP_HISTORY(int redo);
void EDITOR_FILE_OPEN(gpointer, guint action, GtkWidget* item);
void EDITOR_FILE_SAVE(gpointer, guint action, GtkWidget* item);
void EDITOR_FILE_SAVE_AS(gpointer, guint action, GtkWidget* item);
void EDITOR_SAVE_OK(GtkWidget* button);
void EDITOR_SAVE_CANCEL(GtkWidget* button);
void EDITOR_OPEN_OK(GtkWidget* button);
void EDITOR_OPEN_CANCEL(GtkWidget* button);

// Drawing area and window input (editor_input.cpp): each maps the pointer to a tile pixel and
// calls the active tool's entry (TOOL_PRESS and the others); the key handlers move the
// tile with the arrows and follow Shift and Control. All return FALSE, so accelerators work.
gboolean EDITOR_BUTTON_PRESS(GtkWidget* widget, GdkEventButton* event);
gboolean EDITOR_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event);
gboolean EDITOR_MOTION(GtkWidget* widget, GdkEventMotion* event);
gboolean EDITOR_LEAVE(GtkWidget* widget, GdkEventCrossing* event);
gboolean EDITOR_KEY_PRESS(GtkWidget* widget, GdkEventKey* event);
gboolean EDITOR_KEY_RELEASE(GtkWidget* widget, GdkEventKey* event);
