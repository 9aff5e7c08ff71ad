// Tile set export: the laid-out image checked pixel by pixel against the layout rules, the
// cells kept when only differing ones are wanted, the refusals, and the Tiled and Godot
// metadata files read back by real parsers (Python's xml.etree and json) and used to cut the
// written PNG back into the sheet's tiles.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "canvas/report.h"
#include "formats/tileset.h"
#include "formats_support.h"
#include "support/png_pixels.h"
#include "support/test_canvas.h"

namespace {

// All four bytes are compared with this, so a gap pixel must have zero colour as well as zero
// alpha to pass.
const uint8_t CLEAR[4] = {0, 0, 0, 0};

// Arguments go into TilesetLayout by position. With `only` left at 0 every whole cell is kept; 1
// asks for the cells that differ from the background.
TilesetLayout layout_of(int tile_w, int tile_h, int margin, int spacing, int extrude, int only = 0) {
    return TilesetLayout{tile_w, tile_h, margin, spacing, extrude, only};
}

// Frees the built image at scope end.
struct OwnedTileset {
    // Zeroed at the start, so a build that is refused leaves a null pointer and the free does
    // nothing. Plain Tileset copies made from `t` share its pixels and must not be freed or
    // outlive this owner.
    Tileset t{};
    ~OwnedTileset() { free(t.pixels); }
};

const uint8_t* pixel_at(const uint8_t* pixels, int width, int x, int y) {
    // Rows are packed with no padding, four bytes a pixel. The cast makes the whole product
    // size_t, so a large image does not overflow int. There is no bounds check here; callers keep
    // x and y inside.
    return pixels + ((size_t)y * width + x) * 4;
}

// Along one axis: the offset inside tile `*index` of the sheet pixel that image position
// `pos` shows, or -1 for margin and spacing. Worked from the position outward (which place,
// which part of it), the other way round from the builder, which walks the tiles.
int source_offset(int pos, int tile, int count, const TilesetLayout& l, int* index) {
    // The distance from one tile's start to the next, ring and gap included: a 16 pixel tile with
    // extrude 1 and spacing 1 gives 16 + 2 + 1 = 19.
    const int pitch = tile + 2 * l.extrude + l.spacing;
    const int p = pos - l.margin;
    // Must come before the division: -1 / 19 is 0 in C++, which would make a margin pixel look
    // like part of tile 0. `*index` is not written on this path, so the caller starts it at 0.
    if (p < 0) return -1;
    *index = p / pitch;
    const int within = p % pitch;
    // Two different gaps end here. With margin 2, pitch 19 and three 16 pixel tiles, position 58
    // gives index 2 and within 18, past the ring, while position 59 gives index 3, past the last
    // tile. `*index` may thus be out of range when -1 comes back.
    if (*index >= count || within >= tile + 2 * l.extrude) return -1;
    const int own = within - l.extrude;
    // Clamping turns ring pixels into the nearest edge pixel. With margin 2, extrude 1 and 16
    // pixel tiles, position 2 has own -1 and shows offset 0; position 19 has own 16 and shows
    // offset 15.
    return own < 0 ? 0 : own >= tile ? tile - 1 : own;
}

// Compares every pixel of the image with what the layout puts there: `kept` lists the sheet
// cells (row-major indices) in the order the tiles are laid out.
void expect_layout(const Canvas& sheet, const TilesetLayout& l, const std::vector<int>& kept, const Tileset& t) {
    // Whole division drops a partial last column, so a 50 pixel wide sheet of 16 pixel tiles has
    // 3. The ASSERT lines below leave this helper alone, not the calling test, but they do stop
    // the pixel loop from using sizes that are wrong.
    const int columns = sheet.width / l.tile_w;
    ASSERT_EQ(columns, t.columns);
    ASSERT_EQ((int)kept.size(), t.tile_count);
    // Rounds up: 4 kept tiles in 3 columns give (4 + 2) / 3 = 2 rows. The column count stays that
    // of the sheet even when fewer tiles than that are kept.
    ASSERT_EQ(((int)kept.size() + columns - 1) / columns, t.rows);
    // n tiles have n - 1 gaps between them, so spacing is not added after the last one; a single
    // column uses none at all.
    ASSERT_EQ(2 * l.margin + t.columns * (l.tile_w + 2 * l.extrude) + (t.columns - 1) * l.spacing, t.width);
    ASSERT_EQ(2 * l.margin + t.rows * (l.tile_h + 2 * l.extrude) + (t.rows - 1) * l.spacing, t.height);
    int wrong = 0;
    for (int y = 0; y < t.height; y++)
        for (int x = 0; x < t.width; x++) {
            int c = 0, r = 0;
            const int ox = source_offset(x, l.tile_w, t.columns, l, &c);
            const int oy = source_offset(y, l.tile_h, t.rows, l, &r);
            // Meaningful only when both offsets are valid, because a pixel in the far margin can
            // leave c or r one past the end. The condition below therefore tests the offsets
            // first.
            const int place = r * t.columns + c;
            const uint8_t* want = CLEAR;
            // The last test covers a short final row: places after the last kept tile have valid
            // offsets but no tile, and must stay clear, ring included.
            if (ox >= 0 && oy >= 0 && place < (int)kept.size()) {
                const int cell = kept[place];
                // Row-major index to sheet position: in 3 columns of 16x16 tiles, cell 5 starts at
                // 5 % 3 * 16 = 32 across and 5 / 3 * 16 = 16 down.
                want = pixel_at(sheet.data, sheet.width, cell % columns * l.tile_w + ox, cell / columns * l.tile_h + oy);
            }
            // The counter goes up on each mismatch, but the short circuit lets only the first five
            // print, so a badly wrong image does not flood the log. The total is checked after the
            // loop.
            if (memcmp(want, pixel_at(t.pixels, t.width, x, y), 4) != 0 && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(0, wrong);
}

// The `kept` list for a build without filtering: each cell lands in the place with its own index.
std::vector<int> all_cells(int count) {
    std::vector<int> cells;
    for (int i = 0; i < count; i++) cells.push_back(i);
    return cells;
}

TEST(TilesetBuild, WorkedLayoutPlacesTilesRingsAndGaps) {
    // 48x32 noise, 16x16 tiles, margin 2, spacing 1, extrude 1: 3 x 2 tiles, each taking
    // 18 pixels with its ring, so 2 + 18 + 1 + 18 + 1 + 18 + 2 = 60 wide and 2 + 18 + 1 + 18 + 2 = 41 high.
    OwnedCanvas sheet(48, 32);
    sheet.noise(7);
    OwnedTileset out;
    ASSERT_EQ(1, TILESET_BUILD(sheet.c, layout_of(16, 16, 2, 1, 1), nullptr, &out.t));
    const Tileset& t = out.t;
    EXPECT_EQ(60, t.width);
    EXPECT_EQ(41, t.height);
    EXPECT_EQ(3, t.columns);
    EXPECT_EQ(2, t.rows);
    EXPECT_EQ(6, t.tile_count);

    // Where each tile's own pixels begin: margin 2 plus ring 1 is 3, then steps of 16 + 2 + 1 =
    // 19. These are written out by hand, so this test does not lean on source_offset.
    const int origin_x[] = {3, 22, 41}, origin_y[] = {3, 22};
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) {
            const int ox = origin_x[c], oy = origin_y[r];
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++)
                    ASSERT_EQ(0, memcmp(sheet.px(c * 16 + x, r * 16 + y), pixel_at(t.pixels, 60, ox + x, oy + y), 4))
                        << "tile " << c << "," << r << " pixel " << x << "," << y;
            // The ring repeats the edge next to it; its corners repeat the corner pixels.
            for (int k = 0; k < 16; k++) {
                EXPECT_EQ(0, memcmp(pixel_at(t.pixels, 60, ox, oy + k), pixel_at(t.pixels, 60, ox - 1, oy + k), 4));
                EXPECT_EQ(0, memcmp(pixel_at(t.pixels, 60, ox + 15, oy + k), pixel_at(t.pixels, 60, ox + 16, oy + k), 4));
                EXPECT_EQ(0, memcmp(pixel_at(t.pixels, 60, ox + k, oy), pixel_at(t.pixels, 60, ox + k, oy - 1), 4));
                EXPECT_EQ(0, memcmp(pixel_at(t.pixels, 60, ox + k, oy + 15), pixel_at(t.pixels, 60, ox + k, oy + 16), 4));
            }
            // Each row holds a corner pixel's offset inside the sheet tile, then the offset of the
            // matching ring corner from the tile's origin in the image. {15, 0, 16, -1} says the
            // top right pixel is repeated one step right and one up.
            const int corners[4][4] = {{0, 0, -1, -1}, {15, 0, 16, -1}, {0, 15, -1, 16}, {15, 15, 16, 16}};
            for (const auto& k : corners)
                EXPECT_EQ(0, memcmp(sheet.px(c * 16 + k[0], r * 16 + k[1]), pixel_at(t.pixels, 60, ox + k[2], oy + k[3]), 4))
                    << "corner of tile " << c << "," << r;
        }
    // Margin and spacing lines are transparent their whole length.
    for (int x : {0, 1, 20, 39, 58, 59})
        for (int y = 0; y < 41; y++) ASSERT_EQ(0, memcmp(CLEAR, pixel_at(t.pixels, 60, x, y), 4)) << x << "," << y;
    // Rows 0 and 1 are the top margin, 2 + 18 = 20 is the gap between the two tile rows, and 21 +
    // 18 = 39 starts the bottom margin. The columns above follow the same sums, with gaps at 20
    // and 39.
    for (int y : {0, 1, 20, 39, 40})
        for (int x = 0; x < 60; x++) ASSERT_EQ(0, memcmp(CLEAR, pixel_at(t.pixels, 60, x, y), 4)) << x << "," << y;
    // Noise is almost never transparent, so the gaps above are the builder's doing.
    EXPECT_NE(0, memcmp(CLEAR, sheet.px(0, 0), 4));
}

TEST(TilesetBuild, EveryPixelFollowsTheLayoutRules) {
    // `tiles` is the number of whole cells worked out by hand, so the tile count is not taken from
    // the builder. For example, 50x35 with 16x16 tiles has 3 x 2 = 6, leaving 2 columns and 3 rows
    // of pixels over.
    struct Case { int sheet_w, sheet_h; TilesetLayout layout; int tiles; };
    const Case cases[] = {
        {48, 32, layout_of(16, 16, 2, 1, 1), 6},
        {48, 32, layout_of(16, 16, 0, 0, 0), 6},     // plain grid: the image is the sheet
        {50, 35, layout_of(16, 16, 3, 2, 2), 6},     // last partial column and row left out
        {24, 10, layout_of(8, 5, 0, 0, 8), 6},       // extrusion wider than the tile
        {30, 12, layout_of(10, 4, 64, 64, 3), 9},    // largest gaps, tiles wider than high
        {3, 2, layout_of(1, 1, 1, 1, 1), 6},         // single-pixel tiles
        {16, 16, layout_of(16, 16, 5, 7, 4), 1},     // one tile: no spacing used
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sheet_w << "x" << k.sheet_h << " tile " << k.layout.tile_w << "x"
                                        << k.layout.tile_h << " m" << k.layout.margin << " s" << k.layout.spacing
                                        << " e" << k.layout.extrude);
        OwnedCanvas sheet(k.sheet_w, k.sheet_h);
        // The seed comes from the sheet size, so a failing case gets the same pixels on the next
        // run.
        sheet.noise(k.sheet_w * 131 + k.sheet_h);
        OwnedTileset out;
        ASSERT_EQ(1, TILESET_BUILD(sheet.c, k.layout, nullptr, &out.t));
        expect_layout(sheet.c, k.layout, all_cells(k.tiles), out.t);
        // Picks out the plain grid case, where nothing is added around the tiles and they cover
        // the sheet exactly. The width test ties the check to the 48x32 sheet whose byte length is
        // written into the comparison.
        if (k.layout.margin == 0 && k.layout.spacing == 0 && k.layout.extrude == 0 && k.sheet_w == 48) {
            EXPECT_EQ(sheet.pixels(), std::vector<uint8_t>(out.t.pixels, out.t.pixels + 48 * 32 * 4));
        }
    }
}

