// Painting in the map of the sheet's tiles through the document: points reach the tiles their
// cells show on the sheet, a stroke over several tiles is one step of the sheet's history,
// and the Editor's tile stays equal to the sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/report.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "canvas/tile_map.h"
#include "document/document.h"
#include "document/map_paint.h"
#include "ops/draw.h"
#include "support/noise.h"
#include "support/test_canvas.h"

namespace {

void settle(unsigned changes) {
    const Canvas& t = document.tile;
    DOCUMENT_SETTLE(CHANGE_PLAN(changes, nullptr, t.width, t.height, 1, 1));
}

std::vector<uint8_t> pixels(const Canvas& c) { return {c.data, c.data + (size_t)c.width * c.height * 4}; }
const uint8_t* sheet_px(int x, int y) { return document.sheet.data + ((size_t)y * document.sheet.width + x) * 4; }

// The tile's pixels equal the sheet's where it lies.
void expect_tile_matches_sheet() {
    const Canvas& t = document.tile;
    for (int y = 0; y < t.height; y++)
        ASSERT_EQ(0, memcmp(t.data + (size_t)y * t.width * 4, sheet_px(t.x, t.y + y), (size_t)t.width * 4)) << "row " << y;
}

// A 64 x 64 sheet of noise, a 16 x 16 tile on cell 5 (16, 16), and a 3 x 3 map of 16 x 16
// tiles: 0 1 2 / 5 5 9 / 0 0 0.
class MapPaint : public ::testing::Test {
protected:
    TileMap map;
    MapStroke stroke;
    const uint8_t red[4] = {255, 0, 0, 255};

    void SetUp() override {
        SHARED_DEFAULTS();
        shared.snap_to_grid = 1;
        DOCUMENT_DEFAULTS();
        DOCUMENT_SHEET()->width = DOCUMENT_SHEET()->height = 64;
        DOCUMENT_SHEET()->zoom = 1;
        DOCUMENT_TILE()->zoom = 1;
        DOCUMENT_INIT_HISTORY();
        DOCUMENT_ALLOCATE();
        ASSERT_NE(document.sheet.data, nullptr);
        fill_noise(DOCUMENT_SHEET()->data, (size_t)64 * 64 * 4, 23);
        DOCUMENT_MOVE_TILE_SNAPPED(16, 16);
        settle(CHANGE_SHEET_PIXELS | CHANGE_TILE_PLACE);
        ASSERT_EQ(document.tile.tile_index, 5);
        TILE_MAP_INIT(3, 3, 16, 16, 0, &map);
        const int cells[9] = {0, 1, 2, 5, 5, 9, 0, 0, 0};
        memcpy(map.cells, cells, sizeof cells);
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_FORGET_FAIL();
    }
    void TearDown() override {
        DOCUMENT_FREE();
        SHARED_DEFAULTS();
    }

