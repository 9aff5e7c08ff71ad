// Mirror and blend (linear and stochastic, both directions) and erosion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "ops/blend.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

// The stated blend, written plainly: for each line (row for Left->Right, column for
// Top->Bottom), target j = position n-1-j, source = position j+1, while j < n/2 - 1.
std::vector<uint8_t> reference_blend(const std::vector<uint8_t>& in, int w, int h, int mode, bool rows, bool sto) {
    // Sources are read back from out while it is being changed. This is sound because the two
    // halves never meet: sources stop at position n/2 - 1 and targets start above n/2, so for n =
    // 16 positions 1 to 7 are read as sources and 9 to 15 are written.
    std::vector<uint8_t> out = in;
    const int n = rows ? w : h, lines = rows ? h : w;
    auto idx = [&](int line, int pos, int c) {
        return rows ? ((size_t)line * w + pos) * 4 + c : ((size_t)pos * w + line) * 4 + c;
    };
    // The weight of the old target rises by 4/n per pixel: for n = 16 it goes 0, 0.25, 0.5, 0.75,
    // 1, so from the fifth pixel on the target keeps its value. The step is a float added to a
    // double, and its rounding can decide which integer the result truncates to.
    const float step = 1 / ((float)n * 0.25f);
    for (int k = 0; k < lines; k++) {
        double d = 0, cw = 0;
        // One draw per line, made even when the line is too short for the loop to run. The modulo
        // bounds the draw to 0..32767, so the source's starting weight lies between 0.8 and 1.
        if (sto) cw = 1 - (rand() % 32768) * (0.2 / 32767);
        // For n below 4 the bound is 0 or less, so nothing is written. Otherwise position 0 and
        // the middle are left as they are.
        for (int j = 0; j < n / 2 - 1; j++) {
            for (int c = 0; c < 4; c++) {
                if (!selected(mode, c)) continue;
                const double s = out[idx(k, j + 1, c)], t = out[idx(k, n - 1 - j, c)];
                // The cast truncates instead of rounding: equal parts of 3 and 4 give 3.5, stored
                // as 3.
                out[idx(k, n - 1 - j, c)] = (uint8_t)(sto ? cw * s + (1 - cw) * t : (1 - d) * s + d * t);
            }
            if (sto) {
                // The source's weight falls by 0.1 to 0.15 per pixel, so it needs at least six
                // steps to reach 0 from 0.8. The draw sits outside the channel loop, which makes
                // the number of draws independent of the view mode.
                cw = cw - (0.1 + (rand() % 32768) * (0.05 / 32767));
                if (cw < 0) cw = 0;
            } else {
                d += step;
                if (d > 1) d = 1;
            }
        }
    }
    return out;
}

// rows and sto must describe what run does, because reference_blend takes its axis and formula
// from them and the stochastic tests skip entries by sto. An entry added to the table below is
// picked up by each test that loops over it.
struct Blend { const char* name; void (*run)(Canvas*); bool rows, sto; };
const Blend BLENDS[] = {
    {"left-right lin", COMMON_MIRROR_BLEND_LEFT_RIGHT_LIN, true, false},
    {"left-right sto", COMMON_MIRROR_BLEND_LEFT_RIGHT_STO, true, true},
    {"top-bottom lin", COMMON_MIRROR_BLEND_TOP_BOTTOM_LIN, false, false},
    {"top-bottom sto", COMMON_MIRROR_BLEND_TOP_BOTTOM_STO, false, true},
};

}  // namespace

TEST(MirrorBlend, LinWorkedRow) {
    // RGB, every row R = 0, 10, ..., 150; alpha a pattern that must not change.
    OwnedCanvas c(16, 16, 1, RGB, 0);
    c.noise(4);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) c.px(x, y)[0] = (uint8_t)(10 * x);
    const auto before = c.pixels();
    COMMON_MIRROR_BLEND_LEFT_RIGHT_LIN(c.get());
    // Traced from the right edge: x = 15 takes column 1 whole (10), x = 14 is 0.75 * 20 + 0.25 *
    // 140 = 50, x = 13 is 0.5 * 30 + 0.5 * 130 = 80, x = 12 is 0.25 * 40 + 0.75 * 120 = 100. From
    // x = 11 down the old value has full weight.
    const int want[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 100, 80, 50, 10};
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            ASSERT_EQ(want[x], c.px(x, y)[0]) << x << "," << y;
            ASSERT_EQ(at(before, 16, x, y, 3), c.px(x, y)[3]);
        }
}

