// The join meter on constructed tiles: worked ratios for a pair of different tiles each way,
// a tile beside itself giving the seam meter's own wrap ratio, the edges that stand out, the
// pairs measured once, and the worst pair's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/shared.h"
#include "canvas/tile_map.h"
#include "ops/map_joins.h"
#include "ops/seams.h"
#include "support/test_canvas.h"

namespace {

// A 16 x 8 sheet of 4 x 4 tiles (4 across, 2 down). Tile 3 (at 12, 0) has red 10 x and
// green 10 y; tile 5 (at 4, 4) red 100 + 10 x and the same green. Inside either tile each
// column line sums 4 x 10 = 40 and the wrap 4 x 30 = 120 (median 40), rows alike.
struct PairSheet {
    OwnedCanvas sheet{16, 8, 1, RGBA, 0xFF000000u};
    PairSheet() {
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                uint8_t* a = sheet.px(12 + x, y);
                uint8_t* b = sheet.px(4 + x, 4 + y);
                a[0] = (uint8_t)(10 * x);
                b[0] = (uint8_t)(100 + 10 * x);
                a[1] = b[1] = (uint8_t)(10 * y);
            }
    }
};

TEST(MapJoins, WorkedRatiosOfTwoDifferentTilesEachWay) {
    PairSheet s;
    TileMap map;
    TILE_MAP_INIT(2, 1, 4, 4, 3, &map);
    map.cells[1] = 5;  // 3 5, wrapping back to 3
    MapJoins j;
    ASSERT_EQ(MAP_JOINS_MEASURE(&map, s.sheet.get(), RGBA, &j), 1);
    // 3 | 5: red 30 against 100, 4 rows of 70 = 280 over 40. 5 | 3 (the wrap): 130 against 0.
    EXPECT_DOUBLE_EQ(j.right[0], 7.0);
    EXPECT_DOUBLE_EQ(j.right[1], 13.0);
    // One row of cells: each cell is below itself, the tile's own wrap line, 120 over 40.
    EXPECT_DOUBLE_EQ(j.below[0], 3.0);
    EXPECT_DOUBLE_EQ(j.below[1], 3.0);
    EXPECT_DOUBLE_EQ(j.worst, 13.0);
    EXPECT_EQ(j.worst_first, 5);
    EXPECT_EQ(j.worst_second, 3);
    EXPECT_EQ(j.worst_across, 1);
    EXPECT_EQ(j.worst_column, 1);
    EXPECT_EQ(j.worst_row, 0);
    EXPECT_EQ(j.pairs, 4);
    char text[64];
    EXPECT_STREQ(MAP_JOINS_TEXT(&j, text, sizeof text), "tile 5 | tile 3 across: 13.00");

    // Stacked: 3 over 5 is red 100 more and green 30 against 0 on each of 4 pixels: 520 / 40.
    TILE_MAP_INIT(1, 2, 4, 4, 3, &map);
    map.cells[1] = 5;
    ASSERT_EQ(MAP_JOINS_MEASURE(&map, s.sheet.get(), RGBA, &j), 1);
    EXPECT_DOUBLE_EQ(j.below[0], 13.0);
    EXPECT_DOUBLE_EQ(j.right[0], 3.0);
    EXPECT_STREQ(MAP_JOINS_TEXT(&j, text, sizeof text), "tile 3 | tile 5 down: 13.00");
    // In the alpha channel alone nothing changes anywhere: every edge is as smooth as inside.
    ASSERT_EQ(MAP_JOINS_MEASURE(&map, s.sheet.get(), ALPHA, &j), 1);
    EXPECT_DOUBLE_EQ(j.worst, 1.0);
    EXPECT_EQ(j.below_stands_out[0] + j.right_stands_out[0], 0);
    // A text cut short stays a terminated string.
    char small[8];
    EXPECT_STREQ(MAP_JOINS_TEXT(&j, small, sizeof small), "tile 3 ");
}

