// The Editor window's state record: its widgets and view state. It belongs to the files of
// this folder (and to the window's own tests); no other module includes this header, which
// a test checks: other windows reach the Editor through editor.h and the change notice.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

#include "editor/editor.h"
#include "tools/tools.h"

struct EditorState {
    GtkWidget* window;
    GtkItemFactory* menu_factory;
    GtkWidget* save_dialog;
    GtkWidget* open_dialog;
    GtkWidget* vbox_outer;
    GtkWidget* scrolled;       // holds the tile's view, so a big tile fits on the screen
    GtkWidget* menu_bar;
    GtkWidget* drawing_area;
    GtkWidget* status_label;
    GtkAccelGroup* accel_group;
    int32_t show_grid;
    int32_t origin[2];         // where the window goes at start-up; its place at quit
    int32_t button_down;
    TilePoint pointer;         // the tile pixel under the pointer; -1, -1 when outside
    Stroke stroke;             // the stroke the Editor's own pointer makes
    // Read from each pointer event's modifier state, and from the Editor's own key events.
    int32_t shift_held, control_held;
};

extern EditorState editor;
