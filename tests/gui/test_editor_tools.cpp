// The Editor window's tools and arrow keys driven by real pointer and key events through the
// X server (XTEST), checking the tile's and the sheet's pixels, the screen, the undo count
// and the status text.
#include <gtest/gtest.h>
// Xlib after gtest: its macros clash with gtest's names.
#include <X11/keysym.h>

#include <cstring>
#include <vector>

#include "canvas/shared.h"
#include "document/document_internal.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/editor_commands.h"
#include "tools/tools.h"
#include "gui/editor_tools_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "ops/draw.h"
#include "ops/filter.h"
#include "palette/palette.h"
#include "palette/palette_state.h"
#include "support/test_canvas.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

const uint8_t WHITE[4] = {255, 255, 255, 255}, BLACK[4] = {0, 0, 0, 255};

// ---- Pointer to tile pixel, without a display ----

TEST(EditorMapPoint, TruncatesTowardZeroAndClampsFarPoints) {
    struct Case { double x, y; int zoom; int tx, ty; };
    const Case cases[] = {
        {0, 0, 10, 0, 0},       {9.99, 19.99, 10, 0, 1}, {10, 20, 10, 1, 2},
        {-0.5, -9.9, 10, 0, 0},  // just left of and above the area: column and row 0
        {-10, 5, 10, -1, 0},     {159.5, 159, 10, 15, 15}, {3, 7, 1, 3, 7},
        {1e300, -1e300, 1, 1 << 20, -(1 << 20)}, {5, 5, 0, 5, 5},  // zoom below 1 acts as 1
    };
    for (const auto& k : cases) {
        TilePoint p = TOOL_MAP_POINT(k.x, k.y, k.zoom);
        EXPECT_EQ(p.x, k.tx) << k.x << "," << k.y << " zoom " << k.zoom;
        EXPECT_EQ(p.y, k.ty) << k.x << "," << k.y << " zoom " << k.zoom;
    }
    EXPECT_FALSE(TOOL_VALID(TOOL_MAP_POINT(0.0 / 0.0, 1, 1)));
    EXPECT_TRUE(TOOL_VALID(TilePoint{0, 0}));
    EXPECT_FALSE(TOOL_VALID(TilePoint{3, -1}));
}

// ---- Pen, marker, button 3 ----

TEST(EditorPen, PressDragReleaseAndMarker) {
    start_editor();
    // Hover: the screen shows the foreground at the pixel; the pixel stays white.
    pointer_to(3, 4);
    EXPECT_EQ(screen_block(3, 4), rendered(BLACK, 3, 4));
    EXPECT_EQ(0, memcmp(tile_px(3, 4), WHITE, 4));
    pointer_to(5, 4);
    EXPECT_EQ(screen_block(3, 4), rendered(WHITE, 3, 4)) << "the marker left the old cell";
    EXPECT_EQ(screen_block(5, 4), rendered(BLACK, 5, 4));

    press(1);
    EXPECT_EQ(0, memcmp(tile_px(5, 4), BLACK, 4));
    EXPECT_EQ(document.tile_undo.count, 1);
    EXPECT_EQ(document.modified, 1);
    pointer_to(6, 4);
    pointer_to(7, 5);
    EXPECT_EQ(document.tile_undo.count, 1) << "one snapshot per stroke";
    EXPECT_EQ(0, memcmp(tile_px(6, 4), BLACK, 4));
    EXPECT_EQ(0, memcmp(tile_px(7, 5), BLACK, 4));
    EXPECT_EQ(0, memcmp(tile_px(6, 5), WHITE, 4)) << "no line between drag positions";
    release(1);
    EXPECT_EQ(tile_pixels(), sheet_tile_pixels());
    EXPECT_STREQ(EDITOR_STATUS_TEXT(), "TILE: ? | 16x16 | RGBA | Pen | Zoom: 1000% | Undo: 1");
    wait_label();
    EXPECT_EQ(status_label_line(0), EDITOR_STATUS_TEXT());

    // A click on a pixel that already has the colour takes no snapshot.
    click(5, 4);
    EXPECT_EQ(document.tile_undo.count, 1);

    // Button 3 paints the background colour; the marker still shows the foreground.
    const uint8_t green[4] = {10, 200, 30, 255};
    memcpy(shared.background, green, 4);
    click(9, 9, 3);
    EXPECT_EQ(0, memcmp(tile_px(9, 9), green, 4));
    EXPECT_EQ(document.tile_undo.count, 2);
    EXPECT_EQ(screen_block(9, 9), rendered(BLACK, 9, 9));
    // Leaving the area wipes the marker.
    pointer_away();
    EXPECT_EQ(screen_block(9, 9), rendered(green, 9, 9));
    EXPECT_EQ(0, memcmp(sheet_px(9, 9), green, 4));
}

