// Shrinking the image inside a canvas, and giving a canvas a pixel buffer of a new size.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

// Shrinks the image by factor (2, 4 or 8) into the top-left corner by averaging
// factor x factor blocks (fraction dropped) in the view mode's channels, and gives those
// channels of the rest of the canvas shared.background; the size stays. Works in a scratch
// buffer kept between calls that only grows. 1 when scaled; 0 with a line on stderr and no
// change when the scratch buffer cannot grow.
int COMMON_SCALE(int factor, Canvas* canvas);
// Gives the canvas a width x height buffer filled with all four bytes of colour and keeps the
// old pixels in the top-left overlap. Out of memory, or a size below 1: a line on stderr and
// the canvas keeps its old buffer and size.
void COMMON_RESIZE_DATA(int width, int height, const uint8_t* colour, Canvas* canvas);
