// Addressing the editor's tile inside the sheet: choosing its cell and copying pixels
// between the two. Each operation accepts either end of the parent/child link.
#pragma once
#include "canvas/canvas.h"

// The number of the tile-sized cell holding sheet pixel (x, y) (pulled inside the sheet):
// cells are counted row by row, a row's last cell counted even when the sheet's width is not
// a whole number of tiles, so that no two cells share a number. 0 for an empty size.
int COMMON_TILE_INDEX(int x, int y, const Canvas* sheet, const Canvas* tile);
// Chooses the tile-sized cell under view point (px, py) of the sheet, or under the tile's
// origin when either is negative; stores tile_index and origin. 1 when stored; 0 when there
// is no tile, or with Snap to Grid on when the tile already sits on that cell with its number.
// The origin is pulled back inside the sheet when the cell would stick out of it.
int COMMON_SELECT_TILE(int px, int py, Canvas* canvas);
int COMMON_RESELECT_TILE(Canvas* canvas);

// Sheet pixels under the tile into the tile canvas, and back. Only the part of the tile
// that overlaps the sheet is copied. 1 on success, 0 when a buffer or size is missing.
int COMMON_COPY_TILE_OUT(Canvas* canvas);
int COMMON_COPY_TILE_IN(Canvas* tile);
// Tile pixels x .. x+w-1, y .. y+h-1 (the part inside the tile and the sheet) into the sheet:
// what a stroke step changed, without copying the rest of a large tile.
int COMMON_COPY_TILE_RECT_IN(int x, int y, int w, int h, Canvas* tile);
