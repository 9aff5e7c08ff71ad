// The Editor window: the tile magnified, its menu, status line and buffers.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"
#include "document/changes.h"
#include "prefs/prefs_bind.h"
#include "tools/tools.h"

// Sets the record to its start-up values: the grid shown, no widgets.
void EDITOR_DEFAULTS();
// Builds the window, menu and status label (hidden).
int EDITOR_CREATE();
// Builds what the window's first picture does not need: the items of its menus (with Redo's
// second key) and the two file dialogs (hidden); start-up does it after the windows are
// shown, before the main loop runs.
void EDITOR_CREATE_REST();
// The status text, in a module buffer valid until the next call: the title's form.
const char* EDITOR_STATUS_TEXT();
// The status label's text: the status text, then a second line with the tile pixel under the
// pointer and its R, G, B, A (while the pointer is over the tile), and what Shift and Control
// do for the chosen tool when it needs them to draw. A module buffer valid until the next call.
const char* EDITOR_LABEL_TEXT();
// Sets the window title to the status text and the label to the label text; 0 before the
// window exists. Every change of the tool, undo count, zoom, view mode, tile or modifiers
// calls it.
int EDITOR_SET_TITLE();
// Sets the label alone (the pointer moved or the pixel under it changed).
void EDITOR_SET_LABEL();
// Renders the tile's view and queues a redraw; 0 without both buffers.
int EDITOR_REFRESH();
// Renders tile pixels r of the view with the grid over them and draws them at once.
void EDITOR_REDRAW_RECT(TileRect r);
// Draws tile pixels r of the view as a tool left them (its marks), with the grid over them,
// at once.
void EDITOR_SHOW_RECT(TileRect r);
// The target of the Editor's own pointer: its tile, COMMON_PLOT, COMMON_FLOOD_FILL, its
// modifiers and stroke, and the change notice.
ToolTarget EDITOR_TARGET();
// Takes Shift and Control from a pointer event's modifier state (a key let go in another
// window is never seen here); a change of Shift updates the status and takes a rubber band
// shown for it away.
void EDITOR_FOLLOW_MODIFIERS(guint state);
// Draws the view block of tile pixels x .. x+w-1, y .. y+h-1 (w or h <= 0: the whole
// width or height) onto the widget's window.
void EDITOR_BLIT(int x, int y, int w, int h, GtkWidget* widget);
// Draws the sheet's grid lines that cross the tile into the view buffer.
void EDITOR_DRAW_GRID();
// "expose_event" of the drawing area: the status label's text, then the grid and the view over
// the exposed part (all the view holds for a null event); nothing before the view exists.
// FALSE.
gboolean EDITOR_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
// Requests the drawing area's size for the tile's size and zoom, and sizes the window to show
// all of it, but never larger than the screen's work area (the rest scrolls); VIEW_FIT_WINDOW.
void EDITOR_REQUEST_SIZE();

// The settings this window keeps in the configuration file, each bound to its value.
const PrefsBinding* EDITOR_SETTINGS(size_t* count);
// Keeps the window's place for the configuration file.
void EDITOR_CAPTURE_PLACE();
// Moves the window to its stored place (kept on the work area) and shows it.
void EDITOR_PLACE_AND_SHOW();
// Marks the menu items that mirror the settings, running their handlers as a user's choice
// would (the menus must be complete).
void EDITOR_MARK_MENUS();
// Opens the file dialogs in the tile's stored folder (once the dialogs exist).
void EDITOR_PRIME_DIALOGS();
