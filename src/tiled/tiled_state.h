// The Tiled View's state record: its widgets and view state. It belongs to the files of this
// folder (and to the window's own tests); no other module includes this header, which a test
// checks: other windows reach the Tiled View through tiled.h and the change notice.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"
#include "tools/tools.h"

struct TiledView {
    GtkWidget* window;
    GtkWidget* vbox_outer;
    GtkWidget* scrolled;       // holds the drawing area, so a big view fits on the screen
    GtkWidget* menu_bar;
    GtkWidget* drawing_area;
    GtkWidget* status_label;   // the seam meter, under the drawing area
    GtkWidget* export_dialog;  // "Export PNG Image"
    GtkAccelGroup* accel_group;
    GtkItemFactory* menu_factory;  // path prefix "<main>"
    Canvas canvas;             // the tiled canvas: the tile repeated (repeats), no pixels of its own;
                               // parent, child, tile index and origin unused
    int32_t copies_x;          // copies of the tile across (1..9; may differ from copies_y)
    int32_t copies_y;          // copies of the tile down
    int32_t shown;             // 1 while the window is shown
    int32_t real_time;         // "Updated in Real-Time": refreshed on every step of a drag
    int32_t show_seams;        // /View/Show Seams: the seam marks drawn over every copy
    double seam_vertical;      // the seam ratios of the tile last rebuilt into the view
    double seam_horizontal;
    uint8_t* seam_rows;        // the marks across the vertical seam, one per tile row, or null
    uint8_t* seam_columns;     // across the horizontal seam, one per tile column, or null
    int32_t seam_height;       // entries of seam_rows
    int32_t seam_width;        // entries of seam_columns
    TilePoint pointer;         // the plane point under the pointer; -1, -1 when outside
    TilePoint marker;          // the tile pixel whose marker the view shows; -1, -1 for none
    int32_t origin[2];         // where the window goes; its place when last hidden or at quit
    int32_t button_down;       // a button is held in the drawing area
    int32_t shift_held, control_held;  // from this window's key events
    Stroke stroke;             // the stroke this window's pointer makes
};

extern TiledView tiled;
