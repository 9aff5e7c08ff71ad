// Tiled maps (TMX, Tiled's XML map format) for the map of the sheet's tiles: one orthogonal
// tile layer whose tile set is the sheet's image. Parsed with libxml2. Tiled numbers tiles
// with global ids: 0 is an empty cell, the tile set's first tile is its firstgid (1 here), and
// the top four bits of a gid are flip and rotation flags, which a map cell here cannot show
// and which are dropped. Tiled counts only the whole tiles of its image, row by row; the map's
// numbers (COMMON_TILE_INDEX's) count a last, partly covered column too, so the two are
// translated through the tile's column and row. Every refusal is one line "MAP_OPEN: ..." or
// "MAP_SAVE: ..." on stderr, and leaves the map (or the file) as it was.
#pragma once

#include "canvas/canvas.h"
#include "canvas/tile_map.h"

// Writes the map to path as TMX through the safe writer, the layer data as CSV. The tile set
// is embedded, naming the sheet's image file image_path (written relative to path's folder
// when it lies there or below), unless tileset_source is given: then it is referenced as an
// external tile set file (written as given). Refused: an embedded tile set without an image
// path (a sheet never saved), and a tile that is not a whole tile of the sheet (a partly
// covered last column or row, or beyond the sheet), which Tiled cannot number.
int TMX_SAVE(const char* path, const TileMap* map, const Canvas* sheet, const char* image_path,
             const char* tileset_source);

// Reads the TMX map at path into *map, keeping the map's cell counts and tile size: a larger
// map is cropped to its top-left cells, a smaller one padded (and empty cells filled) with
// fill_tile. The layer data may be CSV or base64, uncompressed or compressed with zlib or
// gzip. A tile set's gids map onto the sheet's tiles by its own columns when it says them,
// embedded or in its external file (found beside the map), else by the sheet's. Refused, with *map unchanged: a file that cannot be
// read, is not well-formed XML, is not an orthogonal finite Tiled map, has another tile size
// (or an external tile set file of another one), no tile set or layer, layer data that is missing, damaged or of another length than the
// map's width x height (at most 65536 a side and 16777216 cells), or any tile beyond the
// sheet.
int TMX_LOAD(const char* path, const Canvas* sheet, int fill_tile, TileMap* map);
