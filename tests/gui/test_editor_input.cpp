// The Editor as its user meets it, through real pointer and key events (XTEST): modifiers let
// go in another window, the status label and title after each change, the pixel under the
// pointer, strokes faster than the motion events, the first click after another tool or tile,
// the half-tile shifts, and a tile too big for the screen.
#include <gtest/gtest.h>
// Xlib after gtest: its macros clash with gtest's names.
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/view_widget.h"
#include "canvas/shared.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "tools/tools.h"
#include "gui/editor_tools_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "ops/draw.h"
#include "ops/filter.h"
#include "ops/geometry.h"
#include "support/test_canvas.h"

namespace {

const uint8_t WHITE[4] = {255, 255, 255, 255}, BLACK[4] = {0, 0, 0, 255};

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string title() { return gtk_window_get_title(GTK_WINDOW(editor.window)); }

// ---- Shift and Control come from each pointer event ----

// Held down over the Editor, let go over another window: the Editor never sees the release.
void let_go_elsewhere(KeySym key) {
    pointer_to(8, 8);
    key_down(key);
    pointer_away();
    key_up(key);
}

TEST(EditorModifiers, LetGoInAnotherWindowTheyDoNotStick) {
    start_editor();
    choose_tool("/Tools/Rectangle");
    let_go_elsewhere(XK_Control_L);
    let_go_elsewhere(XK_Shift_L);
    // Without Shift, two clicks draw nothing (the Rectangle needs it) ...
    click(2, 2);
    click(6, 6);
    EXPECT_EQ(tile_pixels(), white_reference().pixels()) << "Shift stuck: a rectangle was drawn";
    EXPECT_EQ(editor.shift_held, 0);
    EXPECT_FALSE(contains(title(), "Line"));
    // ... and with Shift really held (no Control), an outline, not a filled rectangle.
    pointer_to(10, 10);
    key_down(XK_Shift_L);
    press(1);
    release(1);
    key_up(XK_Shift_L);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_RECT(6, 6, 10, 10, BLACK, want.get(), 0);
    EXPECT_EQ(tile_pixels(), want.pixels()) << "Control stuck: the rectangle came out filled";

    // Pen with Shift let go elsewhere: the next click is a dab, not a line, and says Pen.
    choose_tool("/Tools/Pen");
    clear_tile();
    click(1, 1);
    let_go_elsewhere(XK_Shift_L);
    click(5, 1);
    EXPECT_EQ(0, memcmp(tile_px(3, 1), WHITE, 4)) << "a line joined the clicks";
    EXPECT_EQ(0, memcmp(tile_px(5, 1), BLACK, 4));
    EXPECT_TRUE(contains(title(), "| Pen |"));
}

// ---- The label and the title right after each change ----

TEST(EditorStatus, LabelAndTitleFollowEveryChangeAtOnce) {
    start_editor();
    struct Case { KeySym key, modifier; const char* part; };
    const Case keys[] = {
        {XK_5, XK_Alt_L, "| Pick |"}, {XK_6, XK_Alt_L, "| Line |"}, {XK_4, XK_Alt_L, "| Pen |"},
        {XK_plus, XK_Shift_L, "Zoom: 1100%"}, {XK_minus, 0, "Zoom: 1000%"},
    };
    for (const auto& k : keys) {
        pointer_to(8, 8);
        key_tap(k.key, k.modifier);
        // No redraw asked for: both show the change as soon as the key is handled.
        EXPECT_TRUE(contains(status_label_line(0), k.part)) << status_label_line(0);
        EXPECT_TRUE(contains(title(), k.part)) << title();
        EXPECT_EQ(status_label_line(0), title());
    }
    // A stroke, then Undo by key: the undo count in both.
    pointer_to(3, 3);
    press(1);
    pointer_to(4, 3);
    release(1);
    EXPECT_TRUE(contains(title(), "Undo: 1")) << title();
    EXPECT_EQ(status_label_line(0), title());
    key_tap(XK_w);  // Shift/Up: a whole-tile edit, one more snapshot
    EXPECT_TRUE(contains(title(), "Undo: 2")) << title();
    key_tap(XK_z, XK_Control_L);
    EXPECT_TRUE(contains(title(), "Undo: 1")) << title();
    EXPECT_EQ(status_label_line(0), title());
}

TEST(EditorStatus, LabelShowsThePixelUnderThePointerAndTheToolsHint) {
    start_editor();
    const uint8_t orange[4] = {224, 112, 32, 255};
    paint_tile(12, 5, orange);
    const int window_width = editor.window->allocation.width, area_x = editor.drawing_area->allocation.x;

    pointer_to(12, 5);
    EXPECT_EQ(status_label_line(1).rfind("x 12 y 5 \u00B7 224 112 32 255", 0), 0u) << status_label_line(1);
    // The Pen's line needs Shift: the label says so while the Pen is chosen.
    EXPECT_TRUE(contains(status_label_line(1), "Shift")) << status_label_line(1);
    // Painting under the pointer: the label shows the new value.
    press(1);
    release(1);
    EXPECT_EQ(status_label_line(1).rfind("x 12 y 5 \u00B7 0 0 0 255", 0), 0u) << status_label_line(1);
    pointer_to(0, 15);
    EXPECT_EQ(status_label_line(1).rfind("x 0 y 15 \u00B7 255 255 255 255", 0), 0u) << status_label_line(1);

    struct Case { const char* tool; bool hint; };
    const Case tools[] = {{"/Tools/Rectangle", true}, {"/Tools/Circle", true}, {"/Tools/Fill", false},
                          {"/Tools/Blur/Normal", false}, {"/Tools/Pen", true}};
    pointer_away();
    for (const auto& k : tools) {
        choose_tool(k.tool);
        EXPECT_FALSE(contains(status_label_line(1), "x ")) << "the pointer is not over the tile";
        EXPECT_EQ(contains(status_label_line(1), "Shift"), k.hint) << k.tool << ": " << status_label_line(1);
        // The title keeps its form: the first line alone.
        EXPECT_EQ(title(), status_label_line(0));
    }
    // The longest texts change neither the window's width nor the view's place.
    for (int i = 0; i < 120; i++) CHANGE_NOTIFY(DOCUMENT_BEGIN_TILE_EDIT());
    choose_tool("/Tools/Blur/Gaussian");
    pointer_to(15, 15);
    for (int i = 0; i < 20; i++) { drain(); g_usleep(2000); }
    EXPECT_EQ(editor.window->allocation.width, window_width);
    EXPECT_EQ(editor.drawing_area->allocation.x, area_x);
}

// ---- Strokes faster than the motion events ----

TEST(EditorStrokes, AFastPenStrokeHasNoGaps) {
    start_editor();
    // One jump per motion event, each far from the last.
    pointer_to(1, 1);
    press(1);
    pointer_to(12, 7);
    pointer_to(3, 14);
    pointer_to(15, 14);
    pointer_to(13, 2);
    release(1);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_LINE(1, 1, 12, 7, BLACK, want.get());
    COMMON_DRAW_LINE(12, 7, 3, 14, BLACK, want.get());
    COMMON_DRAW_LINE(3, 14, 15, 14, BLACK, want.get());
    COMMON_DRAW_LINE(15, 14, 13, 2, BLACK, want.get());
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) EXPECT_EQ(0, memcmp(tile_px(x, y), want.px(x, y), 4)) << x << "," << y;
    EXPECT_EQ(document.tile_undo.count, 1) << "one snapshot per stroke";
    EXPECT_EQ(sheet_tile_pixels(), want.pixels());
    EXPECT_EQ(screen_block(7, 4), rendered(BLACK, 7, 4)) << "a joined pixel is on screen";
}

