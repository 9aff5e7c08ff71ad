// The map of the sheet's tiles: its cells under placing, resizing and random arrangement,
// where a plane point lands (with the wrap around), which sheet pixels a tile number stands
// for, and the plane composed from the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "canvas/shared.h"
#include "canvas/tile.h"
#include "canvas/tile_map.h"
#include "support/test_canvas.h"

namespace {

std::vector<int> cells(const TileMap& m) { return {m.cells, m.cells + m.columns * m.rows}; }

// The pixel the composing tests' planes start filled with.
const uint8_t* part_fill() {
    static const uint32_t fill = 0x12345678;
    return (const uint8_t*)&fill;
}

// A 3 x 2 map of 4 x 4 tiles showing 0 1 2 / 3 4 5.
TileMap numbered_map() {
    TileMap m;
    TILE_MAP_INIT(3, 2, 4, 4, 0, &m);
    for (int i = 0; i < 6; i++) m.cells[i] = i;
    return m;
}

TEST(TileMap, PlaneIndexesTheCellsAndWrapsEveryWay) {
    const TileMap m = numbered_map();  // the plane is 12 x 8 pixels
    struct Case { int x, y; MapPoint expected; };
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0, 0}},       {3, 3, {0, 0, 0, 3, 3}},       {4, 0, {1, 0, 1, 0, 0}},
        {11, 7, {2, 1, 5, 3, 3}},      {12, 0, {0, 0, 0, 0, 0}},      {-1, 0, {2, 0, 2, 3, 0}},
        {-1, -1, {2, 1, 5, 3, 3}},     {-13, -9, {2, 1, 5, 3, 3}},    {5, 9, {1, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << ", " << c.y);
        const MapPoint p = TILE_MAP_LOCATE(c.x, c.y, &m);
        EXPECT_EQ(p.column, c.expected.column);
        EXPECT_EQ(p.row, c.expected.row);
        EXPECT_EQ(p.tile, c.expected.tile);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(TILE_MAP_TILE_AT(c.x, c.y, &m), c.expected.tile);
    }
    // Far off, the point still lands by the wrap rule.
    const MapPoint far = TILE_MAP_LOCATE(2000000001, -2000000001, &m);
    const MapPoint near = TILE_MAP_LOCATE(2000000001 % 12, 8 - 2000000001 % 8, &m);
    EXPECT_EQ(far.tile, near.tile);
    EXPECT_EQ(far.x, near.x);
    EXPECT_EQ(far.y, near.y);
}

TEST(TileMap, PlaceFillAndResizeKeepTheCellsThatStay) {
    TileMap m = numbered_map();
    EXPECT_EQ(TILE_MAP_PLACE(-1, 2, 9, &m), 1);  // wraps to cell (2, 0)
    EXPECT_EQ(TILE_MAP_PLACE(2, 0, 9, &m), 0);   // already shows it
    EXPECT_EQ(cells(m), (std::vector<int>{0, 1, 9, 3, 4, 5}));
    EXPECT_EQ(TILE_MAP_CELL(5, -1, &m), 5);
    EXPECT_TRUE(TILE_MAP_SHOWS(9, &m));
    EXPECT_FALSE(TILE_MAP_SHOWS(2, &m));

    TILE_MAP_RESIZE(4, 3, 7, &m);
    EXPECT_EQ(cells(m), (std::vector<int>{0, 1, 9, 7, 3, 4, 5, 7, 7, 7, 7, 7}));
    TILE_MAP_RESIZE(2, 1, 8, &m);
    EXPECT_EQ(cells(m), (std::vector<int>{0, 1}));
    // Counts are held to the view's 1 .. 9.
    TILE_MAP_RESIZE(0, 40, 3, &m);
    EXPECT_EQ(m.columns, 1);
    EXPECT_EQ(m.rows, 9);
    EXPECT_EQ(m.cells[0], 0);
    TILE_MAP_FILL(6, &m);
    EXPECT_EQ(cells(m), std::vector<int>(9, 6));
}