TEST(EditorPen, StrokeStartingOnSameColourPaintsTheRestWithoutSnapshot) {
    start_editor();
    paint_tile(5, 5, BLACK);
    pointer_to(5, 5);
    press(1);
    EXPECT_EQ(document.tile_undo.count, 0);
    pointer_to(6, 5);
    release(1);
    EXPECT_EQ(0, memcmp(tile_px(6, 5), BLACK, 4));
    // The stroke had no snapshot of its own: Undo finds nothing to restore.
    EXPECT_EQ(document.tile_undo.count, 0);
}

// The sheet and the Tiled View take each dab only while their own flag is set; the release
// writes the tile back in every case.
TEST(EditorPen, RealTimeFlagsDecideWhenSheetAndTiledViewSeeTheStroke) {
    start_editor();
    struct Case { int memory_rt, tiled_rt; };
    const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    int row = 1;
    for (const auto& k : cases) {
        memory.real_time = k.memory_rt;
        tiled.real_time = k.tiled_rt;
        pointer_to(1, row);
        press(1);
        for (int x = 1; x <= 3; x++) {
            if (x > 1) pointer_to(x, row);
            EXPECT_EQ(memcmp(sheet_px(x, row), BLACK, 4) == 0, k.memory_rt == 1) << "sheet, row " << row << " x " << x;
            EXPECT_EQ(tiled_shows(x, row, BLACK), k.tiled_rt == 1) << "tiled, row " << row << " x " << x;
            // The copy in the middle of the 3x3 repetition too.
            EXPECT_EQ(tiled_shows(16 + x, 16 + row, BLACK), k.tiled_rt == 1);
        }
        release(1);
        for (int x = 1; x <= 3; x++) {
            EXPECT_EQ(0, memcmp(sheet_px(x, row), BLACK, 4)) << "after release, row " << row;
            EXPECT_TRUE(tiled_shows(x, row, BLACK)) << "after release, row " << row;
        }
        row += 2;
    }
}

// ---- Line, Rectangle, Circle ----

TEST(EditorShapes, LinePolylineFromClickToClick) {
    start_editor();
    choose_tool("/Tools/Line");
    click(2, 2);
    EXPECT_EQ(document.tile_undo.count, 0) << "no previous anchor yet";
    click(10, 2);
    click(10, 8);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_LINE(2, 2, 10, 2, BLACK, want.get());
    COMMON_DRAW_LINE(10, 2, 10, 8, BLACK, want.get());
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 2);
    EXPECT_EQ(sheet_tile_pixels(), want.pixels()) << "committed shapes reach the sheet at the release";
    EXPECT_TRUE(tiled_shows(2, 2, BLACK));
}

TEST(EditorShapes, ControlConstrainsTheLine) {
    start_editor();
    choose_tool("/Tools/Line");
    struct Case { int px, py, ex, ey; };
    const Case cases[] = {{5, 3, 5, 0}, {3, 3, 0, 3}, {2, 6, 0, 6}};
    for (const auto& k : cases) {
        clear_tile();
        tools.anchor = TilePoint{0, 0};  // as after a release at (0, 0)
        pointer_to(k.px, k.py);
        key_down(XK_Control_L);
        press(1);
        release(1);
        key_up(XK_Control_L);
        OwnedCanvas want = white_reference();
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_DRAW_LINE(0, 0, k.ex, k.ey, BLACK, want.get());
        EXPECT_EQ(tile_pixels(), want.pixels()) << "press at " << k.px << "," << k.py;
    }
    EXPECT_EQ(editor.control_held, 0);
}

TEST(EditorShapes, PenWithShiftDrawsLinesAndStatusSaysLine) {
    start_editor();
    click(1, 1);
    key_down(XK_Shift_L);
    EXPECT_EQ(std::string(EDITOR_STATUS_TEXT()).find("| Line |") != std::string::npos, true);
    click(7, 4);
    key_up(XK_Shift_L);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_LINE(1, 1, 7, 4, BLACK, want.get());
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 2);  // the pen dab, then the line
}

