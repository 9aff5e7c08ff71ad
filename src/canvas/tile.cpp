// Tile addressing between the sheet and the editor's tile canvas.
#include "canvas/tile.h"

#include <algorithm>
#include <cstring>

#include "canvas/shared.h"

// Resolves the link: sets *sheet and *tile from either end; false when there is no link.
static bool resolve(Canvas* canvas, Canvas** sheet, Canvas** tile) {
    if (!canvas) return false;
    if (canvas->parent) {
        *tile = canvas;
        *sheet = canvas->parent;
    } else {
        *sheet = canvas;
        *tile = canvas->child;
    }
    return *tile != nullptr && *sheet != nullptr;
}

int COMMON_TILE_INDEX(int x, int y, const Canvas* sheet, const Canvas* tile) {
    const int tw = tile->width, th = tile->height;
    if (tw < 1 || th < 1 || sheet->width < 1 || sheet->height < 1) return 0;
    const int sx = std::min(std::max(x, 0), sheet->width - 1);
    const int sy = std::min(std::max(y, 0), sheet->height - 1);
    // A row counts its last, partly covered cell too, so that every cell has its own number.
    const int columns = (sheet->width + tw - 1) / tw;
    return sy / th * columns + sx / tw;
}

int COMMON_SELECT_TILE(int px, int py, Canvas* canvas) {
    Canvas *sheet, *tile;
    if (!resolve(canvas, &sheet, &tile)) return 0;
    const int z = sheet->zoom, tw = tile->width, th = tile->height;
    if (z < 1 || tw < 1 || th < 1 || sheet->width < 1 || sheet->height < 1) return 0;
    if (px < 0 || py < 0) {
        px = tile->x * z;
        py = tile->y * z;
    }
    const int sx = std::min(std::max(px / z, 0), sheet->width - 1);
    const int sy = std::min(std::max(py / z, 0), sheet->height - 1);
    const int c = sx / tw, r = sy / th;
    const int index = COMMON_TILE_INDEX(sx, sy, sheet, tile);
    // A sheet that is not a whole number of tiles wide (or narrower than the tile) would
    // leave the last cell sticking out; keep the tile inside the sheet where it fits.
    const int x = std::max(0, std::min(c * tw, sheet->width - tw));
    const int y = std::max(0, std::min(r * th, sheet->height - th));
    // Only a tile already placed on that cell is left alone: one placed freely inside the
    // cell (before Snap to Grid came on, or by an undo) still moves onto it.
    if (index == tile->tile_index && shared.snap_to_grid == 1 && tile->x == x && tile->y == y) return 0;
    tile->tile_index = index;
    tile->x = x;
    tile->y = y;
    return 1;
}

int COMMON_RESELECT_TILE(Canvas* canvas) { return COMMON_SELECT_TILE(-1, -1, canvas); }

// Fills the whole tile with the background colour.
static void fill_with_background(Canvas* tile) {
    uint8_t* p = tile->data;
    for (size_t n = (size_t)tile->width * tile->height; n > 0; n--, p += 4) memcpy(p, shared.background, 4);
}

// Copies the overlap of the tile's rectangle and the sheet, in the given direction, within
// tile pixels [rx0, rx1) x [ry0, ry1). Into the tile, the part that lies outside the sheet (a
// tile larger than a sheet that was opened or undone to a smaller size) shows the background
// colour, as the margins of a loaded image do, rather than whatever the sheet held there before.
static int copy_tile(Canvas* sheet, Canvas* tile, bool into_tile, int rx0, int ry0, int rx1, int ry1) {
    if (!tile->data || tile->width < 1 || tile->height < 1 || !sheet->data) return 0;
    int x0 = std::max(tile->x, 0), y0 = std::max(tile->y, 0);
    int x1 = std::min(tile->x + tile->width, sheet->width);
    int y1 = std::min(tile->y + tile->height, sheet->height);
    const bool inside = x0 == tile->x && y0 == tile->y && x1 == tile->x + tile->width && y1 == tile->y + tile->height;
    if (into_tile && !inside) fill_with_background(tile);
    x0 = std::max(x0, tile->x + rx0);
    y0 = std::max(y0, tile->y + ry0);
    x1 = std::min(x1, tile->x + rx1);
    y1 = std::min(y1, tile->y + ry1);
    if (x1 <= x0 || y1 <= y0) return 1;
    const size_t row_bytes = (size_t)(x1 - x0) * 4;
    for (int sy = y0; sy < y1; sy++) {
        uint8_t* s = sheet->data + ((size_t)sy * sheet->width + x0) * 4;
        uint8_t* t = tile->data + ((size_t)(sy - tile->y) * tile->width + (x0 - tile->x)) * 4;
        if (into_tile) memcpy(t, s, row_bytes);
        else memcpy(s, t, row_bytes);
    }
    return 1;
}

int COMMON_COPY_TILE_OUT(Canvas* canvas) {
    Canvas *sheet, *tile;
    if (!resolve(canvas, &sheet, &tile)) return 0;
    return copy_tile(sheet, tile, true, 0, 0, tile->width, tile->height);
}

int COMMON_COPY_TILE_IN(Canvas* tile) {
    if (!tile || !tile->parent) return 0;
    return copy_tile(tile->parent, tile, false, 0, 0, tile->width, tile->height);
}

int COMMON_COPY_TILE_RECT_IN(int x, int y, int w, int h, Canvas* tile) {
    if (!tile || !tile->parent) return 0;
    return copy_tile(tile->parent, tile, false, x, y, x + w, y + h);
}
