// The point-plotting dispatcher and the shapes made from it.
#include "ops/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "canvas/alloc.h"
#include "canvas/report.h"

namespace {

// The canvas pixels that the shape being drawn has inverted through COMMON_PLOT_WRAP, one
// byte each. Allocated at the shape's first such point, freed when the shape ends, so that
// plotting outside the invert modes, or outside a shape, costs nothing.
struct WrapRecord {
    int           shapes;   // shape primitives running: COMMON_PLOT_WRAP keeps a record
    const Canvas* canvas;   // the canvas `covered` was made for
    uint8_t*      covered;  // width * height flags, or null
    bool          failed;   // no memory for `covered`: the shape plots nothing
};
WrapRecord wrap_record;

// Marks the time one shape primitive runs.
struct ShapeScope {
    ShapeScope() { wrap_record.shapes++; }
    ~ShapeScope() {
        if (--wrap_record.shapes) return;
        free(wrap_record.covered);
        wrap_record = WrapRecord{};
    }
    ShapeScope(const ShapeScope&) = delete;
    ShapeScope& operator=(const ShapeScope&) = delete;
};

bool inverts(int plot_mode) { return plot_mode & PLOT_INVERT_PIXEL; }

// Whether the running shape may invert canvas pixel (x, y): the first time it is asked for
// a pixel, and only if the record of covered pixels exists or can be made.
bool first_cover(int x, int y, Canvas* canvas) {
    WrapRecord& r = wrap_record;
    if (r.failed) return false;
    if (r.canvas != canvas) {
        free(r.covered);
        const size_t n = ALLOC_PRODUCT((size_t)canvas->width, (size_t)canvas->height);
        r.covered = (uint8_t*)ALLOC_MALLOC(n);
        r.canvas = canvas;
        if (!r.covered) {
            r.failed = true;
            COMMON_FAIL("COMMON_PLOT_WRAP: Out of memory error.\n");
            return false;
        }
        memset(r.covered, 0, n);
    }
    uint8_t& flag = r.covered[(size_t)y * canvas->width + x];
    if (flag) return false;
    flag = 1;
    return true;
}

// a mod n for n >= 1, in 0 .. n - 1 also for negative a.
int wrap(int a, int n) {
    const int m = a % n;
    return m < 0 ? m + n : m;
}

}  // namespace

void COMMON_PLOT(int x, int y, const uint8_t* colour, Canvas* canvas) {
    if (x < 0 || x >= canvas->width || y < 0 || y >= canvas->height) return;
    switch (COMMON_GET_PLOT_MODE()) {
        case PLOT_INVERT_PIXEL: COMMON_INVERT_PIXEL(x, y, canvas); break;
        case PLOT_VIEW_PIXEL: COMMON_PUT_VIEW_PIXEL(x, y, colour, canvas); break;
        case PLOT_INVERT_VIEW_PIXEL: COMMON_INVERT_VIEW_PIXEL(x, y, canvas); break;
        case 256:
        case PLOT_VIEW_BLOCK: COMMON_FILL_VIEW_BLOCK(x, y, colour, canvas); break;
        case 257:
        case PLOT_INVERT_VIEW_BLOCK: COMMON_INVERT_VIEW_BLOCK(x, y, canvas); break;
        default: COMMON_PUT_PIXEL(x, y, colour, canvas); break;
    }
}

void COMMON_PLOT_WRAP(int x, int y, const uint8_t* colour, Canvas* canvas) {
    if (!canvas || !canvas->data || canvas->width < 1 || canvas->height < 1) return;
    x = wrap(x, canvas->width);
    y = wrap(y, canvas->height);
    if (wrap_record.shapes && inverts(COMMON_GET_PLOT_MODE()) && !first_cover(x, y, canvas)) return;
    COMMON_PLOT(x, y, colour, canvas);
}

void COMMON_DRAW_LINE(PlotFunction plot, int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas) {
    ShapeScope shape;
    COMMON_WALK_LINE(x0, y0, x1, y1, [&](int x, int y) { plot(x, y, colour, canvas); });
}

void COMMON_DRAW_LINE(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas) {
    COMMON_DRAW_LINE(COMMON_PLOT, x0, y0, x1, y1, colour, canvas);
}

// The outline is the two side columns in full and the top and bottom rows between them, so
// that no corner is plotted twice; a rectangle one pixel wide or high is one line.
void COMMON_DRAW_RECT(PlotFunction plot, int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas,
                      int filled) {
    ShapeScope shape;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (filled) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) plot(x, y, colour, canvas);
        return;
    }
    for (int y = y0; y <= y1; y++) {
        plot(x0, y, colour, canvas);
        if (x1 != x0) plot(x1, y, colour, canvas);
    }
    for (int x = x0 + 1; x < x1; x++) {
        plot(x, y0, colour, canvas);
        if (y1 != y0) plot(x, y1, colour, canvas);
    }
}

void COMMON_DRAW_RECT(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas, int filled) {
    COMMON_DRAW_RECT(COMMON_PLOT, x0, y0, x1, y1, colour, canvas, filled);
}

// The point (dx, dy) from the centre and its mirror images in both axes; a point on an axis
// is its own mirror image there and is plotted once.
static void plot_four(PlotFunction plot, int cx, int cy, int64_t dx, int64_t dy, const uint8_t* colour,
                      Canvas* canvas) {
    plot((int)(cx + dx), (int)(cy + dy), colour, canvas);
    if (dy) plot((int)(cx + dx), (int)(cy - dy), colour, canvas);
    if (dx) plot((int)(cx - dx), (int)(cy + dy), colour, canvas);
    if (dx && dy) plot((int)(cx - dx), (int)(cy - dy), colour, canvas);
}

