// COMMON_FLOOD_FILL_WRAP: exactly the 4-connected component of the seed on the tile repeated
// edge to edge (the torus), in the view mode's channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ops/flood.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

const uint8_t RED[4] = {255, 0, 0, 255};
const uint32_t BLACK = 0xFF000000u;

// '#' white, anything else black.
void draw_picture(OwnedCanvas& c, const std::vector<const char*>& picture) {
    for (int y = 0; y < c->height; y++)
        for (int x = 0; x < c->width; x++)
            if (picture[y][x] == '#') memset(c.px(x, y), 255, 4);
}

// Which tile pixels the plain fill reaches on the tile repeated 3 x 3, started from the seed's
// copy in the middle: a pixel counts when any of its nine copies is filled.
std::vector<bool> folded_plain_fill(const std::vector<const char*>& picture, int sx, int sy) {
    const int h = (int)picture.size(), w = (int)strlen(picture[0]);
    OwnedCanvas big(3 * w, 3 * h, 1, RGBA, BLACK);
    for (int y = 0; y < 3 * h; y++)
        for (int x = 0; x < 3 * w; x++)
            if (picture[y % h][x % w] == '#') memset(big.px(x, y), 255, 4);
    COMMON_FLOOD_FILL(sx + w, sy + h, RED, big.get());
    std::vector<bool> out((size_t)w * h, false);
    for (int y = 0; y < 3 * h; y++)
        for (int x = 0; x < 3 * w; x++)
            if (!memcmp(big.px(x, y), RED, 4)) out[(size_t)(y % h) * w + x % w] = true;
    return out;
}

}  // namespace

TEST(FloodFillWrap, RegionsAcrossTheEdges) {
    // Each picture: '#' is white, '.' black; the fill starts at the seed with red and must
    // change exactly the cells marked 'o' in the expectation. Every case is also what the
    // plain fill gives on the tile repeated 3 x 3, folded back onto the tile.
    struct Case { const char* name; std::vector<const char*> picture; int sx, sy; std::vector<const char*> filled; };
    const Case cases[] = {
        {"across the left and right edges", {"..#..", "..#..", "..#.."}, 0, 1, {"oo#oo", "oo#oo", "oo#oo"}},
        {"across the right edge from the right", {"..#..", "..#..", "..#.."}, 4, 2, {"oo#oo", "oo#oo", "oo#oo"}},
        {"across the top and bottom edges", {"...", "###", "..."}, 1, 0, {"ooo", "###", "ooo"}},
        {"four corners joined through both edges", {".#.", "###", ".#."}, 2, 2, {"o#o", "###", "o#o"}},
        {"corners meeting diagonally stay apart", {".##", "###", "##."}, 0, 0, {"o##", "###", "##."}},
        {"a staircase closes into a loop around the tile", {"..##", "#..#", "##..", ".##."}, 1, 1,
         {"oo##", "#oo#", "##oo", "o##o"}},
        {"a whole row", {"####", "....", "####"}, 2, 1, {"####", "oooo", "####"}},
        {"a whole column through the top and bottom", {"#.#", "#.#", "#.#", "#.#"}, 1, 3,
         {"#o#", "#o#", "#o#", "#o#"}},
        {"rooms reached only across the top edge",
         {"......", "#####.", ".....#", "#.####", "#.#..#"}, 0, 0,
         {"oooooo", "#####o", "ooooo#", "#o####", "#o#oo#"}},
        {"a one-pixel corridor down across the bottom edge into a room",
         {"##.##", "#....", "#....", "#####", "##.##"}, 2, 4,
         {"##o##", "#oooo", "#oooo", "#####", "##o##"}},
    };
    for (const auto& k : cases) {
        const int h = (int)k.picture.size(), w = (int)strlen(k.picture[0]);
        OwnedCanvas c(w, h, 1, RGBA, BLACK);
        draw_picture(c, k.picture);
        COMMON_FLOOD_FILL_WRAP(k.sx, k.sy, RED, c.get());
        const std::vector<bool> plain = folded_plain_fill(k.picture, k.sx, k.sy);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const char want = k.filled[y][x];
                const uint8_t* p = c.px(x, y);
                if (want == 'o') EXPECT_EQ(0, memcmp(p, RED, 4)) << k.name << " at " << x << "," << y;
                else EXPECT_EQ(want == '#' ? 255 : 0, p[0]) << k.name << " at " << x << "," << y;
                EXPECT_EQ(plain[(size_t)y * w + x], want == 'o') << k.name << " (3 x 3) at " << x << "," << y;
            }
    }
}