TEST(EditorShapes, RectangleNeedsShiftRubberBandIsViewOnly) {
    start_editor();
    choose_tool("/Tools/Rectangle");
    click(2, 2);
    click(6, 5);
    EXPECT_EQ(document.tile_undo.count, 0) << "without Shift nothing is drawn";
    EXPECT_EQ(tile_pixels(), white_reference().pixels());
    EXPECT_EQ(tools.anchor.x, 6);

    // Rubber band from the anchor while Shift is held: in the view and on screen only.
    key_down(XK_Shift_L);
    pointer_to(9, 9);
    EXPECT_EQ(view_block(9, 7), rendered_flat(BLACK));
    EXPECT_EQ(screen_block(9, 7), rendered_flat(BLACK));
    EXPECT_EQ(0, memcmp(tile_px(9, 7), WHITE, 4));
    // Releasing Shift wipes it; pressing it again draws it at once.
    key_up(XK_Shift_L);
    EXPECT_EQ(view_block(9, 7), rendered(WHITE, 9, 7));
    EXPECT_EQ(screen_block(9, 7), rendered(WHITE, 9, 7));
    key_down(XK_Shift_L);
    EXPECT_EQ(view_block(9, 7), rendered_flat(BLACK));
    EXPECT_EQ(screen_block(9, 7), rendered_flat(BLACK));
    // Leaving the area wipes it too.
    pointer_away();
    EXPECT_EQ(view_block(9, 7), rendered(WHITE, 9, 7));
    EXPECT_EQ(screen_block(9, 7), rendered(WHITE, 9, 7));

    // Outline with Shift, then filled with Shift and Control.
    click(9, 9);
    key_down(XK_Control_L);
    click(12, 12);
    key_up(XK_Control_L);
    key_up(XK_Shift_L);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_RECT(6, 5, 9, 9, BLACK, want.get(), 0);
    COMMON_DRAW_RECT(9, 9, 12, 12, BLACK, want.get(), 1);
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 2);
    EXPECT_EQ(sheet_tile_pixels(), want.pixels());
}

TEST(EditorShapes, FilledEllipseAroundPreviousAnchorWithButton3Colour) {
    start_editor();
    choose_tool("/Tools/Circle");
    const uint8_t red[4] = {200, 0, 0, 255};
    memcpy(shared.background, red, 4);
    click(8, 8);
    EXPECT_EQ(document.tile_undo.count, 0) << "without Shift nothing is drawn";
    key_down(XK_Shift_L);
    key_down(XK_Control_L);
    click(11, 10, 3);
    key_up(XK_Control_L);
    key_up(XK_Shift_L);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_ELLIPSE(8, 8, 3, 2, red, want.get(), 1);
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(0, memcmp(tile_px(8, 8), red, 4));
    EXPECT_EQ(document.tile_undo.count, 1);
}

// ---- Pick, Fill, Blur ----

TEST(EditorPick, TakesTheViewModesChannelsAndSyncsThePalette) {
    start_editor();
    choose_tool("/Tools/Pick");
    const uint8_t sample[4] = {10, 20, 30, 40};
    paint_tile(4, 4, sample);
    struct Case { const char* view; int button; uint8_t fg[4], bg[4]; };
    const Case cases[] = {
        {"/View/RGB", 1, {10, 20, 30, 255}, {255, 255, 255, 255}},
        {"/View/Alpha", 1, {1, 2, 3, 40}, {255, 255, 255, 255}},
        {"/View/RGBA", 3, {1, 2, 3, 255}, {10, 20, 30, 40}},
    };
    for (const auto& k : cases) {
        const uint8_t start_fg[4] = {1, 2, 3, 255};
        memcpy(shared.foreground, start_fg, 4);
        memcpy(shared.background, WHITE, 4);
        choose_tool(k.view);
        click(4, 4, k.button);
        EXPECT_EQ(0, memcmp(shared.foreground, k.fg, 4)) << k.view;
        EXPECT_EQ(0, memcmp(shared.background, k.bg, 4)) << k.view;
        EXPECT_EQ(0, memcmp(tile_px(4, 4), sample, 4)) << k.view;
        // The palette widget now shows the picked colour (foreground, the one it edits).
        GdkColor shown;
        gtk_color_selection_get_current_color(GTK_COLOR_SELECTION(palette.colour_selection), &shown);
        EXPECT_EQ(shown.red >> 8, k.fg[0]) << k.view;
        EXPECT_EQ(gtk_color_selection_get_current_alpha(GTK_COLOR_SELECTION(palette.colour_selection)) >> 8, k.fg[3]);
    }
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_EQ(document.modified, 0);
}

