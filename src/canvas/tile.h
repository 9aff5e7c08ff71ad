// Addressing the editor's tile inside the sheet: choosing its cell and copying pixels
// between the two. Each operation accepts either end of the parent/child link.
#pragma once
#include "canvas/canvas.h"

// Chooses the tile-sized cell under view point (px, py) of the sheet, or under the tile's
// origin when either is negative; stores tile_index and origin. 1 when stored, else 0.
// The origin is pulled back inside the sheet when the cell would stick out of it.
int COMMON_SELECT_TILE(int px, int py, Canvas* canvas);
int COMMON_RESELECT_TILE(Canvas* canvas);

// Sheet pixels under the tile into the tile canvas, and back. Only the part of the tile
// that overlaps the sheet is copied. 1 on success, 0 when a buffer or size is missing.
int COMMON_COPY_TILE_OUT(Canvas* canvas);
int COMMON_COPY_TILE_IN(Canvas* tile);
