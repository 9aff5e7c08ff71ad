// The document's rules, through its operations and the model's part of the change notice:
// what each history keeps and forgets, how the tile's pixels reach the sheet, what each canvas
// remembers of its file, and the commands on the sheet's size, the tile's place and the
// clipboard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas/shared.h"
#include "canvas/tile.h"
#include "document/document.h"
#include "formats/image.h"
#include "formats/png.h"
#include "support/noise.h"
#include "support/png_pixels.h"
#include "support/scratch_dir.h"

namespace {

// A command as the change notice carries it out: the document's operation has returned its
// flags, the plan decides what follows, and the document settles. The views are left out.
unsigned command(unsigned changes, const TileRect* damage = nullptr, int sheet_follows = 1, int tiled_follows = 1) {
    const Canvas& t = document.tile;
    DOCUMENT_SETTLE(CHANGE_PLAN(changes, damage, t.width, t.height, sheet_follows, tiled_follows));
    return changes;
}

std::vector<uint8_t> pixels(const Canvas& c) { return {c.data, c.data + (size_t)c.width * c.height * 4}; }

// The PNG file at path holds exactly the canvas's pixels, RGBA at its size.
void expect_png_holds(const std::string& path, const Canvas& c) {
    int w = 0, h = 0, channels = 0;
    uint8_t* read = nullptr;
    ASSERT_EQ(PNG_LOAD(path.c_str(), &w, &h, &channels, &read), 1);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(channels, 4);
    if (w == c.width && h == c.height) {
        EXPECT_EQ(std::vector<uint8_t>(read, read + (size_t)w * h * 4), pixels(c));
    }
    free(read);
}
uint8_t* pixel(const Canvas& c, int x, int y) { return c.data + ((size_t)y * c.width + x) * 4; }

// The sheet's pixels under the tile's place, row by row.
std::vector<uint8_t> sheet_under_tile() {
    const Canvas& s = document.sheet;
    const Canvas& t = document.tile;
    std::vector<uint8_t> out;
    for (int y = 0; y < t.height; y++) {
        const uint8_t* row = pixel(s, t.x, t.y + y);
        out.insert(out.end(), row, row + (size_t)t.width * 4);
    }
    return out;
}

// Both histories as "sheet undo/redo tile undo/redo".
std::string histories() {
    const Document& d = document;
    return "sheet " + std::to_string(d.sheet_undo.count) + "/" + std::to_string(d.sheet_undo.redo_count) + " tile " +
           std::to_string(d.tile_undo.count) + "/" + std::to_string(d.tile_undo.redo_count);
}

// A whole-tile edit that sets every byte of the tile to value.
unsigned paint_tile(uint8_t value) {
    return command(DOCUMENT_EDIT_TILE([value](Canvas* c) { memset(c->data, value, (size_t)c->width * c->height * 4); }));
}

// One step of a pen stroke: pixel (x, y) of the tile set to value, the sheet not following.
unsigned pen_step(int x, int y, uint8_t value) {
    const unsigned snapshot = DOCUMENT_BEGIN_TILE_EDIT();
    memset(pixel(document.tile, x, y), value, 4);
    const TileRect damage{x, y, 1, 1};
    return command(CHANGE_TILE_STROKE | CHANGE_MODIFIED | snapshot, &damage, 0, 0);
}

// A change of the sheet that does not replace it.
unsigned scale_sheet() { return command(DOCUMENT_SCALE_SHEET(2)); }

unsigned undo_sheet() { return command(DOCUMENT_STEP_SHEET_HISTORY(0)); }
unsigned redo_sheet() { return command(DOCUMENT_STEP_SHEET_HISTORY(1)); }
unsigned undo_tile() { return command(DOCUMENT_STEP_TILE_HISTORY(0)); }
unsigned redo_tile() { return command(DOCUMENT_STEP_TILE_HISTORY(1)); }

// w x h RGBA noise, and a PNG of it.
std::vector<uint8_t> noise_image(int w, int h, uint32_t seed) {
    std::vector<uint8_t> image((size_t)w * h * 4);
    fill_noise(image.data(), image.size(), seed);
    return image;
}

bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    return PNG_SAVE(path.c_str(), w, h, rgba.data()) == 1;
}