    // A pen stroke along the plane's line from (x0, y0) to (x1, y1), each point a step, its
    // changes settled as the notice would.
    unsigned stroke_line(int x0, int y0, int x1, int y1, std::vector<MapDamage>* steps = nullptr) {
        DOCUMENT_MAP_BEGIN_STROKE(&stroke);
        COMMON_WALK_LINE(x0, y0, x1, y1, [&](int x, int y) {
            DOCUMENT_MAP_PLOT(x, y, red, &map, &stroke);
            if (steps) steps->insert(steps->end(), stroke.step, stroke.step + stroke.step_count);
            TileRect damage{};
            const unsigned step = DOCUMENT_MAP_STEP_CHANGES(&stroke, &damage);
            if (step) DOCUMENT_SETTLE(CHANGE_PLAN(step, &damage, 16, 16, 1, 1));
        });
        const unsigned changes = DOCUMENT_MAP_END_STROKE(&stroke);
        settle(changes);
        return changes;
    }
};

TEST_F(MapPaint, AStrokeAcrossTwoCellsPaintsBothTilesAsOneUndoStep) {
    const std::vector<uint8_t> before = pixels(document.sheet);
    const int undo_before = document.sheet_undo.count;
    // Row 4 of the plane, from x 10 (cell 0, tile 0) to x 20 (cell 1, tile 1).
    const unsigned changes = stroke_line(10, 4, 20, 4);
    EXPECT_EQ(changes, (unsigned)(CHANGE_SHEET_PIXELS | CHANGE_MODIFIED));
    // Tile 0 pixels 10..15 and tile 1 pixels 0..4 of row 4 (tile 1 begins at sheet x 16),
    // nothing else.
    std::vector<uint8_t> expected = before;
    for (int x = 10; x <= 15; x++) memcpy(&expected[((size_t)4 * 64 + x) * 4], red, 4);
    for (int x = 16; x <= 20; x++) memcpy(&expected[((size_t)4 * 64 + x) * 4], red, 4);
    EXPECT_EQ(pixels(document.sheet), expected);
    EXPECT_EQ(document.sheet_undo.count, undo_before + 1);
    EXPECT_EQ(stroke.damage_count, 2);
    // One Undo of the sheet takes both tiles back; Redo brings both again.
    settle(DOCUMENT_STEP_SHEET_HISTORY(0));
    EXPECT_EQ(pixels(document.sheet), before);
    settle(DOCUMENT_STEP_SHEET_HISTORY(1));
    EXPECT_EQ(pixels(document.sheet), expected);
}

TEST_F(MapPaint, EveryCellOfAPaintedTileShowsTheChangeAndTheEditorsTileFollows) {
    // Cells (0, 1) and (1, 1) both show tile 5, the Editor's. A point in the second one,
    // plane (16 + 3, 16 + 7), paints tile 5 pixel (3, 7).
    const unsigned changes = stroke_line(19, 23, 19, 23);
    EXPECT_TRUE(changes & CHANGE_SHEET_PIXELS);
    EXPECT_EQ(0, memcmp(sheet_px(16 + 3, 16 + 7), red, 4));
    expect_tile_matches_sheet();
    EXPECT_EQ(0, memcmp(document.tile.data + ((size_t)7 * 16 + 3) * 4, red, 4));
    // The composed plane shows the change in both cells.
    OwnedCanvas plane(48, 48);
    TILE_MAP_COMPOSE_RECT(0, 0, 48, 48, &map, &document.sheet, plane.get());
    EXPECT_EQ(0, memcmp(plane.px(3, 16 + 7), red, 4));
    EXPECT_EQ(0, memcmp(plane.px(16 + 3, 16 + 7), red, 4));
}

TEST_F(MapPaint, StepsReportTheEditorsDamageAndEachTilesRectangle) {
    // Down plane column 20 from row 10 (cell (1, 0), tile 1) to row 20 (cell (1, 1), tile 5).
    DOCUMENT_MAP_BEGIN_STROKE(&stroke);
    TileRect editor{};
    std::vector<unsigned> step_changes;
    for (int y = 10; y <= 20; y++) {
        DOCUMENT_MAP_PLOT(20, y, red, &map, &stroke);
        step_changes.push_back(DOCUMENT_MAP_STEP_CHANGES(&stroke, &editor));
    }
    // Rows 10..15 are tile 1's (not the Editor's); rows 16..20 are tile 5's, the Editor's.
    for (int i = 0; i < 11; i++) EXPECT_EQ(step_changes[(size_t)i], i < 6 ? 0u : (unsigned)CHANGE_TILE_STROKE) << i;
    EXPECT_EQ(editor.x, 4);
    EXPECT_EQ(editor.y, 4);
    EXPECT_EQ(editor.w, 1);
    EXPECT_EQ(editor.h, 1);
    ASSERT_EQ(stroke.damage_count, 2);
    EXPECT_EQ(stroke.damage[0].tile, 1);
    EXPECT_EQ(stroke.damage[0].rect.x, 4);
    EXPECT_EQ(stroke.damage[0].rect.y, 10);
    EXPECT_EQ(stroke.damage[0].rect.w, 1);
    EXPECT_EQ(stroke.damage[0].rect.h, 6);
    EXPECT_EQ(stroke.damage[1].tile, 5);
    EXPECT_EQ(stroke.damage[1].rect.y, 0);
    EXPECT_EQ(stroke.damage[1].rect.h, 5);
    EXPECT_TRUE(DOCUMENT_MAP_END_STROKE(&stroke) & CHANGE_SHEET_PIXELS);
}

TEST_F(MapPaint, NothingIsWrittenOrSnapshottedThatDoesNotReachTheSheet) {
    const std::vector<uint8_t> before = pixels(document.sheet);
    const int undo_before = document.sheet_undo.count;
    struct Case { const char* what; int tile, plot_mode; bool begun; };
    const Case cases[] = {
        {"a tile beyond the sheet", 16, PLOT_PIXEL, true},
        {"a rubber band's view mode", 0, PLOT_VIEW_BLOCK, true},
        {"no stroke begun", 0, PLOT_PIXEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TILE_MAP_FILL(c.tile, &map);
        COMMON_SET_PLOT_MODE(c.plot_mode);
        memset(&stroke, 0, sizeof stroke);
        if (c.begun) DOCUMENT_MAP_BEGIN_STROKE(&stroke);
        DOCUMENT_MAP_PLOT(5, 5, red, &map, &stroke);
        EXPECT_EQ(DOCUMENT_MAP_STEP_CHANGES(&stroke, nullptr), 0u);
        EXPECT_EQ(DOCUMENT_MAP_END_STROKE(&stroke), 0u);
        EXPECT_EQ(pixels(document.sheet), before);
        EXPECT_EQ(document.sheet_undo.count, undo_before);
    }
}

TEST_F(MapPaint, TheEditorsViewModeChoosesTheChannelsAndInvertWorks) {
    struct Case { int view_mode, plot_mode; };
    for (const Case c : {Case{RGB, PLOT_PIXEL}, Case{ALPHA, PLOT_PIXEL}, Case{RGBA, PLOT_INVERT_PIXEL}}) {
        SCOPED_TRACE(testing::Message() << "view mode " << c.view_mode << ", plot mode " << c.plot_mode);
        DOCUMENT_TILE()->view_mode = c.view_mode;
        uint8_t old[4];
        memcpy(old, sheet_px(33, 1), 4);  // tile 2, pixel (1, 1): plane (33, 1)
        COMMON_SET_PLOT_MODE(c.plot_mode);
        const uint8_t colour[4] = {10, 20, 30, 40};
        DOCUMENT_MAP_BEGIN_STROKE(&stroke);
        DOCUMENT_MAP_PLOT(33, 1, colour, &map, &stroke);
        settle(DOCUMENT_MAP_END_STROKE(&stroke));
        const uint8_t* now = sheet_px(33, 1);
        for (int ch = 0; ch < 4; ch++) {
            const ChannelSpan span = COMMON_VIEW_CHANNELS(c.view_mode);
            const bool selected = ch >= span.first && ch < span.end;
            const int want = !selected ? old[ch] : c.plot_mode == PLOT_INVERT_PIXEL ? 255 - old[ch] : colour[ch];
            EXPECT_EQ(now[ch], want) << "channel " << ch;
        }
    }
}

TEST_F(MapPaint, APixelAToolWorkedOnInTheComposedPlaneReachesItsTile) {
    OwnedCanvas plane(48, 48);
    TILE_MAP_COMPOSE_RECT(0, 0, 48, 48, &map, &document.sheet, plane.get());
    const int undo_before = document.sheet_undo.count;
    // A pixel the tool left alone costs no snapshot.
    DOCUMENT_MAP_BEGIN_STROKE(&stroke);
    DOCUMENT_MAP_TAKE_PIXEL(40, 20, plane.get(), &map, &stroke);
    EXPECT_EQ(DOCUMENT_MAP_END_STROKE(&stroke), 0u);
    EXPECT_EQ(document.sheet_undo.count, undo_before);
    // A changed one goes whole (all four channels, whatever the view mode) to tile 9's pixel.
    DOCUMENT_TILE()->view_mode = RGB;
    const uint8_t blurred[4] = {1, 2, 3, 4};
    memcpy(plane.px(40, 20), blurred, 4);  // cell (2, 1): tile 9, pixel (8, 4)
    DOCUMENT_MAP_BEGIN_STROKE(&stroke);
    DOCUMENT_MAP_TAKE_PIXEL(40, 20, plane.get(), &map, &stroke);
    EXPECT_TRUE(DOCUMENT_MAP_END_STROKE(&stroke) & CHANGE_SHEET_PIXELS);
    EXPECT_EQ(0, memcmp(sheet_px(16 + 8, 32 + 4), blurred, 4));
    EXPECT_EQ(document.sheet_undo.count, undo_before + 1);
}

TEST_F(MapPaint, WithoutMemoryForTheSnapshotTheStrokePaintsNothingAndSaysWhy) {
    const std::vector<uint8_t> before = pixels(document.sheet);
    unsigned changes;
    {
        FailAllocations fail(64 * 64 * 4);  // the sheet's snapshot
        changes = stroke_line(0, 0, 40, 0);
    }
    EXPECT_EQ(changes, 0u);
    EXPECT_EQ(pixels(document.sheet), before);
    EXPECT_STREQ(COMMON_LAST_FAIL(), "UNDO_PUSH: Out of memory error.");
    expect_tile_matches_sheet();
}

TEST_F(MapPaint, TheEditorsUnsettledPixelsReachTheSheetBeforeTheSnapshot) {
    // An Editor edit whose pixels the sheet has not received yet (a stroke in progress there).
    memset(DOCUMENT_TILE()->data, 7, 16 * 4);
    stroke_line(0, 40, 0, 40);  // tile 0: not the Editor's
    expect_tile_matches_sheet();
    // Undo of the map stroke keeps the Editor's pixels: they were in the sheet before it.
    settle(DOCUMENT_STEP_SHEET_HISTORY(0));
    for (int x = 0; x < 16; x++) EXPECT_EQ(sheet_px(16 + x, 16)[0], 7) << x;
}

TEST(MapDamage, ATilesDamageShowsInEveryCellThatShowsIt) {
    TileMap m;
    TILE_MAP_INIT(3, 2, 16, 8, 4, &m);  // 4 4 4 / 4 4 4, then 7 in two cells
    m.cells[1] = m.cells[5] = 7;
    TileRect rects[TILE_MAP_MAX_CELLS];
    struct Case { MapDamage damage; std::vector<std::vector<int>> expected; };
    const Case cases[] = {
        {{7, {2, 3, 4, 1}}, {{18, 3, 4, 1}, {34, 11, 4, 1}}},
        {{4, {0, 0, 16, 8}}, {{0, 0, 16, 8}, {32, 0, 16, 8}, {0, 8, 16, 8}, {16, 8, 16, 8}}},
        {{7, {14, 6, 9, 9}}, {{30, 6, 2, 2}, {46, 14, 2, 2}}},  // clipped to the tile
        {{9, {0, 0, 1, 1}}, {}},                                 // no cell shows it
        {{7, {0, 0, 0, 5}}, {}},                                 // nothing damaged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.damage.tile << " at " << c.damage.rect.x);
        const int n = MAP_DAMAGE_PLANE_RECTS(&m, c.damage, rects);
        std::vector<std::vector<int>> got;
        for (int i = 0; i < n; i++) got.push_back({rects[i].x, rects[i].y, rects[i].w, rects[i].h});
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
