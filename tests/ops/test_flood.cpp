// COMMON_FLOOD_FILL: exactly the 4-connected component of the seed, in the view mode's
// channels, for regions of any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "ops/draw.h"
#include "ops/flood.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

const uint8_t RED[4] = {255, 0, 0, 255};
const uint32_t BLACK = 0xFF000000u;  // R, G, B 0, A 255 in memory order on little-endian

}  // namespace

TEST(FloodFill, UniformTileFillsCompletelyFromAnySeed) {
    const std::pair<int, int> seeds[] = {{0, 0}, {15, 15}, {7, 3}, {0, 15}, {15, 0}};
    for (auto [x, y] : seeds) {
        OwnedCanvas c(16, 16, 1, RGBA, BLACK);
        COMMON_FLOOD_FILL(x, y, RED, c.get());
        for (int py = 0; py < 16; py++)
            for (int px = 0; px < 16; px++) ASSERT_EQ(0, memcmp(c.px(px, py), RED, 4)) << x << "," << y;
    }
}

TEST(FloodFill, RegionBoundaries) {
    // Each picture: '#' is white, '.' black; the fill starts at the marked seed with red and
    // must change exactly the cells marked 'o' in the expectation.
    struct Case { const char* name; std::vector<const char*> picture; int sx, sy; std::vector<const char*> filled; };
    const Case cases[] = {
        {"checkerboard: only the seed", {"#.#.", ".#.#", "#.#.", ".#.#"}, 1, 1,
         {"#.#.", ".o.#", "#.#.", ".#.#"}},
        {"areas touching at a corner stay apart", {"..##", "..##", "##..", "##.."}, 0, 0,
         {"oo##", "oo##", "##..", "##.."}},
        {"a one-pixel line stepping diagonally stops the fill",
         {"#...", ".#..", "..#.", "...#"}, 3, 0,
         {"#ooo", ".#oo", "..#o", "...#"}},
        {"a Bresenham staircase stops it too", {"##....", "..##..", "....##", "......"}, 5, 0,
         {"##oooo", "..##oo", "....##", "......"}},
        {"no wrap-around across the edges", {"..#..", "..#..", "..#.."}, 0, 1,
         {"oo#..", "oo#..", "oo#.."}},
        {"one-pixel vertical corridors, walked in both directions", {".#...", ".#.#.", ".#.#.", "...#.", "####."}, 4, 4,
         {"o#ooo", "o#o#o", "o#o#o", "ooo#o", "####o"}},
        {"a one-pixel corridor opening into a wide room", {"#.###", "#.###", "#....", "#...."}, 1, 0,
         {"#o###", "#o###", "#oooo", "#oooo"}},
        {"a winding corridor is followed to its end", {"......", "#####.", "......", ".#####", "......"}, 0, 0,
         {"oooooo", "#####o", "oooooo", "o#####", "oooooo"}},
    };
    for (const auto& k : cases) {
        const int h = (int)k.picture.size(), w = (int)strlen(k.picture[0]);
        OwnedCanvas c(w, h, 1, RGBA, BLACK);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (k.picture[y][x] == '#') memset(c.px(x, y), 255, 4);
        COMMON_FLOOD_FILL(k.sx, k.sy, RED, c.get());
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const char want = k.filled[y][x];
                const uint8_t* p = c.px(x, y);
                if (want == 'o') EXPECT_EQ(0, memcmp(p, RED, 4)) << k.name << " at " << x << "," << y;
                else EXPECT_EQ(want == '#' ? 255 : 0, p[0]) << k.name << " at " << x << "," << y;
            }
    }
}

TEST(FloodFill, ViewModeDecidesComparedAndWrittenChannels) {
    // Two pixels: the seed (10, 20, 30, 40) and its neighbour; the neighbour differs from the
    // seed in alpha only, or in colour only.
    struct Case { int mode; uint8_t neighbour[4]; uint8_t neighbour_after[4]; uint8_t seed_after[4]; };
    const uint8_t colour[4] = {100, 110, 120, 130};
    const Case cases[] = {
        {RGB, {10, 20, 30, 99}, {100, 110, 120, 99}, {100, 110, 120, 40}},   // alpha ignored, kept
        {RGB, {11, 20, 30, 40}, {11, 20, 30, 40}, {100, 110, 120, 40}},      // colour differs: stops
        {ALPHA, {1, 2, 3, 40}, {1, 2, 3, 130}, {10, 20, 30, 130}},            // colour ignored, kept
        {ALPHA, {10, 20, 30, 41}, {10, 20, 30, 41}, {10, 20, 30, 130}},       // alpha differs: stops
        {RGBA, {10, 20, 30, 41}, {10, 20, 30, 41}, {100, 110, 120, 130}},     // all four compared
        {7, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}},            // unknown mode: nothing
    };
    for (const auto& k : cases) {
        OwnedCanvas c(2, 1, 1, k.mode, 0);
        const uint8_t seed[4] = {10, 20, 30, 40};
        memcpy(c.px(0, 0), seed, 4);
        memcpy(c.px(1, 0), k.neighbour, 4);
        COMMON_FLOOD_FILL(0, 0, colour, c.get());
        EXPECT_EQ(0, memcmp(c.px(0, 0), k.seed_after, 4)) << "mode " << k.mode;
        EXPECT_EQ(0, memcmp(c.px(1, 0), k.neighbour_after, 4)) << "mode " << k.mode;
    }
}

