// Make Seamless: seams healed from surrounding material or from the tile itself, the view
// mode's channels only, nothing done to a tile that already repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/jpg.h"
#include "ops/filter.h"
#include "ops/seamless.h"
#include "ops/seams.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

// Copies the w x h region at (x0, y0) of from into c (w x h).
void crop(OwnedCanvas& c, OwnedCanvas& from, int x0, int y0) {
    for (int y = 0; y < c->height; y++) memcpy(c.px(0, y), from.px(x0, y0 + y), (size_t)c->width * 4);
}

// Pixels that differ in any byte.
int changed_pixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += memcmp(&a[i], &b[i], 4) != 0;
    return n;
}

// Pixels that moved by more than 8 levels in any byte: visibly changed.
int visibly_changed(const std::vector<uint8_t>& a, const Canvas* b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (int ch = 0; ch < 4; ch++) most = std::max(most, std::abs(a[i + ch] - b->data[i + ch]));
        n += most > 8;
    }
    return n;
}

// Both seam ratios of the canvas in the mode within 0.25 of 1: its seams healed.
void expect_seams_near_one(const Canvas* c, int mode, const std::string& name) {
    const SeamRatios after = COMMON_SEAM_RATIOS(c, mode);
    EXPECT_NEAR(after.vertical, 1.0, 0.25) << name;
    EXPECT_NEAR(after.horizontal, 1.0, 0.25) << name;
}

// The tile at (x0, y0) of a sheet, linked as the document links them.
struct TileInSheet {
    OwnedCanvas sheet, tile;
    TileInSheet(int sw, int sh, int w, int h, int x0, int y0) : sheet(sw, sh), tile(w, h) {
        tile->parent = sheet.get();
        tile->x = x0;
        tile->y = y0;
        sheet->child = tile.get();
    }
    void copy_out() { crop(tile, sheet, tile->x, tile->y); }
};

}  // namespace

TEST(MakeSeamless, HealsAHardWrapSeamFromTheTileItself) {
    // Cut from a texture twice as large, the tile meets its copy at lines it never had:
    // wrap ratios of 2 and more. Afterwards they are near 1 and no line stands out, at the
    // same size; most of the tile is untouched.
    for (int size : {64, 128, 96}) {
        OwnedCanvas big(2 * size, 2 * size);
        periodic_texture(big, 21 + size);
        OwnedCanvas c(size, size, 1, RGBA);
        crop(c, big, 0, 0);
        const SeamRatios before = COMMON_SEAM_RATIOS(c.get(), RGBA);
        ASSERT_GT(before.vertical, 2.0);
        ASSERT_GT(before.horizontal, 2.0);
        const std::vector<uint8_t> original = c.pixels();
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(c.get()), 1);
        EXPECT_EQ(c->width, size);
        EXPECT_EQ(c->height, size);
        expect_seams_near_one(c.get(), RGBA, std::to_string(size));
        const SeamLines lines = COMMON_SEAM_LINES(c.get(), RGBA, nullptr, nullptr);
        EXPECT_LT(lines.worst, SEAM_LINE_STANDS_OUT) << size;
        EXPECT_FALSE(lines.over_smoothed) << size << " smoothest " << lines.smoothest;
        // Only the bands across the two seams and the colour ramps beside them may change:
        // a twelfth of each extent across each wrap (at least 2), then an eighth.
        const int margin = std::max(2, size / 12) + size / 8;
        for (int y = margin; y < size - margin; y++)
            for (int x = margin; x < size - margin; x++) ASSERT_EQ(memcmp(c.px(x, y), &original[((size_t)y * size + x) * 4], 4), 0);
        // And of those, few by much.
        EXPECT_LT(visibly_changed(original, c.get()), size * size * 35 / 100) << size;
    }
}