TEST(TilesetBuild, OnlyDifferingKeepsCellsUnlikeTheBackground) {
    // A 50x33 sheet of 16x16 cells (3 x 2, numbered row by row) filled with the background;
    // the strip beyond the cells always differs, and must never make a cell count.
    const uint8_t bg[4] = {10, 20, 30, 255};
    enum Change { NOISE, ONE_ALPHA_BYTE, ONE_RED_BYTE };
    struct Marked { int cell; Change change; };
    // `kept` is also the expected order: marked cells close up in row-major order, with no holes
    // where background cells were dropped.
    struct Case { std::vector<Marked> marked; std::vector<int> kept; int rows; };
    const Case cases[] = {
        {{{1, NOISE}, {3, ONE_ALPHA_BYTE}, {5, ONE_RED_BYTE}}, {1, 3, 5}, 1},
        {{{0, ONE_RED_BYTE}, {2, NOISE}, {3, NOISE}, {5, ONE_ALPHA_BYTE}}, {0, 2, 3, 5}, 2},  // a second, short row
        {{{4, ONE_ALPHA_BYTE}}, {4}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "first kept cell " << k.kept[0] << ", " << k.kept.size() << " kept");
        OwnedCanvas sheet(50, 33);
        for (int i = 0; i < 50 * 33; i++) memcpy(sheet.c.data + i * 4, bg, 4);
        // Cells cover x 0..47 and y 0..31, so column 49 and row 32 lie in the leftover strip. A
        // scan running past the whole cells would meet these changes and keep cells it should
        // drop.
        for (int y = 0; y < 33; y++) sheet.px(49, y)[0] = 99;
        for (int x = 0; x < 50; x++) sheet.px(x, 32)[3] = 7;
        // The seed moves on for each noisy row, so rows and cells differ from one another and a
        // tile copied from the wrong cell or row shows up.
        uint32_t seed = 5;
        for (const Marked& m : k.marked) {
            const int x0 = m.cell % 3 * 16, y0 = m.cell / 3 * 16;
            if (m.change == NOISE)
                for (int y = 0; y < 16; y++) fill_noise(sheet.px(x0, y0 + y), 16 * 4, seed++);
            // The smallest possible change, 255 to 254, in the very last byte of the cell. A
            // comparison that ignores alpha or stops early would drop this cell; the red change
            // below tests the first byte the same way, 10 to 11.
            if (m.change == ONE_ALPHA_BYTE) sheet.px(x0 + 15, y0 + 15)[3] = 254;  // the last pixel of the cell
            if (m.change == ONE_RED_BYTE) sheet.px(x0, y0)[0] = 11;               // the first pixel of the cell
        }
        OwnedTileset out;
        ASSERT_EQ(1, TILESET_BUILD(sheet.c, layout_of(16, 16, 2, 1, 1, 1), bg, &out.t));
        EXPECT_EQ(k.rows, out.t.rows);
        // Checks the closed-up layout against the original sheet. Kept cells {0, 2, 3, 5} put cell
        // 5 alone at the start of the second row, and the two places after it must be clear.
        expect_layout(sheet.c, layout_of(16, 16, 2, 1, 1, 1), k.kept, out.t);
    }
}