TEST(FloodFillWrap, EqualsTheComponentOnTheTorusOnRandomCanvases) {
    // Sizes of one pixel wide or high make every pixel its own neighbour across that edge;
    // two make both neighbours the same pixel.
    expect_fills_match_reference({{1, 1}, {1, 9}, {9, 1}, {2, 2}, {2, 7}, {7, 5}, {16, 16}, {33, 20}, {64, 64}}, 7,
                                 true, COMMON_FLOOD_FILL_WRAP);
}

TEST(FloodFillWrap, MazeOnTheTorus) {
    // A depth-first maze whose cells are neighbours across the edges too: one-pixel corridors
    // that run through every edge, walked in every direction.
    for (int n : {8, 32, 128}) {
        OwnedCanvas c(n, n, 1, RGBA, 0xFF808080u);
        carve_maze(c, n / 2, true, (uint32_t)n);
        for (auto [sx, sy] : {std::make_pair(1, 1), std::make_pair(n - 1, n - 1)}) {
            OwnedCanvas d(n, n, 1, RGBA, 0);
            memcpy(d->data, c->data, (size_t)n * n * 4);
            const auto want = expected_fill(d.pixels(), n, n, RGBA, sx, sy, RED, true);
            COMMON_FLOOD_FILL_WRAP(sx, sy, RED, d.get());
            ASSERT_TRUE(d.pixels() == want) << n << " from " << sx << "," << sy;
        }
    }
}

TEST(FloodFillWrap, LargeSerpentineAcrossTheEdges) {
    // A wall in every second row of a 1024 x 1024 tile with one gap, alternately at column 0
    // and in the middle; the open rows are whole rows, each joined to itself across the side
    // edges. Half a million pixels along one path, which closes through the top edge.
    const int n = 1024;
    OwnedCanvas c(n, n, 1, RGBA, BLACK);
    for (int y = 1; y < n; y += 2)
        for (int x = 0; x < n; x++)
            if (x != ((y / 2) % 2 == 0 ? 0 : n / 2)) memset(c.px(x, y), 255, 4);
    const auto want = expected_fill(c.pixels(), n, n, RGBA, 5, 0, RED, true);
    COMMON_FLOOD_FILL_WRAP(5, 0, RED, c.get());
    EXPECT_TRUE(c.pixels() == want);
}

TEST(FloodFillWrap, SharesTheContractOfThePlainFill) {
    // View mode channels, a seed outside, out of memory: the same as COMMON_FLOOD_FILL, with
    // this operation's name on the line.
    const uint8_t colour[4] = {100, 110, 120, 130};
    {
        OwnedCanvas c(3, 1, 1, RGB, 0);
        const uint8_t seed[4] = {10, 20, 30, 40}, other[4] = {10, 20, 30, 99};
        memcpy(c.px(0, 0), seed, 4);
        memcpy(c.px(2, 0), other, 4);  // neighbour across the edge, differs in alpha only
        memset(c.px(1, 0), 7, 4);
        COMMON_FLOOD_FILL_WRAP(0, 0, colour, c.get());
        const uint8_t seed_after[4] = {100, 110, 120, 40}, other_after[4] = {100, 110, 120, 99};
        EXPECT_EQ(0, memcmp(c.px(0, 0), seed_after, 4));
        EXPECT_EQ(0, memcmp(c.px(2, 0), other_after, 4));
    }
    for (auto [x, y] : {std::make_pair(-1, 0), std::make_pair(0, -1), std::make_pair(4, 0), std::make_pair(0, 4)}) {
        OwnedCanvas c(4, 4, 1, RGBA, BLACK);
        const auto before = c.pixels();
        const std::string err = stderr_of([&] { COMMON_FLOOD_FILL_WRAP(x, y, RED, c.get()); });
        EXPECT_EQ(0u, err.find("COMMON_FLOOD_FILL_WRAP: Seed (")) << err;
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n'));
        EXPECT_EQ(c.pixels(), before);
    }
    OwnedCanvas c(32, 32, 1, RGBA, BLACK);
    const auto before = c.pixels();
    std::string err;
    {
        FailAllocations fail;
        err = stderr_of([&] { COMMON_FLOOD_FILL_WRAP(3, 3, RED, c.get()); });
    }
    EXPECT_EQ("COMMON_FLOOD_FILL_WRAP: Out of memory error.\n", err);
    EXPECT_EQ(c.pixels(), before);
}
