// A view buffer that holds only the part a window shows, and a canvas that repeats another:
// both must give, byte for byte, what the whole view of the plain canvas holds there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "ops/draw.h"
#include "support/test_canvas.h"

namespace {

// The view pixel (vx, vy) of a canvas whose buffer holds only its shown part.
const uint8_t* held_pixel(const Canvas* c, int vx, int vy) {
    const CanvasRect held = COMMON_VIEW_HELD(c);
    const int z = c->zoom;
    return c->view + ((size_t)(vy - held.y * z) * held.w * z + (vx - held.x * z)) * 3;
}

// A canvas sharing `full`'s pixels whose buffer holds only the shown part given.
struct PartCanvas {
    Canvas c{};
    PartCanvas(const Canvas* full, int x, int y, int w, int h) {
        c.width = full->width;
        c.height = full->height;
        c.zoom = full->zoom;
        c.view_mode = full->view_mode;
        c.data = full->data;
        // Without a buffer the part is only recorded; the buffer comes when the canvas is sized.
        EXPECT_EQ(COMMON_SHOW_VIEW_PART(&c, x, y, w, h, "TEST_PART"), 1);
        EXPECT_EQ(c.view, nullptr);
        c.view = (uint8_t*)ALLOC_VIEW(COMMON_HELD_VIEW_BYTES(&c, c.width, c.height, c.zoom));
    }
    ~PartCanvas() { free(c.view); }
};

// Every held view pixel of part equals the same view pixel of full.
void expect_part_equals_whole(const Canvas* part, OwnedCanvas& full, const std::string& what) {
    const CanvasRect held = COMMON_VIEW_HELD(part);
    const int z = part->zoom;
    for (int vy = held.y * z; vy < (held.y + held.h) * z; vy++)
        for (int vx = held.x * z; vx < (held.x + held.w) * z; vx++)
            ASSERT_EQ(0, memcmp(held_pixel(part, vx, vy), full.vpx(vx, vy), 3)) << what << " at " << vx << "," << vy;
}

struct PartCase { int width, height, zoom, x, y, w, h; };

// Parts at block edges and cutting blocks, at the window zooms, larger than the view, and
// off its edges; rendered whole and by rectangles, cached and streamed.
const PartCase PART_CASES[] = {
    {64, 48, 1, 5, 3, 40, 30},   {64, 48, 3, 7, 11, 100, 61}, {64, 48, 4, 16, 8, 64, 64},
    {64, 48, 10, 95, 13, 201, 157}, {40, 30, 20, 399, 1, 333, 222}, {16, 16, 20, -50, -7, 1000, 1000},
    {33, 17, 3, 90, 40, 500, 500}, {33, 17, 7, 0, 0, 1, 1},
};

TEST(ViewPart, HoldsExactlyWhatTheWholeViewShowsThere) {
    for (const PartCase& k : PART_CASES)
        for (int mode : {RGB, ALPHA, RGBA})
            for (size_t threshold : {(size_t)1, SIZE_MAX}) {
                OwnedCanvas full(k.width, k.height, k.zoom, mode);
                full.noise(k.width + k.zoom * 31 + mode);
                COMMON_RENDER_VIEW(full.get());
                PartCanvas part(full.get(), k.x, k.y, k.w, k.h);
                COMMON_SET_STREAM_THRESHOLD(threshold);
                COMMON_RENDER_VIEW(&part.c);
                const std::string what = "zoom " + std::to_string(k.zoom) + " part " + std::to_string(k.x) + "," +
                                         std::to_string(k.y) + " mode " + std::to_string(mode);
                expect_part_equals_whole(&part.c, full, what);
                // A rectangle crossing the part's edge renders only what the buffer holds.
                memset(part.c.view, 0, COMMON_HELD_VIEW_BYTES(&part.c, k.width, k.height, k.zoom));
                COMMON_RENDER_VIEW_RECT(0, 0, k.width, k.height, &part.c);
                expect_part_equals_whole(&part.c, full, what + " by rect");
                COMMON_SET_STREAM_THRESHOLD(0);
            }
}

TEST(ViewPart, TheBufferCostsTheShownSizeWhereverItLies) {
    Canvas c{};
    c.width = c.height = 1024;
    c.zoom = 20;
    c.view_mode = RGB;
    // The Editor's largest case: a 1024 tile at zoom 20 through a window of 1590 x 1150.
    const size_t bytes = COMMON_HELD_VIEW_BYTES(&c, 1024, 1024, 20);
    EXPECT_EQ(bytes, COMMON_VIEW_BYTES(1024, 1024, 20));  // nothing shown yet: the whole view
    c.view = (uint8_t*)ALLOC_VIEW(1);
    ASSERT_EQ(COMMON_SHOW_VIEW_PART(&c, 0, 0, 1590, 1150, "TEST_PART"), 1);
    const size_t shown = COMMON_HELD_VIEW_BYTES(&c, 1024, 1024, 20);
    EXPECT_LE(shown, (size_t)(1590 + 40) * (1150 + 40) * 3);
    // Wherever the part goes, the blocks it covers fit the buffer, so scrolling reallocates nothing.
    for (int x : {0, 1, 19, 20, 21, 9999, 18890})
        for (int y : {0, 7, 39, 19330}) {
            c.shown_x = x;
            c.shown_y = y;
            const CanvasRect held = COMMON_VIEW_HELD(&c);
            EXPECT_LE((size_t)held.w * 20 * held.h * 20 * 3, shown) << x << "," << y;
            EXPECT_LE(held.x * 20, x);
            EXPECT_GE((held.x + held.w) * 20, std::min(x + 1590, 1024 * 20));
        }
    free(c.view);
}

TEST(ViewPart, ViewPixelsOutsideThePartAreDroppedAndGridLinesClipped) {
    OwnedCanvas full(32, 32, 4, RGBA);
    full.noise(5);
    COMMON_RENDER_VIEW(full.get());
    PartCanvas part(full.get(), 30, 30, 50, 40);
    COMMON_RENDER_VIEW(&part.c);
    // Marks on both sides of the part's edges: only those inside may land, and nowhere else.
    const uint8_t red[3] = {255, 0, 0};
    for (int v = 0; v < 128; v++) {
        COMMON_PUT_VIEW_PIXEL(v, 35, red, &part.c);
        COMMON_PUT_VIEW_PIXEL(v, 35, red, full.get());
        COMMON_INVERT_VIEW_PIXEL(40, v, &part.c);
        COMMON_INVERT_VIEW_PIXEL(40, v, full.get());
    }
    for (int b = 0; b < 32; b += 5) {
        COMMON_FILL_VIEW_BLOCK(b, b, red, &part.c);
        COMMON_FILL_VIEW_BLOCK(b, b, red, full.get());
    }
    COMMON_GRID_RECT(8, 8, 0, 0, 0, 0, 32, 32, &part.c);
    COMMON_GRID_RECT(8, 8, 0, 0, 0, 0, 32, 32, full.get());
    expect_part_equals_whole(&part.c, full, "marked");
}

TEST(ViewPart, AFailedResizeKeepsTheBufferAndThePart) {
    OwnedCanvas full(64, 64, 10, RGB);
    PartCanvas part(full.get(), 0, 0, 100, 100);
    uint8_t* view = part.c.view;
    testing::internal::CaptureStderr();
    {
        FailAllocations fail;
        EXPECT_EQ(COMMON_SHOW_VIEW_PART(&part.c, 5, 5, 400, 300, "EDITOR_RESIZE_VIEW"), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "EDITOR_RESIZE_VIEW: Out of memory error.\n");
    EXPECT_EQ(part.c.view, view);
    EXPECT_EQ(part.c.shown_w, 100);
    EXPECT_EQ(part.c.shown_x, 0);
    // Moving a part of the same size needs no allocation at all.
    FailAllocations fail;
    EXPECT_EQ(COMMON_SHOW_VIEW_PART(&part.c, 333, 222, 100, 100, "EDITOR_RESIZE_VIEW"), 1);
    EXPECT_EQ(part.c.view, view);
}

// A canvas repeating a tile shows what a canvas holding the copies would, with its
// checkerboard running on across the copies' edges, at zooms whose blocks do not divide it.
TEST(RepeatingCanvas, ShowsTheCopiesWithoutHoldingThem) {
    struct Case { int tile_w, tile_h, copies_x, copies_y, zoom; };
    const Case cases[] = {{5, 3, 3, 3, 3}, {16, 16, 3, 2, 1}, {7, 9, 5, 5, 4}, {13, 11, 2, 3, 10}, {3, 3, 9, 9, 20}};
    for (const Case& k : cases)
        for (int mode : {RGB, ALPHA, RGBA}) {
            OwnedCanvas tile(k.tile_w, k.tile_h, 1, mode);
            tile.noise(k.tile_w * 3 + mode);
            const int w = k.tile_w * k.copies_x, h = k.tile_h * k.copies_y;
            OwnedCanvas copies(w, h, k.zoom, mode);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) memcpy(copies.px(x, y), tile.px(x % k.tile_w, y % k.tile_h), 4);
            COMMON_RENDER_VIEW(copies.get());
            Canvas repeating{};
            repeating.width = w;
            repeating.height = h;
            repeating.zoom = k.zoom;
            repeating.view_mode = mode;
            repeating.repeats = tile.get();
            repeating.view = (uint8_t*)ALLOC_VIEW(COMMON_HELD_VIEW_BYTES(&repeating, w, h, k.zoom));
            const std::string what = "tile " + std::to_string(k.tile_w) + "x" + std::to_string(k.tile_h) + " zoom " +
                                     std::to_string(k.zoom) + " mode " + std::to_string(mode);
            // The whole view, then a part cutting copies and blocks.
            for (int shown : {0, 1}) {
                const int z = k.zoom;
                ASSERT_EQ(COMMON_SHOW_VIEW_PART(&repeating, shown ? z + 3 : 0, shown ? 2 * z - 1 : 0,
                                                shown ? w * z / 2 : 0, shown ? h * z / 2 : 0, "TEST_PART"),
                          1);
                COMMON_RENDER_VIEW(&repeating);
                expect_part_equals_whole(&repeating, copies, what + (shown ? " part" : " whole"));
            }
            free(repeating.view);
        }
}

// A repeating canvas whose copies read each its own tile of a sheet, with the sheet's row
// length, and the fill where a tile reaches past the sheet's edge (or lies wholly outside it):
// the same bytes as the whole view of the composed picture.
struct SheetCopies {
    const Canvas* sheet;
    int tile_w, tile_h, columns;
    const int* cells;          // the tile number of each copy, row by row
    const uint8_t* fill;       // tile_w x tile_h pixels
};

CopySource sheet_copy(int column, int row, const void* context) {
    const SheetCopies& k = *(const SheetCopies*)context;
    const int tile = k.cells[row * k.columns + column];
    const int sheet_columns = (k.sheet->width + k.tile_w - 1) / k.tile_w;
    const int ox = tile % sheet_columns * k.tile_w, oy = tile / sheet_columns * k.tile_h;
    if (oy >= k.sheet->height) return CopySource{nullptr, 0, 0, 0, k.fill};
    return CopySource{k.sheet->data + ((size_t)oy * k.sheet->width + ox) * 4, k.sheet->width,
                      std::min(k.tile_w, k.sheet->width - ox), std::min(k.tile_h, k.sheet->height - oy), k.fill};
}

TEST(RepeatingCanvas, EachCopyFromItsOwnTileOfASheet) {
    // Sheets whose last column and row are partly covered, tiles beyond the sheet, at the
    // window zooms (the unrolled ones and the general code).
    struct Case { int sheet_w, sheet_h, tile_w, tile_h, copies_x, copies_y, zoom; };
    const Case cases[] = {{20, 20, 8, 8, 3, 3, 4}, {32, 32, 16, 16, 2, 2, 1}, {23, 17, 5, 7, 4, 3, 3},
                          {13, 11, 4, 4, 5, 2, 10}, {9, 9, 3, 3, 9, 9, 2}};
    for (const Case& k : cases)
        for (int mode : {RGB, ALPHA, RGBA}) {
            OwnedCanvas sheet(k.sheet_w, k.sheet_h, 1, mode);
            sheet.noise(k.sheet_w * 7 + mode);
            const int sheet_tiles = ((k.sheet_w + k.tile_w - 1) / k.tile_w) * ((k.sheet_h + k.tile_h - 1) / k.tile_h);
            std::vector<int> cells(k.copies_x * k.copies_y);
            for (size_t i = 0; i < cells.size(); i++) cells[i] = (int)(i * 5 + 1) % (sheet_tiles + 2);
            std::vector<uint8_t> fill((size_t)k.tile_w * k.tile_h * 4);
            for (size_t i = 0; i < fill.size(); i++) fill[i] = (uint8_t)(i % 4 == 3 ? 200 : 40 + i % 4 * 60);
            const int w = k.tile_w * k.copies_x, h = k.tile_h * k.copies_y;
            OwnedCanvas composed(w, h, k.zoom, mode);
            const int sheet_columns = (k.sheet_w + k.tile_w - 1) / k.tile_w;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const int tile = cells[(y / k.tile_h) * k.copies_x + x / k.tile_w];
                    const int sx = tile % sheet_columns * k.tile_w + x % k.tile_w;
                    const int sy = tile / sheet_columns * k.tile_h + y % k.tile_h;
                    const bool in_sheet = sx < k.sheet_w && sy < k.sheet_h;
                    memcpy(composed.px(x, y),
                           in_sheet ? sheet.px(sx, sy) : &fill[((size_t)(y % k.tile_h) * k.tile_w + x % k.tile_w) * 4], 4);
                }
            COMMON_RENDER_VIEW(composed.get());
            OwnedCanvas shape(k.tile_w, k.tile_h, 1, mode);  // only its size counts: the copies' size
            SheetCopies context{sheet.get(), k.tile_w, k.tile_h, k.copies_x, cells.data(), fill.data()};
            Canvas map{};
            map.width = w;
            map.height = h;
            map.zoom = k.zoom;
            map.view_mode = mode;
            map.repeats = shape.get();
            map.copy_source = sheet_copy;
            map.copy_context = &context;
            map.view = (uint8_t*)ALLOC_VIEW(COMMON_HELD_VIEW_BYTES(&map, w, h, k.zoom));
            const std::string what = "sheet " + std::to_string(k.sheet_w) + "x" + std::to_string(k.sheet_h) +
                                     " zoom " + std::to_string(k.zoom) + " mode " + std::to_string(mode);
            for (int shown : {0, 1}) {
                const int z = k.zoom;
                ASSERT_EQ(COMMON_SHOW_VIEW_PART(&map, shown ? z + 3 : 0, shown ? 2 * z - 1 : 0, shown ? w * z / 2 : 0,
                                                shown ? h * z / 2 : 0, "TEST_PART"),
                          1);
                COMMON_RENDER_VIEW(&map);
                expect_part_equals_whole(&map, composed, what + (shown ? " part" : " whole"));
                // One damaged rectangle inside one copy renders only there.
                const CanvasRect held = COMMON_VIEW_HELD(&map);
                const size_t bytes = COMMON_HELD_VIEW_BYTES(&map, w, h, z);
                std::vector<uint8_t> before(map.view, map.view + bytes);
                memset(map.view, 0, bytes);
                COMMON_RENDER_VIEW_RECT(k.tile_w + 1, 1, 2, 2, &map);
                for (int vy = held.y * z; vy < (held.y + held.h) * z; vy++)
                    for (int vx = held.x * z; vx < (held.x + held.w) * z; vx++) {
                        const int x = vx / z, y = vy / z;
                        const bool damaged = x >= k.tile_w + 1 && x < k.tile_w + 3 && y >= 1 && y < 3;
                        const uint8_t zero[3] = {0, 0, 0};
                        ASSERT_EQ(0, memcmp(held_pixel(&map, vx, vy), damaged ? composed.vpx(vx, vy) : zero, 3))
                            << what << " rect at " << vx << "," << vy;
                    }
                memcpy(map.view, before.data(), bytes);
            }
            free(map.view);
        }
}

}  // namespace