// Counts allocations while alive, failing none, to show that a refusal allocates nothing.
struct CountAllocations {
    // Static because the hook is a plain function pointer and carries no object with it. Two of
    // these alive at once would share the count, and the first to end would remove the hook for
    // both.
    static inline int count = 0;
    static bool hook(size_t) { count++; return false; }
    CountAllocations() { count = 0; ALLOC_SET_HOOK(&hook); }
    ~CountAllocations() { ALLOC_SET_HOOK(nullptr); }
};

TEST(TilesetBuild, RefusesBadLayoutsWithOneLine) {
    const uint8_t bg[4] = {0, 0, 0, 255};
    // `background_sheet` replaces the noise with the background colour; `give_background` false
    // passes null for it. `line` is the whole expected error output.
    struct Case { TilesetLayout layout; int sheet_w, sheet_h; bool background_sheet, give_background; const char* line; };
    // The first eleven rows each break one range, many by a single step past a limit (1025, 65, 9,
    // -1). The rest have every field in range and fail later: a tile bigger than the sheet, a
    // filter with no colour to compare, and a filter that leaves nothing.
    const Case cases[] = {
        {layout_of(0, 16, 0, 0, 0), 32, 32, false, true, "TILESET_EXPORT: The tile width 0 is outside 1..1024.\n"},
        {layout_of(1025, 16, 0, 0, 0), 32, 32, false, true, "TILESET_EXPORT: The tile width 1025 is outside 1..1024.\n"},
        {layout_of(16, 0, 0, 0, 0), 32, 32, false, true, "TILESET_EXPORT: The tile height 0 is outside 1..1024.\n"},
        {layout_of(16, -3, 0, 0, 0), 32, 32, false, true, "TILESET_EXPORT: The tile height -3 is outside 1..1024.\n"},
        {layout_of(16, 16, -1, 0, 0), 32, 32, false, true, "TILESET_EXPORT: The margin -1 is outside 0..64.\n"},
        {layout_of(16, 16, 65, 0, 0), 32, 32, false, true, "TILESET_EXPORT: The margin 65 is outside 0..64.\n"},
        {layout_of(16, 16, 0, -1, 0), 32, 32, false, true, "TILESET_EXPORT: The spacing -1 is outside 0..64.\n"},
        {layout_of(16, 16, 0, 65, 0), 32, 32, false, true, "TILESET_EXPORT: The spacing 65 is outside 0..64.\n"},
        {layout_of(16, 16, 0, 0, -1), 32, 32, false, true, "TILESET_EXPORT: The extrude -1 is outside 0..8.\n"},
        {layout_of(16, 16, 0, 0, 9), 32, 32, false, true, "TILESET_EXPORT: The extrude 9 is outside 0..8.\n"},
        {layout_of(16, 16, 0, 0, 0, 2), 32, 32, false, true, "TILESET_EXPORT: The only differing 2 is outside 0..1.\n"},
        {layout_of(33, 16, 0, 0, 0), 32, 32, false, true, "TILESET_EXPORT: No 33x16 tile fits in the 32x32 sheet.\n"},
        {layout_of(16, 40, 0, 0, 0), 32, 32, false, true, "TILESET_EXPORT: No 16x40 tile fits in the 32x32 sheet.\n"},
        {layout_of(16, 16, 0, 0, 0, 1), 32, 32, false, false, "TILESET_EXPORT: No background colour given.\n"},
        {layout_of(16, 16, 0, 0, 0, 1), 35, 35, true, true,
         "TILESET_EXPORT: Every tile is the background colour; no tile to export.\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        OwnedCanvas sheet(k.sheet_w, k.sheet_h);
        sheet.noise(3);
        if (k.background_sheet) {
            for (int i = 0; i < k.sheet_w * k.sheet_h; i++) memcpy(sheet.c.data + i * 4, bg, 4);
            // Differences outside every whole cell (the partial strips) do not count.
            sheet.px(k.sheet_w - 1, 0)[1] = 1;
            sheet.px(0, k.sheet_h - 1)[2] = 1;
        }
        // Distinct non-zero values make any write to the record visible. No owner is needed, as a
        // refused build must leave `pixels` null.
        Tileset out = {1, 2, 3, 4, 5, nullptr};
        // Starts after the sheet is made, and its constructor resets the count, so allocations
        // made for the sheet are not counted against the builder.
        CountAllocations counting;
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, TILESET_BUILD(sheet.c, k.layout, k.give_background ? bg : nullptr, &out));
        // Compares the full captured text, so a second line or a changed word fails as well as a
        // missing message.
        EXPECT_EQ(k.line, testing::internal::GetCapturedStderr());
        EXPECT_EQ(0, CountAllocations::count);
        EXPECT_EQ(1, out.width);
        EXPECT_EQ(5, out.tile_count);
        EXPECT_EQ(nullptr, out.pixels);
    }
}