TEST(MakeSeamless, ASmallColourStepMovesFewColumns) {
    // A texture that repeats under a slope of light: the wrap steps by the slope's rise, the
    // fine structure meets itself. The colour ramps that take the step up are as short as
    // the texture's own steps allow, so the columns changed stay close to the wrap: the
    // smaller the rise, the closer. Rows are left alone (the light does not change
    // downward), so only columns are counted.
    struct Case { int rise, farthest; };  // the rise over the tile, in levels; the farthest column changed
    // Ramps of the full eighth of the tile reach column 20 or 21 for either.
    const Case cases[] = {{12, 14}, {24, 18}};
    for (const auto& k : cases) {
        OwnedCanvas c(128, 128);
        periodic_texture(c, 91);
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++)
                for (int ch = 0; ch < 4; ch++) c.px(x, y)[ch] = (uint8_t)std::min(255, c.px(x, y)[ch] / 2 + 64 + k.rise * x / 128);
        const std::vector<uint8_t> original = c.pixels();
        ASSERT_GT(COMMON_SEAM_RATIOS(c.get(), RGBA).vertical, 1.5) << k.rise;
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(c.get()), 1);
        int farthest = 0;
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++)
                if (memcmp(c.px(x, y), &original[((size_t)y * 128 + x) * 4], 4)) farthest = std::max(farthest, std::min(x + 1, 128 - x));
        EXPECT_LE(farthest, k.farthest) << k.rise;
        EXPECT_NEAR(COMMON_SEAM_RATIOS(c.get(), RGBA).vertical, 1.0, 0.25) << k.rise;
    }
}

TEST(MakeSeamless, TouchesOnlyTheViewModesChannels) {
    struct Case { int mode; const char* name; };
    for (const Case k : {Case{RGB, "RGB"}, Case{ALPHA, "Alpha"}, Case{RGBA, "RGBA"}}) {
        // 128 pixels a side: a single channel's line means are noisy on fewer rows.
        OwnedCanvas big(256, 256);
        periodic_texture(big, 31);
        OwnedCanvas c(128, 128, 1, k.mode);
        crop(c, big, 0, 0);
        const std::vector<uint8_t> original = c.pixels();
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(c.get()), 1);
        int changed[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < original.size(); i++) changed[i % 4] += original[i] != c->data[i];
        for (int ch = 0; ch < 4; ch++) {
            if (selected(k.mode, ch)) EXPECT_GT(changed[ch], 0) << k.name << " channel " << ch;
            else EXPECT_EQ(changed[ch], 0) << k.name << " channel " << ch;
        }
        expect_seams_near_one(c.get(), k.mode, k.name);
    }
}

TEST(MakeSeamless, LeavesATileThatRepeats) {
    // A seamless texture, alone or inside a sheet of the same texture, and the result of a
    // first application: less than 1% of the pixels change (here none).
    OwnedCanvas c(128, 96);
    periodic_texture(c, 41);
    std::vector<uint8_t> before = c.pixels();
    ASSERT_EQ(COMMON_MAKE_SEAMLESS(c.get()), 1);
    EXPECT_EQ(changed_pixels(before, c.pixels()), 0) << "seamless texture";

    OwnedCanvas big(128, 128);
    periodic_texture(big, 43);
    OwnedCanvas cut(64, 64);
    crop(cut, big, 0, 0);
    ASSERT_EQ(COMMON_MAKE_SEAMLESS(cut.get()), 1);
    before = cut.pixels();
    ASSERT_EQ(COMMON_MAKE_SEAMLESS(cut.get()), 1);
    EXPECT_LT(changed_pixels(before, cut.pixels()), 64 * 64 / 100) << "second application";

    // Flat and tiny tiles: nothing to heal.
    OwnedCanvas flat(32, 32, 1, RGBA, 0x80402010u);
    before = flat.pixels();
    ASSERT_EQ(COMMON_MAKE_SEAMLESS(flat.get()), 1);
    EXPECT_EQ(flat.pixels(), before);
    OwnedCanvas tiny(4, 4);
    tiny.noise(3);
    before = tiny.pixels();
    ASSERT_EQ(COMMON_MAKE_SEAMLESS(tiny.get()), 1);
    EXPECT_EQ(tiny.pixels(), before);
    Canvas empty{};
    EXPECT_EQ(COMMON_MAKE_SEAMLESS(&empty), 1);
}

