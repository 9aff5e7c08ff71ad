// The Memory window: the sheet on screen with its grid and the tile outline, its menu and
// file dialogs, and the operations other windows call to keep the sheet in step.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/undo.h"

struct MemoryWindow {
    GtkWidget* window;
    GtkWidget* vbox;
    GtkWidget* menubar;
    GtkWidget* area;          // drawing area showing the sheet's view buffer
    GtkWidget* save_dialog;   // "Save PNG Image"
    GtkWidget* open_dialog;   // "Open BMP/JPG/PCX/PNG/TGA Image"
    GtkWidget* scrolled;
    GtkWidget* revert_item;   // /File/Revert
    GtkAccelGroup* accel_group;
    GtkItemFactory* item_factory;  // path prefix "<main>"
    Canvas sheet;             // parent none, child the editor's tile canvas
    int32_t show_grid;
    int32_t grid_w, grid_h;   // grid cell size in sheet pixels
    char file_path[256];      // the sheet's file; empty when none
    char file_dir[256];       // directory of the last file, with its trailing '/'
    int32_t has_file;
    int32_t save_direct;      // file_path is a PNG file that File/Save may write without
                              // asking, while the sheet has the file's size
    int32_t file_w, file_h;   // the size of the image in file_path, as read or written last
    int32_t dragging;         // a mouse button is held on the drawing area
                              // (Snap to Grid is shared.snap_to_grid: the core reads it)
    int32_t real_time;        // Updated in Real-Time
    UndoStack undo;
    int32_t undo_depth;
};

extern MemoryWindow memory;
// 1 while the sheet holds changes that no file has received. Read-only: it changes only
// through MEMORY_SET_MODIFIED, which keeps the title and the Revert item in step.
extern const int32_t& modified;

// Sets the record to its start-up values (a 128x128 sheet at zoom 2, RGBA, 16x16 grid shown,
// no widgets) and clears `modified`.
void MEMORY_DEFAULTS();
// Builds the window and its menu (hidden); creates the sheet's undo stack.
int MEMORY_CREATE();
// Builds what the window's first picture does not need: the items of its menus
// (MENU_BUILD_REST), with Redo's second key and the Revert item's state, and the two file
// dialogs (hidden). Start-up does it once the windows are on their way to the
// screen, before the main loop runs.
void MEMORY_CREATE_REST();
// Rewrites the title and the Revert item's sensitivity; nothing without a window.
void MEMORY_SET_TITLE();
// The one way `modified` changes: stores value (0 or 1) and, when it changed, rewrites the title.
void MEMORY_SET_MODIFIED(int value);
// Reallocates the sheet's view for new_zoom; on failure prints one line, zoom unchanged.
int MEMORY_RESIZE_VIEW(int new_zoom);
// Sizes the drawing area to the sheet's view, so that the scrolled window's range follows.
void MEMORY_REQUEST_SIZE();
// Draws the whole dotted grid into the sheet's view buffer, when shown; nothing without a
// view or with a grid size below 1.
void MEMORY_DRAW_GRID();
// Inverts the view blocks of the tile's outline in the sheet's view buffer. Drawing it twice
// takes it away again, so it goes only onto a freshly rendered view.
void MEMORY_DRAW_SELECTION();
// Renders the whole sheet with the outline and queues a redraw (the expose adds the grid).
// 0 without both buffers.
int MEMORY_REFRESH();
// Re-renders the tile's rectangle with (SHOW) or without (HIDE) the outline, and its grid,
// and draws it on the screen at once. SHOW first takes away an outline last drawn at another
// place or size, so a moved or resized tile needs nothing more. 0 without both buffers or a
// tile.
int MEMORY_SHOW_TILE();
int MEMORY_HIDE_TILE();
// "expose_event" of the drawing area: the exposed part of the view with its grid (all of it
// for a null event). FALSE.
gboolean MEMORY_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
