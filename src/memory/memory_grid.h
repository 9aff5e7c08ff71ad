// The Memory window's grid drawn inside one rectangle of the sheet's view, without GTK, so
// that moving the tile outline redraws the grid where it re-rendered and nowhere else (and a
// benchmark can measure it).
#pragma once
#include <algorithm>
#include <cstdint>

#include "canvas/canvas.h"

// Draws the parts of the dotted grid lines (every grid_w sheet columns and grid_h sheet rows,
// none at 0) that cross sheet rectangle [x0, x1) x [y0, y1) into the view. Inside the
// rectangle the view pixels equal those of drawing every line whole: along a line, even view
// positions black, odd white, the line's last view pixel left. Sizes below 1 draw nothing.
inline void MEMORY_GRID_RECT(int grid_w, int grid_h, int x0, int y0, int x1, int y1, Canvas* canvas) {
    if (grid_w < 1 || grid_h < 1 || !canvas->view) return;
    static const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    const int z = canvas->zoom;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas->width);
    y1 = std::min(y1, canvas->height);
    const int v0 = y0 * z, v1 = std::min(y1 * z, canvas->height * z - 1);
    const int u0 = x0 * z, u1 = std::min(x1 * z, canvas->width * z - 1);
    // Vertical lines first, then horizontal ones, as the whole grid is drawn.
    for (int gx = std::max(grid_w, (x0 + grid_w - 1) / grid_w * grid_w); gx < x1; gx += grid_w)
        for (int v = v0; v < v1; v++) COMMON_PUT_VIEW_PIXEL(gx * z, v, v % 2 == 0 ? black : white, canvas);
    for (int gy = std::max(grid_h, (y0 + grid_h - 1) / grid_h * grid_h); gy < y1; gy += grid_h)
        for (int u = u0; u < u1; u++) COMMON_PUT_VIEW_PIXEL(u, gy * z, u % 2 == 0 ? black : white, canvas);
}