TEST(EditorFill, FillsOnlyWhenTheViewModesChannelsDiffer) {
    start_editor();
    choose_tool("/Tools/Fill");
    // A black wall across row 8 splits the tile.
    for (int x = 0; x < 16; x++) paint_tile(x, 8, BLACK);
    choose_tool("/View/RGB");
    // Same R, G, B as the white pixel, other alpha: no difference in RGB view.
    const uint8_t clear_white[4] = {255, 255, 255, 0};
    memcpy(shared.foreground, clear_white, 4);
    click(3, 3);
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(tile_pixels(), sheet_tile_pixels());

    const uint8_t blue[4] = {0, 0, 250, 0};
    memcpy(shared.foreground, blue, 4);
    pointer_to(3, 3);
    press(1);
    // A fill is written back at the press, before the release.
    const uint8_t want[4] = {0, 0, 250, 255};  // RGB view keeps each alpha
    EXPECT_EQ(0, memcmp(sheet_px(0, 0), want, 4));
    EXPECT_EQ(0, memcmp(sheet_px(15, 7), want, 4));
    EXPECT_EQ(0, memcmp(sheet_px(15, 9), WHITE, 4)) << "the wall stops the fill";
    EXPECT_EQ(0, memcmp(tile_px(4, 8), BLACK, 4));
    EXPECT_EQ(document.tile_undo.count, 1);
    release(1);
    // The marker follows a drag with the Fill tool; nothing more is filled.
    pointer_to(3, 12);
    press(1);
    pointer_to(4, 12);
    release(1);
    EXPECT_EQ(document.tile_undo.count, 2);
    EXPECT_EQ(0, memcmp(tile_px(15, 15), want, 4));
}

TEST(EditorBlur, PressAndDragBlurEachNewPixelOneSnapshot) {
    struct Case { const char* tool; void (*blur)(int, int, Canvas*); };
    const Case cases[] = {{"/Tools/Blur/Gaussian", COMMON_BLUR_GAUSSIAN_AT}, {"/Tools/Blur/Normal", COMMON_BLUR_NORMAL_AT}};
    start_editor();
    for (const auto& k : cases) {
        clear_tile();
        UNDO_CLEAR(&DOCUMENT_MUTABLE().tile_undo);
        paint_tile(5, 5, BLACK);
        paint_tile(6, 6, BLACK);
        choose_tool(k.tool);
        OwnedCanvas want = white_reference();
        memcpy(want->data, document.tile.data, 16 * 16 * 4);
        k.blur(5, 6, want.get());
        k.blur(6, 5, want.get());
        pointer_to(5, 6);
        press(1);
        pointer_to(6, 5);
        release(1);
        EXPECT_EQ(tile_pixels(), want.pixels()) << k.tool;
        EXPECT_EQ(document.tile_undo.count, 1) << k.tool;
        EXPECT_EQ(sheet_tile_pixels(), want.pixels()) << k.tool;
    }
}

// A double click is reported as two presses and then a double press: the double press must
// not blur (or snapshot) a third time.
TEST(EditorBlur, DoubleClickBlursTwice) {
    start_editor();
    choose_tool("/Tools/Blur/Normal");
    paint_tile(5, 5, BLACK);
    OwnedCanvas want = white_reference();
    memcpy(want->data, document.tile.data, 16 * 16 * 4);
    COMMON_BLUR_NORMAL_AT(5, 6, want.get());
    COMMON_BLUR_NORMAL_AT(5, 6, want.get());
    pointer_to(5, 6);
    press(1);
    release(1);
    press(1);
    release(1);
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 2);
}

// ---- Arrow keys ----

TEST(EditorKeys, ArrowsMoveTheTileByItsSizeInsideTheSheet) {
    start_editor();
    OwnedCanvas pattern(128, 128);
    pattern.noise(3);
    memcpy(document.sheet.data, pattern->data, 128 * 128 * 4);
    struct Case { KeySym key; int x0, y0, x1, y1; };
    const Case cases[] = {
        {XK_Right, 0, 0, 16, 0}, {XK_Down, 16, 0, 16, 16}, {XK_Left, 16, 16, 0, 16}, {XK_Up, 0, 16, 0, 0},
        {XK_Right, 112, 0, 112, 0},  // at the right edge: nothing
        {XK_Left, 0, 32, 0, 32},     {XK_Up, 32, 0, 32, 0}, {XK_Down, 32, 112, 32, 112},
        {XK_Right, 5, 20, 16, 16},   // snapping off: x becomes 21, then onto its cell
    };
    pointer_to(8, 8);
    for (const auto& k : cases) {
        DOCUMENT_TILE()->x = k.x0;
        DOCUMENT_TILE()->y = k.y0;
        key_down(k.key);
        key_up(k.key);
        EXPECT_EQ(document.tile.x, k.x1) << k.x0 << "," << k.y0;
        EXPECT_EQ(document.tile.y, k.y1) << k.x0 << "," << k.y0;
        if (k.x0 != k.x1 || k.y0 != k.y1) {
            EXPECT_EQ(tile_pixels(), sheet_tile_pixels()) << "the tile shows its new place";
            EXPECT_EQ(document.tile.tile_index, k.y1 / 16 * 8 + k.x1 / 16);
        }
    }
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_EQ(document.modified, 0);
}

}  // namespace
