// The Memory window on screen: title, menu, and what the X server shows.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "canvas/alloc.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "document/document.h"
#include "document/document_internal.h"
#include "app/change.h"
#include "gui/gui_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "support/test_canvas.h"

// Xlib after gtest: its macros clash with gtest's names.
#include <X11/extensions/XTest.h>

namespace {

// A real button-1 click in the middle of a menu bar item, through XTEST.
void click_menu_title(GtkWidget* item) {
    Display* d = GDK_WINDOW_XDISPLAY(item->window);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(item->window, &ox, &oy);
    XTestFakeMotionEvent(d, -1, ox + item->allocation.x + item->allocation.width / 2,
                         oy + item->allocation.y + item->allocation.height / 2, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    drain();
}

// At the stored 256 x 256 the menu bar needs more width: the window takes it, and the Windows
// menu, the last, opens with a click. A wider stored size is kept as it is.
TEST(MemoryWindow, OpensWideEnoughForItsMenuBar) {
    start_program("Version 1\nMemoryWindowOrigin 0 0\nMemoryWindowSize 256 256\nEditorWindowOrigin 700 0\n");
    wait_visible(memory.window, memory.area);
    GtkWidget* windows_menu = gtk_item_factory_get_widget(memory.item_factory, "/Windows");
    GtkWidget* windows_title = gtk_menu_get_attach_widget(GTK_MENU(windows_menu));
    ASSERT_NE(windows_title, nullptr);
    EXPECT_GE(memory.window->allocation.width, memory.menubar->requisition.width);
    EXPECT_LE(windows_title->allocation.x + windows_title->allocation.width, memory.menubar->allocation.width)
        << "the Windows title is cut";
    EXPECT_EQ(memory.window->allocation.height, 256);
    click_menu_title(windows_title);
    EXPECT_TRUE(pump_until([&] { return GTK_WIDGET_MAPPED(windows_menu); }, 2000)) << "the Windows menu did not open";
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(memory.menubar));
    drain();
}

TEST(MemoryWindow, AWiderStoredSizeIsKept) {
    start_program("Version 1\nMemoryWindowOrigin 0 0\nMemoryWindowSize 600 500\n");
    wait_visible(memory.window, memory.area);
    EXPECT_EQ(memory.window->allocation.width, 600);
    EXPECT_EQ(memory.window->allocation.height, 500);
}

TEST(MemoryWindow, DefaultTitleAndSheet) {
    start_program();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(memory.window)), "Pavimo v2.1 | ? | 128x128 | RGBA");
    EXPECT_EQ(x_title(memory.window), "Pavimo v2.1 | ? | 128x128 | RGBA");
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_EQ(document.sheet.zoom, 2);
    for (int i = 0; i < 128 * 128 * 4; i++) ASSERT_EQ(document.sheet.data[i], 255) << i;
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(memory.revert_item));
    EXPECT_EQ(document.modified, 0);
}

struct MenuCase { const char* path; guint key; GdkModifierType mods; };

