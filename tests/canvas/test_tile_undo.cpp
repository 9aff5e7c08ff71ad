// Tile addressing between sheet and tile, and the undo stack.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "canvas/shared.h"
#include "canvas/tile.h"
#include "canvas/undo.h"
#include "support/test_canvas.h"

namespace {

// Checks how a tile and its sheet address each other and how the undo stack saves and restores a
// canvas. Link joins two canvases by raw child and parent pointers; a selection through either end
// sets the tile's number and origin, and the copies move pixels between that origin on the sheet
// and the tile. Snapping and the background colour live in the global shared, so tests that change
// them put them back. The undo tests use a lone canvas and clear any stack that still holds undo
// or redo states.
struct Link {
    OwnedCanvas sheet;
    OwnedCanvas tile;
    // The zoom given is the sheet's. The tile's is fixed at 10, so the two cannot be mistaken for
    // each other when a view point is passed through the tile.
    Link(int sheet_size, int tile_size, int zoom = 2)
        : sheet(sheet_size, sheet_size, zoom), tile(tile_size, tile_size, 10) {
        sheet->child = tile.get();
        tile->parent = sheet.get();
    }
};

struct SelectCase { int px, py, snap; int result, index, x, y; };

TEST(SelectTile, CellUnderViewPoint) {
    // At sheet zoom 2 the view point (100, 40) is sheet pixel (50, 20), in column 3 and row 1 of
    // the 16-pixel cells. A 128 sheet has 8 cells per row, so the number is 1 * 8 + 3 = 11 and the
    // origin (48, 16).
    const SelectCase cases[] = {
        {100, 40, 0, 1, 11, 48, 16},
        {1000, 1000, 0, 1, 63, 112, 112},  // clamped to sheet pixel (127, 127)
        {-5, 0, 0, 1, 0, 0, 0},            // negative: the cell under the current origin
        {0, 0, 1, 1, 0, 0, 0},
    };
    for (const auto& k : cases) {
        Link link(128, 16);
        // No cell has this number, so an index of 0 afterwards was really written by the call.
        link.tile->tile_index = -1;
        shared.snap_to_grid = k.snap;
        EXPECT_EQ(COMMON_SELECT_TILE(k.px, k.py, link.sheet.get()), k.result);
        EXPECT_EQ(link.tile->tile_index, k.index);
        EXPECT_EQ(link.tile->x, k.x);
        EXPECT_EQ(link.tile->y, k.y);
    }
    shared.snap_to_grid = 0;
}

TEST(SelectTile, SecondClickInSameCellDependsOnSnap) {
    Link link(128, 16);
    shared.snap_to_grid = 1;
    // Given the tile, the call still divides by the sheet's zoom: 100 / 2 = 50 lies in column 3,
    // while the tile's zoom of 10 would give column 0.
    EXPECT_EQ(COMMON_SELECT_TILE(100, 40, link.tile.get()), 1);
    EXPECT_EQ(COMMON_SELECT_TILE(101, 41, link.tile.get()), 0);
    shared.snap_to_grid = 0;
    link.tile->x = 50;  // a freely placed tile off its cell
    // Without snapping, a click in the cell already numbered still counts and pulls the origin
    // from 50 back to 48.
    EXPECT_EQ(COMMON_SELECT_TILE(101, 41, link.tile.get()), 1);
    EXPECT_EQ(link.tile->x, 48);
    EXPECT_EQ(link.tile->tile_index, 11);
}

TEST(SelectTile, ReselectMovesOriginOntoItsCell) {
    Link link(128, 16);
    link.tile->x = 50;
    link.tile->y = 20;
    // Reselecting starts from the tile's own origin, already in sheet pixels, so no zoom is
    // applied: 50 / 16 is column 3 and 20 / 16 is row 1.
    EXPECT_EQ(COMMON_RESELECT_TILE(link.tile.get()), 1);
    EXPECT_EQ(link.tile->x, 48);
    EXPECT_EQ(link.tile->y, 16);
    EXPECT_EQ(link.tile->tile_index, 11);
}

TEST(SelectTile, LargerTilesNumberFewerCells) {
    Link link(128, 32);
    EXPECT_EQ(COMMON_SELECT_TILE(255, 255, link.sheet.get()), 1);
    // View point 255 is sheet pixel 127, in column 3 and row 3 of 32-pixel cells; with 4 cells per
    // row the number is 3 * 4 + 3 = 15.
    EXPECT_EQ(link.tile->tile_index, 15);
    EXPECT_EQ(link.tile->x, 96);
}

TEST(SelectTile, NoLinkOrNoCanvasIsRefused) {
    OwnedCanvas lone(16, 16);
    EXPECT_EQ(COMMON_SELECT_TILE(0, 0, lone.get()), 0);
    EXPECT_EQ(COMMON_SELECT_TILE(0, 0, nullptr), 0);
}

TEST(SelectTile, TileStaysInsideASheetThatIsNotWholeTilesWide) {
    Link link(100, 16, 1);
    EXPECT_EQ(COMMON_SELECT_TILE(99, 99, link.sheet.get()), 1);
    // Pixel 99 falls in the cell starting at 96, where a 16-pixel tile would end at 112. The
    // origin is pulled back to 100 - 16 = 84.
    EXPECT_EQ(link.tile->x, 84);
    EXPECT_EQ(link.tile->y, 84);
}

// 20 x 20 tiles on a 128 sheet: six whole cells and a seventh, pulled back to 108, per row.
// Each place the tile can take has its own number, and a click on the next row's first cell
// moves a snapped tile there.
TEST(SelectTile, EveryPlaceOfATileThatDoesNotDivideTheSheetHasItsOwnNumber) {
    Link link(128, 20, 1);
    shared.snap_to_grid = 1;
    std::map<int, std::pair<int, int>> places;  // number -> origin
    for (int y = 0; y < 128; y += 4)
        for (int x = 0; x < 128; x += 4) {
            COMMON_SELECT_TILE(x, y, link.sheet.get());
            const auto origin = std::make_pair(link.tile->x, link.tile->y);
            // emplace keeps the first origin stored under a number, so a number handed out for two
            // places shows up as a mismatch on the next line.
            const auto found = places.emplace(link.tile->tile_index, origin);
            EXPECT_EQ(found.first->second, origin) << "number " << link.tile->tile_index << " at " << x << "," << y;
        }
    EXPECT_EQ(places.size(), 49u);  // 7 x 7 places
    EXPECT_EQ(COMMON_SELECT_TILE(127, 0, link.sheet.get()), 1);
    EXPECT_EQ(link.tile->x, 108);
    // Counting only the 6 whole cells per row would number both the pulled-back cell of row 0 and
    // the first cell of row 1 as 6. The snapped click would then pass for a repeat and leave the
    // tile at 108.
    EXPECT_EQ(COMMON_SELECT_TILE(0, 25, link.sheet.get()), 1);
    EXPECT_EQ(link.tile->x, 0);
    EXPECT_EQ(link.tile->y, 20);
    shared.snap_to_grid = 0;
}

// A tile inside cell 0 but off it, numbered 0 already, goes onto the cell when snapped.
TEST(SelectTile, SnappedReselectMovesATileOffItsCellThoughItsNumberMatches) {
    Link link(128, 16);
    shared.snap_to_grid = 1;
    link.tile->tile_index = 0;
    link.tile->x = 5;
    link.tile->y = 3;
    EXPECT_EQ(COMMON_RESELECT_TILE(link.tile.get()), 1);
    EXPECT_EQ(link.tile->x, 0);
    EXPECT_EQ(link.tile->y, 0);
    EXPECT_EQ(COMMON_RESELECT_TILE(link.tile.get()), 0);  // now on it: nothing to do
    shared.snap_to_grid = 0;
}

TEST(CopyTile, OutThenInRoundTripsAndEitherEndWorks) {
    Link link(64, 8, 1);
    link.sheet.noise(3);
    link.tile->x = 8;
    link.tile->y = 16;
    ASSERT_EQ(COMMON_COPY_TILE_OUT(link.sheet.get()), 1);
    for (int j = 0; j < 8; j++)
        ASSERT_EQ(0, memcmp(link.tile.px(0, j), link.sheet.px(8, 16 + j), 32));
    // Cleared so that the second copy, asked for through the tile, has to bring the pixels back
    // itself.
    memset(link.tile->data, 0, 8 * 8 * 4);
    ASSERT_EQ(COMMON_COPY_TILE_OUT(link.tile.get()), 1);
    EXPECT_EQ(0, memcmp(link.tile.px(3, 3), link.sheet.px(11, 19), 4));

    memset(link.tile->data, 0xAB, 8 * 8 * 4);
    // The sheet as it was, to show that copying in changes the 8 x 8 square at (8, 16) and nothing
    // around it.
    auto before = link.sheet.pixels();
    ASSERT_EQ(COMMON_COPY_TILE_IN(link.tile.get()), 1);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            bool inside = x >= 8 && x < 16 && y >= 16 && y < 24;
            uint8_t want = inside ? 0xAB : before[(y * 64 + x) * 4];
            ASSERT_EQ(link.sheet.px(x, y)[0], want) << x << "," << y;
        }
    // Link gives the sheet a child but no parent to copy into.
    EXPECT_EQ(COMMON_COPY_TILE_IN(link.sheet.get()), 0);  // only the tile may be given
}