TEST(TilesetBuild, RefusesAnImageTooLargeBeforeReadingOrAllocating) {
    // 2^30 single-pixel columns of 1 + 16 + 64 pixels each overflow any int32 side. The
    // sheet's pixels are never read (every cell is kept), so a one-pixel buffer stands in.
    uint8_t one[4] = {1, 2, 3, 4};
    // A plain Canvas and not an OwnedCanvas, because `data` points at a local array that must not
    // be freed.
    Canvas huge{};
    huge.width = 1 << 30;
    huge.height = 1;
    huge.data = one;
    Tileset out = {};
    CountAllocations counting;
    testing::internal::CaptureStderr();
    // The width would be 2^30 * 17 + (2^30 - 1) * 64 = 86,973,087,680. The layout itself is within
    // its limits, so the refusal has to come from the size sum. Filtering is off and the
    // background null, which is why no cell needs to be compared.
    EXPECT_EQ(0, TILESET_BUILD(huge, layout_of(1, 1, 0, 64, 8), nullptr, &out));
    EXPECT_EQ("TILESET_EXPORT: The tile set image would be too large.\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, CountAllocations::count);
    EXPECT_EQ(nullptr, out.pixels);
}

TEST(TilesetBuild, OutOfMemoryIsOneLineAndLeavesTheRecord) {
    OwnedCanvas sheet(48, 32);
    sheet.noise(11);
    // The nines show whether the builder touches the record before it has its memory: a failed
    // build must leave the old values.
    Tileset out = {9, 9, 9, 9, 9, nullptr};
    {
        // Made after the sheet, which needs memory of its own, and ended by the inner block so
        // that allocation works again for the checks that follow.
        FailAllocations fail;
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, TILESET_BUILD(sheet.c, layout_of(16, 16, 2, 1, 1), nullptr, &out));
        EXPECT_EQ("TILESET_EXPORT: Out of memory error.\n", testing::internal::GetCapturedStderr());
    }
    EXPECT_EQ(9, out.width);
    EXPECT_EQ(nullptr, out.pixels);
}

// ---- The metadata files, read back ----

