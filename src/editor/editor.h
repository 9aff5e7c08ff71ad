// The Editor window: the tile magnified, its menu, status line and buffers.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/undo.h"

struct TilePoint { int32_t x, y; };

// The paint colours the Palette edits live in `shared` (canvas/shared.h), so that core
// operations can read them without this window.
struct EditorState {
    GtkWidget* window;
    GtkItemFactory* menu_factory;
    GtkWidget* save_dialog;
    GtkWidget* open_dialog;
    GtkWidget* vbox_outer;
    GtkWidget* vbox_inner;
    GtkWidget* hbox;
    GtkWidget* scrolled;       // holds the tile's view, so a big tile fits on the screen
    GtkWidget* menu_bar;
    GtkWidget* drawing_area;
    GtkWidget* status_label;
    GtkAccelGroup* accel_group;
    Canvas canvas;             // the tile; parent the sheet
    int32_t tool;              // ToolMode
    char save_path[256];
    char file_directory[256];
    int32_t has_save_path;
    int32_t file_width, file_height;  // the size of the image in save_path, as read or written last
    int32_t show_grid;
    UndoStack undo;
    int32_t undo_depth;
    int32_t clipboard_width, clipboard_height;
    uint8_t* clipboard;
    int32_t button_down, right_button;
    TilePoint last_cell, previous_anchor, anchor, pointer;
    // The last point a drag reached, which the next drag step joins with a line; valid while
    // stroke_active.
    TilePoint stroke_last;
    int32_t stroke_active;
    // Read from each pointer event's modifier state, and from the Editor's own key events.
    int32_t shift_held, control_held;
    int32_t active_is_background;  // shapes paint with the background colour
};

extern EditorState editor;

// Sets the record to its start-up values: a 16x16 tile at zoom 10, RGBA, the Pen, no widgets.
void EDITOR_DEFAULTS();
// Builds the window, menu and status label (hidden); creates the undo stack.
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
// Draws the view block of tile pixels x .. x+w-1, y .. y+h-1 (w or h <= 0: the whole
// width or height) onto the widget's window.
void EDITOR_BLIT(int x, int y, int w, int h, GtkWidget* widget);
// Draws the sheet's grid lines that cross the tile into the view buffer.
void EDITOR_DRAW_GRID();
// "expose_event" of the drawing area: the status label's text, the grid, then the whole view
// on the screen; nothing before the view exists. FALSE.
gboolean EDITOR_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
// Reallocate the view (for zoom z) or the pixels (w x h, filled with 255); on failure one
// line, and the canvas keeps its buffers, size and zoom. 1 on success.
int EDITOR_RESIZE_VIEW(int z);
int EDITOR_RESIZE_DATA(int w, int h);
// Snapshots the tile onto the editor's undo stack.
void EDITOR_PUSH_UNDO();
// Requests the drawing area's size for the tile's size and zoom, and sizes the window to show
// all of it, but never larger than the screen's work area (the rest scrolls).
void EDITOR_REQUEST_SIZE();
// The screen's work area (the part not taken by panels), or the whole screen when the window
// manager does not say; its width and height.
void EDITOR_WORK_AREA(int* width, int* height);
