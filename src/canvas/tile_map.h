// A map of the sheet's tiles: a grid of cells, each showing one tile of the sheet by its cell
// number (COMMON_TILE_INDEX's numbering), repeated without end in every direction like the
// repeated tile it stands in for. The map knows only numbers and sizes; which pixels a number
// stands for is read from the sheet through TILE_MAP_TILE_ORIGIN.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/limits.h"

inline constexpr int TILE_MAP_MAX_CELLS = TILED_COPIES_MAX * TILED_COPIES_MAX;

struct TileMap {
    int32_t columns, rows;            // cells across and down, TILED_COPIES_MIN .. TILED_COPIES_MAX
    int32_t tile_w, tile_h;           // the size of every tile, 1 or more
    int32_t cells[TILE_MAP_MAX_CELLS];  // tile numbers, row by row: cell (c, r) at r * columns + c
};

// Where a point of the map's plane lands: the cell, the tile it shows and the pixel inside it.
struct MapPoint {
    int32_t column, row;  // the cell, inside the map
    int32_t tile;         // the tile number the cell shows
    int32_t x, y;         // the pixel inside that tile
};

// Sets the map to columns x rows cells (clamped to TILED_COPIES_MIN .. TILED_COPIES_MAX) of
// tile_w x tile_h tiles (at least 1), every cell showing tile.
void TILE_MAP_INIT(int columns, int rows, int tile_w, int tile_h, int tile, TileMap* map);
// Every cell shows tile.
void TILE_MAP_FILL(int tile, TileMap* map);
// Another count of cells (clamped as TILE_MAP_INIT does): the cells that stay keep their tiles,
// the new ones show tile.
void TILE_MAP_RESIZE(int columns, int rows, int tile, TileMap* map);
// The cell at (column, row), each taken modulo the map's count (towards minus infinity).
int TILE_MAP_CELL(int column, int row, const TileMap* map);
// Cell (column, row), wrapping as TILE_MAP_CELL, shows tile. 1 when that changed the map.
int TILE_MAP_PLACE(int column, int row, int tile, TileMap* map);
// Each cell a tile picked at random from the distinct tiles the map shows now, from the seed
// alone: the same seed gives the same map on every machine.
void TILE_MAP_RANDOM(uint32_t seed, TileMap* map);
// 1 when some cell shows tile.
int TILE_MAP_SHOWS(int tile, const TileMap* map);

// The cell, its tile and the pixel inside it at plane point (x, y), any integers: the plane
// repeats the map every columns * tile_w pixels across and rows * tile_h down.
MapPoint TILE_MAP_LOCATE(int x, int y, const TileMap* map);
// The tile shown at plane point (x, y).
inline int TILE_MAP_TILE_AT(int x, int y, const TileMap* map) { return TILE_MAP_LOCATE(x, y, map).tile; }

// The number of tile_w x tile_h cells of the sheet, a partly covered last column and row
// counted (as COMMON_TILE_INDEX counts them); 0 for an empty size.
int TILE_MAP_SHEET_TILES(const Canvas* sheet, int tile_w, int tile_h);
// The sheet's cells across, counted likewise.
int TILE_MAP_SHEET_COLUMNS(const Canvas* sheet, int tile_w);
// The sheet pixel where tile number `tile` begins. 1 when the sheet has that tile; 0 (and
// nothing stored) for a number outside TILE_MAP_SHEET_TILES.
int TILE_MAP_TILE_ORIGIN(int tile, const Canvas* sheet, int tile_w, int tile_h, int* x, int* y);

// Fills `plane` (a canvas of columns * tile_w x rows * tile_h pixels) within plane pixels
// x .. x+w-1, y .. y+h-1 (clipped to it) with what the map shows there: each cell's tile from
// the sheet, all four channels, and the background colour where a tile or part of one lies
// outside the sheet.
void TILE_MAP_COMPOSE_RECT(int x, int y, int w, int h, const TileMap* map, const Canvas* sheet, Canvas* plane);
