// 3x3 filters, negate, build alpha and the one-pixel blurs.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "ops/draw.h"
#include "ops/filter.h"
#include "ops/geometry.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

const float* const KERNELS[] = {COMMON_KERNEL_GAUSSIAN, COMMON_KERNEL_NORMAL};

// The filter as stated: for each selected channel the sum over the wrapped 3x3 neighbourhood
// of weight times byte, in double precision from 0, truncated toward zero; the other
// channels copied. Computed the slow way, with % for the wrapping.
std::vector<uint8_t> reference_filter(const float* k, const std::vector<uint8_t>& in, int w, int h, int mode) {
    std::vector<uint8_t> out = in;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 4; c++) {
                if (!selected(mode, c)) continue;
                double s = 0;
                for (int r = 0; r < 3; r++)
                    for (int q = 0; q < 3; q++)
                        s += (double)k[3 * r + q] * at(in, w, (x + q - 1 + w) % w, (y + r - 1 + h) % h, c);
                out[((size_t)y * w + x) * 4 + c] = (uint8_t)std::trunc(s);
            }
    return out;
}

}  // namespace

TEST(Filter3x3, KernelsAreTheSinglePrecisionFractions) {
    EXPECT_EQ(0.02777777798473835f, COMMON_KERNEL_GAUSSIAN[0]);
    EXPECT_EQ(0.1111111119389534f, COMMON_KERNEL_GAUSSIAN[1]);
    EXPECT_EQ(0.4444444477558136f, COMMON_KERNEL_GAUSSIAN[4]);
    for (int i = 0; i < 9; i++) EXPECT_EQ(0.1111111119389534f, COMMON_KERNEL_NORMAL[i]);
    // Each lies above the exact fraction.
    EXPECT_GT((double)COMMON_KERNEL_GAUSSIAN[0] * 36, 1.0);
    EXPECT_GT((double)COMMON_KERNEL_NORMAL[0] * 9, 1.0);
}

TEST(Filter3x3, FloatWeightsGiveTheIntegerQuotientsForEverySum) {
    // Every numerator the two kernels can meet: n = D + 4E + 16M up to 36 * 255 and the box
    // sum up to 9 * 255. Each n is reached through several (D, E, M) splits, summed in the
    // kernel's order, and the truncated double must be n / 36 (n / 9) for every one.
    const float g = COMMON_KERNEL_GAUSSIAN[0], e = COMMON_KERNEL_GAUSSIAN[1], m = COMMON_KERNEL_GAUSSIAN[4];
    for (int n = 0; n <= 36 * 255; n++) {
        for (int M = std::max(0, (n - 5 * 1020) / 16); M <= std::min(255, n / 16); M += 37) {
            const int rest = n - 16 * M;
            const int E = std::min(1020, rest / 4), D = rest - 4 * E;
            if (D > 1020) continue;
            // Spread D and E over four neighbours each, as a canvas would present them.
            const int d[4] = {D / 4, D / 4, D / 4, D - 3 * (D / 4)}, ed[4] = {E / 4, E / 4, E / 4, E - 3 * (E / 4)};
            const double s = (double)g * d[0] + (double)e * ed[0] + (double)g * d[1] + (double)e * ed[1] +
                             (double)m * M + (double)e * ed[2] + (double)g * d[2] + (double)e * ed[3] +
                             (double)g * d[3];
            ASSERT_EQ(n / 36, (int)s) << "n=" << n << " M=" << M;
        }
    }
    const float b = COMMON_KERNEL_NORMAL[0];
    for (int n = 0; n <= 9 * 255; n++) {
        double s = 0;
        for (int i = 0, left = n; i < 9; i++) {
            const int v = std::min(255, left);
            s += (double)b * v;
            left -= v;
        }
        ASSERT_EQ(n / 9, (int)s) << n;
        ASSERT_EQ(n / 9, (int)(n * b)) << n;  // the point blur's single-precision product
    }
}