// Runs Python's own parsers on a written TSX (xml.etree) or JSON (json) file and gives its
// fields as "tileset.NAME", "image.NAME" (TSX) or "json.NAME" (JSON, the value prefixed by its
// Python type, "int:16"). A file either parser refuses gives an empty map and a failure.
std::map<std::string, std::string> python_fields(const ScratchDir& dir, const std::string& kind,
                                                 const std::string& path) {
    // Prints one "name=value" line per field. Output goes out as UTF-8 bytes through the binary
    // stream, so the machine's locale cannot change names beyond ASCII. A parse error, or a TSX
    // with no image element, raises an exception and gives a non-zero exit.
    const char* script =
        "import sys, json, xml.etree.ElementTree as ET\n"
        "kind, path = sys.argv[1], sys.argv[2]\n"
        "lines = []\n"
        "if kind == 'tsx':\n"
        "    root = ET.parse(path).getroot()\n"
        "    lines.append('root=' + root.tag)\n"
        "    lines += ['tileset.%s=%s' % kv for kv in root.attrib.items()]\n"
        "    images = root.findall('image')\n"
        "    lines.append('images=%d' % len(images))\n"
        "    lines += ['image.%s=%s' % kv for kv in images[0].attrib.items()]\n"
        "else:\n"
        "    with open(path, encoding='utf-8') as f: data = json.load(f)\n"
        "    lines += ['json.%s=%s:%s' % (k, type(v).__name__, v) for k, v in data.items()]\n"
        "sys.stdout.buffer.write(('\\n'.join(lines) + '\\n').encode('utf-8'))\n";
    const std::string script_path = dir.file("read_back.py");
    // Written once per scratch folder; a second call in the same test, for the other kind of file,
    // reuses it.
    if (!file_exists(script_path)) {
        EXPECT_TRUE(write_bytes(script_path, Bytes(script, script + strlen(script))));
    }
    // Single quotes protect spaces in the paths from the shell, so a path passed here must not
    // contain a single quote itself. The odd names under test are image names inside the files,
    // not paths on this command line.
    const std::string command = "python3 '" + script_path + "' " + kind + " '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::map<std::string, std::string> fields;
    if (!pipe) {
        ADD_FAILURE() << "could not run python3";
        return fields;
    }
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // Taken after reading to the end of the output, so Python is not cut off while still writing.
    // On a non-zero status the partial output is dropped, and callers see empty fields.
    const int status = pclose(pipe);
    EXPECT_EQ(0, status) << "Python refused " << path;
    if (status != 0) return fields;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        const size_t eq = line.find('=');
        // Splits at the first equals sign, so a value that contains one stays whole.
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        // When the last line has no newline, substr has already taken the rest of the text and the
        // start moves to the end to stop the loop.
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return fields;
}

// What a Godot 4 TileSet .tres says, read by a small reader of its text format: section
// headers in brackets with key="value" attributes (backslash escapes undone), then
// "key = value" lines.
struct TresFields {
    // Numbers start at -1, which no valid margin or size uses, so a line missing from the file
    // cannot pass for a real 0.
    bool header_ok = false;
    // Two links are checked through these: `texture_ref` must name `texture_id`, and `source_ref`
    // must name `atlas_id`.
    std::string texture_path, texture_id, texture_ref, atlas_id, source_ref;
    int margins[2] = {-1, -1}, separation[2] = {-1, -1}, region[2] = {-1, -1}, tile_size[2] = {-1, -1};
    std::vector<std::pair<int, int>> tiles;
};

// The value of key="..." in a header line; "<missing>" when absent or unterminated.
std::string tres_attribute(const std::string& line, const std::string& key) {
    // The leading space makes the key match as a whole word: looking for id does not stop at
    // uid="...".
    const std::string opening = " " + key + "=\"";
    size_t at = line.find(opening);
    if (at == std::string::npos) return "<missing>";
    std::string value;
    for (size_t i = at + opening.size(); i < line.size(); i++) {
        // Must be tested before the closing quote. The character after a backslash is taken as it
        // stands, so an escaped quote does not end the value and a doubled backslash gives one.
        if (line[i] == '\\' && i + 1 < line.size()) value += line[++i];
        else if (line[i] == '"') return value;
        else value += line[i];
    }
    return "<missing>";
}

// The string in NAME("...") at the end of a value line.
std::string tres_call_argument(const std::string& line, const std::string& name) {
    const std::string opening = name + "(\"";
    size_t at = line.find(opening), close = line.rfind("\")");
    // In ExtResource("") the closing mark sits right after the opening, giving an empty string. In
    // ExtResource(") it overlaps the opening's own quote, and without the last test the length
    // below would wrap round to a huge value.
    if (at == std::string::npos || close == std::string::npos || close < at + opening.size()) return "<missing>";
    return line.substr(at + opening.size(), close - at - opening.size());
}

// Goes line by line, with `section` remembering the last header seen, so a value line is read only
// under the section it belongs to. Fields that are not found keep their defaults, and the caller's
// comparisons report them.
TresFields read_tres(const std::string& path) {
    Bytes bytes = read_bytes(path);
    std::string text(bytes.begin(), bytes.end());
    TresFields f;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty()) continue;
        if (line[0] == '[') {
            // The name ends at the first space or bracket, so both [resource] and [sub_resource
            // type="..."] work: in the first, the bracket at index 9 gives the 8 letters from
            // index 1.
            section = line.substr(1, line.find_first_of(" ]") - 1);
            if (section == "gd_resource")
                f.header_ok = tres_attribute(line, "type") == "TileSet" && line.find(" format=3") != std::string::npos;
            if (section == "ext_resource" && tres_attribute(line, "type") == "Texture2D") {
                f.texture_path = tres_attribute(line, "path");
                f.texture_id = tres_attribute(line, "id");
            }
            // The comma keeps both assignments under the if. Renaming the section to "atlas" means
            // lines under a sub_resource of another type are not taken for atlas values.
            if (section == "sub_resource" && tres_attribute(line, "type") == "TileSetAtlasSource")
                f.atlas_id = tres_attribute(line, "id"), section = "atlas";
            continue;
        }
        int a, b;
        if (section == "atlas") {
            if (line.rfind("texture = ", 0) == 0) f.texture_ref = tres_call_argument(line, "ExtResource");
            else if (sscanf(line.c_str(), "margins = Vector2i(%d, %d)", &a, &b) == 2) f.margins[0] = a, f.margins[1] = b;
            else if (sscanf(line.c_str(), "separation = Vector2i(%d, %d)", &a, &b) == 2) f.separation[0] = a, f.separation[1] = b;
            else if (sscanf(line.c_str(), "texture_region_size = Vector2i(%d, %d)", &a, &b) == 2) f.region[0] = a, f.region[1] = b;
            // sscanf already returns 2 once it has both numbers, whatever follows them, so the
            // find is what demands the "/0 = 0" part. The line "1:0/0 = 0" adds column 1, row 0.
            if (line.find("/0 = 0") != std::string::npos && sscanf(line.c_str(), "%d:%d/0 = 0", &a, &b) == 2)
                f.tiles.push_back({a, b});
        }
        if (section == "resource") {
            if (line.rfind("sources/0 = ", 0) == 0) f.source_ref = tres_call_argument(line, "SubResource");
            else if (sscanf(line.c_str(), "tile_size = Vector2i(%d, %d)", &a, &b) == 2) f.tile_size[0] = a, f.tile_size[1] = b;
        }
    }
    return f;
}