TEST(FloodFill, ColourAlreadyOfTheSeedChangesNothing) {
    // In RGB mode only R, G, B are compared: a colour that differs in alpha alone is "equal".
    for (int mode : MODES) {
        OwnedCanvas c(8, 8, 1, mode, 0);
        few_colours(c, 3, 2);
        const auto before = c.pixels();
        uint8_t colour[4];
        memcpy(colour, c.px(4, 4), 4);
        if (mode == RGB) colour[3] ^= 0x55;
        if (mode == ALPHA) colour[0] ^= 0x55;
        COMMON_FLOOD_FILL(4, 4, colour, c.get());
        EXPECT_EQ(c.pixels(), before) << "mode " << mode;
    }
}

TEST(FloodFill, EqualsTheConnectedComponentOnRandomCanvases) {
    // Few colours make regions of every shape: spirals, holes, one-pixel necks.
    expect_fills_match_reference({{1, 1}, {1, 9}, {9, 1}, {7, 5}, {16, 16}, {33, 20}, {64, 64}}, 1, false,
                                 COMMON_FLOOD_FILL);
}

TEST(FloodFill, MazesOfOnePixelCorridors) {
    // A depth-first maze: cells at odd coordinates joined through walls at even ones, so the
    // region is made of one-pixel corridors turning in every direction.
    for (int n : {9, 33, 129}) {  // odd: the last row and column are walls
        OwnedCanvas c(n, n, 1, RGBA, 0xFF808080u);
        carve_maze(c, (n - 1) / 2, false, (uint32_t)n);
        for (auto [sx, sy] : {std::make_pair(1, 1), std::make_pair(n - 2, n - 2)}) {
            OwnedCanvas d(n, n, 1, RGBA, 0);
            memcpy(d->data, c->data, (size_t)n * n * 4);
            const auto want = expected_fill(d.pixels(), n, n, RGBA, sx, sy, RED, false);
            COMMON_FLOOD_FILL(sx, sy, RED, d.get());
            ASSERT_TRUE(d.pixels() == want) << n << " from " << sx << "," << sy;
            EXPECT_EQ(0, memcmp(d.px(n - 2, 1), RED, 4));  // every cell is reachable
        }
    }
}

TEST(FloodFill, WholeLargestTileCompletes) {
    OwnedCanvas c(1024, 1024, 1, RGBA, BLACK);
    COMMON_FLOOD_FILL(512, 512, RED, c.get());
    for (int y = 0; y < 1024; y++)
        for (int x = 0; x < 1024; x++) ASSERT_EQ(0, memcmp(c.px(x, y), RED, 4)) << x << "," << y;
}

TEST(FloodFill, LargeSerpentineRegionCompletes) {
    // A one-pixel corridor zigzagging through every second row of a 1024 x 1024 tile: a
    // region of half a million pixels whose path is as long as it can be.
    const int n = 1024;
    OwnedCanvas c(n, n, 1, RGBA, BLACK);
    for (int y = 1; y < n; y += 2)
        for (int x = 0; x < n; x++)
            if (!((y / 2) % 2 == 0 ? x == n - 1 : x == 0)) memset(c.px(x, y), 255, 4);
    const auto want = expected_fill(c.pixels(), n, n, RGBA, 0, 0, RED, false);
    COMMON_FLOOD_FILL(0, 0, RED, c.get());
    EXPECT_EQ(0, memcmp(c.px(0, n - 2), RED, 4));
    EXPECT_TRUE(c.pixels() == want);
}

TEST(FloodFill, SeedOutsideIsRefusedWithOneLine) {
    const std::pair<int, int> seeds[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}};
    for (auto [x, y] : seeds) {
        OwnedCanvas c(4, 4, 1, RGBA, BLACK);
        const auto before = c.pixels();
        const std::string err = stderr_of([&] { COMMON_FLOOD_FILL(x, y, RED, c.get()); });
        EXPECT_EQ(0u, err.find("COMMON_FLOOD_FILL: ")) << err;
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n'));
        EXPECT_EQ(c.pixels(), before);
    }
}

TEST(FloodFill, OutOfMemoryChangesNothing) {
    OwnedCanvas c(32, 32, 1, RGBA, BLACK);
    const auto before = c.pixels();
    std::string err;
    {
        FailAllocations fail;
        err = stderr_of([&] { COMMON_FLOOD_FILL(3, 3, RED, c.get()); });
    }
    EXPECT_EQ("COMMON_FLOOD_FILL: Out of memory error.\n", err);
    EXPECT_EQ(c.pixels(), before);
}
