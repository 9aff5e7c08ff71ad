// The Tiled View's map mode with real pointer and key events (XTEST): arranging tiles with
// Control, a stroke across two cells painting two tiles of the sheet, its undo and redo from
// every window, the join meter's worst pair, and Tiled maps saved and opened through the
// dialogs. The screen is read back and compared with the map composed from the sheet.
#include <gtest/gtest.h>
// Xlib after gtest: its macros clash with gtest's names.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "canvas/shared.h"
#include "canvas/tile_map.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "formats/png.h"
#include "gui/editor_tools_support.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"
#include "memory/memory_state.h"
#include "ops/map_joins.h"
#include "support/test_canvas.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

const uint8_t BLACK[4] = {0, 0, 0, 255};

Display* display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The sheet's tile number `tile` (16 x 16, eight to a row of the 128 x 128 sheet) filled with
// f(x, y), then every window brought in line.
template <class F>
void fill_sheet_tile(int tile, F f) {
    Canvas* sheet = DOCUMENT_SHEET();
    const int ox = tile % 8 * 16, oy = tile / 8 * 16;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) f(x, y, sheet->data + ((size_t)(oy + y) * sheet->width + ox + x) * 4);
    CHANGE_NOTIFY(CHANGE_SHEET_PIXELS);
    drain();
}

void flat_tile(int tile, uint8_t r, uint8_t g, uint8_t b) {
    fill_sheet_tile(tile, [&](int, int, uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    });
}

// The program with the Tiled View on screen in map mode (from its configuration key), 3x3
// cells of the 16 x 16 tile at zoom 2; tiles 0 (white) and 1 (red) on the sheet.
std::string start_map(const char* extra = "") {
    // The X server keeps key state between test programs: no modifier may be left held.
    for (KeySym key : {XK_Control_L, XK_Control_R, XK_Shift_L, XK_Shift_R}) key_up(key);
    std::string config = std::string("TiledViewMap 1\n") + extra;
    const std::string dir = start_tiled(config.c_str());
    flat_tile(0, 255, 255, 255);
    flat_tile(1, 220, 30, 40);
    return dir;
}

// The Editor's tile moved one sheet cell with an arrow key in the Memory window.
void memory_key(KeySym key) {
    gint ox = 0, oy = 0;
    view_origin(memory.area, &ox, &oy);
    XTestFakeMotionEvent(display(), -1, ox + 100, oy + 100, 0);
    XSync(display(), False);
    drain();
    key_tap(key);
}

// The cells' tiles composed from the sheet as written out here, cell by cell, and rendered
// at the view's zoom and mode: what the view must show for `cells` (row by row).
std::vector<uint8_t> composed_view(const std::vector<int>& cells) {
    const Canvas& c = tiled.canvas;
    const Canvas& sheet = document.sheet;
    OwnedCanvas ref(c.width, c.height, c.zoom, c.view_mode);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            const int tile = cells[(size_t)(y / 16) * tiled.copies_x + x / 16];
            const int sx = tile % 8 * 16 + x % 16, sy = tile / 8 * 16 + y % 16;
            memcpy(ref.px(x, y), sheet.data + ((size_t)sy * sheet.width + sx) * 4, 4);
        }
    COMMON_RENDER_VIEW(ref.get());
    return {ref->view, ref->view + COMMON_VIEW_BYTES(c.width, c.height, c.zoom)};
}

std::vector<int> map_cells() { return std::vector<int>(tiled.map.cells, tiled.map.cells + tiled.map.columns * tiled.map.rows); }

// The sheet's pixel (x, y) of tile `tile`.
const uint8_t* tile_pixel(int tile, int x, int y) {
    const Canvas& sheet = document.sheet;
    return sheet.data + ((size_t)(tile / 8 * 16 + y) * sheet.width + tile % 8 * 16 + x) * 4;
}

std::vector<uint8_t> sheet_pixels() { return {document.sheet.data, document.sheet.data + (size_t)128 * 128 * 4}; }

// ---- Entering, arranging ----

