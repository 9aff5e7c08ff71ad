// The Palette window ("Color Selection"): a colour selection widget with opacity and palette
// that edits one of the two paint colours (shared.foreground or shared.background), chosen by
// the Foreground and Background radio buttons or a click on the colour's swatch; the two
// swatches show both colours at all times. Below them, the strip of the current palette
// (click: foreground, right click: background) and its /Palette menu: Open... (GIMP, JASC,
// Paint.NET and hex palettes), Save As... (a GIMP palette) and From Tile (the tile's own
// colours); the last palette file opened or saved is remembered in the configuration file
// and shown again at the next start.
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
// The /Palette menu's items and the palette file dialogs (opened in the remembered file's
// folder). Start-up calls it after the windows are on their way, as for the other windows.
void PALETTE_CREATE_REST();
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

// ---- The palette (palette_files.cpp)

// Reads the palette file at path into the strip and remembers it as the last palette file. 1;
// 0 when it is not a palette or cannot be read: the reader's one line on stderr, the same
// shown over the window, and the palette and the remembered file as they were.
int PALETTE_OPEN(const char* path);
// Writes the palette as a GIMP palette at path (the old file stays whole on failure) and
// remembers it. 1; 0 with one line "PALETTE_SAVE: ..." shown over the window, for a failed
// write and for a palette without colours.
int PALETTE_SAVE(const char* path);
// The Editor tile's distinct colours become the palette, the most frequent first (256 at
// most), named "Tile". The remembered file stays the last one opened or saved. 1.
int PALETTE_FROM_TILE();
// The palette shown: its count colours (R, G, B, A each) and its name.
int PALETTE_COLOUR_COUNT();
const uint8_t* PALETTE_COLOUR(int index);
// /Palette/Open... and /Palette/Save As...: their file dialogs; /Palette/From Tile.
void PALETTE_FILE_OPEN(gpointer data, guint action, GtkWidget* item);
void PALETTE_FILE_SAVE_AS(gpointer data, guint action, GtkWidget* item);
void PALETTE_FILE_FROM_TILE(gpointer data, guint action, GtkWidget* item);
// The dialogs' buttons: OK opens (or, after the Replace question for an existing file,
// saves) the file named; Cancel hides the dialog.
void PALETTE_OPEN_OK(GtkWidget* widget);
void PALETTE_OPEN_CANCEL(GtkWidget* widget);
void PALETTE_SAVE_OK(GtkWidget* widget);
void PALETTE_SAVE_CANCEL(GtkWidget* widget);
// "expose_event" of the strip: draws it. FALSE.
gboolean PALETTE_STRIP_EXPOSE(GtkWidget* widget, GdkEventExpose* event);
// "button_press_event" of the strip: button 1 on a swatch makes its colour the foreground,
// button 3 the background, through the change notice, so that the widget and every window
// follow. TRUE when it did.
gboolean PALETTE_STRIP_PRESS(GtkWidget* widget, GdkEventButton* event);
// Reads the remembered palette file into the strip, at start-up: when it cannot be read, the
// reader's one line, an empty strip, and nothing remembered any more.
void PALETTE_LOAD_REMEMBERED();
// Sizes the strip for the palette, draws it and names the palette under it.
void PALETTE_SHOW_STRIP();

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
