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

int COMMON_SELECT_TILE(int px, int py, Canvas* canvas) {
    Canvas *sheet, *tile;
    if (!resolve(canvas, &sheet, &tile)) return 0;
    const int z = sheet->zoom, tw = tile->width, th = tile->height;
    if (z < 1 || tw < 1 || th < 1 || sheet->width < 1 || sheet->height < 1) return 0;
    if (px < 0 || py < 0) {
        px = tile->x * z;
        py = tile->y * z;
    }
    int sx = std::min(std::max(px / z, 0), sheet->width - 1);
    int sy = std::min(std::max(py / z, 0), sheet->height - 1);
    int c = sx / tw, r = sy / th;
    int index = r * (sheet->width / tw) + c;
    if (index == tile->tile_index && shared.snap_to_grid == 1) return 0;
    tile->tile_index = index;
    // A sheet that is not a whole number of tiles wide (or narrower than the tile) would
    // leave the last cell sticking out; keep the tile inside the sheet where it fits.
    tile->x = std::max(0, std::min(c * tw, sheet->width - tw));
    tile->y = std::max(0, std::min(r * th, sheet->height - th));
    return 1;
}

int COMMON_RESELECT_TILE(Canvas* canvas) { return COMMON_SELECT_TILE(-1, -1, canvas); }

// Copies the overlap of the tile's rectangle and the sheet, in the given direction.
static int copy_tile(Canvas* sheet, Canvas* tile, bool into_tile) {
    if (!tile->data || tile->width < 1 || tile->height < 1 || !sheet->data) return 0;
    int x0 = std::max(tile->x, 0), y0 = std::max(tile->y, 0);
    int x1 = std::min(tile->x + tile->width, sheet->width);
    int y1 = std::min(tile->y + tile->height, sheet->height);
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
    return copy_tile(sheet, tile, true);
}

int COMMON_COPY_TILE_IN(Canvas* tile) {
    if (!tile || !tile->parent) return 0;
    return copy_tile(tile->parent, tile, false);
}