TEST(TiledMap, EnteringShowsTheEditorsTileInEveryCellAndLeavingTheRepeatedTile) {
    start_map();
    ASSERT_EQ(tiled.map_mode, 1) << "TiledViewMap 1 switches map mode on at start";
    EXPECT_TRUE(item_marked(tiled.menu_factory, "/View/Map"));
    EXPECT_EQ(map_cells(), std::vector<int>(9, 0));
    EXPECT_EQ(tiled_screen(), composed_view(std::vector<int>(9, 0)));
    // The Editor on tile 1: the map stays as it was until a cell is given the tile.
    memory_key(XK_Right);
    ASSERT_EQ(document.tile.tile_index, 1);
    EXPECT_EQ(tiled_screen(), composed_view(std::vector<int>(9, 0)));
    // Off: the plain view, tile 1 repeated; on again: tile 1 in every cell.
    tiled_activate("/View/Map");
    EXPECT_EQ(tiled.map_mode, 0);
    EXPECT_EQ(tiled.canvas.copy_source, nullptr);
    EXPECT_EQ(tiled_screen(), composed_view(std::vector<int>(9, 1)));
    tiled_activate("/View/Map");
    EXPECT_EQ(map_cells(), std::vector<int>(9, 1));
    EXPECT_EQ(tiled_screen(), composed_view(std::vector<int>(9, 1)));
}

TEST(TiledMap, ControlClickAndDragPlaceTheEditorsTileAndControlRightClickChoosesACellsTile) {
    start_map();
    memory_key(XK_Right);  // the Editor's tile: 1
    ASSERT_EQ(document.tile_undo.count, 0);
    const int sheet_undo = document.sheet_undo.count;
    // A click with Control on the middle cell, then a drag with Control along the bottom row.
    tiled_pointer_to(20, 20);
    key_down(XK_Control_L);
    press(1);
    release(1);
    tiled_pointer_to(3, 40);
    press(1);
    tiled_pointer_to(20, 40);
    tiled_pointer_to(44, 41);
    release(1);
    key_up(XK_Control_L);
    const std::vector<int> want = {0, 0, 0, 0, 1, 0, 1, 1, 1};
    EXPECT_EQ(map_cells(), want);
    pointer_away();  // no marker
    EXPECT_EQ(tiled_screen(), composed_view(want));
    EXPECT_EQ(document.sheet_undo.count, sheet_undo) << "arranging changes no pixels";
    EXPECT_EQ(document.modified, 0);
    // Control with a right click on a cell showing tile 0: the Editor's tile becomes tile 0,
    // the Memory window's outline and the Editor follow.
    tiled_pointer_to(40, 5);
    key_down(XK_Control_L);
    press(3);
    release(3);
    key_up(XK_Control_L);
    EXPECT_EQ(document.tile.tile_index, 0);
    EXPECT_EQ(document.tile.x, 0);
    EXPECT_EQ(document.tile.y, 0);
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels());
    EXPECT_EQ(0, memcmp(tile_px(3, 3), tile_pixel(0, 3, 3), 4)) << "the Editor shows tile 0";
    EXPECT_EQ(map_cells(), want) << "choosing a tile leaves the map as it is";
    // Clear Map: every cell back to the Editor's tile.
    pointer_away();
    tiled_activate("/Map/Clear Map");
    EXPECT_EQ(map_cells(), std::vector<int>(9, 0));
    EXPECT_EQ(tiled_screen(), composed_view(std::vector<int>(9, 0)));
}

TEST(TiledMap, RandomMapPicksFromTheTilesTheMapShowsTheSameWayEveryRun) {
    start_map();
    memory_key(XK_Right);
    tiled_pointer_to(20, 20);
    key_down(XK_Control_L);
    press(1);
    release(1);
    key_up(XK_Control_L);
    tiled_activate("/Map/Random Map");
    const std::vector<int> first = map_cells();
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int t) { return t == 0 || t == 1; }));
    EXPECT_NE(first, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0})) << "the first seed gives a new arrangement";
    EXPECT_EQ(tiled_screen(), composed_view(first));
    // The same seed from a fresh map gives the same arrangement.
    TileMap again;
    TILE_MAP_INIT(3, 3, 16, 16, 0, &again);
    again.cells[4] = 1;
    TILE_MAP_RANDOM(0, &again);
    EXPECT_EQ(first, std::vector<int>(again.cells, again.cells + 9));
}

