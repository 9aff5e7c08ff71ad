// Flips, mirrors, rotations and shifts: their pixel mappings, inverses and channel masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "ops/geometry.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

// Where new pixel (x, y) comes from in the old canvas (w x h).
using Source = std::function<std::pair<int, int>(int x, int y, int w, int h)>;

// One row of the mapping table: an operation under test and its expected effect as a pull mapping,
// from a new pixel back to the old one. The pull direction matters for the mirrors, where two new
// pixels read the same old pixel and some old pixels are read by none, so a push mapping could not
// describe them.
struct Op {
    const char* name;
    void (*run)(Canvas*);
    Source source;
};

// Wraps an index into 0..n-1 for positive n. C++ keeps the sign of the dividend in %, so a plain
// -1 % 4 is -1; here it becomes (-1 + 4) % 4 = 3, the column that shift right brings to x = 0 at
// width 4.
int mod(int a, int n) { return ((a % n) + n) % n; }

// The mirrors copy the left (or top) half over the other. At width 5 the limit is 5 - 2 = 3, so
// columns 3 and 4 read 1 and 0 while the middle column 2 keeps itself; at width 4 it is 2, and
// columns 2 and 3 read 1 and 0.
const Op OPS[] = {
    {"flip x", COMMON_FLIP_X_AXIS, [](int x, int y, int w, int) { return std::make_pair(w - 1 - x, y); }},
    {"flip y", COMMON_FLIP_Y_AXIS, [](int x, int y, int, int h) { return std::make_pair(x, h - 1 - y); }},
    {"mirror left-right", COMMON_MIRROR_LEFT_RIGHT,
     [](int x, int y, int w, int) { return std::make_pair(x >= w - w / 2 ? w - 1 - x : x, y); }},
    {"mirror top-bottom", COMMON_MIRROR_TOP_BOTTOM,
     [](int x, int y, int, int h) { return std::make_pair(x, y >= h - h / 2 ? h - 1 - y : y); }},
    {"shift left", COMMON_SHIFT_LEFT, [](int x, int y, int w, int) { return std::make_pair(mod(x + 1, w), y); }},
    {"shift right", COMMON_SHIFT_RIGHT, [](int x, int y, int w, int) { return std::make_pair(mod(x - 1, w), y); }},
    {"shift up", COMMON_SHIFT_UP, [](int x, int y, int, int h) { return std::make_pair(x, mod(y + 1, h)); }},
    {"shift down", COMMON_SHIFT_DOWN, [](int x, int y, int, int h) { return std::make_pair(x, mod(y - 1, h)); }},
    // Rotations turn the top-left n x n square, n = min(w, h), and leave any rest alone.
    {"rotate right", COMMON_ROTATE_RIGHT,
     [](int x, int y, int w, int h) {
         // On 6 x 4, n is 4: new (0, 0) reads old (0, 3), the bottom-left corner of the square,
         // and columns 4 and 5 map to themselves.
         const int n = std::min(w, h);
         return x < n && y < n ? std::make_pair(y, n - 1 - x) : std::make_pair(x, y);
     }},
    {"rotate left", COMMON_ROTATE_LEFT,
     [](int x, int y, int w, int h) {
         // The inverse of the mapping above: new (0, 0) reads old (n - 1, 0), the top-right corner
         // of the square.
         const int n = std::min(w, h);
         return x < n && y < n ? std::make_pair(n - 1 - y, x) : std::make_pair(x, y);
     }},
};

// Single rows and columns test wrapping onto the same pixel, odd sizes the middle line of the
// mirrors, and 6 x 4 and 3 x 7 leave a rest beside and below the rotated square.
const std::pair<int, int> SIZES[] = {{1, 1}, {1, 4}, {4, 1}, {2, 2}, {3, 3}, {5, 5}, {16, 16}, {37, 37}, {6, 4}, {3, 7}};

}  // namespace

TEST(Geometry, EveryOperationFollowsItsMappingInTheSelectedChannels) {
    // New selected channels from the mapped old pixel; unselected channels never move.
    uint32_t seed = 100;
    for (const Op& op : OPS)
        for (auto [w, h] : SIZES)
            for (int mode : {(int)RGB, (int)ALPHA, (int)RGBA, 5}) {
                OwnedCanvas c(w, h, 1, mode, 0);
                c.noise(seed++);
                // A copy, because the operation works in place and the mapping has to read the old
                // pixels.
                const auto old = c.pixels();
                op.run(c.get());
                for (int y = 0; y < h; y++)
                    for (int x = 0; x < w; x++) {
                        const auto [sx, sy] = op.source(x, y, w, h);
                        for (int ch = 0; ch < 4; ch++) {
                            // A channel outside the mode is expected from its own position, not
                            // from the mapped one.
                            const uint8_t want = selected(mode, ch) ? at(old, w, sx, sy, ch) : at(old, w, x, y, ch);
                            ASSERT_EQ(want, c.px(x, y)[ch]) << op.name << " " << w << "x" << h << " mode " << mode
                                                            << " at " << x << "," << y << " channel " << ch;
                        }
                    }
            }
}

