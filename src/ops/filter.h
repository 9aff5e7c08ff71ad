// Whole-tile 3x3 filters, negate, alpha from a colour key, and the one-pixel blurs. The
// filters and blurs wrap around the edges as if the tile repeated; every operation but
// COMMON_BUILD_ALPHA touches only the channels of the canvas's view mode.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

// The two kernels of the Filters menu, nine single-precision weights in row order.
extern const float COMMON_KERNEL_GAUSSIAN[9];  // 1/36 1/9 1/36, 1/9 4/9 1/9, 1/36 1/9 1/36
extern const float COMMON_KERNEL_NORMAL[9];    // 1/9 everywhere

// Convolves the canvas with kernel (row order, k[4] on the pixel itself), truncating each
// sum toward zero. 1 when filtered; 0 with no change for a null kernel (silently) or when
// the scratch buffer cannot be allocated (a line on stderr).
int COMMON_EDITOR_FILTER_3X3(const float* kernel, Canvas* canvas);
// Every selected channel v becomes 255 - v, through COMMON_FILL in PLOT_INVERT_PIXEL mode;
// the plot mode is restored afterwards.
void COMMON_NEGATE(Canvas* canvas);
// Alpha 0 where R, G, B equal colour's, else 255, whatever the view mode; R, G, B never change.
void COMMON_BUILD_ALPHA(const uint8_t* colour, Canvas* canvas);
// Blurs pixel (x, y) alone from its current wrapped 3x3 neighbourhood: box or Gaussian.
// Unchecked: x, y must lie inside the canvas.
void COMMON_BLUR_NORMAL_AT(int x, int y, Canvas* canvas);
void COMMON_BLUR_GAUSSIAN_AT(int x, int y, Canvas* canvas);
