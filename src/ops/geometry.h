// Flips, mirrors, quarter turns and wrap-around shifts (by one pixel or by half the canvas)
// of the whole canvas. Each moves only the channels of the canvas's view mode; the others
// stay in place.
#pragma once
#include "canvas/canvas.h"

// Reverses the column order (left and right swap).
void COMMON_FLIP_X_AXIS(Canvas* canvas);
// Reverses the row order (upside down).
void COMMON_FLIP_Y_AXIS(Canvas* canvas);
// Copies the left half mirrored onto the right half; an odd middle column stays.
void COMMON_MIRROR_LEFT_RIGHT(Canvas* canvas);
// Copies the top half mirrored onto the bottom half; an odd middle row stays.
void COMMON_MIRROR_TOP_BOTTOM(Canvas* canvas);
// Quarter turn clockwise (right) or counter-clockwise (left) of the top-left n x n square,
// n the smaller of width and height: the whole canvas when it is square, as the menus make
// it. Out of memory for the temporary copy: a line on stderr and no change.
void COMMON_ROTATE_RIGHT(Canvas* canvas);
void COMMON_ROTATE_LEFT(Canvas* canvas);
// Moves everything one pixel; what leaves at one edge comes back at the opposite one.
void COMMON_SHIFT_LEFT(Canvas* canvas);
void COMMON_SHIFT_RIGHT(Canvas* canvas);
void COMMON_SHIFT_UP(Canvas* canvas);
void COMMON_SHIFT_DOWN(Canvas* canvas);
// Moves everything floor(width / 2) pixels right (floor(height / 2) down), wrapping around as
// the one-pixel shifts do: what was column 0 (row 0) becomes the middle column floor(w / 2)
// (row floor(h / 2)), so the seam where the tile meets its copy comes into the middle, just
// left of (above) that column (row). On an even side this is also the shift left (up) by
// half; on an odd side left by floor(w / 2) would be another move (right by ceil(w / 2)), and
// doing this twice leaves the tile one pixel left of (above) where it started.
void COMMON_SHIFT_HALF_WIDTH(Canvas* canvas);
void COMMON_SHIFT_HALF_HEIGHT(Canvas* canvas);
