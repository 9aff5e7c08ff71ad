// The Tiled View window: the editor's tile repeated edge to edge, 1x1 to 9x9 copies, drawn
// magnified in its own zoom and view mode so that seams show at once.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"

struct TiledView {
    GtkWidget* window;
    GtkWidget* vbox_outer;
    GtkWidget* vbox_inner;     // holds the drawing area
    GtkWidget* hbox;           // between the two boxes
    GtkWidget* menu_bar;
    GtkWidget* drawing_area;
    GtkAccelGroup* accel_group;
    GtkItemFactory* menu_factory;  // path prefix "<main>"
    Canvas canvas;             // the tiled canvas; parent, child, tile index and origin unused
    int32_t copies_x;          // copies of the tile across (1..9; may differ from copies_y)
    int32_t copies_y;          // copies of the tile down
    int32_t shown;             // 1 while the window is shown
    int32_t real_time;         // "Updated in Real-Time": refreshed on every step of a drag
};

extern TiledView tiled;

// Sets the record to its start-up values: 3x3 copies, zoom 2, RGBA, shown, real time on.
void TILED_DEFAULTS();
// Builds the window and its menu (hidden, no buffers yet); needs the editor's tile size.
// Always 1.
int TILED_CREATE();
// "Tiled View | AxB | MODE"; nothing before the window exists.
void TILED_SET_TITLE();
// Gives the tiled canvas a white width x height pixel buffer and a view buffer to match at the
// current zoom. On failure prints one line and keeps the previous buffers and size; 0.
int TILED_RESIZE_DATA(int width, int height);
// Gives the tiled canvas a view buffer for zoom and stores the zoom. On failure prints one
// line and keeps the previous view buffer and zoom; 0.
int TILED_RESIZE_VIEW(int zoom);
// Copies the editor's tile into every cell of the tiled canvas, all four channels whatever the
// view modes, clipped to the canvas (so it stays in bounds even when the sizes disagree).
// Always 1.
int TILED_BUILD();
// Brings the tiled view up to date with the editor's tile: 1 when rebuilt, 0 when hidden,
// without buffers, or when growing the buffers failed (a later call tries again).
int TILED_REFRESH();

// Menu callbacks: (callback data, the entry's action, the menu item). They may be called
// from code with a null item.
void TILED_ZOOM_SET(gpointer, guint action, GtkWidget* item);
// action is +1 or the unsigned image of -1; the zoom stays within 1..10.
void TILED_ZOOM_STEP(gpointer, guint action, GtkWidget* item);
void TILED_SET_SIZE(gpointer, guint action, GtkWidget* item);
void TILED_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item);
// Flips real_time on every activation.
void TILED_TOGGLE_REAL_TIME(gpointer, guint action, GtkWidget* item);

// "delete_event" and "destroy" of the window: unchecks the Memory window's
// "/Windows/Tiled View" item, which hides the window; TRUE so GTK keeps it.
gboolean TILED_HIDE(GtkWidget* widget, GdkEvent* event);
// "expose_event" of the drawing area: draws the whole view buffer, when there is one and
// pixels it was rendered from. FALSE.
gboolean TILED_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
