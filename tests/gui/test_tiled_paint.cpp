// Painting in the Tiled View with real pointer and key events (XTEST): strokes and shapes
// that cross a copy's edge wrap around into the tile, the wrap-around fill, the pick, the
// marker and rubber band in every copy, one snapshot per stroke; the seam meter's status line
// and marks; /File/Export...; the command line.
#include <gtest/gtest.h>
// Xlib after gtest: its macros clash with gtest's names.
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dialogs.h"
#include "canvas/shared.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "tools/tools.h"
#include "formats/png.h"
#include "gui/editor_tools_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "ops/draw.h"
#include "ops/flood.h"
#include "support/test_canvas.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

const uint8_t WHITE[4] = {255, 255, 255, 255}, BLACK[4] = {0, 0, 0, 255};

// The tile repeated over the tiled canvas, rendered at its zoom and mode, as the view shows
// it unmarked.
std::vector<uint8_t> plain_view() {
    const Canvas& c = tiled.canvas;
    OwnedCanvas ref(c.width, c.height, c.zoom, c.view_mode);
    TILED_REPEAT_TILE(ref->data, c.width, c.height);
    COMMON_RENDER_VIEW(ref.get());
    return {ref->view, ref->view + COMMON_VIEW_BYTES(c.width, c.height, c.zoom)};
}

// Screen pixels of view block (x, y) of the tiled canvas, RGB, from a full screen read.
std::vector<uint8_t> block(const std::vector<uint8_t>& screen, int x, int y) {
    const int z = tiled.canvas.zoom, vw = tiled.canvas.width * z;
    std::vector<uint8_t> out;
    for (int v = y * z; v < (y + 1) * z; v++)
        out.insert(out.end(), &screen[((size_t)v * vw + x * z) * 3], &screen[((size_t)v * vw + (x + 1) * z) * 3]);
    return out;
}

// A view block of one flat colour (a rubber band's block).
std::vector<uint8_t> flat(const uint8_t* colour) {
    std::vector<uint8_t> out;
    for (int i = 0; i < tiled.canvas.zoom * tiled.canvas.zoom; i++) out.insert(out.end(), colour, colour + 3);
    return out;
}

// The tiled canvas is the tile repeated, with no pixels of its own that could disagree.
void expect_tiled_repeats_tile() {
    EXPECT_EQ(tiled.canvas.repeats, &document.tile);
    EXPECT_EQ(tiled.canvas.data, nullptr);
    EXPECT_EQ(tiled.canvas.width, tiled.copies_x * document.tile.width);
}

// ---- Pen, shapes, fill, pick ----

TEST(TiledPaint, PenStrokeAcrossACopysEdgeWrapsIntoTheTile) {
    start_tiled();
    // Right across the edge between the first and second copy, in the middle row of copies.
    tiled_pointer_to(14, 21);
    press(1);
    for (int x = 15; x <= 18; x++) tiled_pointer_to(x, 21);
    release(1);
    // Both edges of the tile: columns 14, 15 and 0, 1, 2 of row 5.
    OwnedCanvas want = white_reference();
    for (int x : {14, 15, 0, 1, 2}) memcpy(want.px(x, 5), BLACK, 4);
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 1) << "one snapshot per stroke";
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(sheet_tile_pixels(), want.pixels());
    expect_tiled_repeats_tile();
    pointer_away();
    EXPECT_EQ(tiled_screen(), plain_view()) << "the view shows the stroke in every copy, no marker left";
}

