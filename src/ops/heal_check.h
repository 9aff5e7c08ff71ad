// Judging a healed tile (Make Seamless) on its stored pixels: what the seam meter reads on it
// and how much of the tile as cut it has changed.
#pragma once

#include "canvas/canvas.h"

// A line may stand out a twentieth more than the tile's own worst line did before the heal:
// healing the wraps moves the median line, and with it the ratio of a plank's edge that the
// heal leaves as it was.
constexpr double HEAL_OWN_LINE_SLACK = 1.05;
// The least share of fine detail left (HEAL_SHORTFALL), a little above the 0.85 that
// bench/bench_seamless asks for: the two measure slightly differently (the channels' sum
// here, luminance there).
constexpr double HEAL_DETAIL_LEFT = 0.86;

struct HealCheck {
    // The tile as cut, the same size and orientation as the healed one; its view mode
    // selects the channels judged.
    const Canvas* original;
    double own;           // its worst line inside (HEAL_OWN_WORST_LINE)
    double most_changed;  // the largest share of pixels that may move by more than 8 levels
    // 0: the wrap between the last and the first row is left out (its seam is yet to be
    // healed, or is left as it was); 1: it is judged too.
    bool judge_row_seam;
};

// The worst line of the tile inside, its two wrap lines left out: the largest line over the
// median line of its direction (COMMON_SEAM_LINES). 1 for a tile without pixels.
double HEAL_OWN_WORST_LINE(const Canvas* tile);

// How far the healed tile falls short of what a heal may leave: no line standing out more
// than SEAM_LINE_STANDS_OUT or than HEAL_OWN_LINE_SLACK times check->own; seam ratios
// (COMMON_SEAM_RATIOS) within 0.8 .. 1.25; at most check->most_changed of the pixels moved by
// more than 8 levels in a judged channel; and of the fine detail (over blocks of 32 x 32,
// smaller on small tiles, the variance of the Laplacian of the judged channels' sum after
// over that before) at least HEAL_DETAIL_LEFT in the 5th percentile of the blocks. 0 when
// it does not fall short; else the largest excess, as a factor over 1 (0.1: a tenth beyond
// a limit). Throws std::bad_alloc when memory runs short.
double HEAL_SHORTFALL(const HealCheck* check, const Canvas* healed);
