// Rectangles of tile pixels, as a stroke's damage is kept.
#include "document/changes.h"

#include <algorithm>

TileRect TILE_RECT_UNION(TileRect a, TileRect b) {
    // Tested before the min and max, because an empty rectangle's x and y would still stretch the
    // result.
    if (TILE_RECT_EMPTY(a)) return b;
    if (TILE_RECT_EMPTY(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return TileRect{x0, y0, x1 - x0, y1 - y0};
}

TileRect TILE_RECT_CLIP(TileRect r, int w, int h) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    // Far edges come from the unclipped r: {-2, 3, 5, 4} in 16x16 gives {0, 3, 3, 4}.
    const int x1 = std::min(r.x + r.w, w), y1 = std::min(r.y + r.h, h);
    if (x1 <= x0 || y1 <= y0) return TileRect{0, 0, 0, 0};
    return TileRect{x0, y0, x1 - x0, y1 - y0};
}

int TILE_RECT_TOUCHES_BORDER(TileRect r, int w, int h) {
    const TileRect in = TILE_RECT_CLIP(r, w, h);
    // A rectangle wholly outside clips to {0, 0, 0, 0}, whose x == 0 would otherwise count as
    // touching.
    if (TILE_RECT_EMPTY(in)) return 0;
    return in.x == 0 || in.y == 0 || in.x + in.w == w || in.y + in.h == h;
}