TEST(MemoryWindow, EveryMenuPathWithItsAccelerator) {
    start_program();
    const GdkModifierType none = (GdkModifierType)0;
    const MenuCase cases[] = {
        {"/File", 0, none}, {"/File/New", 0, none}, {"/File/sep1", 0, none},
        {"/File/Open", GDK_o, GDK_CONTROL_MASK}, {"/File/Save", GDK_s, GDK_CONTROL_MASK},
        {"/File/Save As", 0, none}, {"/File/Revert", 0, none}, {"/File/sep2", 0, none},
        {"/File/Quit", GDK_q, GDK_CONTROL_MASK}, {"/Edit", 0, none},
        {"/Edit/Undo", GDK_z, GDK_CONTROL_MASK}, {"/Edit/sep3", 0, none}, {"/Edit/Scale", 0, none},
        {"/Edit/Scale/50%", 0, none}, {"/Edit/Scale/25%", 0, none}, {"/Edit/Scale/12.5%", 0, none},
        {"/Zoom", 0, none}, {"/Zoom/Decrease", GDK_minus, none}, {"/Zoom/100%", GDK_1, none},
        {"/Zoom/200%", 0, none}, {"/Zoom/300%", 0, none}, {"/Zoom/400%", 0, none},
        {"/Zoom/Increase", GDK_plus, none}, {"/Size", 0, none}, {"/Size/64x64", 0, none},
        {"/Size/128x128", 0, none}, {"/Size/256x256", 0, none}, {"/Size/512x512", 0, none},
        {"/Size/1024x1024", 0, none}, {"/Size/2048x2048", 0, none}, {"/View", 0, none},
        {"/View/RGBA", GDK_6, GDK_MOD1_MASK}, {"/View/RGB", GDK_7, GDK_MOD1_MASK},
        {"/View/Alpha", GDK_8, GDK_MOD1_MASK}, {"/View/sep4", 0, none}, {"/View/Snap to Grid", 0, none},
        {"/View/Show Grid", 0, none}, {"/View/Grid Size", 0, none}, {"/View/Grid Size/8x8", 0, none},
        {"/View/Grid Size/16x16", 0, none}, {"/View/Grid Size/32x32", 0, none},
        {"/View/Grid Size/64x64", 0, none}, {"/View/Grid Size/128x128", 0, none},
        {"/View/sep5", 0, none}, {"/View/Updated in Real-Time", 0, none}, {"/Windows", 0, none},
        {"/Windows/Tiled View", 0, none}, {"/Windows/Palette", 0, none},
    };
    EXPECT_EQ(sizeof cases / sizeof cases[0], 48u);
    for (const auto& k : cases) {
        GtkWidget* item = gtk_item_factory_get_item(memory.item_factory, k.path);
        ASSERT_NE(item, nullptr) << k.path;
        if (!k.key) continue;
        // The accelerator must reach this window's own item through its accelerator group.
        GtkAccelGroupEntry* found = nullptr;
        guint n = 0;
        GtkAccelGroupEntry* entries = gtk_accel_group_query(memory.accel_group, k.key, k.mods, &n);
        if (n > 0) found = entries;
        ASSERT_NE(found, nullptr) << k.path;
        GtkAccelKey key;
        std::string accel_path = std::string("<main>") + k.path;
        ASSERT_TRUE(gtk_accel_map_lookup_entry(accel_path.c_str(), &key)) << k.path;
        EXPECT_EQ(key.accel_key, k.key) << k.path;
        EXPECT_EQ(key.accel_mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK), k.mods) << k.path;
    }
    // Radio items in their groups, toggles as check items.
    EXPECT_TRUE(GTK_IS_RADIO_MENU_ITEM(gtk_item_factory_get_item(memory.item_factory, "/Size/2048x2048")));
    EXPECT_EQ(g_slist_length(gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(
                  gtk_item_factory_get_item(memory.item_factory, "/View/Alpha")))), 3u);
    EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(gtk_item_factory_get_item(memory.item_factory, "/Windows/Palette")));
}

TEST(MemoryWindow, ScreenShowsViewBufferWithGridAndOutline) {
    start_program();
    gtk_window_resize(GTK_WINDOW(memory.window), 400, 400);
    // A sheet with detail, the tile moved to (16, 32), the outline drawn.
    OwnedCanvas pattern(128, 128);
    pattern.noise(5);
    memcpy(document.sheet.data, pattern->data, 128 * 128 * 4);
    DOCUMENT_TILE()->x = 16;
    DOCUMENT_TILE()->y = 32;
    MEMORY_REFRESH();
    wait_visible(memory.window, memory.area);
    expect_screen_equals_view(memory.area, document.sheet);
    // A grid dot on view column 32 and the inverted outline at the tile's corner.
    Canvas& s = *DOCUMENT_SHEET();
    EXPECT_EQ(s.view[(0 * 256 + 32) * 3], 0);
    EXPECT_EQ(s.view[(1 * 256 + 32) * 3], 255);
    uint8_t rendered[3];
    OwnedCanvas copy(128, 128, 2, RGBA);
    memcpy(copy->data, s.data, 128 * 128 * 4);
    COMMON_RENDER_VIEW(copy.get());
    memcpy(rendered, copy.vpx(16 * 2 + 1, 32 * 2 + 1), 3);
    for (int c = 0; c < 3; c++) EXPECT_EQ(s.view[((65) * 256 + 33) * 3 + c], 255 - rendered[c]);

    // Moving the outline draws straight to the screen, without an expose.
    MEMORY_HIDE_TILE();
    DOCUMENT_TILE()->x = 48;
    MEMORY_SHOW_TILE();
    gdk_flush();
    expect_screen_equals_view(memory.area, document.sheet);
}

