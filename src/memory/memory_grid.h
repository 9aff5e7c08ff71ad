// The Memory window's grid drawn inside one rectangle of the sheet's view, without GTK, so
// that moving the tile outline redraws the grid where it re-rendered and nowhere else (and a
// benchmark can measure it).
#pragma once
#include "canvas/canvas.h"
#include "ops/draw.h"

// Draws the parts of the dotted grid lines (every grid_w sheet columns and grid_h sheet rows,
// none at 0) that cross sheet rectangle [x0, x1) x [y0, y1) into the view. Inside the
// rectangle the view pixels equal those of drawing every line whole: along a line, even view
// positions black, odd white, the line's last view pixel left. Sizes below 1 draw nothing.
inline void MEMORY_GRID_RECT(int grid_w, int grid_h, int x0, int y0, int x1, int y1, Canvas* canvas) {
    COMMON_GRID_RECT(grid_w, grid_h, 0, 0, x0, y0, x1, y1, canvas);
}