// The midpoint ellipse from the right end of the horizontal axis towards the top. Filled
// plots spans instead of the four mirrored points: in the first part a row of the inside per
// step, in the second a column. The second part's columns leave out the rows the first part
// has plotted already, so no point comes twice: below column `x_end` (where the first part
// stopped) every one of the first part's rows, in column `x_end` itself the rows plotted
// before x came down to x_end. Terms reach ~4.3e9 on a 1024 tile.
static void draw_ellipse(PlotFunction plot, int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas,
                         bool filled) {
    ShapeScope shape;
    const int64_t A = (int64_t)rx * rx, B = (int64_t)ry * ry;
    int64_t px = 4 * B * rx, py = 0, x = rx, k = 0;
    int64_t d1 = B / 2 - 2 * B * rx + 2 * A;
    int64_t d2 = A / 2 - 4 * B * rx + 2 * B;
    int64_t rows_at_x = 0;  // the first row the first part plotted up to the current x
    while (d2 < 0) {
        if (filled) {
            for (int64_t i = 0; i < x; i++) plot_four(plot, cx, cy, i, k, colour, canvas);
        } else {
            plot_four(plot, cx, cy, x, k, colour, canvas);
        }
        k += 1;
        py += 4 * A;
        if (d1 < 0) {
            d1 += 2 * A + py;
            d2 += py;
        } else {
            x -= 1;
            rows_at_x = k;
            px -= 4 * B;
            d1 += py - px + 2 * A;
            d2 += py - px + 2 * B;
        }
    }
    const int64_t x_end = x, rows_end = k;
    do {
        if (filled) {
            for (int64_t j = x == x_end ? rows_at_x : rows_end; j < k; j++)
                plot_four(plot, cx, cy, x, j, colour, canvas);
        } else {
            plot_four(plot, cx, cy, x, k, colour, canvas);
        }
        x -= 1;
        px -= 4 * B;
        if (d2 < 0) {
            k += 1;
            py += 4 * A;
            d2 += py - px + 2 * B;
        } else {
            d2 += 2 * B - px;
        }
    } while (x >= 0);
}

void COMMON_DRAW_ELLIPSE_OUTLINE(PlotFunction plot, int cx, int cy, int rx, int ry, const uint8_t* colour,
                                 Canvas* canvas) {
    draw_ellipse(plot, cx, cy, rx, ry, colour, canvas, false);
}

void COMMON_DRAW_ELLIPSE_OUTLINE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas) {
    draw_ellipse(COMMON_PLOT, cx, cy, rx, ry, colour, canvas, false);
}

void COMMON_DRAW_ELLIPSE_FILLED(PlotFunction plot, int cx, int cy, int rx, int ry, const uint8_t* colour,
                                Canvas* canvas) {
    draw_ellipse(plot, cx, cy, rx, ry, colour, canvas, true);
}

void COMMON_DRAW_ELLIPSE_FILLED(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas) {
    draw_ellipse(COMMON_PLOT, cx, cy, rx, ry, colour, canvas, true);
}

void COMMON_DRAW_ELLIPSE(PlotFunction plot, int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas,
                         int filled) {
    draw_ellipse(plot, cx, cy, rx, ry, colour, canvas, filled != 0);
}

void COMMON_DRAW_ELLIPSE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas, int filled) {
    draw_ellipse(COMMON_PLOT, cx, cy, rx, ry, colour, canvas, filled != 0);
}

void COMMON_FILL(const uint8_t* colour, Canvas* canvas) {
    for (int x = 0; x < canvas->width; x++)
        for (int y = 0; y < canvas->height; y++) COMMON_PLOT(x, y, colour, canvas);
}

static const uint8_t grid_dots[2][3] = {{0, 0, 0}, {255, 255, 255}};

void COMMON_GRID_ROW(int v, Canvas* canvas) {
    COMMON_VIEW_DOTS_ACROSS(v, 0, canvas->width * canvas->zoom - 1, grid_dots, canvas);
}

void COMMON_GRID_COLUMN(int u, Canvas* canvas) {
    COMMON_VIEW_DOTS_DOWN(u, 0, canvas->height * canvas->zoom - 1, grid_dots, canvas);
}

// The first position from `from` up that lies past 0 and on a line: (u + offset) a multiple
// of step.
static int first_line(int from, int offset, int step) {
    int u = from > 1 ? from : 1;
    const int r = (int)(((int64_t)u + offset) % step);
    const int m = r < 0 ? r + step : r;
    return m == 0 ? u : u + step - m;
}

void COMMON_GRID_RECT(int grid_w, int grid_h, int offset_x, int offset_y, int x0, int y0, int x1, int y1,
                      Canvas* canvas) {
    if (grid_w < 1 || grid_h < 1 || !canvas->view) return;
    const int z = canvas->zoom;
    // Only where the view buffer holds pixels: a window's buffer holds the part it shows.
    const CanvasRect held = COMMON_VIEW_HELD(canvas);
    x0 = std::max(x0, held.x);
    y0 = std::max(y0, held.y);
    x1 = std::min(x1, held.x + held.w);
    y1 = std::min(y1, held.y + held.h);
    // Each line leaves its last view pixel, as the whole lines do.
    const int v0 = y0 * z, v1 = std::min(y1 * z, canvas->height * z - 1);
    const int u0 = x0 * z, u1 = std::min(x1 * z, canvas->width * z - 1);
    for (int gx = first_line(x0, offset_x, grid_w); gx < x1; gx += grid_w)
        COMMON_VIEW_DOTS_DOWN(gx * z, v0, v1, grid_dots, canvas);
    for (int gy = first_line(y0, offset_y, grid_h); gy < y1; gy += grid_h)
        COMMON_VIEW_DOTS_ACROSS(gy * z, u0, u1, grid_dots, canvas);
}