// Showing the tile after it moved or changed size takes the old outline away by itself: the
// view then equals a full redraw with the outline in its new place.
TEST(MemoryWindow, ShowingAMovedOrResizedTileTakesTheOldOutlineAway) {
    struct Case { const char* name; int x, y, width; };
    const Case cases[] = {{"moved", 48, 32, 16}, {"shrunk", 0, 0, 8}, {"moved and grown", 64, 64, 32}};
    start_program();
    Canvas& s = *DOCUMENT_SHEET();
    for (int i = 0; i < 128 * 128 * 4; i++) s.data[i] = (uint8_t)(i * 7 + i / 512);
    for (const Case& k : cases) {
        MEMORY_REFRESH();
        MEMORY_DRAW_GRID();
        DOCUMENT_TILE()->x = k.x;
        DOCUMENT_TILE()->y = k.y;
        DOCUMENT_TILE()->width = DOCUMENT_TILE()->height = k.width;
        MEMORY_SHOW_TILE();
        const std::vector<uint8_t> shown(s.view, s.view + 256 * 256 * 3);
        MEMORY_REFRESH();
        MEMORY_DRAW_GRID();
        EXPECT_EQ(shown, std::vector<uint8_t>(s.view, s.view + 256 * 256 * 3)) << k.name;
    }
}

TEST(MemoryWindow, GridHasSevenLinesEachWayAndSelectionTwiceRestores) {
    start_program();
    Canvas& s = *DOCUMENT_SHEET();
    ASSERT_TRUE(COMMON_SHOW_VIEW_PART(&s, 0, 0, 0, 0, "MEMORY_RESIZE_VIEW"));  // the whole view held
    COMMON_RENDER_VIEW(&s);
    std::vector<uint8_t> plain(s.view, s.view + 256 * 256 * 3);
    MEMORY_DRAW_GRID();
    // Away from the other direction's lines (view row 5, view column 5) only the lines
    // themselves differ from the plain render.
    auto differs = [&](int x, int y) { return memcmp(s.view + (y * 256 + x) * 3, &plain[(y * 256 + x) * 3], 3) != 0; };
    int columns = 0, rows = 0;
    for (int x = 0; x < 256; x++)
        if (differs(x, 5) || differs(x, 6)) {
            columns++;
            EXPECT_EQ(x % 32, 0) << x;
        }
    for (int y = 0; y < 256; y++)
        if (differs(5, y) || differs(6, y)) {
            rows++;
            EXPECT_EQ(y % 32, 0) << y;
        }
    EXPECT_EQ(columns, 7);
    EXPECT_EQ(rows, 7);
    // Each line is 255 view pixels long: the last one is left.
    EXPECT_EQ(s.view[(254 * 256 + 32) * 3], 0);
    EXPECT_EQ(s.view[(253 * 256 + 32) * 3], 255);
    EXPECT_EQ(s.view[(255 * 256 + 32) * 3 + 1], plain[(255 * 256 + 32) * 3 + 1]);

    std::vector<uint8_t> gridded(s.view, s.view + 256 * 256 * 3);
    MEMORY_DRAW_SELECTION();
    EXPECT_NE(std::vector<uint8_t>(s.view, s.view + 256 * 256 * 3), gridded);
    MEMORY_DRAW_SELECTION();
    EXPECT_EQ(std::vector<uint8_t>(s.view, s.view + 256 * 256 * 3), gridded);
}

TEST(MemoryWindow, ExposeBeforeBuffersDrawsNothing) {
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    MEMORY_CREATE();
    ASSERT_EQ(document.sheet.view, nullptr);
    gtk_window_resize(GTK_WINDOW(memory.window), 400, 400);
    wait_visible(memory.window, memory.area);
    // Paint the area a known colour, then expose it again: nothing may be drawn over it.
    GdkGC* gc = gdk_gc_new(memory.area->window);
    GdkColor red = {0, 0xFFFF, 0, 0};
    gdk_gc_set_rgb_fg_color(gc, &red);
    gdk_draw_rectangle(memory.area->window, gc, TRUE, 0, 0, 256, 256);
    g_object_unref(gc);
    drain();
    EXPECT_FALSE(MEMORY_EXPOSE(memory.area, nullptr));
    gdk_flush();
    auto screen = read_screen(memory.area, 8, 8);
    ASSERT_EQ(screen.size(), 8u * 8 * 3);
    EXPECT_EQ(screen[0], 255);
    EXPECT_EQ(screen[1], 0);
    EXPECT_EQ(MEMORY_REFRESH(), 0);
    EXPECT_EQ(MEMORY_SHOW_TILE(), 0);
}