// The release after a shape writes it everywhere; the anchor of a press in one copy and the
// end in another give a line through the corner where four copies meet.
TEST(TiledPaint, LineThroughACornerWrapsAndItsBandShowsInEveryCopy) {
    start_tiled();
    choose_tool("/Tools/Line");
    tiled_click(12, 12);
    EXPECT_EQ(document.tile_undo.count, 0) << "no previous anchor yet";
    // The band from (12, 12) to (20, 20) shows in every copy, in the view only.
    tiled_pointer_to(20, 20);
    std::vector<uint8_t> screen = tiled_screen();
    for (int cy = 0; cy < 3; cy++)
        for (int cx = 0; cx < 3; cx++)
            for (int k : {12, 15, 0, 4}) EXPECT_EQ(block(screen, cx * 16 + k, cy * 16 + k), flat(BLACK)) << cx << "," << cy << " k " << k;
    EXPECT_EQ(tile_pixels(), white_reference().pixels()) << "the band is not in the pixels";
    // Also in the Editor's view, at the tile pixels it lands on.
    EXPECT_EQ(view_block(14, 14), rendered_flat(BLACK));
    EXPECT_EQ(view_block(2, 2), rendered_flat(BLACK));

    press(1);
    release(1);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_LINE(COMMON_PLOT_WRAP, 12, 12, 20, 20, BLACK, want.get());
    for (int k : {12, 15, 0, 4}) EXPECT_EQ(0, memcmp(want.px(k, k), BLACK, 4)) << "the reference itself, " << k;
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 1);
    EXPECT_EQ(sheet_tile_pixels(), want.pixels());
    expect_tiled_repeats_tile();
}

// A drag with the Rectangle tool across a copy's corner: the band follows the pointer in every
// copy meanwhile, and the release draws the rectangle from the press to the release, wrapped
// into the tile, as one undo step with no band left on the screen.
TEST(TiledPaint, ADraggedRectangleWrapsAndItsBandFollowsInEveryCopy) {
    start_tiled();
    choose_tool("/Tools/Rectangle");
    tiled_pointer_to(12, 13);
    press(1);
    tiled_pointer_to(16, 17);
    tiled_pointer_to(19, 20);
    std::vector<uint8_t> screen = tiled_screen();
    for (int cy = 0; cy < 3; cy++)
        for (int cx = 0; cx < 3; cx++)
            for (const int k : {12, 15, 0, 3}) {
                // The band's top edge (row 13) and left edge (column 12), wrapped.
                EXPECT_EQ(block(screen, cx * 16 + k, cy * 16 + 13), flat(BLACK)) << cx << "," << cy << " top " << k;
                EXPECT_EQ(block(screen, cx * 16 + 12, cy * 16 + (k + 1) % 16), flat(BLACK)) << cx << "," << cy;
            }
    EXPECT_EQ(tile_pixels(), white_reference().pixels()) << "the band is not in the pixels";
    release(1);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_RECT(COMMON_PLOT_WRAP, 12, 13, 19, 20, BLACK, want.get(), 0);
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 1);
    expect_tiled_repeats_tile();
    tiled_pointer_to(40, 40);  // the marker moves off the shape
    pointer_away();
    EXPECT_EQ(tiled_screen(), plain_view()) << "no band left behind";
}

// Shift makes the pen draw lines, Control keeps a line to one axis, as in the Editor.
TEST(TiledPaint, ShiftAndControlMeanWhatTheyMeanInTheEditor) {
    start_tiled();
    tiled_click(30, 20);  // a dab at tile pixel (14, 4); the anchor at plane (30, 20)
    key_down(XK_Shift_L);
    key_down(XK_Control_L);
    tiled_click(36, 23);  // constrained to the row: (30, 20) .. (36, 20)
    key_up(XK_Control_L);
    key_up(XK_Shift_L);
    OwnedCanvas want = white_reference();
    for (int x = 30; x <= 36; x++) memcpy(want.px(x % 16, 4), BLACK, 4);
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 2) << "the dab, then the line";
    EXPECT_EQ(editor.shift_held, 0);
    EXPECT_EQ(editor.control_held, 0);
}

TEST(TiledPaint, FillFollowsTheRegionAroundTheCopiesEdges) {
    start_tiled();
    // A black wall down column 8 and a black ring around (12, 12): without wrap-around the
    // wall would keep the fill on one side; the ring's inside is its own region anyway.
    for (int y = 0; y < 16; y++) paint_tile(8, y, BLACK);
    for (int y = 11; y <= 13; y++)
        for (int x = 11; x <= 13; x++)
            if (x != 12 || y != 12) paint_tile(x, y, BLACK);
    const uint8_t green[4] = {10, 200, 30, 255};
    memcpy(shared.background, green, 4);
    choose_tool("/Tools/Fill");
    tiled_click(20, 37, 3);  // tile pixel (4, 5), button 3: the background colour
    OwnedCanvas before = white_reference();
    for (int y = 0; y < 16; y++) memcpy(before.px(8, y), BLACK, 4);
    for (int y = 11; y <= 13; y++)
        for (int x = 11; x <= 13; x++)
            if (x != 12 || y != 12) memcpy(before.px(x, y), BLACK, 4);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const bool wall = memcmp(before.px(x, y), BLACK, 4) == 0;
            const uint8_t* expect = wall ? BLACK : (x == 12 && y == 12) ? WHITE : green;
            EXPECT_EQ(0, memcmp(tile_px(x, y), expect, 4)) << x << "," << y;
        }
    EXPECT_EQ(document.tile_undo.count, 1);
    EXPECT_EQ(tile_pixels(), sheet_tile_pixels());
    expect_tiled_repeats_tile();
}

