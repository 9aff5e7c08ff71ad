// The Editor window: status text, menu and accelerators, what the screen shows, the grid
// overlay and the buffer reallocations.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/editor_commands.h"
#include "document/document.h"
#include "document/document_internal.h"
#include "app/change.h"
#include "gui/gui_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "support/test_canvas.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The same text has to reach three places: the title GTK holds, which is compared before the
// window is shown, then the status label and the title the X server reports, both read only once
// the window is visible. Zoom is a factor shown times 100, so 10 reads 1000%.
TEST(EditorWindow, DefaultStatusTextIsTitleAndLabel) {
    start_program();
    const char* expected = "TILE: ? | 16x16 | RGBA | Pen | Zoom: 1000% | Undo: 0";
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(editor.window)), expected);
    wait_visible(editor.window, editor.drawing_area);
    EXPECT_EQ(status_label_line(0), expected);
    EXPECT_EQ(x_title(editor.window), expected);
}

TEST(EditorWindow, StatusChangesDoNotMoveTheDrawingArea) {
    start_program();
    wait_visible(editor.window, editor.drawing_area);
    // Taken after wait_visible, since an allocation holds real numbers only once GTK has laid the
    // window out. These two are the baseline for the last checks.
    const int x = editor.drawing_area->allocation.x, width = editor.window->allocation.width;
    // 120 edits are begun but the text below ends in 100, so the undo count has to stop at 100 and
    // drop the rest.
    for (int i = 0; i < 120; i++) CHANGE_NOTIFY(DOCUMENT_BEGIN_TILE_EDIT());  // "Undo: 100": a longer text
    gdk_test_simulate_key(editor.window->window, -1, -1, GDK_1, GDK_MOD1_MASK, GDK_KEY_PRESS);  // Blur (Gaussian)
    gtk_widget_queue_draw(editor.drawing_area);
    // A resize would need round trips to the X server, so events are drained 20 times with 2 ms
    // between them, at least 40 ms in all. A single drain could end before a late move of the
    // drawing area arrives.
    for (int i = 0; i < 20; i++) { drain(); g_usleep(2000); }
    EXPECT_EQ(status_label_line(0), "TILE: ? | 16x16 | RGBA | Blur (Gaussian) | Zoom: 1000% | Undo: 100");
    EXPECT_EQ(editor.drawing_area->allocation.x, x);
    EXPECT_EQ(editor.window->allocation.width, width);
}

TEST(EditorWindow, StatusTextForms) {
    start_program();
    // Each case sets every input of the text. Without snap the index is shown as ? even when it is
    // 5, and the pen with Shift held reads Line. Mode 7 and tool 12 have no name, and their parts
    // are left out together with their separators.
    struct Case { int snap, index, size, mode, tool, shift, zoom, undo; const char* text; };
    const Case cases[] = {
        {1, 5, 32, ALPHA, CIRCLE, 0, 2, 3, "TILE: 5 | 32x32 | Alpha | Circle | Zoom: 200% | Undo: 3"},
        {0, 5, 16, RGB, PEN, 1, 10, 0, "TILE: ? | 16x16 | RGB | Line | Zoom: 1000% | Undo: 0"},
        {0, 0, 16, RGBA, BLUR_GAUSSIAN, 0, 1, 0, "TILE: ? | 16x16 | RGBA | Blur (Gaussian) | Zoom: 100% | Undo: 0"},
        {0, 0, 16, 7, 12, 0, 20, 1, "TILE: ? | 16x16 | Zoom: 2000% | Undo: 1"},
        {0, 0, 8, RGBA, RECTANGLE, 0, 4, 0, "TILE: ? | 8x8 | RGBA | Rect | Zoom: 400% | Undo: 0"},
    };
    for (const auto& k : cases) {
        // The history is emptied first because the steps of the case before would otherwise be
        // added to this one's Undo number.
        UNDO_CLEAR(&DOCUMENT_MUTABLE().tile_undo);
        for (int i = 0; i < k.undo; i++) CHANGE_NOTIFY(DOCUMENT_BEGIN_TILE_EDIT());
        shared.snap_to_grid = k.snap;
        DOCUMENT_TILE()->tile_index = k.index;
        // Only the fields change; the buffers are not reallocated to match. The two cases that
        // begin edits, the first and the fourth, do so while the tile still has 16x16 in its
        // fields, because the size is set after the edits.
        DOCUMENT_TILE()->width = DOCUMENT_TILE()->height = k.size;
        DOCUMENT_TILE()->view_mode = k.mode;
        tools.tool = k.tool;
        editor.shift_held = k.shift;
        DOCUMENT_TILE()->zoom = k.zoom;
        EXPECT_STREQ(EDITOR_STATUS_TEXT(), k.text);
    }
}

