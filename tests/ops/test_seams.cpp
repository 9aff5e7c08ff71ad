// The seam meter: ratios of the difference across each seam to the differences inside, and
// the seam pixels that stand out above the inside's 95th percentile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/jpg.h"
#include "ops/filter.h"
#include "ops/geometry.h"
#include "ops/seams.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

// A w x h RGBA tile whose pixel (x, y) is grey level f(x, y) with alpha 255.
void paint(OwnedCanvas& c, const std::function<int(int x, int y)>& f) {
    for (int y = 0; y < c->height; y++)
        for (int x = 0; x < c->width; x++) {
            uint8_t* p = c.px(x, y);
            p[0] = p[1] = p[2] = (uint8_t)f(x, y);
            p[3] = 255;
        }
}

// A triangle wave of period n: every step between neighbours is 1, the step from the last
// value back to the first too.
int triangle(int i, int n) { return std::abs(i - n / 2); }

}  // namespace

TEST(SeamRatios, WorkedTiles) {
    struct Case {
        const char* name;
        int w, h;
        std::function<int(int, int)> f;
        double vertical, horizontal;
    };
    const Case cases[] = {
        {"flat", 16, 16, [](int, int) { return 90; }, 1, 1},
        {"horizontal gradient: the seam is the whole ramp", 64, 8, [](int x, int) { return 4 * x; }, 63, 1},
        {"vertical gradient", 8, 32, [](int, int y) { return 100 + 3 * y; }, 1, 31},
        {"triangle waves both ways are seamless by construction", 20, 12,
         [](int x, int y) { return 10 * triangle(x, 20) + 5 * triangle(y, 12); }, 1, 1},
        {"a bump in the middle: the seam shows nothing", 10, 4, [](int x, int) { return x >= 3 && x < 7 ? 9 : 0; }, 0, 1},
        {"a ramp over the cap", 1200, 1, [](int x, int) { return x ? 255 : 0; }, SEAM_RATIO_MAX, 1},
        {"a ramp under the cap", 600, 1, [](int x, int) { return x ? 255 : 0; }, 599, 1},
        {"one pixel wide: no seam across", 1, 6, [](int, int y) { return y * 40; }, 1, 5},
        {"one pixel high", 7, 1, [](int x, int) { return x * 30; }, 6, 1},
        {"one pixel", 1, 1, [](int, int) { return 200; }, 1, 1},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(k.w, k.h, 1, RGBA, 0);
        paint(c, k.f);
        for (int mode : MODES) {
            // Grey levels: RGB and RGBA see the same steps; ALPHA sees a flat tile.
            const SeamRatios r = COMMON_SEAM_RATIOS(c.get(), mode);
            EXPECT_DOUBLE_EQ(r.vertical, mode == ALPHA ? 1 : k.vertical) << k.name << " mode " << mode;
            EXPECT_DOUBLE_EQ(r.horizontal, mode == ALPHA ? 1 : k.horizontal) << k.name << " mode " << mode;
        }
    }
}

TEST(SeamRatios, PeriodicNoiseIsAboutOneAtAnyShift) {
    // Noise blurred with wrap-around is a texture that repeats seamlessly: the seam is just
    // one more pair of neighbouring lines. Shifting the tile moves the seam elsewhere in the
    // same texture, and the ratio stays about 1.
    OwnedCanvas c(256, 192, 1, RGBA, 0);
    c.noise(42);
    for (int i = 0; i < 3; i++) ASSERT_EQ(COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_NORMAL, c.get()), 1);
    for (int shift = 0; shift < 5; shift++) {
        for (int mode : MODES) {
            const SeamRatios r = COMMON_SEAM_RATIOS(c.get(), mode);
            EXPECT_NEAR(r.vertical, 1.0, 0.2) << "shift " << shift << " mode " << mode;
            EXPECT_NEAR(r.horizontal, 1.0, 0.2) << "shift " << shift << " mode " << mode;
        }
        for (int i = 0; i < 37; i++) {
            COMMON_SHIFT_RIGHT(c.get());
            COMMON_SHIFT_DOWN(c.get());
        }
    }
    // The same texture cut at a place that does not repeat shows its seam.
    OwnedCanvas cut(128, 96, 1, RGBA, 0);
    for (int y = 0; y < 96; y++) memcpy(cut.px(0, y), c.px(0, y), 128 * 4);
    const SeamRatios r = COMMON_SEAM_RATIOS(cut.get(), RGBA);
    EXPECT_GT(r.vertical, 2.0);
    EXPECT_GT(r.horizontal, 2.0);
}