TEST(TiledPaint, PickTakesTheColourUnderThePointer) {
    start_tiled();
    const uint8_t orange[4] = {250, 120, 10, 255}, teal[4] = {0, 128, 128, 255};
    paint_tile(3, 4, orange);
    paint_tile(9, 1, teal);
    choose_tool("/Tools/Pick");
    tiled_click(3 + 32, 4 + 16);  // the third copy across, second down
    EXPECT_EQ(0, memcmp(shared.foreground, orange, 4));
    tiled_click(9 + 16, 1 + 32, 3);
    EXPECT_EQ(0, memcmp(shared.background, teal, 4));
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_EQ(document.modified, 0) << "picking changes no pixel";
}

// The hover marker shows the foreground colour in every copy, on screen only, and moves on.
TEST(TiledPaint, MarkerShowsInEveryCopyAndLeavesNoTrace) {
    start_tiled();
    const uint8_t red[4] = {220, 0, 0, 255};
    memcpy(shared.foreground, red, 4);
    tiled_pointer_to(21, 6);  // tile pixel (5, 6)
    std::vector<uint8_t> screen = tiled_screen();
    OwnedCanvas marked(48, 48, tiled.canvas.zoom, RGBA, 0xFFFFFFFFu);
    for (int cy = 0; cy < 3; cy++)
        for (int cx = 0; cx < 3; cx++) memcpy(marked.px(cx * 16 + 5, cy * 16 + 6), red, 4);
    COMMON_RENDER_VIEW(marked.get());
    EXPECT_EQ(screen, std::vector<uint8_t>(marked->view, marked->view + COMMON_VIEW_BYTES(48, 48, tiled.canvas.zoom)));
    EXPECT_EQ(tile_pixels(), white_reference().pixels());
    tiled_pointer_to(22, 6);
    screen = tiled_screen();
    EXPECT_EQ(block(screen, 5, 6), block(plain_view(), 5, 6)) << "the old marker is gone";
    EXPECT_NE(block(screen, 6, 6), block(plain_view(), 6, 6));
    pointer_away();
    EXPECT_EQ(tiled_screen(), plain_view());
}

// The Memory window's flag decides whether the sheet follows a Tiled View stroke step by step;
// the Tiled View always shows its own stroke at once. At the release both have it.
TEST(TiledPaint, RealTimeFlagsDecideWhenTheOtherViewsSeeTheStroke) {
    start_tiled();
    struct Case { int memory_rt, tiled_rt; };
    const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    int row = 1;
    for (const auto& k : cases) {
        memory.real_time = k.memory_rt;
        tiled.real_time = k.tiled_rt;
        tiled_pointer_to(15, 16 + row);
        press(1);
        tiled_pointer_to(16, 16 + row);
        // The Tiled View shows its own stroke while it is painted, whatever its flag says.
        for (int x : {15, 0}) {
            EXPECT_EQ(memcmp(sheet_px(x, row), BLACK, 4) == 0, k.memory_rt == 1) << "sheet, row " << row << " x " << x;
            EXPECT_TRUE(tiled_shows(x, row, BLACK)) << "tiled, row " << row << " x " << x;
            EXPECT_TRUE(tiled_shows(32 + x, 32 + row, BLACK)) << "another copy, row " << row;
        }
        release(1);
        for (int x : {15, 0}) {
            EXPECT_EQ(0, memcmp(sheet_px(x, row), BLACK, 4)) << "after release, row " << row;
            EXPECT_TRUE(tiled_shows(32 + x, 32 + row, BLACK)) << "after release, row " << row;
        }
        row += 2;
    }
    EXPECT_EQ(document.tile_undo.count, 4);
}