TEST(TileMap, RandomMapIsSeededAndUsesOnlyTheTilesAlreadyShown) {
    TileMap start;
    TILE_MAP_INIT(9, 9, 16, 16, 3, &start);
    start.cells[10] = 12;
    start.cells[40] = 40;
    TileMap a = start, b = start, c = start;
    TILE_MAP_RANDOM(1, &a);
    TILE_MAP_RANDOM(1, &b);
    TILE_MAP_RANDOM(2, &c);
    EXPECT_EQ(cells(a), cells(b));
    EXPECT_NE(cells(a), cells(c));
    const std::vector<int> got = cells(a);
    // Exactly the three tiles the map showed, each in several cells of 81.
    EXPECT_EQ(std::set<int>(got.begin(), got.end()), (std::set<int>{3, 12, 40}));
    for (int tile : {3, 12, 40}) EXPECT_GE(std::count(got.begin(), got.end(), tile), 10) << tile;
    // Where the tiles were does not matter, only which they are.
    TileMap moved = start;
    std::swap(moved.cells[10], moved.cells[70]);
    TILE_MAP_RANDOM(1, &moved);
    EXPECT_EQ(cells(moved), got);
    // A map of one tile stays that tile.
    TileMap one;
    TILE_MAP_INIT(3, 3, 8, 8, 5, &one);
    TILE_MAP_RANDOM(77, &one);
    EXPECT_EQ(cells(one), std::vector<int>(9, 5));
}

TEST(TileMap, TileNumbersAreTheSheetsCellNumbers) {
    struct Case { int sheet_w, sheet_h, tw, th, tile; int ok, x, y; };
    const Case cases[] = {
        {128, 128, 16, 16, 0, 1, 0, 0},     {128, 128, 16, 16, 9, 1, 16, 16},
        {128, 128, 16, 16, 63, 1, 112, 112}, {128, 128, 16, 16, 64, 0, 0, 0},
        {128, 128, 16, 16, -1, 0, 0, 0},    {100, 64, 32, 32, 3, 1, 96, 0},  // the partly covered column
        {100, 64, 32, 32, 4, 1, 0, 32},     {100, 64, 32, 32, 8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheet_w << "x" << c.sheet_h << " tile " << c.tile);
        OwnedCanvas sheet(c.sheet_w, c.sheet_h);
        OwnedCanvas tile(c.tw, c.th);
        int x = 0, y = 0;
        EXPECT_EQ(TILE_MAP_TILE_ORIGIN(c.tile, sheet.get(), c.tw, c.th, &x, &y), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // The numbering COMMON_TILE_INDEX gives that cell.
        EXPECT_EQ(COMMON_TILE_INDEX(x, y, sheet.get(), tile.get()), c.tile);
    }
    OwnedCanvas sheet(100, 64);
    EXPECT_EQ(TILE_MAP_SHEET_TILES(sheet.get(), 32, 32), 8);
    EXPECT_EQ(TILE_MAP_SHEET_COLUMNS(sheet.get(), 32), 4);
}

TEST(TileMap, ComposedPlaneShowsEachCellsTileAndBackgroundOutsideTheSheet) {
    SHARED_DEFAULTS();
    // A 10 x 8 sheet of 4 x 4 tiles: 3 columns, the third holding only 2 of its 4 pixels.
    OwnedCanvas sheet(10, 8);
    sheet.noise(5);
    TileMap m;
    TILE_MAP_INIT(3, 1, 4, 4, 0, &m);
    m.cells[0] = 4;
    m.cells[1] = 2;   // partly outside the sheet
    m.cells[2] = 99;  // wholly outside
    OwnedCanvas plane(12, 4, 1, RGBA, 0x12345678);
    TILE_MAP_COMPOSE_RECT(0, 0, 12, 4, &m, sheet.get(), plane.get());
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 12; x++) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint8_t* got = plane.px(x, y);
            const uint8_t* want = x < 4 ? sheet.px(4 + x, 4 + y) : x < 6 ? sheet.px(8 + x % 4, y) : shared.background;
            EXPECT_EQ(0, memcmp(got, want, 4));
        }
    // A rectangle reaching far past the plane is clipped to it.
    OwnedCanvas wide(12, 4, 1, RGBA, 0x12345678);
    TILE_MAP_COMPOSE_RECT(2, 0, 2147483647, 2147483647, &m, sheet.get(), wide.get());
    for (int x = 0; x < 12; x++) EXPECT_EQ(0, memcmp(wide.px(x, 3), x < 2 ? part_fill() : plane.px(x, 3), 4)) << x;
    // A rectangle writes only its own pixels.
    const uint32_t fill = 0x12345678;
    OwnedCanvas part(12, 4, 1, RGBA, fill);
    TILE_MAP_COMPOSE_RECT(3, 1, 2, 2, &m, sheet.get(), part.get());
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 12; x++) {
            const bool inside = x >= 3 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(0, memcmp(part.px(x, y), inside ? plane.px(x, y) : (const uint8_t*)&fill, 4)) << x << ", " << y;
        }
}

}  // namespace