// A key of 0 means the entry has no accelerator, and the key check is then skipped.
struct MenuCase { const char* path; guint key; GdkModifierType mods; };

// The item paths of a menu shell and its submenus, depth first, in the order shown.
void shown_paths(GtkWidget* shell, std::vector<std::string>* out) {
    // An item's path is added before its submenu is walked, so a parent precedes its children, as
    // in the table: /Edit/Flip, then /Edit/Flip/X-Axis.
    for (GList* l = GTK_MENU_SHELL(shell)->children; l; l = l->next) {
        GtkWidget* item = GTK_WIDGET(l->data);
        const gchar* path = gtk_item_factory_path_from_widget(item);
        if (path && strchr(path, '/')) out->push_back(strchr(path, '/'));  // without "<editor>"
        GtkWidget* submenu = GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr;
        // The descent doesn't depend on the item's own path, so the children of an item left out
        // of the list are still visited.
        if (submenu) shown_paths(submenu, out);
    }
}

// Every entry is there, in the table's order (the menus' items are made in a second pass at
// start-up, after the bar), each with its accelerator.
TEST(EditorWindow, MenuHas81EntriesInOrderWithAccelerators) {
    start_program();
    const GdkModifierType none = (GdkModifierType)0, ctrl = GDK_CONTROL_MASK, alt = GDK_MOD1_MASK;
    const MenuCase cases[] = {
        {"/File", 0, none}, {"/File/Open", GDK_o, ctrl}, {"/File/Save", GDK_s, ctrl}, {"/File/Save As", 0, none},
        {"/Tools", 0, none}, {"/Tools/Blur", 0, none}, {"/Tools/Blur/Gaussian", GDK_1, alt},
        {"/Tools/Blur/Normal", GDK_2, alt}, {"/Tools/Fill", GDK_3, alt}, {"/Tools/Pen", GDK_4, alt},
        {"/Tools/Pick", GDK_5, alt}, {"/Tools/Line", GDK_6, alt}, {"/Tools/Rectangle", GDK_7, alt},
        {"/Tools/Circle", GDK_8, alt}, {"/Edit", 0, none}, {"/Edit/Undo", GDK_z, ctrl}, {"/Edit/Redo", GDK_y, ctrl},
        {"/Edit/sep1", 0, none},
        {"/Edit/Copy", GDK_c, ctrl}, {"/Edit/Paste", GDK_v, ctrl}, {"/Edit/sep2", 0, none},
        {"/Edit/Erosion", 0, none}, {"/Edit/Flip", 0, none}, {"/Edit/Flip/X-Axis", GDK_x, none},
        {"/Edit/Flip/Y-Axis", GDK_y, none}, {"/Edit/Mirror", 0, none}, {"/Edit/Mirror/Left->Right", 0, none},
        {"/Edit/Mirror/Top->Bottom", 0, none}, {"/Edit/Mirror & Blend", 0, none},
        {"/Edit/Mirror & Blend/Left->Right (Lin)", 0, none}, {"/Edit/Mirror & Blend/Left->Right (Sto)", 0, none},
        {"/Edit/Mirror & Blend/Top->Bottom (Lin)", 0, none}, {"/Edit/Mirror & Blend/Top->Bottom (Sto)", 0, none},
        {"/Edit/Rotate", 0, none}, {"/Edit/Rotate/Left", GDK_q, none}, {"/Edit/Rotate/Right", GDK_e, none},
        {"/Edit/Scale", 0, none}, {"/Edit/Scale/50%", 0, none}, {"/Edit/Scale/25%", 0, none},
        {"/Edit/Scale/12.5%", 0, none}, {"/Edit/Shift", 0, none}, {"/Edit/Shift/Left", GDK_a, none},
        {"/Edit/Shift/Right", GDK_d, none}, {"/Edit/Shift/Up", GDK_w, none}, {"/Edit/Shift/Down", GDK_s, none},
        {"/Edit/Shift/Half Width", GDK_h, none}, {"/Edit/Shift/Half Height", GDK_v, none},
        {"/Edit/sep8", 0, none}, {"/Edit/Clear", GDK_k, ctrl}, {"/Edit/Make Seamless", GDK_m, ctrl}, {"/Filters", 0, none}, {"/Filters/Blur", 0, none},
        {"/Filters/Blur/Gaussian", 0, none}, {"/Filters/Blur/Normal", 0, none}, {"/Filters/Build Alpha", 0, none},
        {"/Filters/Negate", 0, none}, {"/Zoom", 0, none}, {"/Zoom/Decrease", GDK_minus, none},
        {"/Zoom/100%", GDK_1, none}, {"/Zoom/200%", 0, none}, {"/Zoom/400%", 0, none}, {"/Zoom/600%", 0, none},
        {"/Zoom/1000%", GDK_0, none}, {"/Zoom/1500%", 0, none}, {"/Zoom/2000%", 0, none},
        {"/Zoom/Increase", GDK_plus, none}, {"/Size", 0, none}, {"/Size/8x8", 0, none}, {"/Size/16x16", 0, none},
        {"/Size/32x32", 0, none}, {"/Size/64x64", 0, none}, {"/Size/128x128", 0, none},
        {"/Size/256x256", 0, none}, {"/Size/512x512", 0, none}, {"/Size/1024x1024", 0, none},
        {"/View", 0, none}, {"/View/RGBA", 0, none}, {"/View/RGB", 0, none}, {"/View/Alpha", 0, none},
        {"/View/sep3", 0, none}, {"/View/Show Grid", 0, none},
    };
    // Stops the test if a row is lost from or added to the table, before the longer comparisons
    // below.
    ASSERT_EQ(sizeof cases / sizeof cases[0], 81u);
    std::vector<std::string> expected, shown;
    for (const auto& k : cases) expected.push_back(k.path);
    shown_paths(editor.menu_bar, &shown);
    // Comparing whole vectors catches a missing entry, an extra one and a wrong order at once.
    EXPECT_EQ(shown, expected);
    for (const auto& k : cases) {
        ASSERT_NE(gtk_item_factory_get_item(editor.menu_factory, k.path), nullptr) << k.path;
        if (!k.key) continue;
        guint n = 0;
        // The modifiers are part of the lookup: plain y is Flip Y-Axis while Ctrl+y is Redo, and
        // plain 1 is Zoom 100% while Alt+1 is the Gaussian blur.
        gtk_accel_group_query(editor.accel_group, k.key, k.mods, &n);
        EXPECT_EQ(n, 1u) << k.path;  // exactly this item answers the key in this window
    }
    // The view items have no accelerator here (Alt+6 is the Line tool, not RGBA).
    guint n = 0;
    gtk_accel_group_query(editor.accel_group, GDK_6, GDK_MOD1_MASK, &n);
    EXPECT_EQ(n, 1u);
}

