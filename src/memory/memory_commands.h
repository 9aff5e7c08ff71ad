// The Memory window's menu commands, its file dialogs and its pointer and key input.
#pragma once
#include <gtk/gtk.h>

// Menu callbacks: (callback data, the entry's action, the menu item). They may be called
// from code with a null item.
void MEMORY_FILE_NEW(gpointer, guint action, GtkWidget* item);
void MEMORY_FILE_OPEN(gpointer, guint action, GtkWidget* item);
// Writes the sheet to file_path when it is a PNG; otherwise shows the save dialog. A failed
// write leaves `modified` and the title as they were.
void MEMORY_FILE_SAVE(gpointer, guint action, GtkWidget* item);
void MEMORY_FILE_SAVE_AS(gpointer, guint action, GtkWidget* item);
void MEMORY_FILE_REVERT(gpointer, guint action, GtkWidget* item);
// Pops the sheet's undo stack (Redo: reapplies what the last Undo took back); a restored
// sheet of another size brings the drawing area, the /Size mark, the title and the tile's
// place in line with it. A step taken marks the sheet modified.
void MEMORY_EDIT_UNDO(gpointer, guint action, GtkWidget* item);
void MEMORY_EDIT_REDO(gpointer, guint action, GtkWidget* item);
void MEMORY_EDIT_SCALE(gpointer, guint action, GtkWidget* item);
// action is +1 or the unsigned image of -1; the zoom stays within 1..4.
void MEMORY_ZOOM_STEP(gpointer, guint action, GtkWidget* item);
void MEMORY_ZOOM_SET(gpointer, guint action, GtkWidget* item);
// Radio handler: refuses a size smaller than the tile silently and marks the current size
// again; takes an undo snapshot first, and when memory for it or the new size is lacking,
// one line, and the sheet and its undo stack stay as they were.
void MEMORY_SET_SIZE(gpointer, guint action, GtkWidget* item);
void MEMORY_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item);
void MEMORY_TOGGLE_SNAP(gpointer, guint action, GtkWidget* item);
void MEMORY_TOGGLE_GRID(gpointer, guint action, GtkWidget* item);
void MEMORY_SET_GRID_SIZE(gpointer, guint action, GtkWidget* item);
void MEMORY_TOGGLE_REAL_TIME(gpointer, guint action, GtkWidget* item);
// The action values of the /Windows items.
enum MemoryWindowItem { MEMORY_WINDOW_TILED = 0, MEMORY_WINDOW_PALETTE = 1 };
void MEMORY_TOGGLE_WINDOW(gpointer, guint action, GtkWidget* item);

// File dialog buttons.
void MEMORY_SAVE_OK(GtkWidget* button);
void MEMORY_SAVE_CANCEL(GtkWidget* button);
void MEMORY_OPEN_OK(GtkWidget* button);
void MEMORY_OPEN_CANCEL(GtkWidget* button);

// Reads an image file into the sheet (size, /Size mark, view, tile, title follow). 1 when
// loaded; 0 when the file was not read, the path is longer than 255 characters or memory
// ran short: the sheet, the title and every flag then stay as they were.
int MEMORY_LOAD(const char* path);
// File/Open's load: MEMORY_LOAD, and once the file has been read, the sheet it replaces
// goes onto the history (marked DOCUMENT_STEP_REPLACES_SHEET). A failed open changes nothing.
int MEMORY_OPEN(const char* path);
// Writes the sheet to path as PNG and makes it the sheet's file (even when the write
// fails, so that the next Save tries the name again); `modified` is cleared only when the
// write succeeded. 0 on failure; also, with one line and nothing remembered, for an empty
// path or one longer than 255 characters.
int MEMORY_SAVE(const char* path);
// Undo (redo: Redo) of the sheet's history; the file dialogs follow a file brought back.
void MEMORY_STEP_HISTORY(int redo);
// Marks the /View/Grid Size item of the grid in use, or none when it is not listed there.
void MEMORY_MARK_GRID_SIZE();
// Marks the /Size radio item for width (2048 for any width not in the menu) without running
// the size command.
void MEMORY_MARK_SIZE(int width);

// Moves the tile towards view point (px, py): onto the cell under it, or centred on the
// pointer's sheet pixel; only the old and new rectangles are redrawn, on the screen at once.
void MEMORY_MOVE_TILE_SNAPPED(int px, int py);
void MEMORY_MOVE_TILE_FREE(int px, int py);
// Drawing area and window input. The key handler moves the tile for the four arrows and
// passes every key on (FALSE) so that accelerators still work.
gboolean MEMORY_BUTTON_PRESS(GtkWidget* widget, GdkEventButton* event);
gboolean MEMORY_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event);
gboolean MEMORY_MOTION(GtkWidget* widget, GdkEventMotion* event);
gboolean MEMORY_KEY_PRESS(GtkWidget* widget, GdkEventKey* event);