// Each pixel of the joining line blurred once, in order, from the pixel after the start.
TEST(EditorStrokes, ABlurStrokeBlursEachLinePixelOnceInOrder) {
    start_editor();
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const uint8_t c[4] = {(uint8_t)(x * 16), (uint8_t)(y * 16), (uint8_t)((x * y) & 255), 255};
            memcpy(tile_px(x, y), c, 4);
        }
    paint_tile(0, 0, tile_px(0, 0));  // brings the views up to date
    OwnedCanvas want(16, 16, 1, RGBA);
    memcpy(want->data, document.tile.data, 16 * 16 * 4);

    choose_tool("/Tools/Blur/Gaussian");
    pointer_to(2, 3);
    press(1);
    pointer_to(11, 6);
    release(1);
    COMMON_BLUR_GAUSSIAN_AT(2, 3, want.get());
    struct Walk {
        static Canvas*& canvas() { static Canvas* c; return c; }
        static void blur(int x, int y, const uint8_t*, Canvas*) {
            if (x != 2 || y != 3) COMMON_BLUR_GAUSSIAN_AT(x, y, canvas());
        }
    };
    Walk::canvas() = want.get();
    COMMON_DRAW_LINE(Walk::blur, 2, 3, 11, 6, nullptr, want.get());
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 1);
}

// ---- Anchors live through the whole run ----