TEST(Filter3x3, EqualsTheStatedSumOnRandomCanvases) {
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 3}, {10, 6}, {33, 17}, {64, 64}, {1030, 3}};
    uint32_t seed = 7;
    for (const float* k : KERNELS)
        for (auto [w, h] : sizes)
            for (int mode : MODES) {
                OwnedCanvas c(w, h, 1, mode, 0);
                c.noise(seed++);
                const auto want = reference_filter(k, c.pixels(), w, h, mode);
                ASSERT_EQ(1, COMMON_EDITOR_FILTER_3X3(k, c.get()));
                ASSERT_TRUE(c.pixels() == want) << w << "x" << h << " mode " << mode << " kernel " << (k == KERNELS[0] ? "Gaussian" : "Normal");
            }
}

TEST(Filter3x3, OtherKernelsUseTheStatedSum) {
    // A weight on the right neighbour alone moves the tile one pixel left, wrapping; an
    // uneven kernel is compared with the stated sum (clamped where it leaves 0 .. 255).
    const float right[9] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
    OwnedCanvas c(9, 5, 1, RGBA, 0), d(9, 5, 1, RGBA, 0);
    c.noise(11);
    d.noise(11);
    ASSERT_EQ(1, COMMON_EDITOR_FILTER_3X3(right, c.get()));
    COMMON_SHIFT_LEFT(d.get());
    EXPECT_EQ(c.pixels(), d.pixels());

    const float uneven[9] = {0.05f, 0.1f, 0.05f, 0.1f, 0.3f, 0.1f, 0.05f, 0.1f, 0.05f};
    OwnedCanvas e(12, 9, 1, RGB, 0);
    e.noise(12);
    const auto want = reference_filter(uneven, e.pixels(), 12, 9, RGB);
    ASSERT_EQ(1, COMMON_EDITOR_FILTER_3X3(uneven, e.get()));
    EXPECT_EQ(e.pixels(), want);
}

TEST(Filter3x3, TileFiltersLikeTheMiddleOfItsRepetition) {
    // Wrapping means the tile behaves as the middle copy of itself repeated 3 x 3.
    const std::pair<int, int> sizes[] = {{1, 1}, {5, 3}, {10, 6}, {16, 16}};
    for (const float* k : KERNELS)
        for (auto [w, h] : sizes) {
            OwnedCanvas tile(w, h, 1, RGBA, 0), big(3 * w, 3 * h, 1, RGBA, 0);
            tile.noise((uint32_t)(w * 131 + h));
            for (int y = 0; y < 3 * h; y++)
                for (int x = 0; x < 3 * w; x++) memcpy(big.px(x, y), tile.px(x % w, y % h), 4);
            COMMON_EDITOR_FILTER_3X3(k, tile.get());
            COMMON_EDITOR_FILTER_3X3(k, big.get());
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    ASSERT_EQ(0, memcmp(tile.px(x, y), big.px(x + w, y + h), 4)) << w << "x" << h << " at " << x << "," << y;
        }
}

TEST(Filter3x3, WorkedValuesOfOneWhitePixel) {
    // 16 x 16 black, alpha 255, white at (0, 0); the neighbours wrap to the far edges.
    struct Case { const float* kernel; std::vector<std::pair<std::pair<int, int>, int>> values; };
    const Case cases[] = {
        {COMMON_KERNEL_NORMAL,
         {{{0, 0}, 28}, {{15, 15}, 28}, {{0, 15}, 28}, {{1, 15}, 28}, {{15, 0}, 28}, {{1, 0}, 28},
          {{15, 1}, 28}, {{0, 1}, 28}, {{1, 1}, 28}, {{2, 0}, 0}, {{14, 14}, 0}}},
        {COMMON_KERNEL_GAUSSIAN,
         {{{0, 0}, 113}, {{1, 0}, 28}, {{15, 0}, 28}, {{0, 1}, 28}, {{0, 15}, 28}, {{1, 1}, 7},
          {{15, 1}, 7}, {{1, 15}, 7}, {{15, 15}, 7}, {{2, 0}, 0}}},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(16, 16, 1, RGBA, 0xFF000000u);
        memset(c.px(0, 0), 255, 4);
        ASSERT_EQ(1, COMMON_EDITOR_FILTER_3X3(k.kernel, c.get()));
        for (const auto& [p, v] : k.values)
            for (int ch = 0; ch < 3; ch++) EXPECT_EQ(v, c.px(p.first, p.second)[ch]) << p.first << "," << p.second;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) ASSERT_EQ(255, c.px(x, y)[3]);
    }
}

