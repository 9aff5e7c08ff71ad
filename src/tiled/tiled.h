// The Tiled View window: the editor's tile repeated edge to edge, 1x1 to 9x9 copies, drawn
// magnified in its own zoom and view mode so that seams show at once; the Editor's tools
// paint in it across the copies' edges, a status line gives the seam meter, and
// /File/Export... writes what it shows.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"
#include "editor/editor.h"
#include "editor/editor_tools.h"

struct TiledView {
    GtkWidget* window;
    GtkWidget* vbox_outer;
    GtkWidget* vbox_inner;     // holds the drawing area
    GtkWidget* hbox;           // between the two boxes
    GtkWidget* menu_bar;
    GtkWidget* drawing_area;
    GtkWidget* status_label;   // the seam meter, under the drawing area
    GtkWidget* export_dialog;  // "Export PNG Image"
    GtkAccelGroup* accel_group;
    GtkItemFactory* menu_factory;  // path prefix "<main>"
    Canvas canvas;             // the tiled canvas; parent, child, tile index and origin unused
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
};

extern TiledView tiled;

// Sets the record to its start-up values: 3x3 copies, zoom 2, RGBA, shown, real time on,
// Show Seams off.
void TILED_DEFAULTS();
// Builds the window, its menu and status line (hidden, no buffers yet); needs the editor's
// tile size. Always 1.
int TILED_CREATE();
// Builds what the window's first picture does not need: the items of its menus and the
// export dialog (hidden); start-up does it after the windows are shown, before the main loop.
void TILED_CREATE_REST();
// "Tiled View | AxB | MODE"; nothing before the window exists.
void TILED_SET_TITLE();
// Gives the tiled canvas a white width x height pixel buffer and a view buffer to match at the
// current zoom. On failure prints one line and keeps the previous buffers and size; 0.
int TILED_RESIZE_DATA(int width, int height);
// Gives the tiled canvas a view buffer for zoom and stores the zoom. On failure prints one
// line and keeps the previous view buffer and zoom; 0.
int TILED_RESIZE_VIEW(int zoom);
// Fills a width x height RGBA buffer with the editor's tile repeated from its top-left corner,
// all four channels, the last copies cut at the right and bottom edges. Nothing without a tile.
void TILED_REPEAT_TILE(uint8_t* dst, int width, int height);
// Copies the editor's tile into every cell of the tiled canvas, all four channels whatever the
// view modes, clipped to the canvas (so it stays in bounds even when the sizes disagree).
// Always 1.
int TILED_BUILD();
// Brings the tiled view up to date with the editor's tile, the seam meter with it: 1 when
// rebuilt, 0 when hidden, without buffers, or when growing the buffers failed (a later call
// tries again).
int TILED_REFRESH();

// The seam meter of the editor's tile in the view mode: the two ratios, the status line and
// (while Show Seams is on) the marks. On a failed allocation of the marks one line, and no
// marks are drawn.
void TILED_MEASURE_SEAMS();
// The status line's text for the ratios, in a module buffer valid until the next call.
const char* TILED_SEAM_TEXT(double vertical, double horizontal);
// Draws the marks of the seam pixels into every copy in the view buffer: a dotted line along
// the seam side of each marked pixel's block. Nothing while Show Seams is off or without a view.
void TILED_DRAW_SEAM_MARKS();

// The plane point under drawing-area point (px, py) (EDITOR_MAP_POINT at the view's zoom);
// the tile pixel it stands for is that point modulo the tile's size.
TilePoint TILED_MAP_POINT(double px, double py);
// The Editor's tools driven from this window: the Editor's tile, plotted modulo its size,
// the wrap-around fill, and the Editor's drawing area for the marks the table draws there.
ToolTarget TILED_TARGET();
// The plot of TILED_TARGET: modulo the tile's size into the tile's pixels; in the view plot
// modes (rubber bands) into the Editor's view and into every copy in this window's view.
void TILED_PLOT(int x, int y, const uint8_t* colour, Canvas* tile);

// Writes the tile repeated copies_x x copies_y times, 1:1, RGBA as stored, to path as PNG.
// 1 when written; on failure the writer's line on stderr and a message dialog, 0.
int TILED_EXPORT(const char* path);

// Menu callbacks: (callback data, the entry's action, the menu item). They may be called
// from code with a null item.
void TILED_ZOOM_SET(gpointer, guint action, GtkWidget* item);
// action is +1 or the unsigned image of -1; the zoom stays within 1..10.
void TILED_ZOOM_STEP(gpointer, guint action, GtkWidget* item);
void TILED_SET_SIZE(gpointer, guint action, GtkWidget* item);
void TILED_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item);
// Flips real_time on every activation.
void TILED_TOGGLE_REAL_TIME(gpointer, guint action, GtkWidget* item);
// Flips show_seams and redraws the view with or without the marks.
void TILED_TOGGLE_SEAMS(gpointer, guint action, GtkWidget* item);
// /File/Export...: shows the export dialog.
void TILED_FILE_EXPORT(gpointer, guint action, GtkWidget* item);
void TILED_EXPORT_OK(GtkWidget* button);
void TILED_EXPORT_CANCEL(GtkWidget* button);

// "delete_event" and "destroy" of the window: unchecks the Memory window's
// "/Windows/Tiled View" item, which hides the window; TRUE so GTK keeps it.
gboolean TILED_HIDE(GtkWidget* widget, GdkEvent* event);
// "expose_event" of the drawing area: the seam marks, then the whole view buffer, when there
// is one and pixels it was rendered from. FALSE.
gboolean TILED_EXPOSE(GtkWidget* widget, GdkEventExpose* event);

// Pointer and keys in the drawing area: each maps the pointer to a plane point and calls the
// Editor's active tool (EDITOR_TOOL_PRESS and the others) on TILED_TARGET, then shows the
// marker or the rubber band in every copy; the keys follow Shift and Control as the Editor's
// do. All return FALSE, so accelerators work.
gboolean TILED_BUTTON_PRESS(GtkWidget* widget, GdkEventButton* event);
gboolean TILED_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event);
gboolean TILED_MOTION(GtkWidget* widget, GdkEventMotion* event);
gboolean TILED_LEAVE(GtkWidget* widget, GdkEventCrossing* event);
gboolean TILED_KEY_PRESS(GtkWidget* widget, GdkEventKey* event);
gboolean TILED_KEY_RELEASE(GtkWidget* widget, GdkEventKey* event);
