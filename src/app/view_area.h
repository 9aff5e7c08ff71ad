// The drawing area every window shows its canvas in. It takes its scroll adjustments from
// the scrolled window it is put in, and its own X window is never larger than the part of the
// view it shows, so that a view of any size (a 1024 tile at zoom 20 is 20480 pixels across,
// past the 32767 pixels an X window can have) scrolls in a window that costs what the screen
// shows. Its requested size is the whole view's, which the scrolled window uses to decide on
// its bars. Coordinates in its events are the shown part's; VIEW_AREA_TO_VIEW makes them
// view pixels.
#pragma once
#include <gtk/gtk.h>

#include "canvas/canvas.h"

// A new area for a view of width x height view pixels. A centred area puts a view smaller
// than its allocation in the middle of it; otherwise at the top-left. moved is called when
// the shown part changes (a scroll, a new size of the window or of the view), after the
// area's X window has its new place.
GtkWidget* VIEW_AREA_NEW(bool centred, void (*moved)());
// The view's size in view pixels (the requested size); the shown part follows.
void VIEW_AREA_SET_VIEW_SIZE(GtkWidget* area, int width, int height);
// The part of the view the area shows, in view pixels. Before the area has a size: from the
// origin, as much of the view as the work area could show.
void VIEW_AREA_SHOWN(GtkWidget* area, int* x, int* y, int* w, int* h);
// Gives canvas the part of the view the area shows (COMMON_SHOW_VIEW_PART): 1 when its buffer
// holds it, to be rendered; on failure the line names operation and the canvas is unchanged.
int VIEW_AREA_HOLD_SHOWN(GtkWidget* area, Canvas* canvas, const char* operation);
// A point of the area's X window in view pixels.
void VIEW_AREA_TO_VIEW(GtkWidget* area, double* x, double* y);
// Asks for view pixels x .. x + w - 1, y .. y + h - 1 to be drawn again, where they show.
void VIEW_AREA_QUEUE(GtkWidget* area, int x, int y, int w, int h);
// The canvas pixels (at this zoom) whose blocks an expose event's area touches, in view
// pixels divided by the zoom, rounded outwards; empty (w 0) for an empty area.
CanvasRect VIEW_EXPOSED_PIXELS(GtkWidget* area, const GdkEventExpose* event, int zoom);