TEST(EditorWindow, RealKeysReachOnlyThisWindowsItems) {
    start_program();
    wait_visible(editor.window, editor.drawing_area);
    gdk_test_simulate_key(editor.window->window, -1, -1, GDK_6, GDK_MOD1_MASK, GDK_KEY_PRESS);
    drain();
    EXPECT_EQ(tools.tool, LINE);
    EXPECT_EQ(document.tile.view_mode, RGBA);
    EXPECT_TRUE(item_marked(editor.menu_factory, "/Tools/Line"));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(editor.window)), "TILE: ? | 16x16 | RGBA | Line | Zoom: 1000% | Undo: 0");
    gdk_test_simulate_key(editor.window->window, -1, -1, GDK_plus, (GdkModifierType)0, GDK_KEY_PRESS);
    drain();
    EXPECT_EQ(document.tile.zoom, 11);
    EXPECT_EQ(document.sheet.zoom, 2);  // the Memory window's Increase is not this one
    // Alt+7 in the Memory window changes the sheet's view, not the editor's tool.
    gdk_test_simulate_key(memory.window->window, -1, -1, GDK_7, GDK_MOD1_MASK, GDK_KEY_PRESS);
    drain();
    // Alt+7 is Rectangle in this window's menu, so a key that crossed over from the Memory window
    // would show up here as a changed tool.
    EXPECT_EQ(tools.tool, LINE);
}

