// Make Seamless: the tile is changed near its wrap so that it repeats without a seam, with no
// mirror and no cross-fade: each seam is replaced, line by line, by material that runs across
// it unbroken, cut in where it agrees best with the tile (a minimum-error boundary cut).
#pragma once

#include "canvas/canvas.h"

// A seam is left as it is when its wrap line reads at most this against the median line
// (COMMON_SEAM_LINES) or its seam ratio (COMMON_SEAM_RATIOS) does: a tile that already
// repeats, or a second application, changes nothing.
constexpr double SEAMLESS_ALREADY_SMOOTH = 1.25;

// Makes the canvas repeat without a seam, in the channels of its view mode; its size and the
// other channels stay. Each seam that stands out (above SEAMLESS_ALREADY_SMOOTH both ways):
// - with material past the opposite edge in the parent (the tile lies inside the sheet with
//   a band of sheet pixels beyond its right or left edge, for the seam between the last and
//   the first column; below or above for the other), the band at the tile's start is
//   replaced by that material, the photograph's own continuation of the tile's far edge, up
//   to a cut through the band where material and tile agree best;
// - without it, the band across the wrap is replaced by the tile's own middle band (which
//   runs on unbroken), between two such cuts;
// and the replaced part's colour is shifted, smoothly along the seam, to meet the tile at
// the cuts. Each healed seam is checked with the seam meter: when a line stands out more
// than SEAM_LINE_STANDS_OUT and than the tile's own worst line did (by a twentieth), a seam
// ratio falls outside 0.8 .. 1.25, more than 35% of the pixels visibly change (by more than
// 8 levels; the first of two seams a half of that) or fine detail is lost, other wrap lines
// and steeper colour ramps are tried, and the try that falls least short is kept. The band is a twelfth of the tile's width (height) up to 120 pixels, then 4
// pixels and a twentieth, at least 2; tiles under 8 pixels that way are left. 1, or 0 with
// one line (COMMON_MAKE_SEAMLESS) when memory runs short, the canvas then unchanged.
int COMMON_MAKE_SEAMLESS(Canvas* canvas);