TEST(CopyTile, TileLargerThanSheetCopiesOnlyTheOverlap) {
    // A 128 x 128 tile on a 64 x 64 sheet: nothing outside either buffer is touched, and the
    // tile's part beyond the sheet shows the background, not what the tile held before.
    Link link(64, 128, 1);
    link.sheet.noise(9);
    memset(link.tile->data, 0, 128 * 128 * 4);
    const uint8_t saved_background[4] = {shared.background[0], shared.background[1], shared.background[2],
                                         shared.background[3]};
    const uint8_t background[4] = {10, 20, 30, 40};
    memcpy(shared.background, background, 4);
    EXPECT_EQ(COMMON_COPY_TILE_OUT(link.tile.get()), 1);
    // Put back before the ASSERTs below, which leave the test at the first mismatch and would
    // otherwise pass the changed background on to later tests.
    memcpy(shared.background, saved_background, 4);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            const uint8_t* want = x < 64 && y < 64 ? link.sheet.px(x, y) : background;
            ASSERT_EQ(0, memcmp(link.tile.px(x, y), want, 4)) << x << "," << y;
        }
    EXPECT_EQ(COMMON_COPY_TILE_IN(link.tile.get()), 1);
    // The pull-back to the sheet's edge would give 64 - 128 = -64 here; the origin must stop at 0.
    EXPECT_EQ(COMMON_SELECT_TILE(0, 0, link.sheet.get()), 1);
    EXPECT_EQ(link.tile->x, 0);
}