// ---- The seam meter ----

// The expected marks, drawn independently: a dotted line (red, black) on the seam side of
// every marked pixel's block in every copy.
void mark_expected(std::vector<uint8_t>& view, const std::vector<int>& rows, const std::vector<int>& columns) {
    const int z = tiled.canvas.zoom, w = 16, h = 16, vw = tiled.canvas.width * z;
    const uint8_t dots[2][3] = {{255, 0, 0}, {0, 0, 0}};
    auto put = [&](int u, int v, int parity) { memcpy(&view[((size_t)v * vw + u) * 3], dots[parity & 1], 3); };
    for (int cy = 0; cy < tiled.copies_y; cy++)
        for (int cx = 0; cx < tiled.copies_x; cx++) {
            for (int y : rows)
                for (int v = (cy * h + y) * z; v < (cy * h + y + 1) * z; v++) {
                    put(cx * w * z, v, v);
                    put((cx * w + w) * z - 1, v, v);
                }
            for (int x : columns)
                for (int u = (cx * w + x) * z; u < (cx * w + x + 1) * z; u++) {
                    put(u, cy * h * z, u);
                    put(u, (cy * h + h) * z - 1, u);
                }
        }
}

// The expected marks along lines that stand out, drawn before the seam's own (as the view
// draws them): for a marked pair across a column line, (x, y) and (x + 1, y), a dotted line on
// the right edge of the first block and the left edge of the second; across a row line, on
// the bottom and top edges; in every copy, pixel by pixel row by row.
void mark_lines_expected(std::vector<uint8_t>& view, const std::vector<std::pair<int, int>>& across,
                         const std::vector<std::pair<int, int>>& down) {
    const int z = tiled.canvas.zoom, w = 16, h = 16, vw = tiled.canvas.width * z, vh = tiled.canvas.height * z;
    const uint8_t dots[2][3] = {{255, 0, 0}, {0, 0, 0}};
    auto put = [&](int u, int v, int parity) {
        if (u < vw && v < vh) memcpy(&view[((size_t)v * vw + u) * 3], dots[parity & 1], 3);
    };
    auto has = [](const std::vector<std::pair<int, int>>& pairs, int x, int y) {
        return std::find(pairs.begin(), pairs.end(), std::make_pair(x, y)) != pairs.end();
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int cy = 0; cy < tiled.copies_y; cy++)
                for (int cx = 0; cx < tiled.copies_x; cx++) {
                    const int left = cx * w + x, top = cy * h + y;
                    if (has(across, x, y))
                        for (int v = top * z; v < (top + 1) * z; v++) {
                            put((left + 1) * z - 1, v, v);
                            put((left + 1) * z, v, v);
                        }
                    if (has(down, x, y))
                        for (int u = left * z; u < (left + 1) * z; u++) {
                            put(u, (top + 1) * z - 1, u);
                            put(u, (top + 1) * z, u);
                        }
                }
}

std::string label_text() { return gtk_label_get_text(GTK_LABEL(tiled.status_label)); }

// The status line's first two lines: the wrap ratios, which the lines' figures follow.
std::string wrap_text() {
    const std::string text = label_text();
    const size_t second = text.find('\n');
    return text.substr(0, second == std::string::npos ? second : text.find('\n', second + 1));
}