TEST(MirrorBlend, LinTopBottomOnEightRowsChangesRowsSevenAndSix) {
    OwnedCanvas c(8, 8, 1, RGBA, 0);
    c.noise(9);
    const auto before = c.pixels();
    COMMON_MIRROR_BLEND_TOP_BOTTOM_LIN(c.get());
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            for (int ch = 0; ch < 4; ch++) {
                const int s1 = at(before, 8, x, 1, ch), s2 = at(before, 8, x, 2, ch), t6 = at(before, 8, x, 6, ch);
                // With n = 8 the step is 0.5. Row 5 is also a target, but its old value has
                // reached weight 1 by then, so it is expected unchanged like the rows above it.
                const int want = y == 7 ? s1 : y == 6 ? (int)(0.5 * s2 + 0.5 * t6) : at(before, 8, x, y, ch);
                ASSERT_EQ(want, c.px(x, y)[ch]) << x << "," << y;
            }
}

TEST(MirrorBlend, LinKeepsATileAlreadySymmetricAboutTheSeam) {
    // Symmetric about column (row) 0 of the repeated tile: P(x) = P((16 - x) mod 16).
    for (int mode : MODES) {
        OwnedCanvas c(16, 16, 1, mode, 0);
        c.noise(31);
        for (int y = 0; y < 16; y++)
            for (int x = 9; x < 16; x++) memcpy(c.px(x, y), c.px(16 - x, y), 4);
        // Whole rows are copied after the columns have been mirrored, so the left-right symmetry
        // carries over into the lower half. Each target then equals its source, and weights in
        // quarters mix two equal bytes without rounding loss.
        for (int y = 9; y < 16; y++) memcpy(c.px(0, y), c.px(0, 16 - y), 16 * 4);
        const auto before = c.pixels();
        COMMON_MIRROR_BLEND_LEFT_RIGHT_LIN(c.get());
        COMMON_MIRROR_BLEND_TOP_BOTTOM_LIN(c.get());
        EXPECT_EQ(c.pixels(), before) << "mode " << mode;
    }
}

TEST(MirrorBlend, EveryFormEqualsTheStatedAlgorithm) {
    // Sizes include non-multiples of 4 (inexact Lin steps) and the degenerate 1, 2, 3.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 3}, {3, 2}, {12, 10}, {16, 16}, {45, 33}};
    uint32_t seed = 50;
    for (const Blend& b : BLENDS)
        for (auto [w, h] : sizes)
            for (int mode : MODES) {
                OwnedCanvas c(w, h, 1, mode, 0);
                c.noise(seed++);
                // seed was already advanced by the noise call, and the same value must be used for
                // both srand calls so that the reference and the blend see one random sequence.
                srand(seed);
                // The reference has to be computed before b.run, which overwrites the canvas it
                // starts from.
                const auto want = reference_blend(c.pixels(), w, h, mode, b.rows, b.sto);
                // The draw that follows the reference marks how far the sequence was consumed. A
                // 12x10 stochastic left-right blend uses 10 * (1 + 5) = 60 draws; the linear forms
                // use none, so there this is the first draw after srand.
                const int next_draw = rand();
                srand(seed);
                b.run(c.get());
                ASSERT_EQ(c.pixels(), want) << b.name << " " << w << "x" << h << " mode " << mode;
                // Same number of draws: once per line and once per pixel of the loop.
                ASSERT_EQ(next_draw, rand()) << b.name << " " << w << "x" << h;
            }
}