// A Pen dab long ago, then the Line tool: its first click draws the line from the dab. A
// Rectangle click without Shift, another tile (the arrow key), then Shift+click: the rectangle
// joins the anchor the click left on the other tile.
TEST(EditorAnchor, AnchorsOutliveToolsAndTiles) {
    start_editor();
    click(2, 2);  // a Pen dab
    clear_tile();
    key_tap(XK_6, XK_Alt_L);  // Line
    ASSERT_EQ(tools.tool, LINE);
    click(10, 2);
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_LINE(2, 2, 10, 2, BLACK, want.get());
    EXPECT_EQ(tile_pixels(), want.pixels()) << "the first Line click joins the Pen's point";

    key_tap(XK_7, XK_Alt_L);
    ASSERT_EQ(tools.tool, RECTANGLE);
    click(2, 3);
    pointer_to(8, 8);
    key_tap(XK_Right);
    ASSERT_EQ(document.tile.x, 16);
    const std::vector<uint8_t> next_tile = tile_pixels();
    key_down(XK_Shift_L);
    click(8, 8);
    key_up(XK_Shift_L);
    OwnedCanvas rect = white_reference();
    memcpy(rect->data, next_tile.data(), next_tile.size());
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_DRAW_RECT(2, 3, 8, 8, BLACK, rect.get(), 0);
    EXPECT_EQ(tile_pixels(), rect.pixels()) << "the Shift+click joins the anchor left on the other tile";
}

// ---- Half-tile shifts by key ----

TEST(EditorShiftHalf, KeysHAndVShiftByHalfInTheViewModesChannels) {
    start_editor();
    const uint8_t red[4] = {200, 0, 0, 100};
    paint_tile(1, 2, red);
    OwnedCanvas want(16, 16, 1, RGBA);
    memcpy(want->data, document.tile.data, 16 * 16 * 4);
    pointer_to(8, 8);
    key_tap(XK_h);
    COMMON_SHIFT_HALF_WIDTH(want.get());
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(0, memcmp(tile_px(9, 2), red, 4));
    EXPECT_EQ(document.tile_undo.count, 1);
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(sheet_tile_pixels(), want.pixels());
    key_tap(XK_v);
    COMMON_SHIFT_HALF_HEIGHT(want.get());
    EXPECT_EQ(0, memcmp(tile_px(9, 10), red, 4));
    EXPECT_EQ(tile_pixels(), want.pixels());
    EXPECT_EQ(document.tile_undo.count, 2) << "one snapshot each";
    EXPECT_EQ(screen_block(9, 10), rendered(red, 9, 10));

    // In the RGB view the alpha stays where it was.
    activate_item("/View/RGB");
    key_tap(XK_h);
    EXPECT_EQ(tile_px(1, 10)[0], 200);
    EXPECT_EQ(tile_px(1, 10)[3], 255);
    EXPECT_EQ(tile_px(9, 10)[3], 100);
    // Undo by key brings back the tile before the last shift.
    activate_item("/View/RGBA");
    key_tap(XK_z, XK_Control_L);
    EXPECT_EQ(tile_pixels(), want.pixels());
}

// ---- A tile bigger than the screen ----

TEST(EditorWindowSize, ABigTileScrollsInsideTheWorkArea) {
    start_editor("EditorSize 128 128\nMemorySize 256 256\nEditorZoom 10\nEditorWindowOrigin 0 0\n");
    ASSERT_EQ(document.tile.width, 128);
    EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(editor.window)));
    const GdkRectangle work = VIEW_WORK_AREA();
    const int work_width = work.width, work_height = work.height;
    EXPECT_EQ(work_width, gdk_screen_width());  // no window manager: the whole screen
    gint wx = 0, wy = 0;
    gdk_window_get_origin(editor.window->window, &wx, &wy);
    EXPECT_LE(editor.window->allocation.width, work_width);
    EXPECT_LE(editor.window->allocation.height, work_height);
    // The status line is on the screen, under the scrolled view.
    gint lx = 0, ly = 0;
    gdk_window_get_origin(editor.window->window, &lx, &ly);
    ly += editor.status_label->allocation.y + editor.status_label->allocation.height;
    EXPECT_LE(ly, gdk_screen_height());
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(GTK_SCROLLED_WINDOW(editor.scrolled)->vscrollbar));

    // Scrolled to the end, a click lands on the last pixel.
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(editor.scrolled);
    for (GtkAdjustment* a : {gtk_scrolled_window_get_hadjustment(scrolled), gtk_scrolled_window_get_vadjustment(scrolled)})
        gtk_adjustment_set_value(a, a->upper - a->page_size);
    drain();
    click(127, 127);
    EXPECT_EQ(0, memcmp(tile_px(127, 127), BLACK, 4));
    EXPECT_EQ(document.tile_undo.count, 1);

    // Back to a small tile and zoom: the window fits it without scroll bars.
    activate_item("/Size/16x16");
    pump_until([] { return editor.drawing_area->allocation.width == 160; });
    for (int i = 0; i < 20; i++) { drain(); g_usleep(2000); }
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(GTK_SCROLLED_WINDOW(editor.scrolled)->vscrollbar));
    EXPECT_LT(editor.window->allocation.height, 400);
}

}  // namespace