TEST(SeamRatios, OnlyTheViewModesChannelsCount) {
    // Colour seamless (constant), alpha a ramp across the tile; mode 5 selects nothing.
    OwnedCanvas c(32, 4, 1, RGBA, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 32; x++) {
            const uint8_t p[4] = {10, 20, 30, (uint8_t)(8 * x)};
            memcpy(c.px(x, y), p, 4);
        }
    struct Case { int mode; double vertical; };
    const Case cases[] = {{RGB, 1}, {ALPHA, 31}, {RGBA, 31}, {5, 1}};
    for (const auto& k : cases) EXPECT_DOUBLE_EQ(COMMON_SEAM_RATIOS(c.get(), k.mode).vertical, k.vertical) << k.mode;
    Canvas empty{};
    const SeamRatios r = COMMON_SEAM_RATIOS(&empty, RGBA);
    EXPECT_EQ(r.vertical, 1);
    EXPECT_EQ(r.horizontal, 1);
}

TEST(SeamMarks, NinetyFifthPercentileByNearestRank) {
    // A tile two pixels wide: in each row the one inside pair and the seam pair are the same
    // two pixels, so the rows' differences are both the inside set and the seam's. Of n
    // sorted differences the percentile is the one at rank ceil(95 n / 100); rows above it
    // are marked.
    struct Case { const char* name; std::vector<int> differences; std::vector<int> marked_rows; };
    std::vector<int> hundred, twenty, nineteen, twenty_one;
    for (int i = 0; i < 100; i++) hundred.push_back(i);            // rank 95: 94; 95 .. 99 marked
    for (int i = 1; i <= 20; i++) twenty.push_back(i);             // rank 19: 19; 20 marked
    for (int i = 1; i <= 19; i++) nineteen.push_back(i);           // rank 19 (18.05 up): 19; none
    for (int i = 1; i <= 21; i++) twenty_one.push_back(21 - i + 1);  // rank 20: 20; 21 marked
    const Case cases[] = {
        {"0 .. 99", hundred, {95, 96, 97, 98, 99}},
        {"1 .. 20", twenty, {19}},
        {"1 .. 19", nineteen, {}},
        {"21 down to 1", twenty_one, {0}},
        {"all equal", std::vector<int>(30, 7), {}},
        {"all zero but one", [] { std::vector<int> d(40, 0); d[13] = 1; return d; }(), {13}},
    };
    for (const auto& k : cases) {
        const int h = (int)k.differences.size();
        OwnedCanvas c(2, h, 1, RGBA, 0);
        for (int y = 0; y < h; y++) {
            memset(c.px(0, y), 0, 4);
            memset(c.px(1, y), 0, 4);
            c.px(1, y)[0] = (uint8_t)k.differences[y];  // red alone differs
        }
        std::vector<uint8_t> vertical(h, 9);
        const int count = COMMON_SEAM_MARKS(c.get(), RGBA, vertical.data(), nullptr);
        std::vector<int> got;
        for (int y = 0; y < h; y++) {
            ASSERT_LE(vertical[y], 1);
            if (vertical[y]) got.push_back(y);
        }
        EXPECT_EQ(got, k.marked_rows) << k.name;
        EXPECT_EQ(count, (int)got.size()) << k.name;
    }
}

