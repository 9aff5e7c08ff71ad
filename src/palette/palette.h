// The Palette window ("Color Selection"): a colour selection widget with opacity and palette
// that edits one of the two paint colours (shared.foreground or shared.background), chosen by
// the Foreground and Background radio buttons or a click on the colour's swatch; the two
// swatches show both colours at all times.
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
};

extern PaletteState palette;

// Sets the record to its start-up values: no widgets, shown, editing the foreground.
void PALETTE_DEFAULTS();
// Builds the window (hidden) with Foreground active and the widget showing that colour. 1.
// The colour picker's icon is a blank stand-in of the same size until PALETTE_SHOW_ICONS.
int PALETTE_CREATE();
// Gives the colour picker its stock icon. Start-up calls it once the windows are mapped and
// before they are first painted: the first stock icon loads the icon theme, which takes about
// as long as building the window itself. Does nothing a second time.
void PALETTE_SHOW_ICONS();
// Puts the colour being edited into the widget as its current and previous colour; leaves the
// colour itself as it was. 1; nothing happens before PALETTE_CREATE.
int PALETTE_SYNC();

// "clicked" of the radio buttons: choose the colour the widget edits and show it.
void PALETTE_SELECT_FOREGROUND(GtkWidget* widget);
void PALETTE_SELECT_BACKGROUND(GtkWidget* widget);
// "color_changed" of the widget: the widget's colour and opacity become the edited colour.
void PALETTE_COLOR_CHANGED(GtkWidget* widget);
// "expose_event" of the swatches: draws both. FALSE.
gboolean PALETTE_SWATCHES_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
// "button_press_event" of the swatches: button 1 on a swatch activates its radio button (which
// chooses the colour the widget edits, as a click on the button does). TRUE when it did.
gboolean PALETTE_SWATCHES_PRESS(GtkWidget* widget, GdkEventButton* event);
// "delete_event" and "destroy" of the window: unchecks the Memory window's /Windows/Palette
// item, whose handler hides the window. TRUE, so that closing never destroys the window.
gboolean PALETTE_HIDE(GtkWidget* widget, GdkEvent* event);
