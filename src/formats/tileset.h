// Tile set export for game engines: cutting a sheet into tiles laid out with a margin, spacing
// and extruded edges, and writing that image (PNG) with a Tiled tile set (TSX or JSON) or a
// Godot 4 TileSet resource (.tres) that describes it. Every failure is one line
// "TILESET_EXPORT: text" (a PNG writing failure is PNG_SAVE's own line).
#pragma once
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/limits.h"

// The layout's ranges, which TILESET_BUILD checks and the dialog and the command line offer:
// a tile side from 1 up to the largest tile, margin and spacing from 0 pixels, extrusion from 0.
inline constexpr int TILESET_MAX_TILE = LARGEST_TILE;
inline constexpr int TILESET_MAX_GAP = 64;  // margin and spacing
inline constexpr int TILESET_MAX_EXTRUDE = 8;

// How the tiles are cut and laid out. Tile sizes 1..TILESET_MAX_TILE; margin and spacing
// 0..TILESET_MAX_GAP pixels; extrude 0..TILESET_MAX_EXTRUDE pixels of each tile's edge repeated
// outward; only_differing 0 (keep every cell) or 1 (keep only the cells with a pixel unlike
// the background colour).
struct TilesetLayout {
    int32_t tile_w, tile_h, margin, spacing, extrude;
    int32_t only_differing;
};

// A built tile set: tile_count tiles, row by row in `columns` columns and `rows` rows (the
// last row may be short when only_differing dropped cells).
struct Tileset {
    int32_t width, height, columns, rows, tile_count;
    uint8_t* pixels;  // RGBA, width x height, from ALLOC_MALLOC; freed with free()
};

// Cuts `sheet` into tile_w x tile_h cells (row by row, a last partial column or row left out)
// and lays the kept cells out in sheet.width / tile_w columns: tile (c, r)'s own pixels start
// at margin + extrude + c * (tile_w + 2 * extrude + spacing) (rows alike), surrounded by
// `extrude` copies of its edge pixels; margin and spacing are transparent (0, 0, 0, 0).
// `background` (4 bytes) is read only when only_differing. 1 on success with *out filled;
// 0 with one line on a bad layout, no tile fitting, no tile kept or no memory, *out then
// being left as it was and nothing allocated.
int TILESET_BUILD(const Canvas& sheet, const TilesetLayout& layout, const uint8_t* background, Tileset* out);

// Writes the tile set's image as an RGBA PNG through PNG_SAVE.
int TILESET_WRITE_PNG(const char* path, const Tileset& tileset);

// Tiled tile sets (XML .tsx, JSON .tsj/.json) describing `tileset` as built with `layout`:
// spacing = spacing + 2 * extrude, margin = margin + extrude, so that Tiled's cutting gives
// each tile's own pixels. `image_file` is written as the image's reference (relative to the
// tile set file); the name is the image file's base name without its extension. Refused: a
// tile set that does not match the layout, an image name with a control character or that is
// not UTF-8. Written through SAFE_WRITE, so a failure leaves an existing file as it was.
int TILESET_WRITE_TSX(const char* path, const char* image_file, const TilesetLayout& layout, const Tileset& tileset);
int TILESET_WRITE_JSON(const char* path, const char* image_file, const TilesetLayout& layout, const Tileset& tileset);

// A Godot 4 TileSet resource with one TileSetAtlasSource whose texture is
// "res://" + the image file's base name, with margins, separation and texture_region_size
// for the layout and one tile "c:r/0 = 0" per tile. Refusals and writing as above.
int TILESET_WRITE_TRES(const char* path, const char* image_file, const TilesetLayout& layout, const Tileset& tileset);
