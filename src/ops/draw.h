// Drawing primitives built from single plotted points under the shared plot mode.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

// Where a shape's points go: COMMON_PLOT (the canvas as it is) or COMMON_PLOT_WRAP (the
// canvas repeated without end in every direction).
using PlotFunction = void (*)(int x, int y, const uint8_t* colour, Canvas* canvas);

// Performs the current plot mode's operation on point (x, y); points outside the canvas
// are dropped. The invert modes accept a null colour.
void COMMON_PLOT(int x, int y, const uint8_t* colour, Canvas* canvas);
// Performs the current plot mode's operation on point (x mod width, y mod height), the
// modulo taken towards minus infinity (-1 is the last column), so that a point anywhere in
// the plane of the repeated canvas lands on the canvas pixel shown there. Inside one shape
// primitive below, the invert modes invert each canvas pixel at most once, however many
// of the shape's points land on it (a shape larger than the canvas, or crossing it more
// than once), so that the shape shows as the set of pixels it covers; plotting a pixel
// twice would invert it back. Outside a shape every call plots. A canvas without pixels or
// of width or height below 1 is left alone. Out of memory for the record of the pixels an
// invert-mode shape has covered: one line on stderr, and that shape plots nothing.
void COMMON_PLOT_WRAP(int x, int y, const uint8_t* colour, Canvas* canvas);

// Each shape plots every one of its points exactly once (so the invert modes show all of
// them), through `plot`; the forms without `plot` use COMMON_PLOT.
// Bresenham line, both ends included.
void COMMON_DRAW_LINE(PlotFunction plot, int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas);
void COMMON_DRAW_LINE(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas);
// Rectangle with corners (x0, y0), (x1, y1) included; outline when filled is 0.
void COMMON_DRAW_RECT(PlotFunction plot, int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas,
                      int filled);
void COMMON_DRAW_RECT(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas, int filled);
// Midpoint ellipse centred on (cx, cy) with radii rx, ry >= 0.
void COMMON_DRAW_ELLIPSE(PlotFunction plot, int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas,
                         int filled);
void COMMON_DRAW_ELLIPSE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas, int filled);
void COMMON_DRAW_ELLIPSE_OUTLINE(PlotFunction plot, int cx, int cy, int rx, int ry, const uint8_t* colour,
                                 Canvas* canvas);
void COMMON_DRAW_ELLIPSE_OUTLINE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas);
void COMMON_DRAW_ELLIPSE_FILLED(PlotFunction plot, int cx, int cy, int rx, int ry, const uint8_t* colour,
                                Canvas* canvas);
void COMMON_DRAW_ELLIPSE_FILLED(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas);
// Plots every pixel of the canvas, columns outer, rows inner.
void COMMON_FILL(const uint8_t* colour, Canvas* canvas);
// Dotted line (black on even, white on odd positions, last pixel left) across view row v or
// down view column u. Unchecked: v (u) must lie inside the view.
void COMMON_GRID_ROW(int v, Canvas* canvas);
void COMMON_GRID_COLUMN(int u, Canvas* canvas);
// Draws the parts of the dotted grid lines that cross canvas rectangle [x0, x1) x [y0, y1)
// into the view: a line down every column u > 0 with (u + offset_x) a multiple of grid_w,
// and across every row alike. Inside the rectangle the view pixels equal those of
// COMMON_GRID_COLUMN and COMMON_GRID_ROW drawing each line whole, columns first. Sizes below
// 1 draw nothing.
void COMMON_GRID_RECT(int grid_w, int grid_h, int offset_x, int offset_y, int x0, int y0, int x1, int y1,
                      Canvas* canvas);

// Calls visit(x, y) for every point of the line from (x0, y0) to (x1, y1), in order, both
// ends included: the points COMMON_DRAW_LINE plots.
template <typename Visit>
void COMMON_WALK_LINE(int x0, int y0, int x1, int y1, Visit visit) {
    if (x0 == x1 && y0 == y1) {
        visit(x0, y0);
        return;
    }
    // 64-bit terms: the error grows with twice the span of the line.
    const int64_t dx = x1 > x0 ? (int64_t)x1 - x0 : (int64_t)x0 - x1;
    const int64_t dy = y1 > y0 ? (int64_t)y1 - y0 : (int64_t)y0 - y1;
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int x = x0, y = y0;
    visit(x, y);
    if (dx > dy) {
        int64_t e = 2 * dy - dx;
        do {
            if (e >= 0) { y += sy; e += 2 * (dy - dx); } else { e += 2 * dy; }
            x += sx;
            visit(x, y);
        } while (x != x1);
    } else {
        int64_t e = 2 * dx - dy;
        do {
            if (e >= 0) { x += sx; e += 2 * (dx - dy); } else { e += 2 * dx; }
            y += sy;
            visit(x, y);
        } while (y != y1);
    }
}
