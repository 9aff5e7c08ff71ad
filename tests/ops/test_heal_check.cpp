// The judge of a healed tile: each limit on its own, on constructed tiles whose figures are
// known, and its excess as a factor over the limit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ops/geometry.h"
#include "ops/heal_check.h"
#include "ops/seams.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

// The judgement of `healed` against `original` (the tile as cut) with the given limits.
double shortfall(OwnedCanvas& original, OwnedCanvas& healed, double most_changed = 0.35, bool judge_row_seam = true,
                 double own = -1) {
    const HealCheck check{original.get(), own >= 0 ? own : HEAL_OWN_WORST_LINE(original.get()), most_changed, judge_row_seam};
    return HEAL_SHORTFALL(&check, healed.get());
}

}  // namespace

TEST(HealCheck, EachLimitFallsShortOnItsOwn) {
    // A seamless texture passes against itself; every change below breaks one limit only.
    OwnedCanvas original(96, 96);
    periodic_texture(original, 5);
    OwnedCanvas same(96, 96);
    memcpy(same->data, original->data, (size_t)96 * 96 * 4);
    EXPECT_EQ(shortfall(original, same), 0.0) << "unchanged";

    // Every pixel a little brighter (by 20 levels, alpha too): lines, seams and detail are as
    // they were, but the whole tile moved: the excess is 1 / 0.35 - 1.
    OwnedCanvas brighter(96, 96);
    for (size_t i = 0; i < (size_t)96 * 96 * 4; i++) brighter->data[i] = (uint8_t)std::min(255, original->data[i] / 2 + 20);
    OwnedCanvas darker(96, 96);
    for (size_t i = 0; i < (size_t)96 * 96 * 4; i++) darker->data[i] = (uint8_t)(original->data[i] / 2);
    EXPECT_NEAR(shortfall(darker, brighter), 1 / 0.35 - 1, 1e-9) << "every pixel moved";
    EXPECT_EQ(shortfall(darker, brighter, 1.0), 0.0) << "every pixel moved, all allowed";

    // Half shifted: the tile's seams lie in the middle, its wraps are smooth. The worst line
    // reads far above 1.5, so the excess is that over 1.5; allowed as much by the tile's own
    // worst line (plus a twentieth), it passes that limit and falls short only by the pixels
    // moved.
    OwnedCanvas cut(96, 96), shifted(96, 96);
    OwnedCanvas big(192, 192);
    periodic_texture(big, 9);
    for (int y = 0; y < 96; y++) memcpy(cut.px(0, y), big.px(0, y), 96 * 4);
    memcpy(shifted->data, cut->data, (size_t)96 * 96 * 4);
    COMMON_SHIFT_HALF_WIDTH(shifted.get());
    COMMON_SHIFT_HALF_HEIGHT(shifted.get());
    const double worst = COMMON_SEAM_LINES(shifted.get(), RGBA, nullptr, nullptr).worst;
    ASSERT_GT(worst, 2.0);
    EXPECT_NEAR(shortfall(shifted, shifted, 0.35, true, 1.0), worst / SEAM_LINE_STANDS_OUT - 1, 1e-9) << "a seam in the middle";
    EXPECT_EQ(shortfall(shifted, shifted, 0.35, true, worst / HEAL_OWN_LINE_SLACK), 0.0) << "a line the tile had";

    // A blurred block: lines and seams hardly move, a few pixels do, the detail there is gone.
    OwnedCanvas soft(96, 96);
    memcpy(soft->data, original->data, (size_t)96 * 96 * 4);
    for (int pass = 0; pass < 3; pass++) {
        const std::vector<uint8_t> from = soft.pixels();
        for (int y = 33; y < 55; y++)
            for (int x = 33; x < 55; x++)
                for (int c = 0; c < 4; c++) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++) sum += from[((size_t)(y + dy) * 96 + x + dx) * 4 + c];
                    soft.px(x, y)[c] = (uint8_t)((sum + 4) / 9);
                }
    }
    EXPECT_GT(shortfall(original, soft, 1.0), 0.0) << "a block blurred";
}

TEST(HealCheck, TheRowSeamIsJudgedOnlyWhenAsked) {
    // A tile that repeats across but not down (cut from a texture twice as high): its wrap
    // between rows reads as a seam, which only counts once that seam has been healed.
    OwnedCanvas big(96, 192);
    periodic_texture(big, 13);
    OwnedCanvas tile(96, 96);
    for (int y = 0; y < 96; y++) memcpy(tile.px(0, y), big.px(0, y), 96 * 4);
    ASSERT_GT(COMMON_SEAM_RATIOS(tile.get(), RGBA).horizontal, 1.5);
    ASSERT_LT(COMMON_SEAM_RATIOS(tile.get(), RGBA).vertical, 1.25);
    EXPECT_EQ(shortfall(tile, tile, 0.35, false), 0.0) << "row seam left out";
    EXPECT_GT(shortfall(tile, tile, 0.35, true), 0.0) << "row seam judged";
}
