// The Tiled View's state record: its widgets and view state. It belongs to the files of this
// folder (and to the window's own tests); no other module includes this header, which a test
// checks: other windows reach the Tiled View through tiled.h and the change notice.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/tile_map.h"
#include "document/map_paint.h"
#include "ops/map_joins.h"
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
    // /View/Map (tiled_map.cpp): each cell shows its own tile of the sheet.
    int32_t map_mode;          // 1 while the view shows the map
    TileMap map;               // the cells' tiles, copies_x x copies_y of the Editor's tile size
    MapStroke map_stroke;      // the stroke the pointer paints into the map's tiles
    int32_t map_arranging;     // a Control+button 1 drag is placing the Editor's tile
    int32_t map_shape;         // the press began a shape, drawn into the map at the release
    TilePoint map_from;        // the plane point of the press (the shape's anchor)
    TilePoint map_last;        // the plane point the stroke last reached
    TilePoint map_anchor;      // where the last map stroke was released: a click's shape starts
                               // here; -1, -1 for none
    uint8_t* map_fill;         // a tile of the background colour: a cell's part outside the sheet
    int32_t map_fill_w, map_fill_h;
    uint8_t map_fill_colour[4];  // the colour map_fill holds, so that it is filled again only
                                 // when the background colour changes
    uint32_t map_seed;         // /Map/Random Map's next seed
    MapJoins joins;            // the join meter of the map last measured
    int32_t joins_valid;       // joins was measured for the map and sheet shown
    uint8_t* join_marks;       // with Show Seams, the pixels that stand out along the worst pair's
                               // edge (MAP_JOINS_EDGE_MARKS), found with joins; null for none
    int32_t join_marks_size;   // entries of join_marks: the tile's height across, width down
    GtkWidget* map_open_dialog;  // "Open Map"
    GtkWidget* map_save_dialog;  // "Save Map As"
};

extern TiledView tiled;

// Map mode's parts that the window's other files call (tiled_map.cpp).
// The map and the renderer's source follow the view: the map resized to the copies and the
// tile's size, the background tile filled; the canvas reads each cell from its tile (or, off,
// repeats the Editor's tile).
void TILED_MAP_FOLLOW();
// Tile pixels r of tile number `tile` shown again in every cell that shows it.
void TILED_MAP_REDRAW_TILE(int tile, TileRect r);
// Pixels r of the Editor's tile shown again where the map shows them: in the cells of its tile
// when it lies on its sheet cell; off the cells' grid (snapping off) it may cover parts of
// several tiles, and the whole view is rendered again.
void TILED_MAP_REDRAW_EDITOR_RECT(TileRect r);
// The pixel the view renders for plane point p (the sheet's, or the Editor's tile's where the
// cell shows it); null where the cell's tile lies outside the sheet.
uint8_t* TILED_MAP_SOURCE_PIXEL(TilePoint p);
// The pointer in map mode, at plane point p: Control arranges, otherwise the active tool
// paints into the tiles of the cells it crosses.
void TILED_MAP_PRESS(TilePoint p, int button);
void TILED_MAP_DRAG(TilePoint p);
void TILED_MAP_RELEASE(TilePoint p);
// The join meter on the status line, and with Show Seams the marks of the worst pair's edge;
// the expose then only draws those marks on every edge where that pair meets.
void TILED_MAP_MEASURE_JOINS();
void TILED_MAP_DRAW_JOIN_MARKS();
