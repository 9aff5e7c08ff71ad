// The Memory window's state record: its widgets and view state. It belongs to the files of
// this folder (and to the window's own tests); no other module includes this header, which
// a test checks: other windows reach the Memory window through memory.h and the change notice.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

struct MemoryWindow {
    GtkWidget* window;
    GtkWidget* vbox;
    GtkWidget* menubar;
    GtkWidget* area;          // drawing area showing the sheet's view buffer
    GtkWidget* save_dialog;   // "Save PNG Image"
    GtkWidget* open_dialog;   // "Open BMP/JPG/PCX/PNG/TGA Image"
    GtkWidget* scrolled;
    GtkWidget* revert_item;   // /File/Revert
    GtkAccelGroup* accel_group;
    GtkItemFactory* item_factory;  // path prefix "<main>"
    int32_t show_grid;
    int32_t dragging;         // a mouse button is held on the drawing area
                              // (Snap to Grid is shared.snap_to_grid: the core reads it)
    int32_t real_time;        // Updated in Real-Time
    int32_t origin[2];        // the window's place and size: stored, and captured at quit
    int32_t size[2];
};

extern MemoryWindow memory;