TEST(SeamMarks, MarksTheSeamPixelsThatStandOut) {
    // A seamless tile of small steps in both directions, with the seam broken in rows 3 and
    // 7 (the last column changed) and in column 5 (the last row changed). Only the changed
    // pairs across each seam stand out; the pairs inside that they change are too few to
    // move the percentile. Differences count the view mode's channels only.
    const int w = 24, h = 16;
    OwnedCanvas c(w, h, 1, RGBA, 0);
    paint(c, [](int x, int y) { return 2 * triangle(x, 24) + 3 * triangle(y, 16); });
    for (int y : {3, 7}) c.px(w - 1, y)[1] = 250;
    c.px(5, h - 1)[3] = 0;  // alpha alone
    struct Case { int mode; std::vector<int> rows, columns; };
    const Case cases[] = {{RGBA, {3, 7}, {5}}, {RGB, {3, 7}, {}}, {ALPHA, {}, {5}}, {5, {}, {}}};
    for (const auto& k : cases) {
        std::vector<uint8_t> vertical(h), horizontal(w);
        const int count = COMMON_SEAM_MARKS(c.get(), k.mode, vertical.data(), horizontal.data());
        std::vector<int> rows, columns;
        for (int y = 0; y < h; y++)
            if (vertical[y]) rows.push_back(y);
        for (int x = 0; x < w; x++)
            if (horizontal[x]) columns.push_back(x);
        EXPECT_EQ(rows, k.rows) << "mode " << k.mode;
        EXPECT_EQ(columns, k.columns) << "mode " << k.mode;
        EXPECT_EQ(count, (int)(rows.size() + columns.size())) << "mode " << k.mode;
        // Either seam alone gives the same marks.
        std::vector<uint8_t> only(w);
        EXPECT_EQ(COMMON_SEAM_MARKS(c.get(), k.mode, nullptr, only.data()), (int)columns.size());
        EXPECT_EQ(only, horizontal);
    }
}