TEST(MakeSeamless, UsesTheSheetBeyondTheTile) {
    // The sheet is one texture repeating every 48 pixels; the 64 x 64 tile cut from it does
    // not repeat. What replaces the band after each wrap is the sheet's own continuation of
    // the tile's far edge, exactly (the slow colour shift goes into the tile beyond the
    // cut), from whichever side the sheet has room: right and below, left and above.
    // With room both ways, the side whose own line at the tile's edge is like a step inside
    // is taken: here the sheet right of the tile is a flat colour, whose edge is a seam.
    struct Case { const char* name; int x0, y0; bool flat_right, right; };
    const Case cases[] = {{"material right and below only", 0, 0, false, true},
                          {"material left and above only", 192, 192, false, false},
                          {"both ways, the right side a flat colour", 96, 0, true, false}};
    OwnedCanvas patch(48, 48);
    periodic_texture(patch, 51);
    for (const auto& k : cases) {
        TileInSheet t(256, 256, 64, 64, k.x0, k.y0);
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) memcpy(t.sheet.px(x, y), patch.px(x % 48, y % 48), 4);
        if (k.flat_right)
            for (int y = 0; y < 256; y++)
                for (int x = k.x0 + 64; x < 256; x++) memset(t.sheet.px(x, y), 200, 4);
        t.copy_out();
        const std::vector<uint8_t> original = t.tile.pixels();
        ASSERT_GT(COMMON_SEAM_RATIOS(t.tile.get(), RGBA).vertical, 1.5) << k.name;
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(t.tile.get()), 1);
        const bool right = k.right;
        // Rows the other seam leaves (its band of 5 and ramp of 8 lie at the side its
        // material joins): each begins, next to the wrap, with a run of the sheet's own
        // continuation, exactly, one pixel at least and at most the band's 5.
        int from_sheet = 0;
        for (int y = 13; y < 51; y++) {
            int run = 0;
            for (int i = 0; i < 5; i++) {
                const int x = right ? i : 63 - i, sx = right ? k.x0 + 64 + i : k.x0 - 1 - i;
                if (memcmp(t.tile.px(x, y), t.sheet.px(sx, k.y0 + y), 4)) break;
                run++;
            }
            EXPECT_GE(run, 1) << k.name << " row " << y;
            from_sheet += run;
        }
        EXPECT_GT(from_sheet, 38) << k.name;
        // The band on the other side keeps the tile's own pixels: the material continues them.
        for (int y = 13; y < 51; y++)
            for (int i = 0; i < 8; i++) {
                const int x = right ? 63 - i : i;
                ASSERT_EQ(memcmp(t.tile.px(x, y), &original[((size_t)y * 64 + x) * 4], 4), 0) << k.name;
            }
        expect_seams_near_one(t.tile.get(), RGBA, k.name);
    }
}

TEST(MakeSeamless, BothSeamsFromTheSheetKeepEachOthersWrap) {
    // Texture under light that grows with x times y, the tile inside the sheet with room all
    // round: the seam between rows, healed second, meets a colour step (the sheet below
    // the tile against the tile's first rows) that grows along the row, so it shifts each
    // column near it by a different amount. The shifts, and the cuts, have to wrap around
    // the tile's columns as the tile repeats: were the last column's unlike the first's,
    // the vertical wrap healed first would open again in those rows.
    struct Case { const char* name; int size, x0, y0; float light; };
    const Case cases[] = {{"96 pixels, material right and below", 96, 64, 64, 0.5f},
                          {"96 pixels, material left and above", 96, 160, 160, 0.5f},
                          {"128 pixels, softer light", 128, 40, 40, 0.3f}};
    OwnedCanvas patch(256, 256);
    periodic_texture(patch, 71);
    for (const auto& k : cases) {
        TileInSheet t(256, 256, k.size, k.size, k.x0, k.y0);
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++)
                for (int c = 0; c < 4; c++) {
                    const float v = patch.px(x, y)[c] * 0.5f + k.light * (float)x * (float)y / 256.0f;
                    t.sheet.px(x, y)[c] = (uint8_t)std::min(255.0f, v);
                }
        t.copy_out();
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(t.tile.get()), 1);
        expect_seams_near_one(t.tile.get(), RGBA, k.name);
    }
}

