// The map of the sheet's tiles: its cells, placing tiles in them, a random arrangement, and
// where a point of the repeated plane lands.
#include "canvas/tile_map.h"

#include <algorithm>
#include <cstring>

#include "canvas/shared.h"

// x modulo n towards minus infinity (n 1 or more): -1 is n - 1.
static int wrap(int x, int n) {
    const int r = x % n;
    return r < 0 ? r + n : r;
}

static int clamp_count(int n) { return std::min(std::max(n, TILED_COPIES_MIN), TILED_COPIES_MAX); }

void TILE_MAP_INIT(int columns, int rows, int tile_w, int tile_h, int tile, TileMap* map) {
    map->columns = clamp_count(columns);
    map->rows = clamp_count(rows);
    map->tile_w = std::max(tile_w, 1);
    map->tile_h = std::max(tile_h, 1);
    TILE_MAP_FILL(tile, map);
}

void TILE_MAP_FILL(int tile, TileMap* map) { std::fill(map->cells, map->cells + TILE_MAP_MAX_CELLS, tile); }

void TILE_MAP_RESIZE(int columns, int rows, int tile, TileMap* map) {
    const TileMap old = *map;
    map->columns = clamp_count(columns);
    map->rows = clamp_count(rows);
    TILE_MAP_FILL(tile, map);
    for (int r = 0; r < std::min(old.rows, map->rows); r++)
        for (int c = 0; c < std::min(old.columns, map->columns); c++)
            map->cells[r * map->columns + c] = old.cells[r * old.columns + c];
}

int TILE_MAP_CELL(int column, int row, const TileMap* map) {
    return map->cells[wrap(row, map->rows) * map->columns + wrap(column, map->columns)];
}

int TILE_MAP_PLACE(int column, int row, int tile, TileMap* map) {
    int& cell = map->cells[wrap(row, map->rows) * map->columns + wrap(column, map->columns)];
    if (cell == tile) return 0;
    cell = tile;
    return 1;
}

// A small generator of its own (SplitMix32 steps), so that a seed gives the same map with any
// standard library.
static uint32_t next_random(uint32_t* state) {
    uint32_t z = (*state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

void TILE_MAP_RANDOM(uint32_t seed, TileMap* map) {
    const int n = map->columns * map->rows;
    // The distinct tiles in ascending order: the result depends on which tiles the map shows,
    // not on where.
    int used[TILE_MAP_MAX_CELLS];
    std::copy(map->cells, map->cells + n, used);
    std::sort(used, used + n);
    const int distinct = (int)(std::unique(used, used + n) - used);
    uint32_t state = seed;
    for (int i = 0; i < n; i++) map->cells[i] = used[next_random(&state) % (uint32_t)distinct];
}

int TILE_MAP_SHOWS(int tile, const TileMap* map) {
    const int* end = map->cells + map->columns * map->rows;
    return std::find(map->cells, end, tile) != end;
}

MapPoint TILE_MAP_LOCATE(int x, int y, const TileMap* map) {
    // In 64 bits: a plane of 9 cells of 1024 pixels fits an int, but the point may be far off.
    const int64_t plane_w = (int64_t)map->columns * map->tile_w, plane_h = (int64_t)map->rows * map->tile_h;
    int64_t px = x % plane_w, py = y % plane_h;
    if (px < 0) px += plane_w;
    if (py < 0) py += plane_h;
    MapPoint p;
    p.column = (int32_t)(px / map->tile_w);
    p.row = (int32_t)(py / map->tile_h);
    p.x = (int32_t)(px % map->tile_w);
    p.y = (int32_t)(py % map->tile_h);
    p.tile = map->cells[p.row * map->columns + p.column];
    return p;
}

int TILE_MAP_SHEET_COLUMNS(const Canvas* sheet, int tile_w) {
    if (tile_w < 1 || sheet->width < 1) return 0;
    return (sheet->width + tile_w - 1) / tile_w;
}

int TILE_MAP_SHEET_TILES(const Canvas* sheet, int tile_w, int tile_h) {
    if (tile_h < 1 || sheet->height < 1) return 0;
    return TILE_MAP_SHEET_COLUMNS(sheet, tile_w) * ((sheet->height + tile_h - 1) / tile_h);
}

int TILE_MAP_TILE_ORIGIN(int tile, const Canvas* sheet, int tile_w, int tile_h, int* x, int* y) {
    if (tile < 0 || tile >= TILE_MAP_SHEET_TILES(sheet, tile_w, tile_h)) return 0;
    const int columns = TILE_MAP_SHEET_COLUMNS(sheet, tile_w);
    *x = tile % columns * tile_w;
    *y = tile / columns * tile_h;
    return 1;
}

void TILE_MAP_COMPOSE_RECT(int x, int y, int w, int h, const TileMap* map, const Canvas* sheet, Canvas* plane) {
    if (!plane->data || !sheet->data) return;
    const int tw = map->tile_w, th = map->tile_h;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The ends in 64 bits: a rectangle may reach past what an int holds.
    const int x1 = (int)std::min<int64_t>({(int64_t)x + w, plane->width, (int64_t)map->columns * tw});
    const int y1 = (int)std::min<int64_t>({(int64_t)y + h, plane->height, (int64_t)map->rows * th});
    for (int py = y0; py < y1; py++) {
        uint8_t* out = plane->data + ((size_t)py * plane->width) * 4;
        // Run by run: each run is the part of one cell's tile row inside the rectangle.
        for (int px = x0; px < x1;) {
            const int column = px / tw, run_end = std::min(x1, (column + 1) * tw);
            const int tile = map->cells[py / th * map->columns + column];
            int ox = 0, oy = 0;
            const bool known = TILE_MAP_TILE_ORIGIN(tile, sheet, tw, th, &ox, &oy);
            const int sy = oy + py % th;
            for (int qx = px; qx < run_end; qx++) {
                const int sx = ox + qx % tw;
                const uint8_t* from = known && sx < sheet->width && sy < sheet->height
                                          ? sheet->data + ((size_t)sy * sheet->width + sx) * 4
                                          : shared.background;
                memcpy(out + (size_t)qx * 4, from, 4);
            }
            px = run_end;
        }
    }
}