// ---- Painting in place, undo from every window ----

// The map: tile 0 everywhere but the middle cell, which shows tile 1 (the Editor's tile 0).
void middle_cell_tile_1() {
    memory_key(XK_Right);
    tiled_pointer_to(24, 24);
    key_down(XK_Control_L);
    press(1);
    release(1);
    key_up(XK_Control_L);
    memory_key(XK_Left);
    ASSERT_EQ(document.tile.tile_index, 0);
    ASSERT_EQ(map_cells(), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

void undo_from(GtkWidget* area, KeySym key) {
    gint ox = 0, oy = 0;
    view_origin(area, &ox, &oy);
    XTestFakeMotionEvent(display(), -1, ox + 4, oy + 4, 0);
    XSync(display(), False);
    drain();
    key_tap(key, XK_Control_L);
    drain();
}

TEST(TiledMap, AStrokeAcrossTwoCellsPaintsBothTilesAsOneSheetStepUndoneFromEveryWindow) {
    start_map();
    middle_cell_tile_1();
    const std::vector<uint8_t> before = sheet_pixels();
    const int sheet_undo = document.sheet_undo.count;
    // Along row 21 from the left cell (tile 0, x 12..15) into the middle cell (tile 1, x 0..3).
    tiled_pointer_to(12, 21);
    press(1);
    for (int x = 13; x <= 19; x++) tiled_pointer_to(x, 21);
    release(1);
    for (int x = 12; x <= 15; x++) EXPECT_EQ(0, memcmp(tile_pixel(0, x, 5), BLACK, 4)) << "tile 0 at " << x;
    for (int x = 0; x <= 3; x++) EXPECT_EQ(0, memcmp(tile_pixel(1, x, 5), BLACK, 4)) << "tile 1 at " << x;
    EXPECT_NE(0, memcmp(tile_pixel(1, 4, 5), BLACK, 4)) << "the stroke ended at x 3 of tile 1";
    EXPECT_NE(0, memcmp(tile_pixel(0, 0, 5), BLACK, 4)) << "tile 0's left part lies in no cell the stroke crossed";
    EXPECT_EQ(document.sheet_undo.count, sheet_undo + 1) << "one step of the sheet's history";
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels()) << "the Editor shows its tile's change";
    const std::vector<uint8_t> painted = sheet_pixels();
    const std::vector<int> cells = map_cells();
    pointer_away();
    EXPECT_EQ(tiled_screen(), composed_view(cells)) << "every cell showing a changed tile shows it";

    struct Step { const char* window; GtkWidget* area; KeySym key; const std::vector<uint8_t>* want; };
    const Step steps[] = {
        {"Tiled View undo", tiled.drawing_area, XK_z, &before},
        {"Tiled View redo", tiled.drawing_area, XK_y, &painted},
        {"Editor undo", editor.drawing_area, XK_z, &before},
        {"Editor redo", editor.drawing_area, XK_y, &painted},
        {"Memory undo", memory.area, XK_z, &before},
    };
    for (const Step& s : steps) {
        undo_from(s.area, s.key);
        EXPECT_TRUE(sheet_pixels() == *s.want) << s.window;
        EXPECT_EQ(sheet_tile_pixels(), tile_pixels()) << s.window;
        EXPECT_EQ(tiled_screen(), composed_view(cells)) << s.window;
    }
}

// The view buffer's block of plane pixel (x, y).
uint8_t* view_block_at(int x, int y) {
    const Canvas& c = tiled.canvas;
    const CanvasRect held = COMMON_VIEW_HELD(&c);
    return c.view + ((size_t)(y - held.y) * c.zoom * held.w * c.zoom + (size_t)(x - held.x) * c.zoom) * 3;
}

// A stroke step redraws only the cells that show the tile it changed: a mark put into the view
// of a cell showing another tile stays until the release brings the whole view up to date,
// whether the tile changed is the Editor's (drawn through the change notice) or not.
TEST(TiledMap, AStrokeStepRedrawsOnlyTheCellsOfTheChangedTile) {
    start_map();
    middle_cell_tile_1();
    struct Case { const char* what; int press_x, press_y, drag_x; int other_x, other_y; int painted_x, painted_y; };
    const Case cases[] = {
        // In the middle cell (tile 1): the corner cell (tile 0) is not drawn again.
        {"tile 1", 20, 20, 22, 2, 2, 21, 20},
        // In the corner cell (tile 0, the Editor's): every tile 0 cell is, the middle one not.
        {"tile 0", 4, 4, 6, 18, 18, 37, 36},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        tiled_pointer_to(k.press_x, k.press_y);
        press(1);
        uint8_t* other = view_block_at(k.other_x, k.other_y);
        const uint8_t mark[3] = {1, 2, 3};
        memcpy(other, mark, 3);
        tiled_pointer_to(k.drag_x, k.press_y);
        EXPECT_EQ(0, memcmp(other, mark, 3)) << "a cell of another tile was rendered again";
        // The painted pixel shows in another cell of the same tile, before the release.
        const std::vector<uint8_t> black = {0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(view_block_at(k.painted_x, k.painted_y), view_block_at(k.painted_x, k.painted_y) + 3), black);
        release(1);
        EXPECT_NE(0, memcmp(other, mark, 3)) << "the release refreshes the view";
    }
    pointer_away();
    EXPECT_EQ(tiled_screen(), composed_view(map_cells()));
}

// The marker (the foreground shown under the pointer) shows in every cell of the tile under
// the pointer, at the same pixel, and in no other cell; it leaves no trace in the sheet.
TEST(TiledMap, TheMarkerShowsInTheCellsOfTheTileUnderThePointer) {
    start_map();
    middle_cell_tile_1();
    const std::vector<uint8_t> sheet = sheet_pixels();
    const std::vector<uint8_t> black = {0, 0, 0};
    auto block_at = [](int x, int y) { return std::vector<uint8_t>(view_block_at(x, y), view_block_at(x, y) + 3); };
    tiled_pointer_to(5, 6);  // tile 0
    EXPECT_EQ(block_at(5, 6), black);
    EXPECT_EQ(block_at(37, 38), black) << "another cell of tile 0";
    EXPECT_NE(block_at(21, 22), black) << "the middle cell shows tile 1";
    tiled_pointer_to(21, 22);  // tile 1: its only cell
    EXPECT_EQ(block_at(21, 22), black);
    EXPECT_NE(block_at(5, 6), black) << "the marker left tile 0's cells";
    EXPECT_NE(block_at(37, 38), black);
    EXPECT_TRUE(sheet_pixels() == sheet);
    pointer_away();
    EXPECT_EQ(tiled_screen(), composed_view(map_cells()));
}

TEST(TiledMap, OtherToolsPaintIntoTheCellsTiles) {
    start_map();
    middle_cell_tile_1();
    // The Line tool's clicks: the first sets the anchor only, the second joins it, from the
    // left cell (tile 0) into the middle one (tile 1) along row 29.
    choose_tool("/Tools/Line");
    const std::vector<uint8_t> before_line = sheet_pixels();
    tiled_pointer_to(12, 29);
    press(1);
    release(1);
    EXPECT_TRUE(sheet_pixels() == before_line) << "a first click draws nothing";
    tiled_pointer_to(19, 29);
    press(1);
    release(1);
    for (int x = 12; x <= 15; x++) EXPECT_EQ(0, memcmp(tile_pixel(0, x, 13), BLACK, 4)) << "tile 0 at " << x;
    for (int x = 0; x <= 3; x++) EXPECT_EQ(0, memcmp(tile_pixel(1, x, 13), BLACK, 4)) << "tile 1 at " << x;
    // A rectangle dragged from the left cell into the middle one, drawn at the release.
    choose_tool("/Tools/Rectangle");
    tiled_pointer_to(10, 18);
    press(1);
    tiled_pointer_to(18, 22);
    tiled_pointer_to(20, 24);
    // Meanwhile the band shows where the rectangle will go, on the screen only.
    const std::vector<uint8_t> band = tiled_screen();
    const int z = tiled.canvas.zoom, vw = tiled.canvas.width * z;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 18}, {20, 24}, {15, 18}, {16, 24}})
        EXPECT_EQ(0, memcmp(&band[((size_t)(y * z) * vw + x * z) * 3], BLACK, 3)) << "band at " << x << "," << y;
    EXPECT_NE(0, memcmp(tile_pixel(0, 10, 2), BLACK, 4)) << "not painted before the release";
    release(1);
    EXPECT_EQ(0, memcmp(tile_pixel(0, 10, 2), BLACK, 4));
    EXPECT_EQ(0, memcmp(tile_pixel(0, 15, 8), BLACK, 4));
    EXPECT_EQ(0, memcmp(tile_pixel(1, 4, 2), BLACK, 4));
    EXPECT_EQ(0, memcmp(tile_pixel(1, 0, 8), BLACK, 4));
    EXPECT_NE(0, memcmp(tile_pixel(1, 2, 5), BLACK, 4)) << "an outline";
    // The Fill in the middle cell fills tile 1's region, which reaches no other cell.
    choose_tool("/Tools/Fill");
    const uint8_t before_fill_0 = tile_pixel(0, 3, 12)[0];
    tiled_pointer_to(24, 28);
    press(1);
    release(1);
    EXPECT_EQ(0, memcmp(tile_pixel(1, 8, 12), BLACK, 4));
    EXPECT_EQ(tile_pixel(0, 3, 12)[0], before_fill_0);
    // The Pick takes the colour the cell shows: the filled black of tile 1, not the Editor's
    // white tile 0 at that pixel.
    choose_tool("/Tools/Pick");
    tiled_pointer_to(22, 20);
    press(3);
    release(3);
    EXPECT_EQ(0, memcmp(shared.background, BLACK, 4));
    EXPECT_EQ(0, memcmp(tile_pixel(1, 6, 4), BLACK, 4));
    EXPECT_NE(0, memcmp(tile_pixel(0, 6, 4), BLACK, 4));
    pointer_away();
    EXPECT_EQ(tiled_screen(), composed_view(map_cells()));
}

