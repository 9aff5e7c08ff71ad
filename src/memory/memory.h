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
    int32_t save_direct;      // File/Save may write file_path without asking
    int32_t dragging;         // a mouse button is held on the drawing area
                              // (Snap to Grid is shared.snap_to_grid: the core reads it)
    int32_t real_time;        // Updated in Real-Time
    UndoStack undo;
    int32_t undo_depth;
};

extern MemoryWindow memory;
// 1 while the sheet holds changes that no file has received.
extern int32_t modified;

// Product title shown at the start of the window title.
extern const char* const PRODUCT_TITLE;

void MEMORY_DEFAULTS();
// Builds the window and its menu (hidden); creates the sheet's undo stack.
int MEMORY_CREATE();
// Builds the two file dialogs (hidden). Start-up does it once the windows are on their way
// to the screen, since file selections are slow to build.
void MEMORY_CREATE_DIALOGS();
// Rewrites the title and the Revert item's sensitivity; nothing without a window.
void MEMORY_SET_TITLE();
void MEMORY_SET_MODIFIED(int value);
// Reallocates the sheet's view for new_zoom; on failure prints one line, zoom unchanged.
int MEMORY_RESIZE_VIEW(int new_zoom);
void MEMORY_DRAW_GRID();
void MEMORY_DRAW_SELECTION();
int MEMORY_REFRESH();
int MEMORY_SHOW_TILE();
int MEMORY_HIDE_TILE();
gboolean MEMORY_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
