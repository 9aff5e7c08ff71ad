// The Memory window: the sheet on screen with its grid and the tile outline, its menu and
// file dialogs, and the operations other windows call to keep the sheet in step.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "document/changes.h"
#include "prefs/prefs_bind.h"

// Sets the record to its start-up values (the grid shown, no widgets).
void MEMORY_DEFAULTS();
// Builds the window and its menu (hidden).
int MEMORY_CREATE();
// Builds what the window's first picture does not need: the items of its menus
// (MENU_BUILD_REST), with Redo's second key and the Revert item's state, and the two file
// dialogs (hidden). Start-up does it once the windows are on their way to the
// screen, before the main loop runs.
void MEMORY_CREATE_REST();
// Rewrites the title and the Revert item's sensitivity; nothing without a window.
void MEMORY_SET_TITLE();
// Sizes the drawing area to the sheet's view, so that the scrolled window's range follows.
void MEMORY_REQUEST_SIZE();
// After a change of the sheet's size: the drawing area and the /Size mark follow.
void MEMORY_FOLLOW_SIZE();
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
// Re-renders tile pixels r (their place in the sheet) with the outline and the grid and draws
// them at once: what a stroke step changed.
void MEMORY_REDRAW_TILE_RECT(TileRect r);
// 1 while "Updated in Real-Time" is set: the sheet shows each step of a stroke.
int MEMORY_FOLLOWS_STROKES();
// The window, as the parent of the dialogs that ask about the sheet; null before it exists.
GtkWidget* MEMORY_TOPLEVEL();
// Marks the /Windows items as the windows are shown, without running their commands.
void MEMORY_MARK_WINDOWS(int tiled_shown, int palette_shown);

// The settings this window keeps in the configuration file, each bound to its value.
const PrefsBinding* MEMORY_SETTINGS(size_t* count);
// Keeps the window's place and size for the configuration file.
void MEMORY_CAPTURE_PLACE();
// Sizes the window and moves it to its stored place (kept on the work area), and shows it.
void MEMORY_PLACE_AND_SHOW();
// Marks the menu items that mirror the settings, running their handlers as a user's choice
// would (the menus must be complete).
void MEMORY_MARK_MENUS();
// Opens the file dialogs in the sheet's stored folder (once the dialogs exist).
void MEMORY_PRIME_DIALOGS();
// "expose_event" of the drawing area: the exposed part of the view with its grid (all of it
// for a null event). FALSE.
gboolean MEMORY_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
