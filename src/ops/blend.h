// Mirror and blend (seam hiding) and erosion, in the channels of the canvas's view mode.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

// Blends the columns next to the seam between the last column and column 0 with their mirror
// image about column 0: weight 1 at the last column, falling linearly to 0 over a quarter of
// the width (Lin), or from 0.8 .. 1 by random steps of 0.10 .. 0.15 (Sto). The Sto forms draw
// from rand() once per row before its first pixel and once after every pixel.
void COMMON_MIRROR_BLEND_LEFT_RIGHT_LIN(Canvas* canvas);
void COMMON_MIRROR_BLEND_LEFT_RIGHT_STO(Canvas* canvas);
// The same about row 0, for the rows next to the seam between the last row and row 0, with
// one draw per column in the Sto form.
void COMMON_MIRROR_BLEND_TOP_BOTTOM_LIN(Canvas* canvas);
void COMMON_MIRROR_BLEND_TOP_BOTTOM_STO(Canvas* canvas);
// Gives colour's channels to every visited pixel with an up, down, left or right neighbour
// of colour (no wrap-around); RGB and ALPHA modes leave the outermost rows and columns alone.
// Out of memory for the copy: a line on stderr and no change.
void COMMON_EROSION(const uint8_t* colour, Canvas* canvas);
