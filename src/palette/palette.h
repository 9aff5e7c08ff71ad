// The Palette window ("Color Selection"): a colour selection widget with opacity and palette
// that edits one of the two paint colours (shared.foreground or shared.background), chosen by
// the Foreground and Background radio buttons or a click on the colour's swatch; the two
// swatches show both colours at all times.
#pragma once
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>

#include "prefs/prefs_bind.h"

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
// "delete_event" and "destroy" of the window: hides it, and the Memory window's
// /Windows/Palette item follows. TRUE, so that closing never destroys the window.
gboolean PALETTE_HIDE(GtkWidget* widget, GdkEvent* event);

// 1 while the window is shown.
int PALETTE_SHOWN();
// Shows or hides the window, keeping its place while hidden.
void PALETTE_SET_SHOWN(int shown);
// The settings this window keeps in the configuration file, each bound to its value.
const PrefsBinding* PALETTE_SETTINGS(size_t* count);
// Keeps the window's place for the configuration file, while it is shown.
void PALETTE_CAPTURE_PLACE();
// Moves the window to its stored place (shown or not), kept on the work area.
void PALETTE_PLACE();