TEST(TiledSeams, MeterAndMarksAfterPaintingASeam) {
    start_tiled();
    EXPECT_EQ(label_text(),
              "Vertical seam: 1.00\nHorizontal seam: 1.00\nWorst line: 1.00, after column 0\n"
              "Smoothest line: 1.00\n1.00 = as smooth as inside") << "a flat tile";
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(tiled.window)), std::string("Tiled View | 3x3 | RGBA"));
    // Column 15, rows 0 .. 3 black, painted here with the Line tool: the seam between column
    // 15 and column 0 differs in 4 of 16 rows, the inside in 4 of 240 pairs: 15 times more;
    // across the other seam column 15 differs in 1 of 16, inside 1 of 240: 15 again.
    choose_tool("/Tools/Line");
    tiled_click(31, 16);
    tiled_click(31, 19);
    EXPECT_EQ(document.tile_undo.count, 1);
    // Every other line differs nowhere (a median of 0): the two lines next to column 15
    // read the cap, the first of them, after column 14, named.
    EXPECT_EQ(label_text(),
              "Vertical seam: 15.00\nHorizontal seam: 15.00\nWorst line: 1000.00, after column 14\n"
              "Smoothest line: 1.00\n1.00 = as smooth as inside");
    pointer_away();
    const std::vector<uint8_t> pixels = tile_pixels();
    EXPECT_EQ(tiled_screen(), plain_view()) << "Show Seams is off: no marks";

    tiled_activate("/View/Show Seams");
    EXPECT_EQ(tiled.show_seams, 1);
    std::vector<uint8_t> want = plain_view();
    // The line after column 14 stands out as much as the wrap, and the line after row 3 at
    // column 15 as much as the other seam: both are marked too.
    mark_lines_expected(want, {{14, 0}, {14, 1}, {14, 2}, {14, 3}, {15, 0}, {15, 1}, {15, 2}, {15, 3}}, {{15, 3}, {15, 15}});
    mark_expected(want, {0, 1, 2, 3}, {15});
    EXPECT_EQ(tiled_screen(), want) << "marks across both seams and the lines that stand out, in every copy";
    EXPECT_EQ(tile_pixels(), pixels) << "the marks are not in the pixels";
    expect_tiled_repeats_tile();

    // Painting column 0 alike mends the vertical seam: it now differs less than the inside
    // (0), and its marks go; across the other seam both columns stand out.
    tiled_click(32, 16);
    tiled_click(32, 19);
    pointer_away();
    EXPECT_EQ(wrap_text(), "Vertical seam: 0.00\nHorizontal seam: 15.00");
    want = plain_view();
    mark_lines_expected(want, {{14, 0}, {14, 1}, {14, 2}, {14, 3}, {0, 0}, {0, 1}, {0, 2}, {0, 3}},
                        {{0, 3}, {15, 3}, {0, 15}, {15, 15}});
    mark_expected(want, {}, {0, 15});
    EXPECT_EQ(tiled_screen(), want);

    tiled_activate("/View/Show Seams");
    EXPECT_EQ(tiled_screen(), plain_view()) << "off again: no marks";
}

// The meter measures the channels of the view's mode: a seam only in alpha shows in Alpha.
TEST(TiledSeams, MeterFollowsTheViewMode) {
    start_tiled();
    const uint8_t clear[4] = {255, 255, 255, 0};
    for (int y = 0; y < 16; y++) paint_tile(15, y, clear);
    EXPECT_EQ(wrap_text(), "Vertical seam: 15.00\nHorizontal seam: 1.00") << "RGBA: alpha counts";
    tiled_activate("/View/RGB");
    EXPECT_EQ(wrap_text(), "Vertical seam: 1.00\nHorizontal seam: 1.00") << "RGB: no seam in the colours";
    tiled_activate("/View/Alpha");
    EXPECT_EQ(wrap_text(), "Vertical seam: 15.00\nHorizontal seam: 1.00");
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(tiled.window)), std::string("Tiled View | 3x3 | Alpha"));
}

// The status line sits under the drawing area and the area keeps its whole size.
TEST(TiledSeams, StatusLineHidesNoPartOfTheArea) {
    start_tiled("TiledViewZoom 1\nTiledViewSize 1 1\n");
    const GtkAllocation area = tiled.drawing_area->allocation, label = tiled.status_label->allocation;
    EXPECT_EQ(area.width, 16);
    EXPECT_EQ(area.height, 16);
    EXPECT_GE(label.y, area.y + area.height) << "the line is below the area";
    gint ww = 0, wh = 0;
    gdk_drawable_get_size(tiled.window->window, &ww, &wh);
    EXPECT_LE(label.y + label.height, wh);
    EXPECT_LE(area.x + area.width, ww);
    EXPECT_EQ(tiled_screen(), plain_view());
}

// ---- Export ----

