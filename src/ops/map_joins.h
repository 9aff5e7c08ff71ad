// The join meter: how well the tiles of a map (canvas/tile_map.h) join where its cells meet,
// with the seam meter's line measure (ops/seams.h). Every edge between two neighbouring cells
// is a line, across (a cell and the one to its right) or down (a cell and the one below it),
// the map wrapping around at its sides; its difference is the mean over the edge's pixels of
// the pixel differences across it, in the channels a view mode selects. The line's ratio is
// that difference over the typical line of the two tiles: the mean of the two tiles' median
// lines of that direction, each tile's lines (its wrap included) measured as the seam meter
// measures them. So a tile beside itself gives exactly the seam meter's ratio of its wrap
// line, and 1.00 means the edge shows no more than a typical line inside the tiles.
#pragma once
#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/tile_map.h"

struct MapJoins {
    // The edge of each cell to the next cell across (right[r * columns + c]: cell (c, r) and
    // (c + 1, r), wrapping) and to the next cell down (below[]: (c, r) and (c, r + 1)).
    double right[TILE_MAP_MAX_CELLS], below[TILE_MAP_MAX_CELLS];
    // 1 where that edge stands out (its ratio above SEAM_LINE_STANDS_OUT), else 0.
    uint8_t right_stands_out[TILE_MAP_MAX_CELLS], below_stands_out[TILE_MAP_MAX_CELLS];
    double worst;          // the largest ratio of any edge
    int32_t worst_first;   // its tiles: the left (upper) one
    int32_t worst_second;  // and the right (lower) one
    int32_t worst_across;  // 1 across, 0 down
    int32_t worst_column, worst_row;  // the first cell, in reading order, whose edge it is
    int32_t pairs;         // the distinct (first, second, direction) pairs measured
};

// Measures every edge of the map on the sheet's tiles (a tile or part of one outside the sheet
// counts as the background colour, as the map shows it). Each distinct pair of tiles and
// direction is measured once. 1 with *joins filled; 0 when scratch memory is missing (one
// line, MAP_JOINS_MEASURE), *joins then untouched.
int MAP_JOINS_MEASURE(const TileMap* map, const Canvas* sheet, int view_mode, MapJoins* joins);

// The worst pair as a line of text, "tile 3 | tile 5 across: 2.41" (down: the upper tile
// first), into text (size bytes, cut short when too small). Returns text.
const char* MAP_JOINS_TEXT(const MapJoins* joins, char* text, size_t size);

// The pixels along one edge of the map that stand out, for marking an edge that does: the edge
// of cell (column, row) (wrapping) to the next cell across (across 1) or down (across 0).
// marks[i] (tile_h entries across, from the top; tile_w down, from the left) is set to 1 when
// the pair across the edge at i differs by more than the 95th percentile of the pairs of that
// direction inside the two tiles, their wrap lines included (nearest rank, as
// COMMON_SEAM_LINE_MARKS takes it), else 0. 1 on success; 0 when scratch memory is missing or
// the sheet has no pixels (one line, MAP_JOINS_EDGE_MARKS), marks then untouched.
int MAP_JOINS_EDGE_MARKS(const TileMap* map, const Canvas* sheet, int view_mode, int column, int row, int across,
                         uint8_t* marks);