TEST(EditorWindow, ScreenShowsTheTileWithTheSheetsGrid) {
    start_program("EditorSize 32 32\nMemoryGridSize 16 16\nEditorZoom 4\n");
    // The memcpy below writes 32 x 32 x 4 bytes, so a tile of another size must end the test here.
    ASSERT_EQ(document.tile.width, 32);
    OwnedCanvas pattern(32, 32);
    pattern.noise(11);
    memcpy(document.tile.data, pattern->data, 32 * 32 * 4);
    // The pixels were written straight into the tile's data, so the view has to be rendered again
    // before the screen can match it.
    EDITOR_REFRESH();
    wait_visible(editor.window, editor.drawing_area);
    expect_screen_equals_view(editor.drawing_area, document.tile);
    // One dotted column at view column 16 x zoom and one dotted row at view row 16 x zoom.
    const Canvas& c = document.tile;
    // Three bytes a pixel and 128 pixels a row, which is 32 tile pixels at zoom 4. The 128 is
    // fixed, so it must change with the size or zoom in the configuration above, and the index
    // counts on the view being held from its top left corner.
    auto at = [&](int vx, int vy) { return c.view + ((size_t)vy * 128 + vx) * 3; };
    // Tile column 16 at zoom 4 is view column 64. Along it the dots alternate, black on even rows
    // and white on odd ones.
    EXPECT_EQ(at(64, 0)[0], 0);
    EXPECT_EQ(at(64, 1)[0], 255);
    EXPECT_EQ(at(0, 64)[1], 0);
    EXPECT_EQ(at(1, 64)[1], 255);
}

// The expected columns are in tile pixels, not view pixels. They are the sheet's grid lines less
// the tile's own x: a line at sheet column 16 falls on column 8 of a tile placed at 8. Lines on
// the tile's edges are not drawn, so a 16 tile at 0 with a 16 grid has none.
struct GridCase { int tile, x, grid, show; std::vector<int> columns; };

TEST(EditorWindow, GridOverlayFollowsTheTilesPlaceInTheSheet) {
    start_program();
    const GridCase cases[] = {
        {16, 0, 16, 1, {}},
        {32, 0, 16, 1, {16}},
        {16, 8, 16, 1, {8}},
        {32, 0, 8, 1, {8, 16, 24}},
        {32, 0, 16, 0, {}},
    };
    for (const auto& k : cases) {
        Canvas& c = *DOCUMENT_TILE();
        ASSERT_TRUE(DOCUMENT_RESIZE_TILE(k.tile, k.tile));
        // The whole view held, so that every grid column can be looked at.
        ASSERT_TRUE(COMMON_SHOW_VIEW_PART(&c, 0, 0, 0, 0, "EDITOR_RESIZE_VIEW"));
        c.x = k.x;
        c.y = 0;
        DOCUMENT_SET_GRID(k.grid, k.grid);
        editor.show_grid = k.show;
        // With an all white tile, a black byte in the view can only come from a grid dot.
        memset(c.data, 255, (size_t)k.tile * k.tile * 4);
        // Rendering comes first: the grid is drawn over the finished view, and a later render
        // would wipe it out.
        COMMON_RENDER_VIEW(&c);
        EDITOR_DRAW_GRID();
        const int z = c.zoom, w = k.tile * z;
        std::vector<int> columns;
        // View row 1 lies on no grid row: only the columns' dots (white on odd rows) show
        // there, so look at row 2, where a dot is black.
        for (int vx = 0; vx < w; vx++)
            if (c.view[((size_t)2 * w + vx) * 3] == 0) columns.push_back(vx / z);
        EXPECT_EQ(columns, k.columns) << "tile " << k.tile << " x " << k.x << " grid " << k.grid;
    }
}