TEST(MakeSeamless, AStepAtTheTilesEdgeInTheSheetDoesNotBecomeTheWrap) {
    // The sheet right of the tile is the same texture but brighter or darker: continuing
    // the tile with it would put that step at the wrap. The wrap is then taken inside the
    // tile, at a line like the tile's others, and the step is cut and ramped away: the
    // vertical wrap reads about 1 and no line stands out.
    struct Case { const char* name; int step; };
    const Case cases[] = {{"brighter beyond the edge", 60}, {"darker beyond the edge", -60}};
    OwnedCanvas patch(256, 256);
    periodic_texture(patch, 81);
    for (const auto& k : cases) {
        TileInSheet t(256, 128, 96, 96, 0, 0);
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 256; x++)
                for (int c = 0; c < 4; c++) {
                    const int v = patch.px(x, y)[c] / 2 + 64 + (x >= 96 ? k.step : 0);
                    t.sheet.px(x, y)[c] = (uint8_t)std::clamp(v, 0, 255);
                }
        t.copy_out();
        ASSERT_GT(COMMON_SEAM_RATIOS(t.tile.get(), RGBA).vertical, 1.5) << k.name;
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(t.tile.get()), 1);
        expect_seams_near_one(t.tile.get(), RGBA, k.name);
        EXPECT_LT(COMMON_SEAM_LINES(t.tile.get(), RGBA, nullptr, nullptr).worst, SEAM_LINE_STANDS_OUT) << k.name;
    }
}

TEST(MakeSeamless, ASofterSheetBeyondTheEdgeIsNotPutIn) {
    // The sheet right of the tile is the texture blurred (as a photograph out of focus
    // there): putting it in after the wrap would leave a soft stripe. A band from the
    // tile's own middle is put in instead, and the first columns keep their fine detail.
    auto fine_detail = [](OwnedCanvas& c, int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < c->height; y++)
            for (int x = x0; x < x1; x++)
                for (int ch = 0; ch < 3; ch++) {
                    const int d = 2 * c.px(x, y)[ch] - c.px(x - 1, y)[ch] - c.px(x + 1, y)[ch];
                    sum += (double)d * d;
                }
        return sum;
    };
    struct Case { const char* name; int blurs; };
    const Case cases[] = {{"blurred twice", 2}, {"blurred four times", 4}};
    for (const auto& k : cases) {
        TileInSheet t(256, 128, 96, 96, 0, 0);
        OwnedCanvas patch(256, 128);
        periodic_texture(patch, 101, 1);
        OwnedCanvas soft(256, 128);
        memcpy(soft->data, patch->data, (size_t)256 * 128 * 4);
        for (int i = 0; i < k.blurs; i++) ASSERT_EQ(COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_NORMAL, soft.get()), 1);
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 256; x++) memcpy(t.sheet.px(x, y), (x >= 96 ? soft : patch).px(x, y), 4);
        t.copy_out();
        const std::vector<uint8_t> original = t.tile.pixels();
        OwnedCanvas before(96, 96);
        memcpy(before->data, original.data(), original.size());
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(t.tile.get()), 1);
        // Columns 1 .. 3, right after the wrap, where what is put in always lies: with the
        // soft sheet put in they keep three quarters of their detail, with the middle more
        // than all of it.
        EXPECT_GT(fine_detail(t.tile, 1, 4), 0.9 * fine_detail(before, 1, 4)) << k.name;
        EXPECT_NEAR(COMMON_SEAM_RATIOS(t.tile.get(), RGBA).vertical, 1.0, 0.25) << k.name;
    }
}

