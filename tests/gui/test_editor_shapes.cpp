// Shapes by dragging in the Editor with real pointer and keys (XTEST): the rubber band follows
// the pointer, the release draws the shape from the press to the release as one undo step,
// Control keeps its meaning, and nothing is left on the screen that is not in the image. And
// the Editor's history through a change of the sheet's size.
#include "gui/editor_tools_support.h"

#include <gdk/gdkkeysyms.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/change.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "editor/editor_state.h"
#include "memory/memory_state.h"
#include "ops/draw.h"
#include "support/test_canvas.h"
#include "tools/tools.h"

namespace {

const uint8_t BLACK[4] = {0, 0, 0, 255}, WHITE[4] = {255, 255, 255, 255};

struct DragCase {
    const char* name;
    KeySym tool_key;  // with Alt
    bool control;
};

// The white tile's pixels with the shape drawn from `from` to `to` as the tool draws it.
std::vector<uint8_t> expected_shape(KeySym tool_key, TilePoint from, TilePoint to, bool control) {
    OwnedCanvas want = white_reference();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    if (tool_key == XK_7) {
        COMMON_DRAW_RECT(from.x, from.y, to.x, to.y, BLACK, want.get(), control);
    } else if (tool_key == XK_8) {
        COMMON_DRAW_ELLIPSE(from.x, from.y, to.x - from.x, to.y - from.y, BLACK, want.get(), control);
    } else if (control) {  // the line keeps to its larger extent's axis: here the horizontal
        COMMON_DRAW_LINE(from.x, from.y, to.x, from.y, BLACK, want.get());
    } else {
        COMMON_DRAW_LINE(from.x, from.y, to.x, to.y, BLACK, want.get());
    }
    return want.pixels();
}

class EditorDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(EditorDrag, DrawsTheShapeFromThePressToTheRelease) {
    const DragCase& k = GetParam();
    start_editor();
    clear_tile();
    pointer_to(8, 8);  // keys go to the window under the pointer
    key_tap(k.tool_key, XK_Alt_L);
    ASSERT_NE(tools.tool, PEN);
    const TilePoint from{4, 5}, to{11, 8};
    if (k.control) key_down(XK_Control_L);
    pointer_to(from.x, from.y);
    press(1);
    pointer_to(7, 6);
    pointer_to(to.x, to.y);
    // The band shows in the view only; nothing is in the pixels or the history yet.
    EXPECT_EQ(tile_pixels(), white_reference().pixels());
    EXPECT_EQ(document.tile_undo.count, 0);
    const std::vector<uint8_t> banded = view_block(from.x, from.y);
    // The band starts at the press; an ellipse's outline goes round it, a filled one covers it.
    const bool on_the_band = k.tool_key != XK_8 || k.control;
    EXPECT_EQ(banded, on_the_band ? rendered_flat(BLACK) : rendered(WHITE, from.x, from.y));
    release(1);
    if (k.control) key_up(XK_Control_L);
    EXPECT_EQ(tile_pixels(), expected_shape(k.tool_key, from, to, k.control));
    EXPECT_EQ(document.tile_undo.count, 1);
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels());
    pointer_away();
    expect_screen_equals_view(editor.drawing_area, document.tile);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(view_block(x, y), rendered(tile_px(x, y), x, y)) << "a mark left at " << x << "," << y;
    // One Undo takes the whole shape.
    pointer_to(15, 15);
    key_tap(XK_z, XK_Control_L);
    EXPECT_EQ(tile_pixels(), white_reference().pixels());
}

INSTANTIATE_TEST_SUITE_P(Shapes, EditorDrag,
                         ::testing::Values(DragCase{"Line", XK_6, false}, DragCase{"StraightLine", XK_6, true},
                                           DragCase{"Rectangle", XK_7, false}, DragCase{"FilledRectangle", XK_7, true},
                                           DragCase{"Ellipse", XK_8, false}, DragCase{"FilledEllipse", XK_8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sheet grown from the Size menu keeps every pixel where it was, and with them the
// Editor's history: Ctrl+Z in the Editor still takes back the edit made before.
TEST(EditorShapes, TheEditorsHistoryOutlivesAGrowingSheet) {
    start_editor();
    clear_tile();
    const std::vector<uint8_t> white = tile_pixels();
    ASSERT_EQ(tools.tool, PEN);
    click(5, 5);
    ASSERT_EQ(document.tile_undo.count, 1);
    gtk_check_menu_item_set_active(
        GTK_CHECK_MENU_ITEM(gtk_item_factory_get_widget(memory.item_factory, "/Size/256x256")), TRUE);
    drain();
    ASSERT_EQ(document.sheet.width, 256);
    EXPECT_EQ(document.tile_undo.count, 1);
    const std::string title = gtk_window_get_title(GTK_WINDOW(editor.window));
    EXPECT_NE(title.find("| Undo: 1"), std::string::npos) << title;
    pointer_to(8, 8);
    key_tap(XK_z, XK_Control_L);
    EXPECT_EQ(tile_pixels(), white);
    EXPECT_EQ(sheet_tile_pixels(), white);
}

}  // namespace