// A field missing from the map reads as an empty string. atoi would turn that into 0, a valid
// margin or spacing, so it becomes -1 instead.
int to_int(const std::string& text) { return text.empty() ? -1 : atoi(text.c_str()); }

// Cuts the tile whose own pixels start at (x0, y0) out of the PNG and compares it with sheet
// cell `cell`: what an engine that cuts the image this way shows for that tile.
void expect_cut(const std::vector<uint8_t>& png, int png_w, int png_h, int x0, int y0, const Canvas& sheet,
                const TilesetLayout& l, int cell, const char* who, int tile) {
    // Checked before any pixel is read, because pixel_at does no bounds check and the position
    // comes from numbers in the metadata file.
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x0 + l.tile_w <= png_w && y0 + l.tile_h <= png_h)
        << who << " tile " << tile << " at " << x0 << "," << y0 << " lies outside the image";
    const int columns = sheet.width / l.tile_w;
    for (int y = 0; y < l.tile_h; y++)
        for (int x = 0; x < l.tile_w; x++)
            ASSERT_EQ(0, memcmp(pixel_at(png.data(), png_w, x0 + x, y0 + y),
                                pixel_at(sheet.data, sheet.width, cell % columns * l.tile_w + x,
                                         cell / columns * l.tile_h + y),
                                4))
                << who << " tile " << tile << " pixel " << x << "," << y;
}

TEST(TilesetExport, MetadataFilesCutThePngBackIntoTheTiles) {
    const uint8_t bg[4] = {0, 0, 0, 0};
    // `kept` gives the sheet cell expected at each tile index of the written files, after
    // `blank_cells` have been cleared to the background.
    struct Case { TilesetLayout layout; std::vector<int> blank_cells; std::vector<int> kept; };
    const Case cases[] = {
        {layout_of(16, 16, 2, 1, 1), {}, {0, 1, 2, 3, 4, 5}},
        {layout_of(16, 16, 0, 3, 2, 1), {0, 4}, {1, 2, 3, 5}},  // no margin; a short second row
        {layout_of(12, 8, 5, 0, 0), {}, all_cells(4 * 4)},
    };
    for (const Case& k : cases) {
        const TilesetLayout& l = k.layout;
        SCOPED_TRACE(testing::Message() << "tile " << l.tile_w << "x" << l.tile_h << " m" << l.margin << " s"
                                        << l.spacing << " e" << l.extrude << " only " << l.only_differing);
        ScratchDir dir;
        OwnedCanvas sheet(48, 32);
        sheet.noise(21);
        // Uses 3 columns of 16x16 cells whatever the layout says, so blank cells can be listed
        // only for cases with that tile size.
        for (int cell : k.blank_cells)
            for (int y = 0; y < 16; y++) memset(sheet.px(cell % 3 * 16, cell / 3 * 16 + y), 0, 16 * 4);
        OwnedTileset out;
        ASSERT_EQ(1, TILESET_BUILD(sheet.c, l, bg, &out.t));
        ASSERT_EQ((int)k.kept.size(), out.t.tile_count);
        ASSERT_EQ(1, TILESET_WRITE_PNG(dir.file("tiles.png").c_str(), out.t));
        ASSERT_EQ(1, TILESET_WRITE_TSX(dir.file("tiles.tsx").c_str(), "tiles.png", l, out.t));
        ASSERT_EQ(1, TILESET_WRITE_JSON(dir.file("tiles.tsj").c_str(), "tiles.png", l, out.t));
        ASSERT_EQ(1, TILESET_WRITE_TRES(dir.file("tiles.tres").c_str(), "tiles.png", l, out.t));
        int png_w = 0, png_h = 0;
        const std::vector<uint8_t> png = png_pixels(dir.file("tiles.png"), &png_w, &png_h);
        ASSERT_EQ(out.t.width, png_w);
        ASSERT_EQ(out.t.height, png_h);
        // The PNG must match the built image byte for byte, including the colour of fully
        // transparent pixels. From here on the cuts are made from the decoded file, not from
        // memory.
        ASSERT_EQ(std::vector<uint8_t>(out.t.pixels, out.t.pixels + (size_t)png_w * png_h * 4), png);

        // Tiled: the same fields in both files; tile i at margin + c * (tilewidth + spacing).
        auto tsx = python_fields(dir, "tsx", dir.file("tiles.tsx"));
        auto json = python_fields(dir, "json", dir.file("tiles.tsj"));
        EXPECT_EQ("tileset", tsx["root"]);
        EXPECT_EQ("1", tsx["images"]);
        EXPECT_EQ("tiles", tsx["tileset.name"]);
        EXPECT_EQ("str:tiles", json["json.name"]);
        EXPECT_EQ("tiles.png", tsx["image.source"]);
        EXPECT_EQ("str:tiles.png", json["json.image"]);
        EXPECT_EQ("str:tileset", json["json.type"]);
        const char* keys[][2] = {{"tileset.tilewidth", "json.tilewidth"}, {"tileset.tileheight", "json.tileheight"},
                                 {"tileset.spacing", "json.spacing"},     {"tileset.margin", "json.margin"},
                                 {"tileset.tilecount", "json.tilecount"}, {"tileset.columns", "json.columns"},
                                 {"image.width", "json.imagewidth"},      {"image.height", "json.imageheight"}};
        // Ties each JSON number to its TSX twin and demands a real integer, so the checks below
        // need only the TSX values. A field missing from both still fails, since "int:" is not an
        // empty string.
        for (const auto& key : keys) EXPECT_EQ("int:" + tsx[key[0]], json[key[1]]) << key[0];
        const int tw = to_int(tsx["tileset.tilewidth"]), th = to_int(tsx["tileset.tileheight"]);
        // Not compared with the layout's own values, because the files have to count the extrusion
        // in. For margin 2, spacing 1 and extrude 1, own pixels start at 3 and repeat every 19,
        // which is margin 3 and spacing 3 for a 16 pixel tile.
        const int spacing = to_int(tsx["tileset.spacing"]), margin = to_int(tsx["tileset.margin"]);
        const int count = to_int(tsx["tileset.tilecount"]), columns = to_int(tsx["tileset.columns"]);
        EXPECT_EQ(l.tile_w, tw);
        EXPECT_EQ(l.tile_h, th);
        EXPECT_EQ(png_w, to_int(tsx["image.width"]));
        EXPECT_EQ(png_h, to_int(tsx["image.height"]));
        ASSERT_EQ((int)k.kept.size(), count);
        // Stops here on a zero or missing count, since `columns` is a divisor in the loop below.
        ASSERT_GT(columns, 0);
        // Tiled also works the grid out from the image size alone; it must agree.
        EXPECT_EQ(columns, (png_w - 2 * margin + spacing) / (tw + spacing));
        EXPECT_EQ(out.t.rows, (png_h - 2 * margin + spacing) / (th + spacing));
        for (int i = 0; i < count; i++)
            expect_cut(png, png_w, png_h, margin + i % columns * (tw + spacing), margin + i / columns * (th + spacing),
                       sheet.c, l, k.kept[i], "Tiled", i);

        // Godot: the atlas source's tiles at margins + (c, r) * (texture_region_size + separation).
        TresFields g = read_tres(dir.file("tiles.tres"));
        EXPECT_TRUE(g.header_ok);
        EXPECT_EQ("res://tiles.png", g.texture_path);
        EXPECT_EQ(g.texture_id, g.texture_ref);
        EXPECT_NE("<missing>", g.atlas_id);
        EXPECT_EQ(g.atlas_id, g.source_ref);
        EXPECT_EQ(l.tile_w, g.region[0]);
        EXPECT_EQ(l.tile_h, g.region[1]);
        EXPECT_EQ(l.tile_w, g.tile_size[0]);
        EXPECT_EQ(l.tile_h, g.tile_size[1]);
        EXPECT_EQ(margin, g.margins[0]);
        EXPECT_EQ(spacing, g.separation[0]);
        // An ASSERT because the loop below uses the tile positions to look up `kept`.
        ASSERT_EQ((int)k.kept.size(), (int)g.tiles.size());
        // Godot's atlas grid from the texture size: one tile, then one per region + separation.
        EXPECT_EQ(columns, 1 + (png_w - g.margins[0] - g.region[0]) / (g.region[0] + g.separation[0]));
        EXPECT_EQ(out.t.rows, 1 + (png_h - g.margins[1] - g.region[1]) / (g.region[1] + g.separation[1]));
        for (int i = 0; i < (int)g.tiles.size(); i++) {
            const int c = g.tiles[i].first, r = g.tiles[i].second;
            // Tiles are listed by column and row, so this demands row-major order without gaps. A
            // short last row must stop at its last kept tile and list no empty place.
            EXPECT_EQ(i, r * columns + c) << "Godot tile " << c << ":" << r << " out of order";
            expect_cut(png, png_w, png_h, g.margins[0] + c * (g.region[0] + g.separation[0]),
                       g.margins[1] + r * (g.region[1] + g.separation[1]), sheet.c, l, k.kept[r * columns + c],
                       "Godot", i);
        }
    }
}