TEST(SeamMarks, TilesWithoutInsidePairsMarkNothingAcrossThatSeam) {
    // One pixel wide: no pairs of neighbouring columns, and the seam pair is a pixel with
    // itself. The other seam is measured as usual: here rows 0 .. 9 step by 1 and the last
    // row jumps back by 9, above every inside step.
    OwnedCanvas c(1, 10, 1, RGBA, 0);
    paint(c, [](int, int y) { return y; });
    std::vector<uint8_t> vertical(10, 9), horizontal(1, 9);
    EXPECT_EQ(COMMON_SEAM_MARKS(c.get(), RGBA, vertical.data(), horizontal.data()), 1);
    EXPECT_EQ(vertical, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(horizontal[0], 1);
    OwnedCanvas dot(1, 1, 1, RGBA, 0xFFFFFFFFu);
    uint8_t v = 9, hz = 9;
    EXPECT_EQ(COMMON_SEAM_MARKS(dot.get(), RGBA, &v, &hz), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(hz, 0);
    Canvas empty{};
    EXPECT_EQ(COMMON_SEAM_MARKS(&empty, RGBA, &v, &hz), 0);
}

TEST(SeamMarks, EqualsSortingTheInsideDifferences) {
    // A plain reference: every inside difference listed and sorted, the percentile read at
    // its rank. Random tiles of few colours give many equal differences, noisy ones many
    // distinct; widths cover every remainder of four pixels.
    auto difference = [](const uint8_t* a, const uint8_t* b, int mode) {
        int d = 0;
        for (int c = 0; c < 4; c++)
            if (selected(mode, c)) d += std::abs(a[c] - b[c]);
        return d;
    };
    auto limit_of = [](std::vector<int> d) {
        if (d.empty()) return -1;
        std::sort(d.begin(), d.end());
        return d[(95 * d.size() + 99) / 100 - 1];
    };
    uint32_t seed = 3;
    for (auto [w, h] : {std::make_pair(5, 9), std::make_pair(8, 8), std::make_pair(13, 6), std::make_pair(64, 31),
                        std::make_pair(2, 40), std::make_pair(40, 2)})
        for (int mode : MODES)
            for (int round = 0; round < 3; round++) {
                OwnedCanvas c(w, h, 1, mode, 0);
                if (round == 0) c.noise(seed++);
                else few_colours(c, seed++, 2 + round);
                std::vector<int> across, down;
                for (int y = 0; y < h; y++)
                    for (int x = 0; x < w; x++) {
                        if (x + 1 < w) across.push_back(difference(c.px(x, y), c.px(x + 1, y), mode));
                        if (y + 1 < h) down.push_back(difference(c.px(x, y), c.px(x, y + 1), mode));
                    }
                const int limit_v = limit_of(across), limit_h = limit_of(down);
                std::vector<uint8_t> vertical(h), horizontal(w), want_v(h), want_h(w);
                for (int y = 0; y < h; y++) want_v[y] = difference(c.px(w - 1, y), c.px(0, y), mode) > limit_v;
                for (int x = 0; x < w; x++) want_h[x] = difference(c.px(x, h - 1), c.px(x, 0), mode) > limit_h;
                COMMON_SEAM_MARKS(c.get(), mode, vertical.data(), horizontal.data());
                ASSERT_EQ(vertical, want_v) << w << "x" << h << " mode " << mode << " round " << round;
                ASSERT_EQ(horizontal, want_h) << w << "x" << h << " mode " << mode << " round " << round;
            }
}

namespace {

// The top-left w x h of a texture twice as large: cut where it does not repeat.
void cut_texture(OwnedCanvas& c, uint32_t seed) {
    OwnedCanvas big(2 * c->width, 2 * c->height, 1, RGBA, 0);
    periodic_texture(big, seed);
    for (int y = 0; y < c->height; y++) memcpy(c.px(0, y), big.px(0, y), (size_t)c->width * 4);
}

}  // namespace

TEST(SeamLines, EveryLineAgainstTheMedianLine) {
    // Each tile is 64 x 48. The half shifts move the wrap seam to the line after column 31
    // (row 23), where the wrap ratios no longer see it; the worst line does.
    struct Case {
        const char* name;
        std::function<void(OwnedCanvas&)> make;
        double worst_above, worst_below;  // worst line within (above, below)
        int worst_vertical, worst_at;     // -1: anywhere
        bool over_smoothed;
    };
    const Case cases[] = {
        {"a ramp shifted by half its width", [](OwnedCanvas& c) { paint(c, [](int x, int) { return 4 * ((x + 32) % 64); }); },
         40, 80, 1, 31, false},
        {"cut noise shifted by half both ways", [](OwnedCanvas& c) {
             cut_texture(c, 7);
             COMMON_SHIFT_HALF_WIDTH(c.get());
             COMMON_SHIFT_HALF_HEIGHT(c.get());
         }, 2.0, SEAM_RATIO_MAX + 1, -1, -1, false},
        {"seamless noise: no line stands out", [](OwnedCanvas& c) { periodic_texture(c, 9); }, 1.0, SEAM_LINE_STANDS_OUT, -1, -1, false},
        {"the same noise mirrored: over-smoothed", [](OwnedCanvas& c) {
             periodic_texture(c, 9);
             COMMON_MIRROR_LEFT_RIGHT(c.get());
         }, 1.0, SEAM_LINE_STANDS_OUT, -1, -1, true},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(64, 48, 1, RGBA, 0);
        k.make(c);
        std::vector<double> columns(64), rows(48);
        const SeamLines lines = COMMON_SEAM_LINES(c.get(), RGBA, columns.data(), rows.data());
        EXPECT_GT(lines.worst, k.worst_above) << k.name;
        EXPECT_LT(lines.worst, k.worst_below) << k.name;
        if (k.worst_at >= 0) {
            EXPECT_EQ(lines.worst_vertical, k.worst_vertical) << k.name;
            EXPECT_EQ(lines.worst_at, k.worst_at) << k.name;
        }
        EXPECT_EQ(lines.over_smoothed, k.over_smoothed) << k.name << " smoothest " << lines.smoothest;
        // The summary agrees with the lines it was made from.
        const std::vector<double>& worst_dir = lines.worst_vertical ? columns : rows;
        EXPECT_DOUBLE_EQ(worst_dir[(size_t)lines.worst_at], lines.worst) << k.name;
        EXPECT_DOUBLE_EQ(std::min(*std::min_element(columns.begin(), columns.end()), *std::min_element(rows.begin(), rows.end())),
                         lines.smoothest) << k.name;
    }
}

TEST(SeamLines, MirrorMakesTwoLinesOfNothing) {
    // Mirroring copies column w - 1 - x from x: the wrap and the middle line join equal
    // columns, and their ratios are 0, while the wrap ratio to the inside mean only shows low.
    OwnedCanvas c(64, 48, 1, RGBA, 0);
    periodic_texture(c, 11);
    COMMON_MIRROR_LEFT_RIGHT(c.get());
    std::vector<double> columns(64);
    COMMON_SEAM_LINES(c.get(), RGBA, columns.data(), nullptr);
    EXPECT_EQ(columns[63], 0);
    EXPECT_EQ(columns[31], 0);
    EXPECT_GT(columns[10], SEAM_OVER_SMOOTHED);
}

TEST(SeamLines, MedianAndDegenerateTiles) {
    struct Case {
        const char* name;
        int w, h;
        std::function<int(int, int)> f;
        std::vector<double> columns;
    };
    const Case cases[] = {
        // Steps 1, 1, 1, 3 (the wrap, 3 - 0): the median of an even count is the mean of the
        // two middle sums, 1.
        {"ramp of four", 4, 2, [](int x, int) { return x; }, {1, 1, 1, 3}},
        // Steps 0, 0, 0, 0, 5: median 0; lines of 0 read 1, the others the cap.
        {"one step in five", 5, 1, [](int x, int) { return x == 4 ? 5 : 0; }, {1, 1, 1, SEAM_RATIO_MAX, SEAM_RATIO_MAX}},
        {"flat", 3, 3, [](int, int) { return 77; }, {1, 1, 1}},
        {"one pixel wide", 1, 4, [](int, int y) { return 50 * y; }, {1}},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(k.w, k.h, 1, RGBA, 0);
        paint(c, k.f);
        std::vector<double> columns((size_t)k.w);
        COMMON_SEAM_LINES(c.get(), RGB, columns.data(), nullptr);
        EXPECT_EQ(columns, k.columns) << k.name;
        // ALPHA sees a flat tile.
        COMMON_SEAM_LINES(c.get(), ALPHA, columns.data(), nullptr);
        EXPECT_EQ(columns, std::vector<double>((size_t)k.w, 1.0)) << k.name;
    }
    Canvas empty{};
    const SeamLines lines = COMMON_SEAM_LINES(&empty, RGBA, nullptr, nullptr);
    EXPECT_EQ(lines.worst, 1);
    EXPECT_EQ(lines.over_smoothed, 0);
}

TEST(SeamLineMarks, OnlyOnTheLinesThatStandOut) {
    // Cut noise shifted by half: the seam lies after column 31 and after row 23. Marks fall
    // on those lines only, on most of their pixels; a seamless tile gets none.
    struct Case { const char* name; bool shifted; };
    for (const Case& k : {Case{"shifted cut noise", true}, Case{"seamless noise", false}}) {
        OwnedCanvas c(64, 48, 1, RGBA, 0);
        if (k.shifted) {
            cut_texture(c, 5);
            COMMON_SHIFT_HALF_WIDTH(c.get());
            COMMON_SHIFT_HALF_HEIGHT(c.get());
        } else {
            periodic_texture(c, 5);
        }
        std::vector<uint8_t> across(64 * 48, 9), down(64 * 48, 9);
        ASSERT_EQ(COMMON_SEAM_LINE_MARKS(c.get(), RGBA, across.data(), down.data()), 1);
        int on_lines = 0, elsewhere = 0;
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++) {
                ASSERT_LE(across[y * 64 + x], 1);
                ASSERT_LE(down[y * 64 + x], 1);
                (x == 31 ? on_lines : elsewhere) += across[y * 64 + x];
                (y == 23 ? on_lines : elsewhere) += down[y * 64 + x];
            }
        EXPECT_EQ(elsewhere, 0) << k.name;
        if (k.shifted) EXPECT_GT(on_lines, (48 + 64) / 4) << k.name;
        else EXPECT_EQ(on_lines, 0) << k.name;
    }
}

namespace {

// Blurs the pixels of columns [x0, x1) and rows [y0, y1) `passes` times with a 3 x 3 box
// (wrapping): a band smoothed over as a blur brush along a seam leaves it.
void blur_box(OwnedCanvas& c, int x0, int x1, int y0, int y1, int passes) {
    const int w = c->width, h = c->height;
    for (int pass = 0; pass < passes; pass++) {
        const std::vector<uint8_t> from = c.pixels();
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                for (int k = 0; k < 4; k++) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++) sum += from[((size_t)((y + dy + h) % h) * w + (size_t)((x + dx + w) % w)) * 4 + k];
                    c.px(x, y)[k] = (uint8_t)((sum + 4) / 9);
                }
    }
}