TEST(Filter3x3, NonPowerOfTwoSizeWrapsToTheLastRowAndColumn) {
    // 10 x 6, one white R at (9, 5): it is the up-left neighbour of (0, 0), the left
    // neighbour of (0, 5) and the upper neighbour of (9, 0).
    OwnedCanvas c(10, 6, 1, RGB, 0);
    c.px(9, 5)[0] = 255;
    ASSERT_EQ(1, COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_GAUSSIAN, c.get()));
    EXPECT_EQ(7, c.px(0, 0)[0]);
    EXPECT_EQ(28, c.px(0, 5)[0]);
    EXPECT_EQ(28, c.px(9, 0)[0]);
    EXPECT_EQ(113, c.px(9, 5)[0]);
    EXPECT_EQ(0, c.px(1, 1)[0]);
}

TEST(Filter3x3, UniformCanvasIsAFixedPointOfEveryBlur) {
    for (int v = 0; v < 256; v++) {
        const uint32_t fill = 0x01010101u * (uint32_t)v;
        for (const float* k : KERNELS) {
            OwnedCanvas c(5, 4, 1, RGBA, fill);
            const auto before = c.pixels();
            COMMON_EDITOR_FILTER_3X3(k, c.get());
            ASSERT_EQ(c.pixels(), before) << v;
        }
        OwnedCanvas c(5, 4, 1, RGBA, fill);
        const auto before = c.pixels();
        COMMON_BLUR_NORMAL_AT(2, 1, c.get());
        COMMON_BLUR_GAUSSIAN_AT(0, 3, c.get());
        ASSERT_EQ(c.pixels(), before) << v;
    }
}

TEST(Filter3x3, NullKernelAndOutOfMemoryLeaveTheCanvas) {
    OwnedCanvas c(8, 8, 1, RGBA, 0);
    c.noise(5);
    const auto before = c.pixels();
    std::string err = stderr_of([&] { EXPECT_EQ(0, COMMON_EDITOR_FILTER_3X3(nullptr, c.get())); });
    EXPECT_EQ("", err);
    EXPECT_EQ(c.pixels(), before);
    for (const float* k : KERNELS) {
        FailAllocations fail;
        err = stderr_of([&] { EXPECT_EQ(0, COMMON_EDITOR_FILTER_3X3(k, c.get())); });
        EXPECT_EQ("COMMON_EDITOR_FILTER_3X3: Out of memory error.\n", err);
        EXPECT_EQ(c.pixels(), before);
    }
    // A row too wide for the column sums kept on the stack: their own allocation fails
    // after the scratch buffer's succeeded (4120 bytes of pixels, 8256 of sums).
    OwnedCanvas wide(1030, 1, 1, RGBA, 0);
    wide.noise(6);
    const auto wide_before = wide.pixels();
    for (const float* k : KERNELS) {
        FailAllocations fail(1032 * 4 * sizeof(uint16_t));
        err = stderr_of([&] { EXPECT_EQ(0, COMMON_EDITOR_FILTER_3X3(k, wide.get())); });
        EXPECT_EQ("COMMON_EDITOR_FILTER_3X3: Out of memory error.\n", err);
        EXPECT_EQ(wide.pixels(), wide_before);
    }
}

TEST(Filter3x3, UnknownViewModeWritesNothing) {
    OwnedCanvas c(6, 6, 1, 9, 0);
    c.noise(8);
    const auto before = c.pixels();
    for (const float* k : KERNELS) COMMON_EDITOR_FILTER_3X3(k, c.get());
    COMMON_NEGATE(c.get());
    COMMON_BLUR_NORMAL_AT(1, 1, c.get());
    COMMON_BLUR_GAUSSIAN_AT(1, 1, c.get());
    EXPECT_EQ(c.pixels(), before);
}