TEST(CopyTile, MissingBuffersAreRefused) {
    Link link(64, 8, 1);
    free(link.tile->data);
    link.tile->data = nullptr;
    EXPECT_EQ(COMMON_COPY_TILE_OUT(link.sheet.get()), 0);
    EXPECT_EQ(COMMON_COPY_TILE_IN(link.tile.get()), 0);
}

// An undo snapshot's identity: its first byte, size and origin.
static void fill(OwnedCanvas& c, uint8_t v, int x) {
    memset(c->data, v, (size_t)c->width * c->height * 4);
    c->x = x;
}

TEST(Undo, DepthThreeKeepsNewestThree) {
    OwnedCanvas c(4, 4, 2);
    UndoStack stack;
    UNDO_INIT(3, &stack);
    for (uint8_t v : {'A', 'B', 'C', 'D'}) {
        fill(c, v, v);
        UNDO_PUSH(c.get(), &stack);
    }
    EXPECT_EQ(stack.count, 3);
    for (uint8_t v : {'D', 'C', 'B'}) {
        // Wiped before each pop, so the byte and origin checked can only come from the snapshot.
        // The fourth push has dropped A, which leaves D, C and B in that order.
        fill(c, 0, 0);
        ASSERT_EQ(UNDO_POP(c.get(), &stack), 1);
        EXPECT_EQ(c->data[0], v);
        EXPECT_EQ(c->x, v);
    }
    auto before = c.pixels();
    EXPECT_EQ(UNDO_POP(c.get(), &stack), 0);
    EXPECT_EQ(c.pixels(), before);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(UNDO_POP(c.get(), nullptr), 0);
    UNDO_CLEAR(&stack);  // the states kept for redo
}

