// COMMON_SCALE with its growing scratch buffer, and COMMON_RESIZE_DATA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "canvas/shared.h"
#include "ops/scale.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

// The stated scale: block averages by floating-point division truncated, in the selected
// channels of the top-left n x m pixels; the background in the selected channels elsewhere.
std::vector<uint8_t> reference_scale(const std::vector<uint8_t>& in, int w, int h, int mode, int f, const uint8_t* bg) {
    std::vector<uint8_t> out = in;
    const int n = w / f, m = h / f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 4; c++) {
                if (!selected(mode, c)) continue;
                uint8_t v = bg[c];
                if (x < n && y < m) {
                    int sum = 0;
                    for (int b = 0; b < f; b++)
                        for (int a = 0; a < f; a++) sum += at(in, w, x * f + a, y * f + b, c);
                    v = (uint8_t)(sum / (double)(f * f));
                }
                out[((size_t)y * w + x) * 4 + c] = v;
            }
    return out;
}

// Counts allocation requests without refusing any.
struct CountAllocations {
    static inline int count = 0;
    static bool hook(size_t) { count++; return false; }
    CountAllocations() { count = 0; ALLOC_SET_HOOK(&hook); }
    ~CountAllocations() { ALLOC_SET_HOOK(nullptr); }
};

struct Background {
    Background(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { SHARED_DEFAULTS(); shared.background[0] = r; shared.background[1] = g; shared.background[2] = b; shared.background[3] = a; }
    ~Background() { SHARED_DEFAULTS(); }
};

}  // namespace

TEST(Scale, EqualsTheStatedAveragesInEveryModeAndFactor) {
    Background bg(10, 20, 30, 40);
    const std::pair<int, int> sizes[] = {{16, 16}, {8, 8}, {13, 9}, {5, 3}, {1, 1}, {40, 24}};
    uint32_t seed = 3;
    for (auto [w, h] : sizes)
        for (int f : {2, 4, 8})
            for (int mode : {(int)RGB, (int)ALPHA, (int)RGBA, 4}) {
                OwnedCanvas c(w, h, 1, mode, 0);
                c.noise(seed++);
                const auto want = reference_scale(c.pixels(), w, h, mode, f, shared.background);
                ASSERT_EQ(1, COMMON_SCALE(f, c.get()));
                ASSERT_EQ(c.pixels(), want) << w << "x" << h << " factor " << f << " mode " << mode;
            }
}

TEST(Scale, WorkedCases) {
    Background bg(200, 201, 202, 203);
    {
        // A block of R 0, 1, 1, 1 averages to 0 (3/4 with the fraction dropped).
        OwnedCanvas c(2, 2, 1, RGBA, 0);
        c.px(1, 0)[0] = c.px(0, 1)[0] = c.px(1, 1)[0] = 1;
        COMMON_SCALE(2, c.get());
        EXPECT_EQ(0, c.px(0, 0)[0]);
        EXPECT_EQ(200, c.px(1, 1)[0]);
    }
    {
        // 12.5% of an 8 x 8 tile: one pixel is the average of all 64, the rest background.
        OwnedCanvas c(8, 8, 1, RGBA, 0);
        int sum = 0;
        for (int i = 0; i < 64; i++) sum += c->data[i * 4 + 1] = (uint8_t)(i * 3 + 1);
        COMMON_SCALE(8, c.get());
        EXPECT_EQ(sum / 64, c.px(0, 0)[1]);
        for (int i = 1; i < 64; i++) ASSERT_EQ(0, memcmp(c->data + i * 4, shared.background, 4)) << i;
    }
    {
        // ALPHA mode: R, G, B stay everywhere; alpha outside the reduced image is the background's.
        OwnedCanvas c(4, 4, 1, ALPHA, 0x80070605u);
        COMMON_SCALE(2, c.get());
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                EXPECT_EQ(5, c.px(x, y)[0]);
                EXPECT_EQ(x < 2 && y < 2 ? 0x80 : 203, c.px(x, y)[3]);
            }
    }
    {
        // A factor larger than the canvas: no average, all background in the selected channels.
        OwnedCanvas c(4, 4, 1, RGB, 0x11223344u);
        COMMON_SCALE(8, c.get());
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(0, memcmp(c->data + i * 4, shared.background, 3));
            EXPECT_EQ(0x11, c->data[i * 4 + 3]);
        }
    }
}

TEST(Scale, ScratchBufferOnlyGrows) {
    OwnedCanvas big(64, 64, 1, RGBA, 0), mid(32, 32, 1, RGBA, 0), small(16, 16, 1, RGBA, 0);
    COMMON_SCALE(2, big.get());  // the buffer now holds at least 64 x 64 pixels
    CountAllocations counter;
    EXPECT_EQ(1, COMMON_SCALE(2, mid.get()));
    EXPECT_EQ(1, COMMON_SCALE(4, small.get()));
    EXPECT_EQ(1, COMMON_SCALE(2, big.get()));
    EXPECT_EQ(0, CountAllocations::count);
}