TEST(MirrorBlend, StoIsRepeatableFromTheSameSeed) {
    for (const Blend& b : BLENDS) {
        if (!b.sto) continue;
        OwnedCanvas one(32, 32, 1, RGBA, 0), two(32, 32, 1, RGBA, 0);
        // The old target values enter the mix, so both canvases need the same starting pixels as
        // well as the same srand value.
        one.noise(5);
        two.noise(5);
        srand(1);
        b.run(one.get());
        srand(1);
        b.run(two.get());
        EXPECT_EQ(one.pixels(), two.pixels()) << b.name;
    }
}

TEST(MirrorBlend, StoOutermostLineTakesAtLeastFourFifthsOfTheSource) {
    // Source column (row) 1 is 200, everything else 0: the outermost line gets
    // floor(c * 200) with c between 0.8 and 1, so 160 .. 200, never below.
    for (const Blend& b : BLENDS) {
        if (!b.sto) continue;
        for (uint32_t s = 1; s <= 20; s++) {
            OwnedCanvas c(16, 16, 1, RGB, 0);
            // With n = 16, only position 15 is paired with position 1. Positions 9 to 14 mix zeros
            // with zeros, and 0 to 8 are not targets at all.
            for (int i = 0; i < 16; i++) (b.rows ? c.px(1, i) : c.px(i, 1))[0] = 200;
            srand(s);
            b.run(c.get());
            for (int i = 0; i < 16; i++) {
                const int v = (b.rows ? c.px(15, i) : c.px(i, 15))[0];
                ASSERT_GE(v, 159) << b.name;  // 0.8 * 200 may truncate to 159 at the very bottom
                ASSERT_LE(v, 200) << b.name;
                // Far from the seam (beyond 10 pixels) the weight has reached 0.
                ASSERT_EQ(0, (b.rows ? c.px(5, i) : c.px(i, 5))[0]) << b.name;
            }
        }
    }
}

TEST(MirrorBlend, ViewModeProtectsTheOtherChannels) {
    for (const Blend& b : BLENDS)
        for (int mode : {(int)RGB, (int)ALPHA, 6}) {
            OwnedCanvas c(16, 16, 1, mode, 0);
            c.noise(13);
            const auto before = c.pixels();
            b.run(c.get());
            const auto after = c.pixels();
            for (size_t i = 0; i < after.size(); i++)
                if (!selected(mode, (int)(i % 4))) {
                    ASSERT_EQ(before[i], after[i]) << b.name << " mode " << mode;
                }
        }
}

TEST(Erosion, GrowsTheColourByOnePixelAlongTheAxes) {
    // Transparent black canvas with opaque white seeds; the colour is opaque white. `white`
    // lists pixels that must take it, `not_white` pixels that must not.
    struct Case { const char* name; int mode; std::vector<std::pair<int, int>> seeds, white, not_white; };
    // The lists pin three limits: growth reaches the four axis neighbours but not diagonals, goes
    // one pixel per call, and does not wrap round the edges. Outside RGBA the outermost pixels are
    // not written, so a seed at (1, 1) grows only inwards.
    const Case cases[] = {
        {"isolated pixel, RGBA", RGBA, {{5, 5}}, {{5, 4}, {5, 6}, {4, 5}, {6, 5}}, {{4, 4}, {6, 6}, {5, 3}, {7, 5}}},
        {"corner pixel, no wrap", RGBA, {{0, 0}}, {{1, 0}, {0, 1}}, {{15, 0}, {0, 15}, {1, 1}}},
        {"border untouched in RGB", RGB, {{1, 1}}, {{1, 2}, {2, 1}}, {{0, 1}, {1, 0}, {0, 0}}},
        {"border untouched in ALPHA", ALPHA, {{1, 1}}, {{1, 2}, {2, 1}}, {{0, 1}, {1, 0}}},
        {"edge pixel in RGBA grows along the edge", RGBA, {{15, 7}}, {{15, 6}, {15, 8}, {14, 7}}, {{0, 7}, {13, 7}}},
    };
    const uint8_t white[4] = {255, 255, 255, 255};
    for (const auto& k : cases) {
        OwnedCanvas c(16, 16, 1, k.mode, 0);  // transparent black
        for (auto [x, y] : k.seeds) memcpy(c.px(x, y), white, 4);
        COMMON_EROSION(white, c.get());
        // One selected channel is enough for the not_white check, since the canvas starts at 0 in
        // every channel and the colour is 255 in every channel.
        const int first = COMMON_VIEW_CHANNELS(k.mode).first;
        for (auto [x, y] : k.white) {
            // Grown pixels take the colour's selected channels and keep the others.
            for (int ch = 0; ch < 4; ch++)
                EXPECT_EQ(selected(k.mode, ch) ? 255 : 0, c.px(x, y)[ch]) << k.name << " " << x << "," << y;
        }
        for (auto [x, y] : k.not_white) EXPECT_EQ(0, c.px(x, y)[first]) << k.name << " " << x << "," << y;
    }
}