// Letters run row by row, so "cadb" is the square c a / d b. These results are written out by hand
// and do not depend on the mappings in OPS.
TEST(Geometry, WorkedRowsAndSquares) {
    // Rows of three pixels a, b, c (and the same as a column), and a 2 x 2 square a b / c d.
    const WorkedCase cases[] = {
        {COMMON_FLIP_X_AXIS, 3, 1, "abc", "cba"},
        {COMMON_MIRROR_LEFT_RIGHT, 3, 1, "abc", "aba"},
        {COMMON_SHIFT_LEFT, 3, 1, "abc", "bca"},
        {COMMON_SHIFT_RIGHT, 3, 1, "abc", "cab"},
        {COMMON_FLIP_Y_AXIS, 1, 3, "abc", "cba"},
        {COMMON_MIRROR_TOP_BOTTOM, 1, 3, "abc", "aba"},
        {COMMON_SHIFT_UP, 1, 3, "abc", "bca"},
        {COMMON_SHIFT_DOWN, 1, 3, "abc", "cab"},
        {COMMON_ROTATE_RIGHT, 2, 2, "abcd", "cadb"},
        {COMMON_ROTATE_LEFT, 2, 2, "abcd", "bdac"},
        {COMMON_MIRROR_TOP_BOTTOM, 3, 1, "abc", "abc"},  // height 1: nothing to mirror
    };
    for (const WorkedCase& k : cases) expect_worked_case(k);
}

TEST(Geometry, InversesRestoreTheCanvas) {
    // The repeat fields act as flags: any nonzero value selects the canvas's own width or height
    // as the count.
    struct Case { const char* name; std::vector<void (*)(Canvas*)> ops; int repeat_w, repeat_h; };
    // repeat_w / repeat_h: run the sequence w (or h) times instead of once.
    const Case cases[] = {
        {"flip x twice", {COMMON_FLIP_X_AXIS, COMMON_FLIP_X_AXIS}, 0, 0},
        {"flip y twice", {COMMON_FLIP_Y_AXIS, COMMON_FLIP_Y_AXIS}, 0, 0},
        {"rotate right four times", {COMMON_ROTATE_RIGHT, COMMON_ROTATE_RIGHT, COMMON_ROTATE_RIGHT, COMMON_ROTATE_RIGHT}, 0, 0},
        {"rotate left four times", {COMMON_ROTATE_LEFT, COMMON_ROTATE_LEFT, COMMON_ROTATE_LEFT, COMMON_ROTATE_LEFT}, 0, 0},
        {"rotate right then left", {COMMON_ROTATE_RIGHT, COMMON_ROTATE_LEFT}, 0, 0},
        {"shift left then right", {COMMON_SHIFT_LEFT, COMMON_SHIFT_RIGHT}, 0, 0},
        {"shift up then down", {COMMON_SHIFT_UP, COMMON_SHIFT_DOWN}, 0, 0},
        {"w shifts left", {COMMON_SHIFT_LEFT}, 1, 0},
        {"w shifts right", {COMMON_SHIFT_RIGHT}, 1, 0},
        {"h shifts up", {COMMON_SHIFT_UP}, 0, 1},
        {"h shifts down", {COMMON_SHIFT_DOWN}, 0, 1},
    };
    for (const auto& k : cases)
        for (auto [w, h] : SIZES)
            for (int mode : MODES) {
                OwnedCanvas c(w, h, 1, mode, 0);
                c.noise((uint32_t)(w * 1000 + h * 10 + mode));
                const auto before = c.pixels();
                // Each shift moves by one pixel, so at width 5 it takes five to bring every column
                // home.
                const int times = k.repeat_w ? w : k.repeat_h ? h : 1;
                for (int t = 0; t < times; t++)
                    for (auto op : k.ops) op(c.get());
                // Compares all four channels, so in RGB or ALPHA mode it also catches a change to
                // an unselected one.
                ASSERT_EQ(c.pixels(), before) << k.name << " " << w << "x" << h << " mode " << mode;
            }
}

TEST(Geometry, AlphaModeRotatesTheMaskAlone) {
    // Opaque left half, transparent right half; R, G, B a pattern that must not move.
    OwnedCanvas c(8, 8, 1, ALPHA, 0);
    c.noise(77);
    // Written after the noise, so that the noise cannot overwrite the mask.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) c.px(x, y)[3] = x < 4 ? 255 : 0;
    const auto before = c.pixels();
    COMMON_ROTATE_RIGHT(c.get());
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            // Three bytes only: R, G and B must stay in place, and alpha is checked on its own
            // below.
            EXPECT_EQ(0, memcmp(c.px(x, y), &before[((size_t)y * 8 + x) * 4], 3));
            // New (x, y) takes its alpha from old (y, 7 - x), which is opaque when y < 4: the left
            // half becomes the top half.
            EXPECT_EQ(y < 4 ? 255 : 0, c.px(x, y)[3]) << x << "," << y;
        }
}

TEST(Geometry, RotationOutOfMemoryNamesItselfAndChangesNothing) {
    struct Case { void (*run)(Canvas*); const char* line; };
    const Case cases[] = {{COMMON_ROTATE_RIGHT, "COMMON_ROTATE_RIGHT: Out of memory error.\n"},
                          {COMMON_ROTATE_LEFT, "COMMON_ROTATE_LEFT: Out of memory error.\n"}};
    for (const auto& k : cases) {
        OwnedCanvas c(16, 16, 1, RGBA, 0);
        c.noise(3);
        const auto before = c.pixels();
        std::string err;
        {
            // Kept to this block, so the canvas and its snapshot are allocated before it and the
            // comparisons run after it. The argument, 1024, is the byte size of the 16 x 16 tile.
            FailAllocations fail(16 * 16 * 4);
            err = stderr_of([&] { k.run(c.get()); });
        }
        // Matches the whole captured text, so a second line or the other rotation's name would
        // fail.
        EXPECT_EQ(k.line, err);
        EXPECT_EQ(c.pixels(), before);
    }
}
