// The Editor window: the tile magnified, its tools, commands and status line.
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
    GtkItemFactory* menu_factory;  // path prefix "<main>"
    GtkWidget* save_dialog;
    GtkWidget* open_dialog;
    GtkWidget* vbox_outer;
    GtkWidget* vbox_inner;
    GtkWidget* hbox;
    GtkWidget* menu_bar;
    GtkWidget* drawing_area;
    GtkWidget* status_label;
    GtkAccelGroup* accel_group;
    Canvas canvas;             // the tile; parent the sheet
    int32_t tool;              // ToolMode
    char save_path[256];
    char file_directory[256];
    int32_t has_save_path;
    int32_t show_grid;
    UndoStack undo;
    int32_t undo_depth;
    int32_t clipboard_width, clipboard_height;
    uint8_t* clipboard;
    int32_t button_down, right_button;
    TilePoint last_cell, previous_anchor, anchor, pointer;
    int32_t shift_held, control_held;
    int32_t active_is_background;  // shapes paint with the background colour
};

extern EditorState editor;

// Sets the record's defaults; also clears the shared modified flag.
void EDITOR_DEFAULTS();
