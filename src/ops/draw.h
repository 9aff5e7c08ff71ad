// Drawing primitives built from single plotted points under the shared plot mode.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

using PlotFunction = void (*)(int x, int y, const uint8_t* colour, Canvas* canvas);

// Performs the current plot mode's operation on point (x, y); points outside the canvas
// are dropped. The invert modes accept a null colour.
void COMMON_PLOT(int x, int y, const uint8_t* colour, Canvas* canvas);
// Bresenham line, both ends included.
void COMMON_DRAW_LINE(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas);
// Rectangle with corners (x0, y0), (x1, y1) included; outline when filled is 0.
void COMMON_DRAW_RECT(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas, int filled);
// Midpoint ellipse centred on (cx, cy) with radii rx, ry >= 0.
void COMMON_DRAW_ELLIPSE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas, int filled);
void COMMON_DRAW_ELLIPSE_OUTLINE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas);
void COMMON_DRAW_ELLIPSE_FILLED(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas);
// Plots every pixel of the canvas, columns outer, rows inner.
void COMMON_FILL(const uint8_t* colour, Canvas* canvas);
// Dotted line (black on even, white on odd positions, last pixel left) across view row v or
// down view column u. Unchecked: v (u) must lie inside the view.
void COMMON_GRID_ROW(int v, Canvas* canvas);
void COMMON_GRID_COLUMN(int u, Canvas* canvas);