TEST(Erosion, EqualsTheStatedRuleOnRandomCanvases) {
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {9, 7}, {32, 32}};
    for (auto [w, h] : sizes)
        for (int mode : MODES)
            for (int colours : {2, 3}) {
                OwnedCanvas c(w, h, 1, mode, 0);
                few_colours(c, (uint32_t)(w * 97 + h * 7 + mode * 3 + colours), colours);
                const uint8_t key[4] = {1, 2, 3, 4};  // colour 0 of few_colours
                const auto in = c.pixels();
                // Matching looks at the untouched copy, not at want. Otherwise a pixel grown
                // earlier in the scan would count as a match and the colour would run on to the
                // right and downwards in one pass.
                auto matches = [&](int x, int y) {
                    for (int ch = 0; ch < 4; ch++)
                        if (selected(mode, ch) && at(in, w, x, y, ch) != key[ch]) return false;
                    return true;
                };
                auto want = in;
                // In RGB and ALPHA the one-pixel border is skipped, so canvases with a side of 1
                // or 2 have no pixel to visit and must come back unchanged.
                const int b = mode == RGBA ? 0 : 1;
                for (int y = b; y < h - b; y++)
                    for (int x = b; x < w - b; x++) {
                        if (matches(x, y)) continue;
                        // Each bounds test comes before its lookup to keep at() inside the vector.
                        // Border pixels still count as neighbours here, even in the modes that
                        // never write them.
                        const bool near = (y > 0 && matches(x, y - 1)) || (y < h - 1 && matches(x, y + 1)) ||
                                          (x > 0 && matches(x - 1, y)) || (x < w - 1 && matches(x + 1, y));
                        if (near)
                            for (int ch = 0; ch < 4; ch++)
                                if (selected(mode, ch)) want[((size_t)y * w + x) * 4 + ch] = key[ch];
                    }
                COMMON_EROSION(key, c.get());
                ASSERT_EQ(c.pixels(), want) << w << "x" << h << " mode " << mode;
            }
}

TEST(Erosion, NoMatchOrAllMatchChangesNothing) {
    const uint8_t key[4] = {1, 2, 3, 4};
    // Two opposite reasons to do nothing: with every byte 5 no pixel has a matching neighbour,
    // while 0x04030201, low byte first, is 1, 2, 3, 4 and equals key everywhere, leaving no pixel
    // to grow into.
    OwnedCanvas none(8, 8, 1, RGBA, 0x05050505u), all(8, 8, 1, RGBA, 0x04030201u);
    const auto none_before = none.pixels(), all_before = all.pixels();
    COMMON_EROSION(key, none.get());
    COMMON_EROSION(key, all.get());
    EXPECT_EQ(none.pixels(), none_before);
    EXPECT_EQ(all.pixels(), all_before);
}

TEST(Erosion, OutOfMemoryChangesNothing) {
    const uint8_t key[4] = {1, 2, 3, 4};
    OwnedCanvas c(8, 8, 1, RGBA, 0);
    few_colours(c, 2, 2);
    const auto before = c.pixels();
    std::string err;
    {
        // fail is confined to this block so that the comparisons and the pixels() call after it
        // run once it is gone; err is declared outside to outlive it.
        FailAllocations fail;
        err = stderr_of([&] { COMMON_EROSION(key, c.get()); });
    }
    // The whole captured text is compared, so any additional output on stderr also fails the test.
    EXPECT_EQ("COMMON_EROSION: Out of memory error.\n", err);
    EXPECT_EQ(c.pixels(), before);
}