// With snapping off the Editor's tile may lie across two sheet cells: its stroke then shows in
// the cells of both tiles it reached, not only in those of the tile it was chosen on.
TEST(TiledMap, AnEditorStrokeOffTheCellsGridShowsInTheCellsItReaches) {
    start_map();
    middle_cell_tile_1();
    // A click in the Memory window centring the tile on sheet pixel (16, 8): origin (8, 0).
    gint ox = 0, oy = 0;
    view_origin(memory.area, &ox, &oy);
    const int z = document.sheet.zoom;
    XTestFakeMotionEvent(display(), -1, ox + 16 * z, oy + 8 * z, 0);
    XTestFakeButtonEvent(display(), 1, True, 0);
    XTestFakeButtonEvent(display(), 1, False, 0);
    XSync(display(), False);
    drain();
    ASSERT_EQ(document.tile.x, 8);
    ASSERT_EQ(document.tile.y, 0);
    click(10, 5);  // the Pen in the Editor: sheet pixel (18, 5), tile 1's (2, 5)
    ASSERT_EQ(0, memcmp(tile_pixel(1, 2, 5), BLACK, 4));
    pointer_away();
    EXPECT_EQ(tiled_screen(), composed_view(map_cells()));
}

// Map mode off, the Tiled View's Undo and Redo step the tile's history, as the Editor's do.
TEST(TiledMap, WithMapModeOffUndoInTheTiledViewStepsTheTilesHistory) {
    start_map();
    tiled_activate("/View/Map");
    ASSERT_EQ(tiled.map_mode, 0);
    const std::vector<uint8_t> before = tile_pixels();
    const int sheet_undo = document.sheet_undo.count;
    tiled_pointer_to(20, 20);
    press(1);
    tiled_pointer_to(22, 20);
    release(1);
    const std::vector<uint8_t> painted = tile_pixels();
    ASSERT_NE(painted, before);
    ASSERT_EQ(document.tile_undo.count, 1);
    undo_from(tiled.drawing_area, XK_z);
    EXPECT_EQ(tile_pixels(), before);
    EXPECT_EQ(sheet_tile_pixels(), before);
    undo_from(tiled.drawing_area, XK_y);
    EXPECT_EQ(tile_pixels(), painted);
    EXPECT_EQ(document.sheet_undo.count, sheet_undo) << "the sheet's history is not stepped";
}