TEST(Negate, InvertsTheSelectedChannelsThroughThePlotMode) {
    for (int mode : MODES) {
        OwnedCanvas c(7, 5, 1, mode, 0);
        c.noise(21);
        const auto before = c.pixels();
        COMMON_SET_PLOT_MODE(PLOT_VIEW_BLOCK);
        COMMON_NEGATE(c.get());
        EXPECT_EQ(PLOT_VIEW_BLOCK, COMMON_GET_PLOT_MODE());  // restored
        const auto after = c.pixels();
        for (size_t i = 0; i < after.size(); i++)
            ASSERT_EQ(selected(mode, (int)(i % 4)) ? 255 - before[i] : before[i], after[i]) << "mode " << mode << " byte " << i;
        COMMON_NEGATE(c.get());
        EXPECT_EQ(c.pixels(), before) << "negate twice, mode " << mode;
    }
    OwnedCanvas opaque(2, 2, 1, RGBA, 0xFF000000u);
    COMMON_NEGATE(opaque.get());
    EXPECT_EQ(0, opaque.px(1, 1)[3]);
}

TEST(BuildAlpha, KeyColourBecomesTransparentAndTheRestOpaque) {
    struct Case { int mode; uint8_t pixel[4]; uint8_t key[4]; uint8_t alpha; };
    const Case cases[] = {
        {RGBA, {0, 0, 0, 17}, {0, 0, 0, 255}, 0},
        {RGBA, {0, 0, 1, 0}, {0, 0, 0, 255}, 255},
        {RGB, {9, 8, 7, 200}, {9, 8, 7, 0}, 0},      // view mode not consulted
        {ALPHA, {9, 8, 7, 0}, {9, 8, 6, 0}, 255},
        {RGBA, {255, 255, 255, 255}, {255, 255, 255, 3}, 0},  // key's own alpha ignored
    };
    for (const auto& k : cases) {
        OwnedCanvas c(1, 1, 1, k.mode, 0);
        memcpy(c.px(0, 0), k.pixel, 4);
        COMMON_BUILD_ALPHA(k.key, c.get());
        EXPECT_EQ(0, memcmp(c.px(0, 0), k.pixel, 3));
        EXPECT_EQ(k.alpha, c.px(0, 0)[3]);
    }
}

TEST(PointBlur, ChangesOnlyThePixelWithTheFilterValue) {
    // On a fresh canvas a point blur gives the pixel exactly what the whole-tile filter gives
    // it, in the selected channels, and changes nothing else.
    struct Case { void (*blur)(int, int, Canvas*); const float* kernel; };
    const Case cases[] = {{COMMON_BLUR_NORMAL_AT, COMMON_KERNEL_NORMAL}, {COMMON_BLUR_GAUSSIAN_AT, COMMON_KERNEL_GAUSSIAN}};
    const std::pair<int, int> points[] = {{0, 0}, {9, 5}, {4, 2}, {0, 5}};
    for (const auto& k : cases)
        for (int mode : MODES)
            for (auto [x, y] : points) {
                OwnedCanvas c(10, 6, 1, mode, 0);
                c.noise((uint32_t)(x * 17 + y + mode));
                const auto before = c.pixels();
                const auto filtered = reference_filter(k.kernel, before, 10, 6, mode);
                k.blur(x, y, c.get());
                auto want = before;
                memcpy(&want[((size_t)y * 10 + x) * 4], &filtered[((size_t)y * 10 + x) * 4], 4);
                ASSERT_EQ(c.pixels(), want) << "mode " << mode << " at " << x << "," << y;
            }
}

TEST(PointBlur, ReadsPixelsAlreadyBlurred) {
    // A drag along a row: the second dab sees the first one's result.
    OwnedCanvas c(8, 3, 1, RGB, 0);
    c.px(3, 1)[0] = 252;
    COMMON_BLUR_NORMAL_AT(3, 1, c.get());
    EXPECT_EQ(28, c.px(3, 1)[0]);
    COMMON_BLUR_NORMAL_AT(4, 1, c.get());
    EXPECT_EQ(3, c.px(4, 1)[0]);  // 28 / 9, not 252 / 9
}