TEST(TilesetExport, NamesWithMarkupCharactersStayValid) {
    ScratchDir dir;
    OwnedCanvas sheet(32, 16);
    sheet.noise(4);
    OwnedTileset out;
    const TilesetLayout l = layout_of(16, 16, 1, 1, 1);
    ASSERT_EQ(1, TILESET_BUILD(sheet.c, l, nullptr, &out.t));
    // Markup characters, both quotes, a backslash and a letter beyond ASCII, in a subfolder.
    const std::string image = "art/a&b<c>\"d'e\\f\xc3\xa9.png";
    // The expected tile set name: the image name without its folder and its .png ending.
    const std::string stem = "a&b<c>\"d'e\\f\xc3\xa9";
    ASSERT_EQ(1, TILESET_WRITE_TSX(dir.file("odd.tsx").c_str(), image.c_str(), l, out.t));
    ASSERT_EQ(1, TILESET_WRITE_JSON(dir.file("odd.json").c_str(), image.c_str(), l, out.t));
    ASSERT_EQ(1, TILESET_WRITE_TRES(dir.file("odd.tres").c_str(), image.c_str(), l, out.t));
    auto tsx = python_fields(dir, "tsx", dir.file("odd.tsx"));
    auto json = python_fields(dir, "json", dir.file("odd.json"));
    EXPECT_EQ(image, tsx["image.source"]);
    EXPECT_EQ(stem, tsx["tileset.name"]);
    EXPECT_EQ("str:" + image, json["json.image"]);
    EXPECT_EQ("str:" + stem, json["json.name"]);
    EXPECT_EQ("2", tsx["tileset.columns"]);  // the attributes after the name were not swallowed
    EXPECT_EQ("int:2", json["json.columns"]);
    TresFields g = read_tres(dir.file("odd.tres"));
    // Dropping the first four characters removes "art/", so the resource path is expected to hold
    // the bare file name. tres_attribute undoes the escapes, so the quote and backslash must come
    // back as they were.
    EXPECT_EQ("res://" + image.substr(4), g.texture_path);
    EXPECT_EQ(g.texture_id, g.texture_ref);
    // A 32x16 sheet has two 16x16 tiles. Finding both shows that the lines after the oddly named
    // texture are still read properly.
    EXPECT_EQ(2u, g.tiles.size());
}