// /File/Export... in map mode writes the map as it shows, each cell's tile at 1:1.
TEST(TiledMap, ExportWritesTheMap) {
    const std::string dir = start_map();
    middle_cell_tile_1();
    const std::string path = dir + "/map.png";
    ASSERT_EQ(TILED_EXPORT(path.c_str()), 1);
    int w = 0, h = 0, channels = 0;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(PNG_LOAD(path.c_str(), &w, &h, &channels, &pixels), 1);
    ASSERT_EQ(w, 48);
    ASSERT_EQ(h, 48);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int tile = x / 16 == 1 && y / 16 == 1 ? 1 : 0;
            ASSERT_EQ(0, memcmp(pixels + ((size_t)y * w + x) * 4, tile_pixel(tile, x % 16, y % 16), 4)) << x << "," << y;
        }
    free(pixels);
}

// ---- The join meter ----

// Tile 0 and 1 are gradients of 4 a column and 2 a row, tile 1 50 levels darker: inside
// lines of 4 across, 2 down. Cells 0 1 0 in every row: the edge from tile 1's last column
// (210 + 2y) to tile 0's first (100 + 2y) differs by 110, 27.5 of the tiles' median line;
// tile 0 to 1 by 10, the wrap of tile 0 beside itself by 60, and down every tile is beside
// itself (30 over 2).
TEST(TiledMap, TheStatusLineNamesTheWorstPair) {
    start_map();
    auto gradient = [](int base) {
        return [base](int x, int y, uint8_t* p) {
            p[0] = p[1] = p[2] = (uint8_t)(base + 4 * x + 2 * y);
            p[3] = 255;
        };
    };
    fill_sheet_tile(0, gradient(100));
    fill_sheet_tile(1, gradient(150));
    memory_key(XK_Right);
    key_down(XK_Control_L);
    for (int y : {5, 21, 37}) {
        tiled_pointer_to(20, y);
        press(1);
        release(1);
    }
    key_up(XK_Control_L);
    ASSERT_EQ(map_cells(), (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(tiled.status_label)), "tile 1 | tile 0 across: 27.50");
    // Show Seams marks the edge where that pair meets: the dots on the right edge of the middle
    // column's cells, on the screen.
    tiled_activate("/View/Show Seams");
    const std::vector<uint8_t> screen = tiled_screen();
    const int z = tiled.canvas.zoom, vw = tiled.canvas.width * z;
    int red = 0;
    for (int v = 0; v < tiled.canvas.height * z; v++) {
        const uint8_t* p = &screen[((size_t)v * vw + 32 * z - 1) * 3];
        if (p[0] == 255 && p[1] == 0 && p[2] == 0) red++;
    }
    EXPECT_GT(red, 0) << "the dots of the marked edge";
    const uint8_t* elsewhere = &screen[((size_t)8 * z * vw + 16 * z - 1) * 3];
    EXPECT_FALSE(elsewhere[0] == 255 && elsewhere[1] == 0 && elsewhere[2] == 0) << "the edge from tile 0 to 1 is not marked";
}