struct TitleCase { int has_file; const char* path; int is_modified; int mode; const char* title; bool revert; };

TEST(MemoryWindow, TitleFormsAndRevertSensitivity) {
    start_program();
    const TitleCase cases[] = {
        {1, "/home/ann/tiles/grass.png", 1, RGBA, "Pavimo v2.1 | *grass.png | 128x128 | RGBA", true},
        {1, "/home/ann/tiles/grass.png", 0, RGB, "Pavimo v2.1 | grass.png | 128x128 | RGB", false},
        {1, "grass.png", 0, ALPHA, "Pavimo v2.1 | grass.png | 128x128 | Alpha", false},
        {0, "", 1, RGBA, "Pavimo v2.1 | ? | 128x128 | RGBA", false},
    };
    for (const auto& k : cases) {
        DOCUMENT_MUTABLE().sheet_file.named = k.has_file;
        snprintf(DOCUMENT_MUTABLE().sheet_file.path, sizeof DOCUMENT_MUTABLE().sheet_file.path, "%s", k.path);
        DOCUMENT_SHEET()->view_mode = k.mode;
        CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1 - k.is_modified));
        CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(k.is_modified));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(memory.window)), k.title);
        EXPECT_EQ(GTK_WIDGET_SENSITIVE(memory.revert_item) != 0, k.revert) << k.title;
    }
}

TEST(MemoryWindow, ResizeViewFailureKeepsZoomAndView) {
    start_program();
    uint8_t* view = document.sheet.view;
    testing::internal::CaptureStderr();
    {
        FailAllocations fail;
        EXPECT_EQ(DOCUMENT_RESIZE_VIEW(DOCUMENT_SHEET(), 4), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MEMORY_RESIZE_VIEW: Out of memory error.\n");
    EXPECT_EQ(document.sheet.zoom, 2);
    EXPECT_EQ(document.sheet.view, view);
    EXPECT_EQ(DOCUMENT_RESIZE_VIEW(DOCUMENT_SHEET(), 4), 1);
    EXPECT_EQ(document.sheet.zoom, 4);
    COMMON_RENDER_VIEW(DOCUMENT_SHEET());  // the view now holds 512 x 512 view pixels
}

}  // namespace

namespace {

TEST(MemoryWindow, AnExposedStripShowsTheGridAndOnlyThatStripIsDrawn) {
    start_program();
    gtk_window_resize(GTK_WINDOW(memory.window), 400, 400);
    wait_visible(memory.window, memory.area);
    Canvas& s = *DOCUMENT_SHEET();
    // What a full redraw shows: the render with the selection and the whole grid.
    MEMORY_REFRESH();
    MEMORY_DRAW_GRID();
    const std::vector<uint8_t> full(s.view, s.view + 256 * 256 * 3);
    // A view without grid lines, and a screen painted red, then only a strip across view
    // column 32 (a grid column) exposed, as scrolling would.
    COMMON_RENDER_VIEW(&s);
    MEMORY_DRAW_SELECTION();
    GdkGC* gc = gdk_gc_new(memory.area->window);
    GdkColor red = {0, 0xFFFF, 0, 0};
    gdk_gc_set_rgb_fg_color(gc, &red);
    gdk_draw_rectangle(memory.area->window, gc, TRUE, 0, 0, 256, 256);
    g_object_unref(gc);
    GdkEventExpose strip{};
    strip.type = GDK_EXPOSE;
    strip.window = memory.area->window;
    strip.area = {28, 0, 10, 256};
    MEMORY_EXPOSE(memory.area, &strip);
    gdk_flush();
    auto screen = read_screen(memory.area, 256, 256);
    ASSERT_EQ(screen.size(), 256u * 256 * 3);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            const uint8_t* shown = &screen[(y * 256 + x) * 3];
            if (x >= 28 && x < 38) {
                ASSERT_EQ(0, memcmp(shown, &full[(y * 256 + x) * 3], 3)) << x << "," << y;
            } else {
                ASSERT_EQ(shown[0], 255) << x << "," << y;
                ASSERT_EQ(shown[1], 0) << x << "," << y;
            }
        }
}

}  // namespace
