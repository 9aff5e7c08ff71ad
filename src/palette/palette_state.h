// The Palette window's state record: its widgets and view state. It belongs to the files of
// this folder (and to the window's own tests); no other module includes this header, which a
// test checks: other windows reach the Palette through palette.h and the change notice.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>

struct PaletteState {
    GtkWidget* window;
    GtkWidget* vbox;
    GtkWidget* hbox;
    GtkWidget* colour_selection;  // a GtkColorSelection
    GtkWidget* foreground_radio;
    GtkWidget* background_radio;
    GtkWidget* swatches;          // drawing area: foreground and background side by side
    GSList* radio_group;          // the two radio buttons' group, owned by GTK
    int32_t shown;                // 1 while the window is shown ("PaletteWindow")
    int32_t editing_background;   // 1: the widget edits shared.background, 0: shared.foreground
    GtkWidget* picker_image;      // the selection's picker icon while it shows a stand-in, or null
    gchar* picker_stock_id;       // the stock icon it stands in for (owned)
    GtkIconSize picker_icon_size;
    int32_t origin[2];            // where the window goes; its place when last hidden or at quit

    // The menu, the strip of the current palette and the palette files.
    GtkWidget* outer;             // vertical box: the menu bar above vbox
    GtkWidget* menu_bar;
    GtkItemFactory* menu_factory;
    GtkAccelGroup* accel_group;
    GtkWidget* strip_frame;       // alignment that keeps the strip at its own size, centred
    GtkWidget* strip;             // drawing area: the palette's swatches (palette_strip.h)
    GtkWidget* strip_label;       // the palette's name and size
    GtkWidget* open_dialog;       // /Palette/Open...
    GtkWidget* save_dialog;       // /Palette/Save As...
    int32_t colour_count;         // colours in the palette, 0 to 256
    uint8_t colours[256][4];      // R, G, B, A, in the palette's order
    char name[256];               // the palette's name, UTF-8 ("" for none)
    char file[256];               // the last palette file opened or saved ("PaletteWindowFile"), "" for none
};

extern PaletteState palette;