// ---- Tiled maps ----

std::string save_map_through_dialog(const std::string& path) {
    tiled_activate("/Map/Save Map As...");
    EXPECT_TRUE(pump_until([] { return tiled.map_save_dialog && GTK_WIDGET_MAPPED(tiled.map_save_dialog); }));
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(tiled.map_save_dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(tiled.map_save_dialog)->ok_button));
    drain();
    return path;
}

void open_map_through_dialog(const std::string& path) {
    tiled_activate("/Map/Open Map...");
    ASSERT_TRUE(pump_until([] { return tiled.map_open_dialog && GTK_WIDGET_MAPPED(tiled.map_open_dialog); }));
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(tiled.map_open_dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(tiled.map_open_dialog)->ok_button));
    drain();
}

TEST(TiledMap, SavedAndOpenedAgainThroughTheDialogs) {
    const std::string dir = start_map();
    // Without a file for the sheet the map cannot name its image: one line and a message.
    testing::internal::CaptureStderr();
    save_map_through_dialog(dir + "/first.tmx");
    const std::string shown = answer_message();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("MAP_SAVE: ", 0), 0u) << err;
    EXPECT_NE(shown.find("no file"), std::string::npos) << shown;
    EXPECT_EQ(access((dir + "/first.tmx").c_str(), F_OK), -1);

    ASSERT_EQ(MEMORY_SAVE((dir + "/sheet.png").c_str()), 1);
    middle_cell_tile_1();
    const std::string path = save_map_through_dialog(dir + "/map.tmx");
    EXPECT_EQ(message_dialog, nullptr);
    const std::string text = read_file(path);
    EXPECT_NE(text.find("source=\"sheet.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("tilewidth=\"16\""), std::string::npos) << text;
    // Saving again asks before replacing; Cancel keeps the file as it was.
    tiled_activate("/Map/Clear Map");
    save_map_through_dialog(path);
    EXPECT_NE(question_text().find("map.tmx"), std::string::npos);
    EXPECT_TRUE(answer_question(ANSWER_CANCEL));
    EXPECT_EQ(read_file(path), text);
    // Opened again: the saved arrangement.
    ASSERT_EQ(map_cells(), std::vector<int>(9, 0));
    open_map_through_dialog(path);
    EXPECT_EQ(message_dialog, nullptr);
    EXPECT_EQ(map_cells(), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(tiled_screen(), composed_view(map_cells()));
}