TEST(Scale, OutOfMemoryChangesNothingAndTheNextCallStartsAgain) {
    // The buffer keeps the largest size any earlier test needed, so the canvas doubles in
    // height until scaling it has to grow the buffer (and fails); a 2-column canvas keeps
    // that cheap.
    Background bg(1, 2, 3, 4);
    for (int h = 1024;; h *= 2) {
        OwnedCanvas c(2, h, 1, RGBA, 0);
        c.noise((uint32_t)h);
        const auto before = c.pixels();
        std::string err;
        int result;
        {
            FailAllocations fail;
            err = stderr_of([&] { result = COMMON_SCALE(2, c.get()); });
        }
        if (err.empty()) {
            ASSERT_EQ(1, result);  // the buffer was already large enough
            ASSERT_LT(h, 1 << 26);
            continue;
        }
        EXPECT_EQ(0, result);
        EXPECT_EQ("COMMON_SCALE: Out of memory error.\n", err);
        EXPECT_TRUE(c.pixels() == before);
        // The failure dropped the buffer: even a small canvas now needs a fresh allocation.
        OwnedCanvas small(4, 4, 1, RGBA, 0);
        {
            CountAllocations counter;
            EXPECT_EQ(1, COMMON_SCALE(2, small.get()));
            EXPECT_EQ(1, CountAllocations::count);
        }
        EXPECT_EQ(1, COMMON_SCALE(2, c.get()));
        EXPECT_TRUE(c.pixels() == reference_scale(before, 2, h, RGBA, 2, shared.background));
        break;
    }
}

TEST(ResizeData, KeepsTheTopLeftOverlapAndFillsTheRest) {
    struct Case { int w0, h0, w1, h1; };
    const Case cases[] = {{128, 128, 256, 256}, {256, 256, 64, 64}, {10, 3, 4, 7}, {1, 1, 1, 1}, {5, 5, 5, 9}};
    const uint8_t colour[4] = {9, 8, 7, 6};
    for (const auto& k : cases)
        for (int mode : MODES) {
            Canvas c{};
            c.width = k.w0;
            c.height = k.h0;
            c.view_mode = mode;
            c.data = (uint8_t*)malloc((size_t)k.w0 * k.h0 * 4);
            for (int i = 0; i < k.w0 * k.h0 * 4; i++) c.data[i] = (uint8_t)(i * 7 + 100);
            const std::vector<uint8_t> old(c.data, c.data + (size_t)k.w0 * k.h0 * 4);
            COMMON_RESIZE_DATA(k.w1, k.h1, colour, &c);
            ASSERT_EQ(k.w1, c.width);
            ASSERT_EQ(k.h1, c.height);
            for (int y = 0; y < k.h1; y++)
                for (int x = 0; x < k.w1; x++) {
                    const uint8_t* p = c.data + ((size_t)y * k.w1 + x) * 4;
                    const uint8_t* want = x < k.w0 && y < k.h0 ? &old[((size_t)y * k.w0 + x) * 4] : colour;
                    ASSERT_EQ(0, memcmp(p, want, 4)) << k.w0 << "x" << k.h0 << " -> " << k.w1 << "x" << k.h1 << " at " << x << "," << y;
                }
            free(c.data);
        }
}

TEST(ResizeData, CanvasWithoutPixelsGetsAFilledBuffer) {
    Canvas c{};
    const uint8_t colour[4] = {1, 2, 3, 4};
    COMMON_RESIZE_DATA(3, 2, colour, &c);
    ASSERT_NE(nullptr, c.data);
    EXPECT_EQ(3, c.width);
    EXPECT_EQ(2, c.height);
    for (int i = 0; i < 6; i++) EXPECT_EQ(0, memcmp(c.data + i * 4, colour, 4));
    free(c.data);
}

TEST(ResizeData, RefusalsKeepTheOldBufferAndSize) {
    struct Case { int w, h; bool fail_allocation; const char* line; };
    const Case cases[] = {
        {64, 64, true, "COMMON_RESIZE_DATA: Out of memory error.\n"},
        {0, 8, false, "COMMON_RESIZE_DATA: Invalid size 0 x 8.\n"},
        {8, -1, false, "COMMON_RESIZE_DATA: Invalid size 8 x -1.\n"},
    };
    const uint8_t colour[4] = {1, 2, 3, 4};
    for (const auto& k : cases) {
        OwnedCanvas c(16, 8, 1, RGBA, 0);
        c.noise(2);
        uint8_t* const data = c->data;
        const auto before = c.pixels();
        std::string err;
        {
            FailAllocations fail(k.fail_allocation ? 0 : SIZE_MAX);
            err = stderr_of([&] { COMMON_RESIZE_DATA(k.w, k.h, colour, c.get()); });
        }
        EXPECT_EQ(k.line, err);
        EXPECT_EQ(data, c->data);
        EXPECT_EQ(16, c->width);
        EXPECT_EQ(8, c->height);
        EXPECT_EQ(c.pixels(), before);
    }
}
