// The Editor window's tools: pointer position to tile pixel, and the small operations the
// pointer and key handlers (editor_commands.h) share. All work on the editor's tile canvas.
#pragma once
#include <gtk/gtk.h>

#include "editor/editor.h"

// The tile pixel under drawing-area point (px, py) at the given zoom (1 or more): each
// coordinate divided by the zoom and truncated toward zero, so a point just left of or above
// the area maps to column or row 0. Far-off points are clamped to +-(1 << 20), which keeps
// the shapes drawn from them bounded; the result is not checked against the tile.
TilePoint EDITOR_MAP_POINT(double px, double py, int zoom);
// 1 when both coordinates are 0 or more.
int EDITOR_VALID(TilePoint p);

// The colour of the pressed button: background for button 3, else foreground.
const uint8_t* EDITOR_BUTTON_COLOUR();
// The shape tools' colour follows the pressed button.
void EDITOR_CHOOSE_COLOUR();
const uint8_t* EDITOR_ACTIVE_COLOUR();
// 1 when pixel (x, y) differs from the pressed button's colour in a channel of the view
// mode. Unchecked: (x, y) must lie inside the tile.
int EDITOR_DIFFERS(int x, int y);
// Marks the sheet modified and writes the pressed button's colour into pixel (x, y).
void EDITOR_PAINT(int x, int y);
// Marks the sheet modified and blurs pixel (x, y) from its 3x3 neighbourhood.
void EDITOR_BLUR_GAUSSIAN(int x, int y);
void EDITOR_BLUR_NORMAL(int x, int y);
// Reads pixel (x, y)'s view-mode channels into the pressed button's colour; the Palette
// window then shows it.
void EDITOR_PICK(int x, int y);
// Shows the foreground colour at pixel (x, y) on screen; the pixel itself is unchanged.
void EDITOR_MARKER(int x, int y, GtkWidget* widget);