// A map in Tiled's own form, as its documentation shows one: an embedded tile set with its
// image, and the layer as CSV; 4 x 2 cells, read into the 3 x 3 view, cropped and padded
// with the Editor's tile. Opening it with map mode off switches it on. A gid beyond the sheet
// is refused in one line, and the map stays.
TEST(TiledMap, AMapWrittenInTiledsFormOpens) {
    const std::string dir = start_map();
    tiled_activate("/View/Map");
    ASSERT_EQ(tiled.map_mode, 0);
    const std::string path = dir + "/tiled.tmx";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
          "width=\"4\" height=\"2\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
          " <tileset firstgid=\"1\" name=\"sheet\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"64\" columns=\"8\">\n"
          "  <image source=\"sheet.png\" width=\"128\" height=\"128\"/>\n"
          " </tileset>\n"
          " <layer id=\"1\" name=\"Tile Layer 1\" width=\"4\" height=\"2\">\n"
          "  <data encoding=\"csv\">\n"
          "2,1,10,2,\n"
          "1,2,1,1\n"
          "</data>\n"
          " </layer>\n"
          "</map>\n",
          f);
    fclose(f);
    open_map_through_dialog(path);
    EXPECT_EQ(message_dialog, nullptr);
    EXPECT_EQ(tiled.map_mode, 1);
    EXPECT_TRUE(item_marked(tiled.menu_factory, "/View/Map"));
    EXPECT_EQ(map_cells(), (std::vector<int>{1, 0, 9, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(tiled_screen(), composed_view(map_cells()));

    const std::string bad = dir + "/beyond.tmx";
    std::string text = read_file(path);
    text.replace(text.find("2,1,10,2"), 8, "2,1,99,2");
    f = fopen(bad.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    testing::internal::CaptureStderr();
    open_map_through_dialog(bad);
    const std::string shown = answer_message();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("MAP_OPEN: ", 0), 0u) << err;
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(map_cells(), (std::vector<int>{1, 0, 9, 0, 1, 0, 0, 0, 0}));
}

}  // namespace