// The three metadata file writers, for tables that treat them alike.
typedef int (*MetadataFileWriter)(const char*, const char*, const TilesetLayout&, const Tileset&);
// `name` serves as the file extension and as the label in failure messages.
const struct { const char* name; MetadataFileWriter write; } WRITERS[] = {
    {"tsx", TILESET_WRITE_TSX}, {"json", TILESET_WRITE_JSON}, {"tres", TILESET_WRITE_TRES}};

TEST(TilesetExport, RefusalsLeaveAnExistingFileAsItWas) {
    ScratchDir dir;
    OwnedCanvas sheet(48, 32);
    sheet.noise(8);
    const TilesetLayout l = layout_of(16, 16, 2, 1, 1);
    OwnedTileset out;
    ASSERT_EQ(1, TILESET_BUILD(sheet.c, l, nullptr, &out.t));
    // These three are shallow copies, each with one field changed. They share the pixels that
    // `out` owns and frees.
    Tileset wider = out.t;
    wider.width += 1;
    Tileset too_many = out.t;
    // The set has 3 x 2 = 6 places, so a seventh tile has nowhere to go.
    too_many.tile_count = 7;
    Tileset short_by_a_row = out.t;
    short_by_a_row.tile_count = 3;  // a whole empty last row: the height does not match it
    // A valid layout, but not the one the set was built with: extrude 2 would make the image 2 * 2
    // + 3 * 20 + 2 = 66 wide and not 60.
    const TilesetLayout other_extrude = layout_of(16, 16, 2, 1, 2);
    // The expected line for this one names the range and not the mismatch, so the layout's limits
    // must be checked before its sizes are compared with the set.
    const TilesetLayout bad_extrude = layout_of(16, 16, 2, 1, 9);
    const std::string mismatch = "TILESET_EXPORT: The tile set does not match its layout.\n";
    const std::string unwritable = "TILESET_EXPORT: The image file name holds a control character or is not UTF-8.\n";
    struct Case { const char* image; const TilesetLayout* layout; const Tileset* set; std::string line; };
    // After the layout cases come names with control characters, then bytes that do not form valid
    // UTF-8, then names with nothing after the last slash. Each writer must give the same line for
    // the same case.
    const Case cases[] = {
        {"tiles.png", &l, &wider, mismatch},
        {"tiles.png", &l, &too_many, mismatch},
        {"tiles.png", &l, &short_by_a_row, mismatch},
        {"tiles.png", &other_extrude, &out.t, mismatch},
        {"tiles.png", &bad_extrude, &out.t, "TILESET_EXPORT: The extrude 9 is outside 0..8.\n"},
        {"new\nline.png", &l, &out.t, unwritable},
        {"tab\there.png", &l, &out.t, unwritable},
        {"bell\x07.png", &l, &out.t, unwritable},
        {"cut\xc3.png", &l, &out.t, unwritable},        // a lead byte without its follower
        {"overlong\xc0\xaf.png", &l, &out.t, unwritable},
        {"stray\xff.png", &l, &out.t, unwritable},
        {"", &l, &out.t, "TILESET_EXPORT: No file name or no image file name.\n"},
        {"folder/", &l, &out.t, "TILESET_EXPORT: No file name or no image file name.\n"},
    };
    const Bytes old = {'o', 'l', 'd', '\n'};
    for (const auto& writer : WRITERS)
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << writer.name << " " << k.line);
            const std::string path = dir.file(std::string("kept.") + writer.name);
            // Written afresh for each case, so damage done in one case cannot hide or cause a
            // failure in the next.
            ASSERT_TRUE(write_bytes(path, old));
            testing::internal::CaptureStderr();
            EXPECT_EQ(0, writer.write(path.c_str(), k.image, *k.layout, *k.set));
            EXPECT_EQ(k.line, testing::internal::GetCapturedStderr());
            EXPECT_EQ(old, read_bytes(path));
        }
    for (const auto& writer : WRITERS) {
        testing::internal::CaptureStderr();
        // A null path must get the same line as an empty image name. Everything else passed here
        // is valid.
        EXPECT_EQ(0, writer.write(nullptr, "tiles.png", l, out.t));
        EXPECT_EQ("TILESET_EXPORT: No file name or no image file name.\n", testing::internal::GetCapturedStderr());
    }
}

TEST(TilesetExport, AFailedWriteIsOneLineAndLeavesNothing) {
    ScratchDir dir;
    OwnedCanvas sheet(16, 16);
    sheet.noise(2);
    const TilesetLayout l = layout_of(16, 16, 0, 0, 0);
    OwnedTileset out;
    ASSERT_EQ(1, TILESET_BUILD(sheet.c, l, nullptr, &out.t));
    for (const auto& writer : WRITERS) {
        // The folder "missing" is not created, so opening the file fails although the layout, set
        // and image name are all good.
        const std::string path = dir.file("missing/tiles." + std::string(writer.name));
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, writer.write(path.c_str(), "tiles.png", l, out.t));
        EXPECT_EQ("TILESET_EXPORT: Could not open file \"" + path + "\" for writing.\n",
                  testing::internal::GetCapturedStderr());
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, TILESET_WRITE_PNG(dir.file("missing/tiles.png").c_str(), out.t));
    // For the PNG writer only the number of lines is checked here, not the wording.
    EXPECT_EQ(1, count_lines(testing::internal::GetCapturedStderr()));
    Tileset empty = {};
    testing::internal::CaptureStderr();
    // This path could be written, so the refusal must come from the empty set itself, before a
    // file is created.
    EXPECT_EQ(0, TILESET_WRITE_PNG(dir.file("tiles.png").c_str(), empty));
    EXPECT_EQ("TILESET_EXPORT: No tile set image to write.\n", testing::internal::GetCapturedStderr());
    // Covers every attempt above at once: no output file and no leftover of another name may be in
    // the folder. It holds because this test runs no Python reader, which would have put its
    // script there.
    EXPECT_EQ(0, count_entries(dir.path));
}

}  // namespace
