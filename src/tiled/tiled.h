// The Tiled View window: the tile repeated edge to edge, 1x1 to 9x9 copies, drawn
// magnified in its own zoom and view mode so that seams show at once; the painting tools
// paint in it across the copies' edges, a status line gives the seam meter, and
// /File/Export... writes what it shows.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"
#include "document/changes.h"
#include "ops/seams.h"
#include "tools/tools.h"
#include "prefs/prefs_bind.h"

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
// Gives the tiled canvas the size width x height (its pixels are the tile's, repeated) and a
// view buffer for the part the window shows at the current zoom. On failure prints one line
// and keeps the previous buffer and size; 0.
int TILED_RESIZE_DATA(int width, int height);
// Gives the tiled canvas a view buffer for zoom and stores the zoom. On failure prints one
// line and keeps the previous view buffer and zoom; 0.
int TILED_RESIZE_VIEW(int zoom);
// Fills a width x height RGBA buffer with the tile repeated from its top-left corner,
// all four channels, the last copies cut at the right and bottom edges. Nothing without a tile.
void TILED_REPEAT_TILE(uint8_t* dst, int width, int height);
// Brings the tiled view up to date with the tile, the seam meter with it: 1 when
// rebuilt, 0 when hidden, without buffers, or when growing the buffers failed (a later call
// tries again).
int TILED_REFRESH();
// Tile pixels r shown again in every copy (pixels, view and screen); with seams, the seam
// meter measures the tile again. Nothing while hidden or without buffers.
void TILED_REDRAW_RECT(TileRect r, int seams);
// 1 while the window follows each step of a stroke: "Updated in Real-Time" is set, or the
// stroke is its own.
int TILED_FOLLOWS_STROKES();
// 1 while the window is shown.
int TILED_SHOWN();
// Shows the window (brought up to date with the tile) or hides it, keeping its place.
void TILED_SET_SHOWN(int shown);
// Gives the tiled canvas its buffers for the tile's size and renders it (start-up).
void TILED_ALLOCATE();
// The settings this window keeps in the configuration file, each bound to its value.
const PrefsBinding* TILED_SETTINGS(size_t* count);
// Keeps the window's place for the configuration file, while it is shown.
void TILED_CAPTURE_PLACE();
// Moves the window to its stored place (shown or not), kept on the work area.
void TILED_PLACE();
// Marks the menu items that mirror the settings, running their handlers as a user's choice
// would (the menus must be complete).
void TILED_MARK_MENUS();

// The seam meter of the tile in the view mode: the two ratios, the status line and
// (while Show Seams is on) the marks. On a failed allocation of the marks one line, and no
// marks are drawn.
void TILED_MEASURE_SEAMS();
// The status line's text for the two wrap ratios and the lines' summary, with what the
// numbers mean, in a module buffer valid until the next call.
const char* TILED_SEAM_TEXT(double vertical, double horizontal, const SeamLines& lines);
// Draws the marks of the seam pixels into every copy in the view buffer: a dotted line along
// the seam side of each marked pixel's block. Nothing while Show Seams is off or without a view.
void TILED_DRAW_SEAM_MARKS();

// The plane point under drawing-area point (px, py) (TOOL_MAP_POINT at the view's zoom);
// the tile pixel it stands for is that point modulo the tile's size.
TilePoint TILED_MAP_POINT(double px, double py);
// The tools driven from this window: the tile, plotted modulo its size, the wrap-around
// fill, this window's modifiers and stroke, and the change notice.
ToolTarget TILED_TARGET();
// The plot of TILED_TARGET: modulo the tile's size into the tile's pixels; in the view plot
// modes (rubber bands) into the tile's view (which the Editor shows) and into every copy in
// this window's view.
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
// /Edit/Make Seamless: the tile made to repeat without a seam (COMMON_MAKE_SEAMLESS), one
// step of the tile's history, reported to the change notice.
void TILED_MAKE_SEAMLESS(gpointer, guint action, GtkWidget* item);
// /File/Export...: shows the export dialog.
void TILED_FILE_EXPORT(gpointer, guint action, GtkWidget* item);
void TILED_EXPORT_OK(GtkWidget* button);
void TILED_EXPORT_CANCEL(GtkWidget* button);

// ---- Map mode (tiled_map.cpp): /View/Map shows a map of the sheet's tiles, one tile per
// cell, arranged with Control and a click, painted in place into each cell's tile.

// 1 while the view shows the map (map mode on, the window shown): the Editor's Undo then
// steps the sheet's history, of which the map's strokes are steps.
int TILED_MAP_MODE();
// /View/Map: on, every cell shows the Editor's tile; off, the tile repeated again.
void TILED_TOGGLE_MAP(gpointer, guint action, GtkWidget* item);
// /Map/Clear Map: every cell back to the Editor's tile.
void TILED_MAP_CLEAR(gpointer, guint action, GtkWidget* item);
// /Map/Random Map: each cell a tile picked from those the map shows, from the next seed.
void TILED_MAP_RANDOM(gpointer, guint action, GtkWidget* item);
// /Map/Open Map... and /Map/Save Map As...: their file dialogs.
void TILED_MAP_OPEN_DIALOG(gpointer, guint action, GtkWidget* item);
void TILED_MAP_SAVE_DIALOG(gpointer, guint action, GtkWidget* item);
// Writes the map to path as a Tiled map naming the sheet's image file; reads one into the
// map (map mode switched on). 1 on success; on failure the line on stderr and a message
// dialog over the window, 0, and the map and the file as they were.
int TILED_MAP_SAVE(const char* path);
int TILED_MAP_LOAD(const char* path);
// /Edit/Undo and /Edit/Redo: in map mode a step of the sheet's history (a map stroke is
// one), otherwise of the tile's.
void TILED_UNDO(gpointer, guint action, GtkWidget* item);
void TILED_REDO(gpointer, guint action, GtkWidget* item);

// "delete_event" and "destroy" of the window: hides it, and the Memory window's
// "/Windows/Tiled View" item follows; TRUE so GTK keeps it.
gboolean TILED_HIDE(GtkWidget* widget, GdkEvent* event);
// "expose_event" of the drawing area: the seam marks, then the exposed rectangles of the
// view (all it holds for a null event), when there is a view and a tile it was rendered from.
// FALSE.
gboolean TILED_EXPOSE(GtkWidget* widget, GdkEventExpose* event);

// Pointer and keys in the drawing area: each maps the pointer to a plane point and calls the
// active tool (TOOL_PRESS and the others) on TILED_TARGET, then shows the
// marker or the rubber band in every copy; the keys follow Shift and Control as the Editor's
// do. All return FALSE, so accelerators work.
gboolean TILED_BUTTON_PRESS(GtkWidget* widget, GdkEventButton* event);
gboolean TILED_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event);
gboolean TILED_MOTION(GtkWidget* widget, GdkEventMotion* event);
gboolean TILED_LEAVE(GtkWidget* widget, GdkEventCrossing* event);
gboolean TILED_KEY_PRESS(GtkWidget* widget, GdkEventKey* event);
gboolean TILED_KEY_RELEASE(GtkWidget* widget, GdkEventKey* event);