TEST(Undo, PopRestoresSizeAndReallocatesViewAtCurrentZoom) {
    OwnedCanvas c(4, 4, 2);
    UndoStack stack;
    UNDO_INIT(10, &stack);
    UNDO_PUSH(c.get(), &stack);
    free(c->data);
    c->data = (uint8_t*)malloc(8 * 6 * 4);
    // Only the pixels and size change here. The view still has the 8 * 8 * 3 = 192 bytes of 4 x 4
    // at zoom 2, so nothing may render until the pop replaces it with one of 12 * 12 * 3 = 432
    // bytes.
    c->width = 8;
    c->height = 6;
    c->zoom = 3;
    ASSERT_EQ(UNDO_POP(c.get(), &stack), 1);
    EXPECT_EQ(c->width, 4);
    EXPECT_EQ(c->height, 4);
    EXPECT_EQ(c->zoom, 3);
    COMMON_RENDER_VIEW(c.get());  // the view must hold 12 x 12 view pixels (ASan checks)
    UNDO_CLEAR(&stack);
}

TEST(Undo, PushFailureLeavesStackUnchangedWithOneLine) {
    OwnedCanvas c(4, 4);
    UndoStack stack;
    UNDO_INIT(10, &stack);
    // Requests of at least the threshold fail. The pixel copy takes 4 * 4 * 4 = 64 bytes, so at 64
    // the smaller entry is granted first and must not stay on the stack once the copy fails.
    for (size_t threshold : {size_t(0), size_t(64)}) {  // the entry, then the pixels
        testing::internal::CaptureStderr();
        {
            FailAllocations fail(threshold);
            UNDO_PUSH(c.get(), &stack);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "UNDO_PUSH: Out of memory error.\n");
        EXPECT_EQ(stack.count, 0);
        EXPECT_EQ(stack.head, nullptr);
    }
}

TEST(Undo, PopFailureKeepsCanvasAndSnapshot) {
    OwnedCanvas c(4, 4, 2);
    UndoStack stack;
    UNDO_INIT(10, &stack);
    fill(c, 1, 0);
    UNDO_PUSH(c.get(), &stack);
    fill(c, 2, 0);
    uint8_t* data = c->data;
    uint8_t* view = c->view;
    testing::internal::CaptureStderr();
    {
        FailAllocations fail;
        EXPECT_EQ(UNDO_POP(c.get(), &stack), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "UNDO_POP: Out of memory error.\n");
    EXPECT_EQ(c->data, data);
    EXPECT_EQ(c->view, view);
    EXPECT_EQ(stack.count, 1);
    // With memory available again the same snapshot still pops, so the refused attempt did not use
    // it up.
    ASSERT_EQ(UNDO_POP(c.get(), &stack), 1);
    EXPECT_EQ(c->data[0], 1);
    UNDO_CLEAR(&stack);
}

}  // namespace