TEST(EditorWindow, ExposeBeforeBuffersDrawsNothingAndKeepsTheLabel) {
    // The windows are built step by step in place of start_program, which leaves the tile without
    // buffers when the calls below run.
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    MEMORY_CREATE();
    EDITOR_CREATE();
    gtk_label_set_text(GTK_LABEL(editor.status_label), "before");
    // The event is null, so the handler has to return before it reads it.
    EXPECT_FALSE(EDITOR_EXPOSE(editor.drawing_area, nullptr));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(editor.status_label)), "before");
    EXPECT_EQ(EDITOR_REFRESH(), 0);
    // Unlike the refresh, setting the title succeeds without buffers.
    EXPECT_EQ(EDITOR_SET_TITLE(), 1);
}

TEST(EditorWindow, ResizeFailuresKeepBuffersSizeAndZoom) {
    start_program();
    Canvas& c = *DOCUMENT_TILE();
    uint8_t* data = c.data;
    uint8_t* view = c.view;
    testing::internal::CaptureStderr();
    {
        // Allocations fail only while this object lives, so the braces end the shortage before the
        // checks run.
        FailAllocations fail;
        EXPECT_EQ(DOCUMENT_RESIZE_VIEW(DOCUMENT_TILE(), 20), 0);
        EXPECT_EQ(DOCUMENT_RESIZE_TILE_DATA(64, 64), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "EDITOR_RESIZE_VIEW: Out of memory error.\nEDITOR_RESIZE_DATA: Out of memory error.\n");
    EXPECT_EQ(c.data, data);
    EXPECT_EQ(c.view, view);
    EXPECT_EQ(c.zoom, 10);
    EXPECT_EQ(c.width, 16);

    // The view failing after the pixels grew: the old size comes back with both buffers.
    testing::internal::CaptureStderr();
    {
        // The view a 64 x 64 tile needs for what the window shows; its pixels need less.
        FailAllocations fail(COMMON_HELD_VIEW_BYTES(&c, 64, 64, 10));
        EXPECT_EQ(DOCUMENT_RESIZE_TILE(64, 64), 0);
    }
    // Only the view's line appears, which shows that the pixels had already grown to 64x64 when
    // the view failed, so the resize really had something to undo.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "EDITOR_RESIZE_VIEW: Out of memory error.\n");
    EXPECT_EQ(c.width, 16);
    COMMON_COPY_TILE_OUT(&c);
    COMMON_RENDER_VIEW(&c);  // the buffers fit the fields (checked under AddressSanitizer)
    // Width and height differ here, so a mix-up of the two would show.
    EXPECT_EQ(DOCUMENT_RESIZE_TILE_DATA(8, 4), 1);
    EXPECT_EQ(c.width, 8);
    EXPECT_EQ(c.height, 4);
    // After a resize all 8 x 4 x 4 = 128 bytes are 255, which is opaque white.
    for (int i = 0; i < 8 * 4 * 4; i++) ASSERT_EQ(c.data[i], 255);
}

}  // namespace

namespace {

TEST(EditorWindow, CopyOutOfMemoryLeavesAnEmptyClipboardThatPastesNothing) {
    start_program();
    // The first Copy fills the clipboard from the 16x16 tile, so the failure below has an existing
    // buffer to give up.
    EDITOR_COPY(nullptr, 0, nullptr);
    ASSERT_NE(document.clipboard, nullptr);
    ASSERT_TRUE(DOCUMENT_RESIZE_TILE(32, 32));  // the next Copy must reallocate the clipboard
    COMMON_COPY_TILE_OUT(DOCUMENT_TILE());
    testing::internal::CaptureStderr();
    {
        FailAllocations fail;
        EDITOR_COPY(nullptr, 0, nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "EDITOR_COPY: Out of memory error.\n");
    EXPECT_EQ(document.clipboard, nullptr);
    // The width is cleared along with the pointer, so no stale size is left describing a buffer
    // that is gone.
    EXPECT_EQ(document.clipboard_width, 0);
    EDITOR_PASTE(nullptr, 0, nullptr);
    // A Paste with nothing to paste must not begin an undo step or mark the document as modified.
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_EQ(document.modified, 0);
    EDITOR_COPY(nullptr, 0, nullptr);  // and Copy works again afterwards
    EXPECT_EQ(document.clipboard_width, 32);
}

}  // namespace
