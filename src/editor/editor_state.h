// The Editor window's state record: its widgets and view state. It belongs to the files of
// this folder (and to the window's own tests); no other module includes this header, which
// a test checks: other windows reach the Editor through editor.h and the change notice.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "editor/editor.h"
#include "editor/editor_tools.h"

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
    int32_t tool;              // ToolMode
    int32_t show_grid;
    int32_t origin[2];         // where the window goes at start-up; its place at quit
    int32_t button_down;
    // The marker's cell, the anchors the shapes join, and the tile pixel under the pointer.
    TilePoint last_cell, previous_anchor, anchor, pointer;
    Stroke stroke;             // the stroke the Editor's own pointer makes
    // Read from each pointer event's modifier state, and from the Editor's own key events.
    int32_t shift_held, control_held;
    int32_t shape_background;  // shapes paint with the background colour
};

extern EditorState editor;