// The 128 x 128 middle of the grass photograph of the benchmark (a real surface with its own
// soft stretches); false when it cannot be read.
bool grass_crop(OwnedCanvas& c) {
    const std::string path = std::string(PAVIMO_SOURCE_DIR) + "/bench/photos/grass.jpg";
    int w = 0, h = 0, channels = 0;
    uint8_t* rgb = nullptr;
    if (!JPG_LOAD(path.c_str(), &w, &h, &channels, &rgb)) return false;
    const int x0 = (w - 128) / 2, y0 = (h - 128) / 2;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            memcpy(c.px(x, y), rgb + ((size_t)(y0 + y) * w + x0 + x) * channels, 3);
            c.px(x, y)[3] = 255;
        }
    free(rgb);
    return true;
}

}  // namespace

TEST(SeamLines, ABlurredBandIsOverSmoothedAPhotographsOwnSoftStretchIsNot) {
    // 128 x 128 tiles. A band of 16 columns (rows) blurred twice over the whole tile is a
    // smoothed-over seam: on the photograph its lines keep more than the smoothest-line mark
    // allows, but what is left is rounded off as well, which the softest band sees. The same blur over a third of
    // the column is what a photograph's soft patch looks like, and is not marked.
    struct Case {
        const char* name;
        bool photo;
        int x0, x1, y0, y1;  // the blurred rectangle; none when x0 == x1
        bool over_smoothed;
        int softest_vertical, softest_from, softest_to;  // the band's start within; -1: anywhere
    };
    const Case cases[] = {
        {"noise", false, 0, 0, 0, 0, false, -1, 0, 0},
        {"noise, 16 columns blurred", false, 56, 72, 0, 128, true, 1, 54, 70},
        {"noise, 16 rows blurred", false, 0, 128, 20, 36, true, 0, 18, 34},
        {"noise, 16 columns blurred over a third of their height", false, 56, 72, 40, 83, false, -1, 0, 0},
        {"the grass photograph as cut", true, 0, 0, 0, 0, false, -1, 0, 0},
        {"the grass photograph, 16 columns blurred", true, 56, 72, 0, 128, true, 1, 54, 70},
        {"the grass photograph mirrored", true, -1, -1, 0, 0, true, -1, 0, 0},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(128, 128, 1, RGBA, 0);
        if (k.photo) ASSERT_TRUE(grass_crop(c)) << k.name;
        else c.noise(21);
        if (k.x0 < 0) COMMON_MIRROR_LEFT_RIGHT(c.get());
        else if (k.x0 < k.x1) blur_box(c, k.x0, k.x1, k.y0, k.y1, 2);
        const SeamLines lines = COMMON_SEAM_LINES(c.get(), RGBA, nullptr, nullptr);
        EXPECT_EQ(lines.over_smoothed, k.over_smoothed ? 1 : 0)
            << k.name << " smoothest " << lines.smoothest << " softest band " << lines.softest_band;
        if (k.softest_vertical >= 0) {
            EXPECT_LT(lines.softest_band, SEAM_SOFT_BAND) << k.name;
            // On the photograph no line of the band is below the smoothest-line mark: the
            // band alone marks it (on noise the blur takes the lines below it too).
            if (k.photo) {
                EXPECT_GE(lines.smoothest, SEAM_OVER_SMOOTHED) << k.name;
            }
            EXPECT_EQ(lines.softest_vertical, k.softest_vertical) << k.name;
            EXPECT_GE(lines.softest_at, k.softest_from) << k.name;
            EXPECT_LE(lines.softest_at, k.softest_to) << k.name;
        } else if (!k.over_smoothed) {
            EXPECT_GE(lines.softest_band, SEAM_SOFT_BAND) << k.name;
        }
    }
}

TEST(SeamLines, SoftestBandOnFlatRampAndSmallTiles) {
    // Tiles without curvature or too small for a band and its surroundings read 1; a flat
    // band of five equal columns (four lines of 0) inside noise reads 0.
    struct Case {
        const char* name;
        int w, h;
        std::function<int(int, int)> f;
        double softest_band;
    };
    const Case cases[] = {
        {"flat", 32, 32, [](int, int) { return 90; }, 1.0},
        {"a ramp: every second difference 0 but at the wrap", 32, 16, [](int x, int) { return 5 * x; }, 1.0},
        {"seven columns of noise", 7, 7, [](int x, int y) { return (x * 73 + y * 151) % 256; }, 1.0},
        {"noise with five equal columns", 32, 32, [](int x, int y) { return x >= 10 && x < 15 ? 100 : (x * 73 + y * 151 + x * y * 7) % 256; }, 0.0},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(k.w, k.h, 1, RGBA, 0);
        paint(c, k.f);
        const SeamLines lines = COMMON_SEAM_LINES(c.get(), RGBA, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(lines.softest_band, k.softest_band) << k.name;
    }
}