// An uncompressed 24-bit BMP of the RGBA image's colours, rows bottom first.
bool write_bmp(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    const uint32_t row = ((uint32_t)w * 3 + 3) & ~3u, image_bytes = row * (uint32_t)h;
    std::vector<uint8_t> bytes(54 + image_bytes, 0);
    auto u16 = [&](size_t at, uint32_t v) { bytes[at] = v & 255; bytes[at + 1] = (v >> 8) & 255; };
    auto u32 = [&](size_t at, uint32_t v) { u16(at, v & 0xFFFF); u16(at + 2, v >> 16); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    u32(2, (uint32_t)bytes.size());
    u32(10, 54);
    u32(14, 40);
    u32(18, (uint32_t)w);
    u32(22, (uint32_t)h);
    u16(26, 1);
    u16(28, 24);
    u32(34, image_bytes);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
            uint8_t* q = &bytes[54 + (size_t)(h - 1 - y) * row + (size_t)x * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

// Whether canvas pixels (cw x ch) hold the image's top-left part (iw x ih, alpha replaced by
// 255 when opaque) and the background elsewhere.
::testing::AssertionResult holds_image(const uint8_t* canvas, int cw, int ch, const std::vector<uint8_t>& image,
                                       int iw, int ih, bool opaque) {
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            uint8_t want[4];
            if (x < iw && y < ih) {
                memcpy(want, &image[((size_t)y * iw + x) * 4], 4);
                if (opaque) want[3] = 255;
            } else {
                memcpy(want, shared.background, 4);
            }
            if (memcmp(canvas + ((size_t)y * cw + x) * 4, want, 4) != 0)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// One line "OPERATION: text": capitals and underscores, ": ", text, a newline and no other.
bool one_failure_line(const std::string& err) {
    const size_t colon = err.find(": ");
    if (colon == 0 || colon == std::string::npos || err.find('\n') != err.size() - 1) return false;
    for (size_t i = 0; i < colon; i++)
        if (!(err[i] == '_' || (err[i] >= 'A' && err[i] <= 'Z'))) return false;
    return err.size() > colon + 3;
}

std::string long_path(const ScratchDir& dir, size_t length) {
    std::string path = dir.path + "/";
    path += std::string(length - path.size() - 4, 'a') + ".png";
    return path;
}

// A 64 x 64 sheet of noise with a 16 x 16 tile at the origin, both at zoom 1.
class DocumentTest : public ::testing::Test {
protected:
    ScratchDir dir{"pavimo-document"};

    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        SHARED_DEFAULTS();
        DOCUMENT_DEFAULTS();
        DOCUMENT_SHEET()->width = DOCUMENT_SHEET()->height = 64;
        DOCUMENT_SHEET()->zoom = 1;
        DOCUMENT_TILE()->zoom = 1;
        DOCUMENT_INIT_HISTORY();
        DOCUMENT_ALLOCATE();
        ASSERT_NE(document.sheet.data, nullptr);
        ASSERT_NE(document.tile.data, nullptr);
        fill_noise(DOCUMENT_SHEET()->data, (size_t)64 * 64 * 4, 11);
        command(CHANGE_SHEET_PIXELS);
    }
    void TearDown() override {
        DOCUMENT_FREE();
        SHARED_DEFAULTS();
    }

    // The tile moved to (x, y) of the sheet, its pixels read from there.
    void place_tile(int x, int y) {
        DOCUMENT_TILE()->x = x;
        DOCUMENT_TILE()->y = y;
        DOCUMENT_TILE()->tile_index = COMMON_TILE_INDEX(x, y, &document.sheet, &document.tile);
        command(CHANGE_TILE_PLACE);
    }
};

using DocumentHistory = DocumentTest;
using DocumentTileEdit = DocumentTest;
using DocumentFiles = DocumentTest;
using DocumentCommands = DocumentTest;

// ---- The histories

TEST_F(DocumentHistory, ANewChangeClearsWhatEitherHistoryCouldRedo) {
    struct Case {
        const char* name;
        unsigned (*undo)();
        std::string before;  // the histories after the undo
        unsigned (*change)();
        std::string after;
    };
    const Case cases[] = {
        {"tile undo, tile edit", undo_tile, "sheet 1/0 tile 0/1", [] { return paint_tile(0x33); },
         "sheet 1/0 tile 1/0"},
        {"tile undo, sheet change", undo_tile, "sheet 1/0 tile 0/1", scale_sheet, "sheet 2/0 tile 0/0"},
        {"sheet undo, tile edit", undo_sheet, "sheet 0/1 tile 1/0", [] { return paint_tile(0x33); },
         "sheet 0/0 tile 2/0"},
        {"sheet undo, sheet change", undo_sheet, "sheet 0/1 tile 1/0", scale_sheet, "sheet 1/0 tile 1/0"},
        // A stroke's step is a new change though the sheet does not follow it yet.
        {"sheet undo, pen step", undo_sheet, "sheet 0/1 tile 1/0", [] { return pen_step(4, 4, 0x44); },
         "sheet 0/0 tile 2/0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        scale_sheet();
        paint_tile(0x11);
        k.undo();
        EXPECT_EQ(histories(), k.before);
        k.change();
        EXPECT_EQ(histories(), k.after);
        EXPECT_EQ(document.modified, 1);
    }
}

TEST_F(DocumentHistory, ATileUndoKeepsTheTilesRedoAndClearsTheSheets) {
    const std::vector<uint8_t> original = pixels(document.tile);
    paint_tile(0x11);
    paint_tile(0x22);
    scale_sheet();
    undo_sheet();  // the sheet as painted, still to redo
    ASSERT_EQ(histories(), "sheet 0/1 tile 2/0");
    ASSERT_EQ(pixels(document.tile), std::vector<uint8_t>(16 * 16 * 4, 0x22));

    const unsigned changes = undo_tile();
    EXPECT_EQ(changes, CHANGE_TILE_PIXELS | CHANGE_EDITOR_STATUS | CHANGE_MODIFIED | CHANGE_TILE_HISTORY_STEP);
    EXPECT_EQ(histories(), "sheet 0/0 tile 1/1");
    EXPECT_EQ(sheet_under_tile(), std::vector<uint8_t>(16 * 16 * 4, 0x11));
    undo_tile();
    EXPECT_EQ(histories(), "sheet 0/0 tile 0/2");
    EXPECT_EQ(sheet_under_tile(), original);
    redo_tile();
    EXPECT_EQ(histories(), "sheet 0/0 tile 1/1");
    EXPECT_EQ(sheet_under_tile(), std::vector<uint8_t>(16 * 16 * 4, 0x11));
    // The sheet's redo is gone: redoing shows the sheet again and changes nothing.
    const std::vector<uint8_t> sheet = pixels(document.sheet);
    EXPECT_EQ(redo_sheet(), CHANGE_SHEET_PIXELS);
    EXPECT_EQ(pixels(document.sheet), sheet);
}

TEST_F(DocumentHistory, ASheetUndoKeepsTheSheetsRedoAndClearsTheTiles) {
    paint_tile(0x11);
    const std::vector<uint8_t> painted = pixels(document.sheet);
    scale_sheet();
    const std::vector<uint8_t> scaled = pixels(document.sheet);
    scale_sheet();
    paint_tile(0x22);
    undo_tile();
    ASSERT_EQ(histories(), "sheet 2/0 tile 1/1");

    EXPECT_EQ(undo_sheet(), CHANGE_SHEET_PIXELS | CHANGE_MODIFIED | CHANGE_SHEET_HISTORY_STEP);
    EXPECT_EQ(histories(), "sheet 1/1 tile 1/0");  // the tile keeps what it can undo
    EXPECT_EQ(pixels(document.sheet), scaled);
    undo_sheet();
    EXPECT_EQ(histories(), "sheet 0/2 tile 1/0");
    EXPECT_EQ(pixels(document.sheet), painted);
    EXPECT_EQ(pixels(document.tile), std::vector<uint8_t>(16 * 16 * 4, 0x11));  // read from the sheet
    redo_sheet();
    EXPECT_EQ(histories(), "sheet 1/1 tile 1/0");
    EXPECT_EQ(pixels(document.sheet), scaled);
    EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
}

TEST_F(DocumentHistory, UndoAndRedoAcrossAReplacedSheetDropTheTileHistory) {
    struct Case {
        const char* name;
        std::function<unsigned(const ScratchDir&)> replace;
        int size_after;
    };
    const Case cases[] = {
        {"new", [](const ScratchDir&) { return command(DOCUMENT_NEW_SHEET()); }, 64},
        {"open",
         [](const ScratchDir& d) {
             const std::string path = d.file("other.png");
             EXPECT_TRUE(write_png(path, 64, 64, noise_image(64, 64, 5)));
             unsigned changes = 0;
             EXPECT_EQ(DOCUMENT_OPEN_SHEET(path.c_str(), 1, &changes), 1);
             return command(changes);
         },
         64},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        paint_tile(0x11);
        const std::vector<uint8_t> before = pixels(document.sheet);
        EXPECT_NE(k.replace(dir) & CHANGE_SHEET_REPLACED, 0u);
        EXPECT_EQ(histories(), "sheet 1/0 tile 0/0");
        EXPECT_EQ(document.sheet.width, k.size_after);
        paint_tile(0x22);
        paint_tile(0x33);
        undo_tile();
        ASSERT_EQ(histories(), "sheet 1/0 tile 1/1");

        EXPECT_NE(undo_sheet() & CHANGE_SHEET_REPLACED, 0u);
        EXPECT_EQ(histories(), "sheet 0/1 tile 0/0");
        EXPECT_EQ(document.sheet.width, 64);
        EXPECT_EQ(pixels(document.sheet), before);
        EXPECT_EQ(sheet_under_tile(), pixels(document.tile));

        command(DOCUMENT_BEGIN_TILE_EDIT());  // a snapshot on the old sheet, nothing painted
        ASSERT_EQ(histories(), "sheet 0/1 tile 1/0");
        EXPECT_NE(redo_sheet() & CHANGE_SHEET_REPLACED, 0u);
        EXPECT_EQ(histories(), "sheet 1/0 tile 0/0");
        EXPECT_EQ(document.sheet.width, k.size_after);
    }
}

// A sheet that grows keeps every pixel where it was, and so the tile's whole history; one that
// shrinks loses only the tile's states it no longer holds, and so does an Undo back to it.
TEST_F(DocumentHistory, ASheetSizeChangeKeepsTheTileStatesItStillHolds) {
    const std::vector<uint8_t> original = pixels(document.tile);
    paint_tile(0x11);  // the tile at (0, 0)
    const std::vector<uint8_t> painted = pixels(document.sheet);
    EXPECT_EQ(command(DOCUMENT_SET_SHEET_SIZE(128)) & CHANGE_SHEET_REPLACED, 0u);
    EXPECT_EQ(histories(), "sheet 1/0 tile 1/0");
    place_tile(96, 32);
    paint_tile(0x22);
    ASSERT_EQ(histories(), "sheet 1/0 tile 2/0");
    undo_tile();  // the 0x22 goes; the state at (96, 32) waits on the redo list
    EXPECT_EQ(histories(), "sheet 1/0 tile 1/1");
    // Back to 64: the state at (96, 32) lies outside; the one at (0, 0) stays.
    EXPECT_EQ(undo_sheet() & CHANGE_SHEET_REPLACED, 0u);
    EXPECT_EQ(document.sheet.width, 64);
    EXPECT_EQ(histories(), "sheet 0/1 tile 1/0");
    EXPECT_EQ(pixels(document.sheet), painted);
    // Redo of the growth keeps the tile's history whole, and its Undo still takes the first
    // edit back.
    redo_sheet();
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_EQ(histories(), "sheet 1/0 tile 1/0");
    undo_tile();
    EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
    EXPECT_EQ(document.tile.x, 0);
    EXPECT_EQ(pixels(document.tile), original);
}

TEST_F(DocumentHistory, ATileSizeChangeClearsTheTileRedo) {
    paint_tile(0x11);
    undo_tile();
    ASSERT_EQ(histories(), "sheet 0/0 tile 0/1");
    EXPECT_EQ(command(DOCUMENT_SET_TILE_SIZE(8)), CHANGE_TILE_SIZE);
    EXPECT_EQ(histories(), "sheet 0/0 tile 0/0");
    EXPECT_EQ(document.tile.width, 8);
    EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
}

// The sheet's 16 x 16 block at the tile's origin, row by row.
static std::vector<uint8_t> sheet_block_16() {
    std::vector<uint8_t> out;
    for (int y = 0; y < 16; y++) {
        const uint8_t* row = pixel(document.sheet, document.tile.x, document.tile.y + y);
        out.insert(out.end(), row, row + 16 * 4);
    }
    return out;
}

// Paint 0x11 on the whole 16 x 16 tile, shrink it to 8 x 8, paint 0x22, then undo both and
// redo both: each Redo brings back the edit its Undo took, across the size change.
TEST_F(DocumentHistory, ATileHistoryStepToAnotherSizeRedoesBothEdits) {
    const std::vector<uint8_t> original = pixels(document.tile);
    paint_tile(0x11);
    command(DOCUMENT_SET_TILE_SIZE(8));
    paint_tile(0x22);
    ASSERT_EQ(histories(), "sheet 0/0 tile 2/0");
    undo_tile();
    EXPECT_EQ(histories(), "sheet 0/0 tile 1/1");
    EXPECT_EQ(document.tile.width, 8);
    EXPECT_EQ(undo_tile(), CHANGE_TILE_PIXELS | CHANGE_EDITOR_STATUS | CHANGE_MODIFIED | CHANGE_TILE_HISTORY_STEP |
                               CHANGE_TILE_SIZE);
    EXPECT_EQ(histories(), "sheet 0/0 tile 0/2");
    EXPECT_EQ(document.tile.width, 16);
    EXPECT_EQ(pixels(document.tile), original);
    EXPECT_EQ(sheet_under_tile(), original);
    redo_tile();
    EXPECT_EQ(document.tile.width, 16);  // the state the first Undo took: 0x11 all over
    EXPECT_EQ(sheet_under_tile(), std::vector<uint8_t>(16 * 16 * 4, 0x11));
    redo_tile();
    EXPECT_EQ(histories(), "sheet 0/0 tile 2/0");
    EXPECT_EQ(document.tile.width, 8);
    std::vector<uint8_t> both(16 * 16 * 4, 0x11);
    for (int y = 0; y < 8; y++) memset(&both[(size_t)y * 16 * 4], 0x22, 8 * 4);
    EXPECT_EQ(sheet_block_16(), both);
    // And back again: each Undo takes one edit.
    undo_tile();
    EXPECT_EQ(sheet_block_16(), std::vector<uint8_t>(16 * 16 * 4, 0x11));
    undo_tile();
    EXPECT_EQ(sheet_block_16(), original);
}

// A dot painted in tile 0, the tile moved to tile 1, Undo (the tile goes back to tile 0, the
// dot goes), Redo: the dot comes back in the sheet. Also with the tile moved after the Undo.
TEST_F(DocumentHistory, RedoBringsBackAnEditWhereverTheTileHasMovedSince) {
    for (const bool move_after_undo : {false, true}) {
        SCOPED_TRACE(move_after_undo ? "moved after the Undo too" : "moved before the Undo");
        TearDown();
        SetUp();
        place_tile(0, 0);
        const std::vector<uint8_t> before = pixels(document.sheet);
        paint_tile(0x11);
        const std::vector<uint8_t> painted = pixels(document.sheet);
        ASSERT_NE(command(DOCUMENT_MOVE_TILE_BY(1, 0)), 0u);
        undo_tile();
        EXPECT_EQ(document.tile.x, 0);
        EXPECT_EQ(pixels(document.sheet), before);
        if (move_after_undo) {
            ASSERT_NE(command(DOCUMENT_MOVE_TILE_BY(0, 1)), 0u);
        }
        redo_tile();
        EXPECT_EQ(pixels(document.sheet), painted);
        EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
        undo_tile();  // and Undo takes it again
        EXPECT_EQ(pixels(document.sheet), before);
    }
}

// ---- The tile's pixels into the sheet

TEST_F(DocumentTileEdit, AnEditReachesTheSheetAtTheTilesPlace) {
    place_tile(16, 32);
    std::vector<uint8_t> expected = pixels(document.sheet);
    const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    const unsigned changes = command(DOCUMENT_EDIT_TILE([&](Canvas* c) {
        memcpy(pixel(*c, 3, 5), a, 4);
        memcpy(pixel(*c, 15, 15), b, 4);
    }));
    EXPECT_EQ(changes, CHANGE_TILE_PIXELS | CHANGE_MODIFIED | CHANGE_EDITOR_STATUS);
    memcpy(&expected[((32 + 5) * 64 + 16 + 3) * 4], a, 4);
    memcpy(&expected[((32 + 15) * 64 + 16 + 15) * 4], b, 4);
    EXPECT_EQ(pixels(document.sheet), expected);
    EXPECT_EQ(document.modified, 1);
}

TEST_F(DocumentTileEdit, AStrokeStepReachesTheSheetOnlyWhenItFollowsAndOnlyWhereDamaged) {
    for (int follows : {0, 1}) {
        SCOPED_TRACE(follows ? "the sheet follows" : "the sheet does not follow");
        TearDown();
        SetUp();
        place_tile(16, 16);
        std::vector<uint8_t> expected = pixels(document.sheet);
        const unsigned snapshot = DOCUMENT_BEGIN_TILE_EDIT();
        memset(pixel(document.tile, 2, 3), 0x5A, 4);
        memset(pixel(document.tile, 9, 9), 0xA5, 4);  // changed without notice of it
        const TileRect step{2, 3, 1, 1};
        command(CHANGE_TILE_STROKE | CHANGE_MODIFIED | snapshot, &step, follows, 1);
        if (follows) memset(&expected[((16 + 3) * 64 + 16 + 2) * 4], 0x5A, 4);
        EXPECT_EQ(pixels(document.sheet), expected);
        EXPECT_EQ(document.modified, 1);

        // The release writes what the whole stroke touched.
        const TileRect stroke = TILE_RECT_UNION(step, TileRect{9, 9, 1, 1});
        command(CHANGE_TILE_PIXELS | CHANGE_EDITOR_DRAWN, &stroke, follows, 1);
        memset(&expected[((16 + 3) * 64 + 16 + 2) * 4], 0x5A, 4);
        memset(&expected[((16 + 9) * 64 + 16 + 9) * 4], 0xA5, 4);
        EXPECT_EQ(pixels(document.sheet), expected);
    }
}

// ---- Files

// The whole canvas written as PNG, as Save As does for a canvas without a file of its own.
static int save_whole_sheet(const char* path, unsigned* changes) {
    return DOCUMENT_SAVE_SHEET(path, document.sheet.width, document.sheet.height, changes);
}
static int save_whole_tile(const char* path, unsigned* changes) {
    return DOCUMENT_SAVE_TILE(path, document.tile.width, document.tile.height, changes);
}

// A file read ahead on its own thread opens exactly as a file read by the open itself; a read
// ahead of another file is dropped, and a failed one leaves the open to read and report.
TEST_F(DocumentFiles, ASheetReadAheadOpensAsThePlainOpenDoes) {
    const std::vector<uint8_t> image = noise_image(100, 70, 9);
    const std::string path = dir.file("sheet.png"), other = dir.file("other.png"), broken = dir.file("broken.png");
    ASSERT_TRUE(write_png(path, 100, 70, image));
    ASSERT_TRUE(write_png(other, 100, 70, noise_image(100, 70, 10)));
    {
        FILE* f = fopen(broken.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("not a picture", f);
        fclose(f);
    }
    unsigned changes = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DOCUMENT_OPEN_SHEET(broken.c_str(), 1, &changes), 0);
    const std::string broken_lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(broken_lines, "");
    ASSERT_EQ(DOCUMENT_OPEN_SHEET(path.c_str(), 1, &changes), 1);
    const std::vector<uint8_t> plain = pixels(document.sheet);
    struct Case { const char* name; std::string ahead, opened; int ok; std::string err; };
    const Case cases[] = {
        {"the same file", path, path, 1, ""},
        {"another file", other, path, 1, ""},
        {"a broken file", broken, broken, 0, broken_lines},  // the open's own lines, once
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testing::internal::CaptureStderr();
        DOCUMENT_READ_SHEET_AHEAD(k.ahead.c_str());
        // The thread says when it is done (start-up paints the windows until then).
        for (int waited = 0; DOCUMENT_READING_AHEAD() && waited < 5000; waited++) usleep(1000);
        EXPECT_EQ(DOCUMENT_READING_AHEAD(), 0);
        const int ok = DOCUMENT_OPEN_SHEET(k.opened.c_str(), 1, &changes);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, k.ok);
        EXPECT_EQ(err, k.err);
        EXPECT_EQ(pixels(document.sheet), plain);
        EXPECT_EQ(document.sheet_file.width, 100);
        EXPECT_EQ(document.sheet_file.height, 70);
    }
}

TEST_F(DocumentFiles, OpenSheetReadsAPngIntoAPaddedSheet) {
    struct Case { int w, h, sheet; unsigned place; int tile_x; };
    const Case cases[] = {
        {40, 30, 64, 0, 16},                   // the same sheet size: the tile stays
        {100, 70, 128, CHANGE_TILE_PLACE, 0},  // another one: the tile goes to the top-left cell
        {64, 64, 64, 0, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
        TearDown();
        SetUp();
        place_tile(16, 16);
        paint_tile(0x11);
        const std::vector<uint8_t> image = noise_image(k.w, k.h, 3);
        const std::string path = dir.file("sheet.png");
        ASSERT_TRUE(write_png(path, k.w, k.h, image));
        unsigned changes = 0;
        ASSERT_EQ(DOCUMENT_OPEN_SHEET(path.c_str(), 1, &changes), 1);
        EXPECT_EQ(changes,
                  CHANGE_SHEET_PIXELS | CHANGE_SHEET_SIZE | CHANGE_SHEET_STATUS | CHANGE_SHEET_REPLACED | k.place);
        command(changes);
        EXPECT_EQ(document.sheet.width, k.sheet);
        EXPECT_EQ(document.sheet.height, k.sheet);
        EXPECT_TRUE(holds_image(document.sheet.data, k.sheet, k.sheet, image, k.w, k.h, false));
        EXPECT_EQ(document.tile.x, k.tile_x);
        EXPECT_EQ(document.tile.y, k.tile_x);
        EXPECT_EQ(sheet_under_tile(), pixels(document.tile));

        const FileIdentity& f = document.sheet_file;
        EXPECT_STREQ(f.path, path.c_str());
        EXPECT_EQ(std::string(f.folder), dir.path + "/");
        EXPECT_EQ(f.named, 1);
        EXPECT_EQ(f.width, k.w);
        EXPECT_EQ(f.height, k.h);
        EXPECT_EQ(f.reader, READER_PNG);
        EXPECT_EQ(f.save_direct, 1);
        EXPECT_EQ(DOCUMENT_SHEET_SAVES_DIRECTLY(), 1);  // a PNG no larger than the sheet
        EXPECT_EQ(document.modified, 0);
        EXPECT_EQ(histories(), "sheet 1/0 tile 0/0");
        ASSERT_NE(document.sheet_undo.head, nullptr);
        EXPECT_EQ(document.sheet_undo.head->mark, DOCUMENT_STEP_REPLACES_SHEET);
    }
}

// The document's state that a refused operation must leave as it was.
struct Snapshot {
    std::vector<uint8_t> sheet, tile;
    int sheet_w, tile_w, tile_x, modified;
    std::string history;
    FileIdentity sheet_file, tile_file;

    static Snapshot take() {
        return Snapshot{pixels(document.sheet), pixels(document.tile), document.sheet.width,
                        document.tile.width,    document.tile.x,       document.modified,
                        histories(),            document.sheet_file,   document.tile_file};
    }
    void expect_same() const {
        const Snapshot now = take();
        EXPECT_EQ(now.sheet, sheet);
        EXPECT_EQ(now.tile, tile);
        EXPECT_EQ(now.sheet_w, sheet_w);
        EXPECT_EQ(now.tile_w, tile_w);
        EXPECT_EQ(now.tile_x, tile_x);
        EXPECT_EQ(now.modified, modified);
        EXPECT_EQ(now.history, history);
        EXPECT_EQ(memcmp(&now.sheet_file, &sheet_file, sizeof sheet_file), 0);
        EXPECT_EQ(memcmp(&now.tile_file, &tile_file, sizeof tile_file), 0);
    }
};

TEST_F(DocumentFiles, AFailedOpenChangesNothing) {
    unsigned changes = 0;
    ASSERT_EQ(save_whole_sheet(dir.file("sheet.png").c_str(), &changes), 1);
    ASSERT_EQ(save_whole_tile(dir.file("tile.png").c_str(), &changes), 1);
    place_tile(16, 16);
    paint_tile(0x11);
    scale_sheet();
    paint_tile(0x22);

    struct Case {
        const char* name;
        int sheet;  // 1: DOCUMENT_OPEN_SHEET, 0: DOCUMENT_OPEN_TILE
        std::string path;
        std::string error;  // the exact line, or empty for any one line
    };
    const std::string folder = dir.file("folder.png"), fifo = dir.file("fifo");
    const Case cases[] = {
        {"missing sheet", 1, dir.file("missing.png"), ""},
        {"missing tile", 0, dir.file("missing.png"), ""},
        {"not a PNG", 1, dir.file("junk.png"), ""},
        {"long sheet path", 1, long_path(dir, 300), "MEMORY_LOAD: Path too long (300 characters, at most 255).\n"},
        {"long tile path", 0, long_path(dir, 300), "EDITOR_OPEN_OK: Path too long (300 characters, at most 255).\n"},
        // What is not a regular file is refused before any reader opens it: opening the
        // FIFO would wait for a writer for ever.
        {"folder as sheet", 1, folder, "MEMORY_LOAD: \"" + folder + "\" is not a file.\n"},
        {"folder as tile", 0, folder, "EDITOR_OPEN_OK: \"" + folder + "\" is not a file.\n"},
        {"FIFO as sheet", 1, fifo, "MEMORY_LOAD: \"" + fifo + "\" is not a file.\n"},
        {"FIFO as tile", 0, fifo, "EDITOR_OPEN_OK: \"" + fifo + "\" is not a file.\n"},
        {"device as sheet", 1, "/dev/null", "MEMORY_LOAD: \"/dev/null\" is not a file.\n"},
        {"device as tile", 0, "/dev/null", "EDITOR_OPEN_OK: \"/dev/null\" is not a file.\n"},
    };
    FILE* junk = fopen(dir.file("junk.png").c_str(), "wb");
    ASSERT_NE(junk, nullptr);
    fputs("not a PNG file", junk);
    fclose(junk);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Snapshot before = Snapshot::take();
        changes = 1;
        testing::internal::CaptureStderr();
        const int result = k.sheet ? DOCUMENT_OPEN_SHEET(k.path.c_str(), 1, &changes)
                                   : DOCUMENT_OPEN_TILE(k.path.c_str(), &changes);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(changes, 0u);
        if (k.error.empty()) EXPECT_TRUE(one_failure_line(err)) << err;
        else EXPECT_EQ(err, k.error);
        before.expect_same();
    }
}

TEST_F(DocumentFiles, SaveSheetWritesThePngAndMakesItTheSheetsFile) {
    paint_tile(0x11);
    ASSERT_EQ(document.modified, 1);
    const std::string path = dir.file("saved.png");
    unsigned changes = 0;
    ASSERT_EQ(save_whole_sheet(path.c_str(), &changes), 1);
    EXPECT_EQ(command(changes), CHANGE_SHEET_STATUS);
    EXPECT_EQ(document.modified, 0);
    expect_png_holds(path, document.sheet);
    const FileIdentity& f = document.sheet_file;
    EXPECT_STREQ(f.path, path.c_str());
    EXPECT_EQ(std::string(f.folder), dir.path + "/");
    EXPECT_EQ(f.named, 1);
    EXPECT_EQ(f.save_direct, 1);
    EXPECT_EQ(f.width, 64);
    EXPECT_EQ(f.height, 64);
    EXPECT_EQ(f.reader, 0);
    EXPECT_EQ(DOCUMENT_SHEET_SAVES_DIRECTLY(), 1);
}

TEST_F(DocumentFiles, AFailedSaveKeepsTheSheetModified) {
    struct Case { const char* name; std::string path; int remembered; std::string error; };
    const Case cases[] = {
        // The name is kept so that the next Save tries it again.
        {"missing folder", dir.file("missing/sheet.png"), 1, ""},
        {"empty name", "", 0, "MEMORY_SAVE: No file name given.\n"},
        {"long path", long_path(dir, 300), 0, "MEMORY_SAVE: Path too long (300 characters, at most 255).\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        paint_tile(0x11);
        unsigned changes = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(save_whole_sheet(k.path.c_str(), &changes), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        if (k.error.empty()) EXPECT_TRUE(one_failure_line(err)) << err;
        else EXPECT_EQ(err, k.error);
        command(changes);
        EXPECT_EQ(document.modified, 1);
        EXPECT_EQ(std::string(document.sheet_file.path), k.remembered ? k.path : "");
        EXPECT_TRUE(dir.entries().empty());
    }
}

TEST_F(DocumentFiles, TheSheetSavesDirectlyToAPngNoLargerThanItself) {
    struct Case {
        const char* name;
        std::function<void(const ScratchDir&)> make;
        int direct;
    };
    auto open = [](const std::string& path) {
        unsigned changes = 0;
        EXPECT_EQ(DOCUMENT_OPEN_SHEET(path.c_str(), 1, &changes), 1);
        command(changes);
    };
    auto save = [](const ScratchDir& d) {
        unsigned changes = 0;
        EXPECT_EQ(save_whole_sheet(d.file("s.png").c_str(), &changes), 1);
        command(changes);
    };
    const Case cases[] = {
        {"no file", [](const ScratchDir&) {}, 0},
        {"saved", save, 1},
        {"saved, then grown", [&](const ScratchDir& d) { save(d); command(DOCUMENT_SET_SHEET_SIZE(128)); }, 1},
        {"saved at 128, then cropped",
         [&](const ScratchDir& d) {
             command(DOCUMENT_SET_SHEET_SIZE(128));
             save(d);
             command(DOCUMENT_SET_SHEET_SIZE(64));
         },
         0},
        {"saved, then new", [&](const ScratchDir& d) { save(d); command(DOCUMENT_NEW_SHEET()); }, 0},
        {"opened from a PNG of a sheet size",
         [&](const ScratchDir& d) {
             ASSERT_TRUE(write_png(d.file("o.png"), 64, 64, noise_image(64, 64, 2)));
             open(d.file("o.png"));
         },
         1},
        {"opened from a narrower PNG",
         [&](const ScratchDir& d) {
             ASSERT_TRUE(write_png(d.file("o.png"), 40, 64, noise_image(40, 64, 2)));
             open(d.file("o.png"));
         },
         1},
        {"opened from a shorter PNG",
         [&](const ScratchDir& d) {
             ASSERT_TRUE(write_png(d.file("o.png"), 64, 50, noise_image(64, 50, 2)));
             open(d.file("o.png"));
         },
         1},
        {"opened from a PNG larger than any sheet",
         [&](const ScratchDir& d) {
             ASSERT_TRUE(write_png(d.file("o.png"), 2050, 8, noise_image(2050, 8, 2)));
             open(d.file("o.png"));
         },
         0},
        {"opened from a BMP",
         [&](const ScratchDir& d) {
             ASSERT_TRUE(write_bmp(d.file("o.bmp"), 64, 64, noise_image(64, 64, 2)));
             open(d.file("o.bmp"));
             EXPECT_EQ(document.sheet_file.reader, READER_BMP);
         },
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        k.make(dir);
        EXPECT_EQ(DOCUMENT_SHEET_SAVES_DIRECTLY(), k.direct);
    }
}

TEST_F(DocumentFiles, WritingTheSheetsOwnFileMarksItUnsavedWithoutClearingRedo) {
    struct Case {
        const char* name;
        std::function<std::string(const ScratchDir&)> other;  // the path written; made here
        int marks;
    };
    const Case cases[] = {
        {"the same name", [](const ScratchDir& d) { return d.file("sheet.png"); }, 1},
        {"through ./", [](const ScratchDir& d) { return d.path + "/./sheet.png"; }, 1},
        {"through a folder and ..",
         [](const ScratchDir& d) {
             EXPECT_EQ(mkdir(d.file("sub").c_str(), 0700), 0);
             return d.path + "/sub/../sheet.png";
         },
         1},
        {"through a symbolic link",
         [](const ScratchDir& d) {
             EXPECT_EQ(symlink("sheet.png", d.file("link.png").c_str()), 0);
             return d.file("link.png");
         },
         1},
        {"another file", [](const ScratchDir& d) { return d.file("other.png"); }, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        scale_sheet();
        undo_sheet();
        unsigned changes = 0;
        ASSERT_EQ(save_whole_sheet(dir.file("sheet.png").c_str(), &changes), 1);
        command(changes);
        ASSERT_EQ(document.modified, 0);
        const std::string path = k.other(dir);
        ASSERT_TRUE(write_png(path, 4, 4, noise_image(4, 4, 9)));
        EXPECT_EQ(command(DOCUMENT_NOTE_FILE_WRITTEN(path.c_str())), k.marks ? CHANGE_SHEET_STATUS : 0u);
        EXPECT_EQ(document.modified, k.marks);
        EXPECT_EQ(histories(), "sheet 0/1 tile 0/0");  // still to redo
    }
    // A file that is not there was not written.
    EXPECT_EQ(DOCUMENT_NOTE_FILE_WRITTEN(dir.file("missing.png").c_str()), 0u);
}

TEST_F(DocumentFiles, OpenTileReadsTheTopLeftPartAsAnEdit) {
    struct Case {
        const char* name;
        int w, h;
        bool bmp;
        int reader, save_direct, direct;
    };
    const Case cases[] = {
        {"smaller PNG", 10, 12, false, READER_PNG, 1, 1},
        {"narrower PNG", 12, 16, false, READER_PNG, 1, 1},
        {"shorter PNG", 16, 9, false, READER_PNG, 1, 1},
        {"PNG of the tile's size", 16, 16, false, READER_PNG, 1, 1},
        {"larger PNG", 20, 20, false, READER_PNG, 1, 0},
        {"BMP of the tile's size", 16, 16, true, READER_BMP, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        place_tile(32, 16);
        const std::vector<uint8_t> image = noise_image(k.w, k.h, 7);
        const std::string path = dir.file(k.bmp ? "tile.bmp" : "tile.png");
        ASSERT_TRUE(k.bmp ? write_bmp(path, k.w, k.h, image) : write_png(path, k.w, k.h, image));
        unsigned changes = 0;
        ASSERT_EQ(DOCUMENT_OPEN_TILE(path.c_str(), &changes), 1);
        EXPECT_EQ(command(changes), CHANGE_TILE_PIXELS | CHANGE_MODIFIED | CHANGE_EDITOR_STATUS);
        EXPECT_EQ(document.tile.width, 16);
        EXPECT_EQ(document.tile.x, 32);
        EXPECT_EQ(document.tile.y, 16);
        EXPECT_TRUE(holds_image(document.tile.data, 16, 16, image, k.w, k.h, k.bmp));
        EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
        EXPECT_EQ(document.modified, 1);
        EXPECT_EQ(histories(), "sheet 0/0 tile 1/0");
        const FileIdentity& f = document.tile_file;
        EXPECT_STREQ(f.path, path.c_str());
        EXPECT_EQ(std::string(f.folder), dir.path + "/");
        EXPECT_EQ(f.width, k.w);
        EXPECT_EQ(f.height, k.h);
        EXPECT_EQ(f.reader, k.reader);
        EXPECT_EQ(f.save_direct, k.save_direct);
        EXPECT_EQ(DOCUMENT_TILE_SAVES_DIRECTLY(), k.direct);
        EXPECT_EQ(document.sheet_file.path[0], 0);  // the sheet's file is another matter
    }
}

// A 48 x 24 file opened into the 64 x 64 sheet: painted inside the file's area it is saved at
// its own size, every other pixel as it was; painted outside, it no longer fits.
TEST_F(DocumentFiles, AFileKeepsItsOwnSizeWhileTheSheetHoldsNothingOutsideIt) {
    const std::vector<uint8_t> image = noise_image(48, 24, 31);
    const std::string path = dir.file("set.png");
    ASSERT_TRUE(write_png(path, 48, 24, image));
    unsigned changes = 0;
    ASSERT_EQ(DOCUMENT_OPEN_SHEET(path.c_str(), 1, &changes), 1);
    command(changes);
    ASSERT_EQ(document.sheet.width, 64);
    EXPECT_EQ(DOCUMENT_FILE_FIT(document.sheet_file, document.sheet), FILE_FITS);
    paint_tile(0x11);  // the tile at (0, 0), inside the file's area
    ASSERT_EQ(DOCUMENT_SAVE_SHEET(path.c_str(), 48, 24, &changes), 1);
    int w = 0, h = 0;
    command(changes);
    EXPECT_EQ(document.modified, 0);
    std::vector<uint8_t> expected = image;
    for (int y = 0; y < 16; y++) memset(&expected[(size_t)y * 48 * 4], 0x11, 16 * 4);
    EXPECT_EQ(png_pixels(path, &w, &h), expected);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(document.sheet_file.width, 48);

    // Growing the sheet adds margin of the same colour: still the file's size.
    command(DOCUMENT_SET_SHEET_SIZE(128));
    EXPECT_EQ(DOCUMENT_FILE_FIT(document.sheet_file, document.sheet), FILE_FITS);
    // A pixel just outside the file's area, right of it or below it, is a change the file lacks.
    for (const int at : {0, 1}) {
        const int x = at ? 5 : 48, y = at ? 24 : 3;
        uint8_t* p = pixel(*DOCUMENT_SHEET(), x, y);
        const uint8_t keep = p[0];
        p[0] ^= 0x80;
        EXPECT_EQ(DOCUMENT_FILE_FIT(document.sheet_file, document.sheet), FILE_PAINTED_OUTSIDE) << x << "," << y;
        p[0] = keep;
    }
    // Cropped below the file's width, the sheet no longer holds the whole file.
    command(DOCUMENT_SET_SHEET_SIZE(64));
    command(DOCUMENT_SET_TILE_SIZE(16));
    ASSERT_TRUE(write_png(path, 80, 24, noise_image(80, 24, 2)));
    ASSERT_EQ(DOCUMENT_OPEN_SHEET(path.c_str(), 1, &changes), 1);
    command(changes);
    ASSERT_EQ(document.sheet.width, 128);
    command(DOCUMENT_SET_SHEET_SIZE(64));
    EXPECT_EQ(DOCUMENT_FILE_FIT(document.sheet_file, document.sheet), FILE_LARGER);
    EXPECT_EQ(DOCUMENT_SHEET_SAVES_DIRECTLY(), 0);
    EXPECT_EQ(DOCUMENT_LOSS_IF_REPLACED(document.sheet_file, document.sheet, path.c_str(), "sheet"),
              "The file is 80x24; the sheet holds only its top-left 64x24, and the rest would be lost.");
    EXPECT_EQ(DOCUMENT_LOSS_IF_REPLACED(document.sheet_file, document.sheet, dir.file("other.png").c_str(), "sheet"),
              "");
}

// Undo of an Open brings back the file of the sheet before it with its pixels, and Redo the
// opened file again: a Save after the Undo writes the first file, never the second.
TEST_F(DocumentFiles, TheSheetsFileTravelsWithItsPixelsThroughTheHistory) {
    const std::string a = dir.file("a.png"), b = dir.file("b.png");
    ASSERT_TRUE(write_png(a, 64, 64, noise_image(64, 64, 1)));
    ASSERT_TRUE(write_png(b, 40, 64, noise_image(40, 64, 2)));
    unsigned changes = 0;
    ASSERT_EQ(DOCUMENT_OPEN_SHEET(a.c_str(), 1, &changes), 1);
    command(changes);
    paint_tile(0x11);
    const std::vector<uint8_t> edited_a = pixels(document.sheet);
    ASSERT_EQ(DOCUMENT_OPEN_SHEET(b.c_str(), 1, &changes), 1);
    command(changes);
    EXPECT_STREQ(document.sheet_file.path, b.c_str());
    EXPECT_EQ(document.sheet_file.width, 40);

    undo_sheet();
    EXPECT_EQ(pixels(document.sheet), edited_a);
    EXPECT_STREQ(document.sheet_file.path, a.c_str());
    EXPECT_EQ(document.sheet_file.width, 64);
    EXPECT_EQ(document.modified, 1);
    int w = 0, h = 0;
    ASSERT_EQ(DOCUMENT_SAVE_SHEET(document.sheet_file.path, 64, 64, &changes), 1);
    EXPECT_EQ(png_pixels(a, &w, &h), edited_a);
    EXPECT_EQ(png_pixels(b, &w, &h), noise_image(40, 64, 2));

    redo_sheet();
    EXPECT_STREQ(document.sheet_file.path, b.c_str());
    EXPECT_EQ(document.sheet_file.width, 40);
    undo_sheet();  // the identity saved since is the one that comes back
    EXPECT_STREQ(document.sheet_file.path, a.c_str());
    EXPECT_EQ(document.sheet_file.reader, 0);  // written, not read, last
    // New and a size change keep the file too; a scale does not touch it.
    command(DOCUMENT_SCALE_SHEET(2));
    undo_sheet();
    EXPECT_STREQ(document.sheet_file.path, a.c_str());
    command(DOCUMENT_NEW_SHEET());
    EXPECT_EQ(document.sheet_file.named, 0);
    undo_sheet();
    EXPECT_EQ(document.sheet_file.named, 1);
    EXPECT_STREQ(document.sheet_file.path, a.c_str());
}

// Undo of a tile's Open gives the tile its earlier file back.
TEST_F(DocumentFiles, TheTilesFileTravelsWithItsPixelsThroughTheHistory) {
    unsigned changes = 0;
    const std::string first = dir.file("first.png"), second = dir.file("second.png");
    ASSERT_TRUE(write_png(first, 16, 16, noise_image(16, 16, 3)));
    ASSERT_TRUE(write_png(second, 8, 8, noise_image(8, 8, 4)));
    ASSERT_EQ(DOCUMENT_OPEN_TILE(first.c_str(), &changes), 1);
    command(changes);
    ASSERT_EQ(DOCUMENT_OPEN_TILE(second.c_str(), &changes), 1);
    command(changes);
    undo_tile();
    EXPECT_STREQ(document.tile_file.path, first.c_str());
    EXPECT_EQ(document.tile_file.width, 16);
    redo_tile();
    EXPECT_STREQ(document.tile_file.path, second.c_str());
    undo_tile();
    undo_tile();
    EXPECT_EQ(document.tile_file.named, 0);
}

// A relative name is kept with the working folder in front: the folder is a real one.
TEST_F(DocumentFiles, ARelativeNameKeepsItsFolder) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    ASSERT_TRUE(write_png("rel.png", 64, 64, noise_image(64, 64, 5)));
    unsigned changes = 0;
    const int opened = DOCUMENT_OPEN_SHEET("rel.png", 1, &changes);
    EXPECT_EQ(chdir(here), 0);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(std::string(document.sheet_file.path), dir.file("rel.png"));
    EXPECT_EQ(std::string(document.sheet_file.folder), dir.path + "/");
}

// A write that fails to another file leaves the sheet unsaved, even when it was saved before:
// the name now is a file that does not hold it.
TEST_F(DocumentFiles, AFailedSaveToAnotherFileMarksTheSheetUnsaved) {
    unsigned changes = 0;
    ASSERT_EQ(save_whole_sheet(dir.file("sheet.png").c_str(), &changes), 1);
    command(changes);
    ASSERT_EQ(document.modified, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_whole_sheet(dir.file("missing/other.png").c_str(), &changes), 0);
    EXPECT_TRUE(one_failure_line(testing::internal::GetCapturedStderr()));
    command(changes);
    EXPECT_EQ(document.modified, 1);
}

TEST_F(DocumentFiles, SaveTileWritesAllFourChannelsAndMakesItTheTilesFile) {
    command(DOCUMENT_EDIT_TILE([](Canvas* c) { fill_noise(c->data, (size_t)c->width * c->height * 4, 21); }));
    unsigned changes = 0;
    ASSERT_EQ(save_whole_sheet(dir.file("sheet.png").c_str(), &changes), 1);
    command(changes);
    const std::string path = dir.file("tile.png");
    changes = 1;
    ASSERT_EQ(save_whole_tile(path.c_str(), &changes), 1);
    EXPECT_EQ(changes, 0u);  // not the sheet's file
    EXPECT_EQ(document.modified, 0);
    expect_png_holds(path, document.tile);
    const FileIdentity& f = document.tile_file;
    EXPECT_STREQ(f.path, path.c_str());
    EXPECT_EQ(f.save_direct, 1);
    EXPECT_EQ(f.width, 16);
    EXPECT_EQ(f.reader, 0);
    EXPECT_EQ(DOCUMENT_TILE_SAVES_DIRECTLY(), 1);
    command(DOCUMENT_SET_TILE_SIZE(32));
    EXPECT_EQ(DOCUMENT_TILE_SAVES_DIRECTLY(), 1);  // the file fits in the larger tile
    command(DOCUMENT_SET_TILE_SIZE(8));
    EXPECT_EQ(DOCUMENT_TILE_SAVES_DIRECTLY(), 0);  // the file holds more than the tile

    // Over the sheet's own file: the sheet is no longer saved anywhere.
    ASSERT_EQ(save_whole_tile(dir.file("sheet.png").c_str(), &changes), 1);
    EXPECT_EQ(command(changes), CHANGE_SHEET_STATUS);
    EXPECT_EQ(document.modified, 1);
}

// ---- The sheet's size, the tile's place, the clipboard

TEST_F(DocumentCommands, SheetSizeChangesOnlyWhenTheTileFits) {
    struct Case { int sheet, tile, size; unsigned result; };
    const unsigned resized =
        CHANGE_SHEET_SIZE | CHANGE_SHEET_PIXELS | CHANGE_TILE_PLACE | CHANGE_MODIFIED | CHANGE_EDITOR_STATUS;
    const Case cases[] = {
        {128, 128, 64, 0},  // the tile would not fit
        {128, 64, 64, resized},
        {64, 16, 128, resized},
        {64, 16, 64, 0},    // the size it has
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.sheet) + " with a tile of " + std::to_string(k.tile) + " to " +
                     std::to_string(k.size));
        TearDown();
        SetUp();
        if (k.sheet != 64) command(DOCUMENT_SET_SHEET_SIZE(k.sheet));
        command(DOCUMENT_SET_TILE_SIZE(k.tile));
        ASSERT_EQ(document.tile.width, k.tile);
        place_tile(k.sheet - k.tile, 0);
        const Snapshot before = Snapshot::take();
        testing::internal::CaptureStderr();
        EXPECT_EQ(command(DOCUMENT_SET_SHEET_SIZE(k.size)), k.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        if (!k.result) {
            before.expect_same();
            continue;
        }
        EXPECT_EQ(document.sheet.width, k.size);
        EXPECT_EQ(document.sheet.height, k.size);
        EXPECT_EQ(document.tile.x, 0);
        EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
        // The overlap is kept, a grown sheet's new part is the background.
        for (int y = 0; y < k.size; y++)
            for (int x = 0; x < k.size; x++) {
                const uint8_t* want = x < k.sheet && y < k.sheet ? &before.sheet[((size_t)y * k.sheet + x) * 4]
                                                                  : shared.background;
                ASSERT_EQ(memcmp(pixel(document.sheet, x, y), want, 4), 0) << x << "," << y;
            }
        EXPECT_EQ(document.sheet_undo.count, 1 + (k.sheet != 64));
        // Undone with the tile in the far corner: a tile the old sheet cannot hold goes to the
        // top-left cell.
        const int corner = k.size - k.tile;
        place_tile(corner, corner);
        const bool outside = k.size > k.sheet;
        EXPECT_EQ(undo_sheet(), CHANGE_SHEET_PIXELS | CHANGE_MODIFIED | CHANGE_SHEET_HISTORY_STEP |
                                    CHANGE_EDITOR_STATUS | CHANGE_SHEET_SIZE | (outside ? CHANGE_TILE_PLACE : 0u));
        EXPECT_EQ(document.sheet.width, k.sheet);
        EXPECT_EQ(pixels(document.sheet), before.sheet);
        EXPECT_EQ(document.tile.x, outside ? 0 : corner);
        EXPECT_EQ(document.tile.y, outside ? 0 : corner);
        EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
    }
}

TEST_F(DocumentCommands, MovingTheTileByOneStaysInsideTheSheet) {
    // index: the tile's number after a move (cells counted row by row).
    struct Case { int tile, x, y, dx, dy; int moves, to_x, to_y, index; };
    const Case cases[] = {
        {16, 0, 0, -1, 0, 0, 0, 0, 0},     {16, 0, 0, 0, -1, 0, 0, 0, 0},
        {16, 48, 48, 1, 0, 0, 48, 48, 0},  {16, 48, 48, 0, 1, 0, 48, 48, 0},
        {16, 0, 0, 1, 0, 1, 16, 0, 1},     {16, 48, 48, -1, -1, 1, 32, 32, 10},
        {16, 0, 16, 0, 1, 1, 0, 32, 8},
        {16, 5, 3, 1, 0, 1, 16, 0, 1},     // a freely placed tile lands on a cell
        {24, 24, 0, 1, 0, 1, 40, 0, 2},    // the last cell sticks out: pulled back inside
        {24, 40, 0, 1, 0, 0, 40, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.tile) + " at " + std::to_string(k.x) + "," + std::to_string(k.y) + " by " +
                     std::to_string(k.dx) + "," + std::to_string(k.dy));
        TearDown();
        SetUp();
        command(DOCUMENT_SET_TILE_SIZE(k.tile));
        place_tile(k.x, k.y);
        EXPECT_EQ(command(DOCUMENT_MOVE_TILE_BY(k.dx, k.dy)), k.moves ? CHANGE_TILE_PLACE : 0u);
        EXPECT_EQ(document.tile.x, k.to_x);
        EXPECT_EQ(document.tile.y, k.to_y);
        EXPECT_LE(document.tile.x + document.tile.width, document.sheet.width);
        EXPECT_LE(document.tile.y + document.tile.height, document.sheet.height);
        if (k.moves) {
            EXPECT_EQ(document.tile.tile_index, k.index);
            EXPECT_EQ(sheet_under_tile(), pixels(document.tile));
        }
    }
}

TEST_F(DocumentCommands, PasteTakesOnlyTheViewModesChannels) {
    struct Case { int mode; int first, end; };
    const Case cases[] = {{RGB, 0, 3}, {ALPHA, 3, 4}, {RGBA, 0, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        TearDown();
        SetUp();
        place_tile(16, 0);
        const std::vector<uint8_t> copied = pixels(document.tile);
        ASSERT_EQ(DOCUMENT_COPY_TILE(), 1);
        command(DOCUMENT_EDIT_TILE([](Canvas* c) { fill_noise(c->data, (size_t)c->width * c->height * 4, 99); }));
        const std::vector<uint8_t> other = pixels(document.tile);
        DOCUMENT_TILE()->view_mode = k.mode;
        EXPECT_EQ(command(DOCUMENT_PASTE_TILE()), CHANGE_TILE_PIXELS | CHANGE_MODIFIED | CHANGE_EDITOR_STATUS);
        std::vector<uint8_t> expected = other;
        for (size_t i = 0; i < expected.size(); i += 4)
            for (int c = k.first; c < k.end; c++) expected[i + c] = copied[i + c];
        EXPECT_EQ(pixels(document.tile), expected);
        EXPECT_EQ(sheet_under_tile(), expected);
        EXPECT_EQ(histories(), "sheet 0/0 tile 2/0");
        undo_tile();
        EXPECT_EQ(pixels(document.tile), other);
    }
}

TEST_F(DocumentCommands, PasteNeedsAClipboardOfTheTilesSize) {
    EXPECT_EQ(DOCUMENT_PASTE_TILE(), 0u);  // nothing copied yet
    ASSERT_EQ(DOCUMENT_COPY_TILE(), 1);
    command(DOCUMENT_SET_TILE_SIZE(8));
    const Snapshot before = Snapshot::take();
    EXPECT_EQ(DOCUMENT_PASTE_TILE(), 0u);
    before.expect_same();
}

// The settings the configuration file holds reach the document's values and come back.
TEST_F(DocumentCommands, SettingsBindToTheDocumentsValues) {
    size_t count = 0;
    const PrefsBinding* settings = DOCUMENT_SETTINGS(&count);
    Preferences prefs;
    memset(&prefs, 0, sizeof prefs);  // the bytes after a path's end are compared too
    PREFS_DEFAULTS(&prefs);
    prefs.memory_size[0] = prefs.memory_size[1] = 256;
    prefs.editor_size[0] = prefs.editor_size[1] = 32;
    prefs.memory_grid_size[0] = 8;
    prefs.memory_grid_size[1] = 4;
    prefs.memory_undo_depth = 3;
    prefs.editor_view_mode = ALPHA;
    prefs.palette_fg_color[1] = 77;
    snprintf(prefs.editor_file_path, sizeof prefs.editor_file_path, "%s/", dir.path.c_str());
    PREFS_DISTRIBUTE(settings, count, &prefs);
    EXPECT_EQ(document.sheet.width, 256);
    EXPECT_EQ(document.sheet.height, 256);
    EXPECT_EQ(document.tile.width, 32);
    EXPECT_EQ(document.grid_w, 8);
    EXPECT_EQ(document.grid_h, 4);
    EXPECT_EQ(document.sheet_undo_depth, 3);
    EXPECT_EQ(document.tile.view_mode, ALPHA);
    EXPECT_EQ(shared.foreground[1], 77);
    EXPECT_EQ(std::string(document.tile_file.folder), dir.path + "/");
    Preferences back;
    memset(&back, 0, sizeof back);
    PREFS_DEFAULTS(&back);
    PREFS_COLLECT(settings, count, &back);
    EXPECT_EQ(memcmp(&back, &prefs, sizeof prefs), 0);
}

}  // namespace