TEST(MapJoins, ATileBesideItselfGivesTheSeamMetersWrapRatio) {
    // Noise tiles of several shapes, on a sheet holding two of them; every view mode.
    for (int mode : {RGBA, RGB, ALPHA}) {
        for (int side : {3, 8, 16}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", side " << side);
            OwnedCanvas sheet(side * 2, side);
            sheet.noise((uint32_t)(side * 7 + mode));
            OwnedCanvas tile(side, side, 1, mode);
            for (int y = 0; y < side; y++) memcpy(tile.px(0, y), sheet.px(side, y), (size_t)side * 4);
            std::vector<double> columns((size_t)side), rows((size_t)side);
            COMMON_SEAM_LINES(tile.get(), mode, columns.data(), rows.data());
            TileMap map;
            TILE_MAP_INIT(3, 3, side, side, 1, &map);
            MapJoins j;
            ASSERT_EQ(MAP_JOINS_MEASURE(&map, sheet.get(), mode, &j), 1);
            for (int i = 0; i < 9; i++) {
                EXPECT_DOUBLE_EQ(j.right[i], columns[(size_t)side - 1]);
                EXPECT_DOUBLE_EQ(j.below[i], rows[(size_t)side - 1]);
                EXPECT_EQ(j.right_stands_out[i], columns[(size_t)side - 1] > SEAM_LINE_STANDS_OUT);
            }
            EXPECT_EQ(j.pairs, 2);  // one tile, across and down
        }
    }
}

TEST(MapJoins, EdgesThatStandOutAreMarkedWhereverTheirPairMeets) {
    // A smooth tile (a gentle ramp that wraps in small steps) and a tile of another colour:
    // only the edges between the two stand out.
    OwnedCanvas sheet(16, 8, 1, RGBA, 0xFF000000u);
    const int ramp[8] = {0, 2, 4, 6, 8, 6, 4, 2};  // every line, wrap included, a step of 2
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            sheet.px(x, y)[0] = (uint8_t)(100 + ramp[x] + ramp[y]);
            sheet.px(8 + x, y)[0] = (uint8_t)(200 + ramp[x] + ramp[y]);
        }
    TileMap map;
    TILE_MAP_INIT(3, 3, 8, 8, 0, &map);
    map.cells[4] = 1;  // the middle cell shows the other tile
    MapJoins j;
    ASSERT_EQ(MAP_JOINS_MEASURE(&map, sheet.get(), RGBA, &j), 1);
    for (int i = 0; i < 9; i++) {
        SCOPED_TRACE(testing::Message() << "cell " << i);
        // Across: cell 3 | cell 4 and cell 4 | cell 5; down: cell 1 over 4 and 4 over 7.
        EXPECT_EQ(j.right_stands_out[i], i == 3 || i == 4);
        EXPECT_EQ(j.below_stands_out[i], i == 1 || i == 4);
    }
    // 0|0, 0|1, 1|0 across and the same down: six pairs for 18 edges.
    EXPECT_EQ(j.pairs, 6);
    // Tile 1 then 0 steps 202 to 100 (tile 0 then 1 only 102 to 200), both ways, over lines
    // of 8 x 2 inside: the worst is 1 | 0 of the middle cell, across before down.
    EXPECT_DOUBLE_EQ(j.worst, 51.0);
    EXPECT_EQ(j.worst_first, 1);
    EXPECT_EQ(j.worst_second, 0);
    EXPECT_EQ(j.worst_across, 1);
    EXPECT_EQ(j.worst_column, 1);
    EXPECT_EQ(j.worst_row, 1);
}