TEST(MakeSeamless, ATileAtTheSheetsEdgeHealsFromItself) {
    // A tile as wide as the sheet has no material across its vertical seam; one at the
    // bottom-right corner of a larger sheet has none either way (the band beyond its far
    // edges is missing, and so is the one before: the sheet is exactly 64 + 4 wide). Both
    // still come out seamless.
    struct Case { const char* name; int sw, sh, x0, y0; };
    const Case cases[] = {{"as wide as the sheet", 64, 200, 0, 100}, {"no room on either side", 68, 68, 4, 4}};
    for (const auto& k : cases) {
        TileInSheet t(k.sw, k.sh, 64, 64, k.x0, k.y0);
        t.sheet.noise(61);
        for (int i = 0; i < 3; i++) ASSERT_EQ(COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_NORMAL, t.sheet.get()), 1);
        t.copy_out();
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(t.tile.get()), 1);
        expect_seams_near_one(t.tile.get(), RGBA, k.name);
        EXPECT_LT(COMMON_SEAM_LINES(t.tile.get(), RGBA, nullptr, nullptr).worst, SEAM_LINE_STANDS_OUT) << k.name;
    }
}

TEST(MakeSeamless, HardPhotographsMeetTheMetersFigures) {
    // Tiles cut from the middle of photographs in bench/photos, where a single heal used to
    // leave a line standing out or move too many pixels: a blurred background of leaves
    // (tiny steps, large colour differences at the wraps), raindrops, moss and earth. Each
    // healed seam is checked with the meter and healed again another way when it falls
    // short, so the seam ratios come out within 0.8 .. 1.25, no line stands out more than
    // 1.5 or a twentieth above the photograph's own worst line, and at most 35% of the
    // pixels move by more than 8 levels.
    struct Case { const char* photo; int size; bool sheet; };
    const Case cases[] = {{"leaves", 128, true}, {"leaves", 128, false}, {"leaves", 256, true},
                          {"raindrops", 256, false}, {"moss", 256, false}, {"trail", 128, false}};
    for (const auto& k : cases) {
        const std::string name = std::string(k.photo) + " " + std::to_string(k.size) + (k.sheet ? " with the sheet" : " alone");
        const std::string path = std::string(PAVIMO_SOURCE_DIR) + "/bench/photos/" + k.photo + ".jpg";
        int w = 0, h = 0, channels = 0;
        uint8_t* rgb = nullptr;
        ASSERT_EQ(JPG_LOAD(path.c_str(), &w, &h, &channels, &rgb), 1) << path;
        TileInSheet t(w, h, k.size, k.size, (w - k.size) / 2, (h - k.size) / 2);
        for (int i = 0; i < w * h; i++) {
            memcpy(t.sheet->data + (size_t)i * 4, rgb + (size_t)i * channels, 3);
            t.sheet->data[(size_t)i * 4 + 3] = 255;
        }
        free(rgb);
        t.copy_out();
        if (!k.sheet) t.tile->parent = nullptr;
        const std::vector<uint8_t> original = t.tile.pixels();
        std::vector<double> columns((size_t)k.size), rows((size_t)k.size);
        COMMON_SEAM_LINES(t.tile.get(), RGBA, columns.data(), rows.data());
        const double own = std::max(*std::max_element(columns.begin(), columns.end() - 1), *std::max_element(rows.begin(), rows.end() - 1));
        ASSERT_EQ(COMMON_MAKE_SEAMLESS(t.tile.get()), 1);
        const SeamRatios after = COMMON_SEAM_RATIOS(t.tile.get(), RGBA);
        EXPECT_GE(after.vertical, 0.8) << name;
        EXPECT_LE(after.vertical, 1.25) << name;
        EXPECT_GE(after.horizontal, 0.8) << name;
        EXPECT_LE(after.horizontal, 1.25) << name;
        EXPECT_LE(COMMON_SEAM_LINES(t.tile.get(), RGBA, nullptr, nullptr).worst, std::max(SEAM_LINE_STANDS_OUT, 1.05 * own)) << name;
        EXPECT_LE(visibly_changed(original, t.tile.get()), k.size * k.size * 35 / 100) << name;
    }
}
