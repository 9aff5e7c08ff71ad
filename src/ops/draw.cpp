// The point-plotting dispatcher and the shapes made from it.
#include "ops/draw.h"

#include <cstdlib>
#include <utility>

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

void COMMON_DRAW_LINE(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas) {
    if (x0 == x1 && y0 == y1) {
        COMMON_PLOT(x0, y0, colour, canvas);
        return;
    }
    // 64-bit terms: the error grows with twice the span of the line.
    const int64_t dx = std::llabs((int64_t)x1 - x0), dy = std::llabs((int64_t)y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int x = x0, y = y0;
    COMMON_PLOT(x, y, colour, canvas);
    if (dx > dy) {
        int64_t e = 2 * dy - dx;
        do {
            if (e >= 0) { y += sy; e += 2 * (dy - dx); } else { e += 2 * dy; }
            x += sx;
            COMMON_PLOT(x, y, colour, canvas);
        } while (x != x1);
    } else {
        int64_t e = 2 * dx - dy;
        do {
            if (e >= 0) { x += sx; e += 2 * (dx - dy); } else { e += 2 * dx; }
            y += sy;
            COMMON_PLOT(x, y, colour, canvas);
        } while (y != y1);
    }
}

void COMMON_DRAW_RECT(int x0, int y0, int x1, int y1, const uint8_t* colour, Canvas* canvas, int filled) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (filled) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) COMMON_PLOT(x, y, colour, canvas);
        return;
    }
    for (int y = y0; y <= y1; y++) {
        COMMON_PLOT(x0, y, colour, canvas);
        COMMON_PLOT(x1, y, colour, canvas);
    }
    for (int x = x0; x < x1; x++) {
        COMMON_PLOT(x, y0, colour, canvas);
        COMMON_PLOT(x, y1, colour, canvas);
    }
}

static void plot_four(int cx, int cy, int64_t dx, int64_t dy, const uint8_t* colour, Canvas* canvas) {
    COMMON_PLOT((int)(cx + dx), (int)(cy + dy), colour, canvas);
    COMMON_PLOT((int)(cx + dx), (int)(cy - dy), colour, canvas);
    COMMON_PLOT((int)(cx - dx), (int)(cy + dy), colour, canvas);
    COMMON_PLOT((int)(cx - dx), (int)(cy - dy), colour, canvas);
}

// The midpoint ellipse from the right end of the horizontal axis towards the top. Filled
// plots spans instead of the four mirrored points. Terms reach ~4.3e9 on a 1024 tile.
static void draw_ellipse(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas, bool filled) {
    const int64_t A = (int64_t)rx * rx, B = (int64_t)ry * ry;
    int64_t px = 4 * B * rx, py = 0, x = rx, k = 0;
    int64_t d1 = B / 2 - 2 * B * rx + 2 * A;
    int64_t d2 = A / 2 - 4 * B * rx + 2 * B;
    while (d2 < 0) {
        if (filled) {
            for (int64_t i = 0; i < x; i++) plot_four(cx, cy, i, k, colour, canvas);
        } else {
            plot_four(cx, cy, x, k, colour, canvas);
        }
        k += 1;
        py += 4 * A;
        if (d1 < 0) {
            d1 += 2 * A + py;
            d2 += py;
        } else {
            x -= 1;
            px -= 4 * B;
            d1 += py - px + 2 * A;
            d2 += py - px + 2 * B;
        }
    }
    do {
        if (filled) {
            for (int64_t j = 0; j < k; j++) plot_four(cx, cy, x, j, colour, canvas);
        } else {
            plot_four(cx, cy, x, k, colour, canvas);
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

void COMMON_DRAW_ELLIPSE_OUTLINE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas) {
    draw_ellipse(cx, cy, rx, ry, colour, canvas, false);
}

void COMMON_DRAW_ELLIPSE_FILLED(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas) {
    draw_ellipse(cx, cy, rx, ry, colour, canvas, true);
}

void COMMON_DRAW_ELLIPSE(int cx, int cy, int rx, int ry, const uint8_t* colour, Canvas* canvas, int filled) {
    if (filled) COMMON_DRAW_ELLIPSE_FILLED(cx, cy, rx, ry, colour, canvas);
    else COMMON_DRAW_ELLIPSE_OUTLINE(cx, cy, rx, ry, colour, canvas);
}

void COMMON_FILL(const uint8_t* colour, Canvas* canvas) {
    for (int x = 0; x < canvas->width; x++)
        for (int y = 0; y < canvas->height; y++) COMMON_PLOT(x, y, colour, canvas);
}

static const uint8_t grid_dots[2][3] = {{0, 0, 0}, {255, 255, 255}};

void COMMON_GRID_ROW(int v, Canvas* canvas) {
    const int last = canvas->width * canvas->zoom - 2;
    for (int u = 0; u <= last; u++) COMMON_PUT_VIEW_PIXEL(u, v, grid_dots[u & 1], canvas);
}

void COMMON_GRID_COLUMN(int u, Canvas* canvas) {
    const int last = canvas->height * canvas->zoom - 2;
    for (int v = 0; v <= last; v++) COMMON_PUT_VIEW_PIXEL(u, v, grid_dots[v & 1], canvas);
}