TEST(MapJoins, FlatTilesFollowTheSeamMetersRulesAndOutsideIsBackground) {
    SHARED_DEFAULTS();
    OwnedCanvas sheet(8, 4, 1, RGBA, 0xFFFFFFFFu);  // white, as the background is
    for (int y = 0; y < 4; y++)
        for (int x = 4; x < 8; x++) sheet.px(x, y)[2] = 0;  // tile 1: yellow
    struct Case { int first, second; double across; };
    const Case cases[] = {
        {0, 0, 1.0},              // flat beside itself: nothing shows anywhere
        {0, 1, SEAM_RATIO_MAX},   // flat beside another colour: a step where none is inside
        {0, 40, 1.0},             // a tile beyond the sheet is the background, white like tile 0
        {1, 40, SEAM_RATIO_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " | " << c.second);
        TileMap map;
        TILE_MAP_INIT(2, 1, 4, 4, c.first, &map);
        map.cells[1] = c.second;
        MapJoins j;
        ASSERT_EQ(MAP_JOINS_MEASURE(&map, sheet.get(), RGBA, &j), 1);
        EXPECT_DOUBLE_EQ(j.right[0], c.across);
    }
}

TEST(MapJoins, EdgeMarksPickThePairsThatStandOutAlongAnEdge) {
    // Two smooth ramps (every step 2); the second's first column is 250 in rows 0 and 1, so
    // that only those two pairs of the edge between them stand out. Inside the two tiles 4 of
    // the 128 pairs across are large (under 5 %), so the percentile is the ramp's step.
    OwnedCanvas sheet(16, 8, 1, RGBA, 0xFF000000u);
    const int ramp[8] = {0, 2, 4, 6, 8, 6, 4, 2};
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            sheet.px(x, y)[0] = sheet.px(8 + x, y)[0] = (uint8_t)(100 + ramp[x] + ramp[y]);
        }
    sheet.px(8, 0)[0] = sheet.px(8, 1)[0] = 250;
    TileMap map;
    TILE_MAP_INIT(2, 1, 8, 8, 0, &map);
    map.cells[1] = 1;
    uint8_t marks[8];
    memset(marks, 7, sizeof marks);
    ASSERT_EQ(MAP_JOINS_EDGE_MARKS(&map, sheet.get(), RGBA, 0, 0, 1, marks), 1);
    EXPECT_EQ(std::vector<uint8_t>(marks, marks + 8), (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0}));
    // Down from cell 0 is tile 0 over itself (one row of cells): a step of 2, like inside.
    memset(marks, 7, sizeof marks);
    ASSERT_EQ(MAP_JOINS_EDGE_MARKS(&map, sheet.get(), RGBA, 0, 0, 0, marks), 1);
    EXPECT_EQ(std::vector<uint8_t>(marks, marks + 8), std::vector<uint8_t>(8, 0));
    // Cell (-1, 0) wraps to cell 1: the edge 1 | 0, its 250s now inside the left tile.
    ASSERT_EQ(MAP_JOINS_EDGE_MARKS(&map, sheet.get(), RGBA, -1, 0, 1, marks), 1);
    EXPECT_EQ(std::vector<uint8_t>(marks, marks + 8), std::vector<uint8_t>(8, 0));
    // Without memory nothing is written.
    memset(marks, 7, sizeof marks);
    {
        FailAllocations fail(8 * 8 * 4);
        EXPECT_EQ(MAP_JOINS_EDGE_MARKS(&map, sheet.get(), RGBA, 0, 0, 1, marks), 0);
    }
    EXPECT_EQ(marks[0], 7);
}

TEST(MapJoins, WithoutScratchMemoryItSaysSoAndLeavesTheResult) {
    PairSheet s;
    TileMap map;
    TILE_MAP_INIT(2, 2, 4, 4, 3, &map);
    MapJoins j;
    j.worst = -5;
    {
        FailAllocations fail(4 * 4 * 4);
        EXPECT_EQ(MAP_JOINS_MEASURE(&map, s.sheet.get(), RGBA, &j), 0);
    }
    EXPECT_EQ(j.worst, -5);
    Canvas empty{};
    EXPECT_EQ(MAP_JOINS_MEASURE(&map, &empty, RGBA, &j), 0);
    EXPECT_EQ(j.worst, -5);
}

}  // namespace