// The file holds the tile repeated copies_x x copies_y times, 1:1, RGBA as stored.
TEST(TiledExport, WritesTheRepeatedTileThroughTheDialog) {
    const std::string dir = start_tiled("TiledViewSize 2 3\nTiledViewViewMode 0\n");
    OwnedCanvas noise(16, 16);
    noise.noise(5);
    memcpy(document.tile.data, noise->data, 16 * 16 * 4);
    TILED_REFRESH();
    tiled_activate("/File/Export...");
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(tiled.export_dialog); }));
    const std::string path = dir + "/out.png";
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(tiled.export_dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(tiled.export_dialog)->ok_button));
    drain();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(tiled.export_dialog));
    int w = 0, h = 0, channels = 0;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(PNG_LOAD(path.c_str(), &w, &h, &channels, &pixels), 1);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(channels, 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ASSERT_EQ(0, memcmp(pixels + ((size_t)y * w + x) * 4, noise.px(x % 16, y % 16), 4)) << x << "," << y;
    free(pixels);
    EXPECT_EQ(message_dialog, nullptr);
    EXPECT_EQ(document.modified, 0) << "exporting is not saving the sheet";
}

TEST(TiledExport, AFailedExportSaysSoAndLeavesNoFile) {
    const std::string dir = start_tiled();
    const std::string path = dir + "/no-such-folder/out.png";
    testing::internal::CaptureStderr();
    EXPECT_EQ(TILED_EXPORT(path.c_str()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_NE(message_dialog, nullptr);
    drain();
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(message_dialog));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(message_dialog)));
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    gtk_dialog_response(GTK_DIALOG(message_dialog), GTK_RESPONSE_OK);
    drain();
    EXPECT_EQ(message_dialog, nullptr) << "OK closes it";
}

// ---- The command line ----

TEST(CommandLine, ReadsOptionsAndOneFile) {
    struct Case { std::vector<const char*> args; int action; const char* file; const char* bad; };
    const Case cases[] = {
        {{}, COMMAND_RUN, nullptr, nullptr},
        {{"a.png"}, COMMAND_RUN, "a.png", nullptr},
        {{"--help"}, COMMAND_HELP, nullptr, nullptr},
        {{"-h", "a.png"}, COMMAND_HELP, nullptr, nullptr},
        {{"a.png", "--version"}, COMMAND_VERSION, nullptr, nullptr},
        {{"--frobnicate"}, COMMAND_BAD, nullptr, "--frobnicate"},
        {{"a.png", "b.png"}, COMMAND_BAD, nullptr, "b.png"},
        {{"--", "-odd.png"}, COMMAND_RUN, "-odd.png", nullptr},
        {{"--", "--help"}, COMMAND_RUN, "--help", nullptr},
        {{"-"}, COMMAND_RUN, "-", nullptr},
    };
    for (const auto& k : cases) {
        std::vector<char*> argv = {(char*)"pavimo"};
        for (const char* a : k.args) argv.push_back((char*)a);
        argv.push_back(nullptr);
        const CommandLine line = APP_READ_COMMAND_LINE((int)argv.size() - 1, argv.data());
        const std::string name = k.args.empty() ? "(none)" : k.args[0];
        EXPECT_EQ(line.action, k.action) << name;
        EXPECT_STREQ(line.file, k.file) << name;
        EXPECT_STREQ(line.bad, k.bad) << name;
    }
}

// A file that cannot be read: the reader's line, the dialog of a failed open, the usual sheet.
TEST(CommandLine, AFileThatCannotBeReadLeavesTheUsualSheet) {
    const std::string dir = start_tiled();
    FILE* f = fopen((dir + "/broken.png").c_str(), "wb");
    fputs("not a png", f);
    fclose(f);
    const std::vector<uint8_t> sheet(document.sheet.data, document.sheet.data + 128 * 128 * 4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(APP_OPEN_FILE("broken.png"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_NE(message_dialog, nullptr);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(memory.window))), "Pavimo v2.1 | ? | 128x128 | RGBA");
    EXPECT_EQ(document.sheet_file.named, 0);
    EXPECT_EQ(std::vector<uint8_t>(document.sheet.data, document.sheet.data + 128 * 128 * 4), sheet);
}

}  // namespace
