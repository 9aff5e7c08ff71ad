// The Tiled View window: title, menu and accelerators, sizes and zooms, view modes, the tile
// repeated, what the X server shows, hiding on close, and refused allocations.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/alloc.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "document/document.h"
#include "gui/gui_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "support/noise.h"
#include "support/test_canvas.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

// Gives the editor a w x h tile of repeatable noise (alpha included).
void set_tile(int w, int h, uint32_t seed) {
    free(document.tile.data);
    DOCUMENT_TILE()->width = w;
    DOCUMENT_TILE()->height = h;
    DOCUMENT_TILE()->data = (uint8_t*)malloc((size_t)w * h * 4);
    fill_noise(document.tile.data, (size_t)w * h * 4, seed);
}

// The Memory window (for its "/Windows/Tiled View" item) and this window, built and given
// buffers the way start-up does, with a 16 x 16 tile. Not shown.
// Both menus use the item factory path "<main>", and GTK keeps one accelerator per path in
// its global map, set by the first factory that names it; tests of this window's own
// accelerators therefore build it without the Memory window.
void build_window(bool with_memory = true) {
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    TILED_DEFAULTS();
    if (with_memory) {
        MEMORY_CREATE();
        MEMORY_CREATE_REST();  // the /Windows/Tiled View item
    }
    set_tile(16, 16, 7);
    TILED_CREATE();
    TILED_CREATE_REST();
    ASSERT_EQ(TILED_RESIZE_DATA(tiled.canvas.width, tiled.canvas.height), 1);
    ASSERT_EQ(TILED_RESIZE_VIEW(tiled.canvas.zoom), 1);
    COMMON_RENDER_VIEW(&tiled.canvas);
}

GtkWidget* item(const char* path) {
    GtkWidget* w = gtk_item_factory_get_item(tiled.menu_factory, path);
    EXPECT_NE(w, nullptr) << path;
    return w;
}

bool active(const char* path) { return GTK_CHECK_MENU_ITEM(item(path))->active != 0; }

void activate(const char* path) { gtk_menu_item_activate(GTK_MENU_ITEM(item(path))); }

std::string title() { return gtk_window_get_title(GTK_WINDOW(tiled.window)); }

// The tiled canvas is the tile repeated copies_x x copies_y times, without pixels of its own.
void expect_tile_repeated() {
    const Canvas& c = tiled.canvas;
    const Canvas& e = document.tile;
    ASSERT_EQ(c.width, tiled.copies_x * e.width);
    ASSERT_EQ(c.height, tiled.copies_y * e.height);
    EXPECT_EQ(c.repeats, &document.tile);
    EXPECT_EQ(c.data, nullptr);
}

// The view buffer holds the render of the tile repeated over the canvas, at the canvas's zoom
// and mode, for the part of the view it holds (reading it whole also proves it is big enough).
void expect_view_rendered() {
    const Canvas& c = tiled.canvas;
    const Canvas& e = document.tile;
    OwnedCanvas ref(c.width, c.height, c.zoom, c.view_mode);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) memcpy(ref.px(x, y), e.data + ((size_t)(y % e.height) * e.width + x % e.width) * 4, 4);
    COMMON_RENDER_VIEW(ref.get());
    const CanvasRect held = COMMON_VIEW_HELD(&c);
    const int z = c.zoom, row_bytes = held.w * z * 3;
    for (int vy = held.y * z; vy < (held.y + held.h) * z; vy++)
        ASSERT_EQ(0, memcmp(ref.vpx(held.x * z, vy), c.view + (size_t)(vy - held.y * z) * row_bytes, row_bytes))
            << "view row " << vy;
}

// What the area requests: the view's size.
void expect_area_request(int w, int h) {
    EXPECT_EQ(tiled.drawing_area->requisition.width, w);
    EXPECT_EQ(tiled.drawing_area->requisition.height, h);
}

int exposes = 0;
gboolean count_expose(GtkWidget*, GdkEventExpose*, gpointer) {
    exposes++;
    return FALSE;
}

// Waits until the area has the view's size and a full expose has been drawn, then compares
// the screen with the view buffer pixel by pixel.
void expect_screen_equals_view() {
    const Canvas& c = tiled.canvas;
    const int w = c.width * c.zoom, h = c.height * c.zoom;
    // The area has its size at once; the window that shows all of it follows when the X
    // server has resized it.
    ASSERT_TRUE(pump_until([&] {
        return tiled.drawing_area->allocation.width == w && tiled.drawing_area->allocation.height == h &&
               tiled.scrolled->allocation.width >= w && tiled.scrolled->allocation.height >= h;
    })) << "area " << tiled.drawing_area->allocation.width << "x" << tiled.drawing_area->allocation.height
        << " in " << tiled.scrolled->allocation.width << "x" << tiled.scrolled->allocation.height;
    gulong id = g_signal_connect_after(tiled.drawing_area, "expose_event", G_CALLBACK(count_expose), nullptr);
    const int before = exposes;
    gtk_widget_queue_draw(tiled.drawing_area);
    EXPECT_TRUE(pump_until([&] { return exposes > before; }));
    g_signal_handler_disconnect(tiled.drawing_area, id);
    ::expect_screen_equals_view(tiled.drawing_area, c);
}

void show_window() {
    tiled.shown = 1;
    wait_visible(tiled.window, tiled.drawing_area);
}

TEST(TiledWindow, CreateLeavesWindowHiddenWithoutBuffers) {
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    TILED_DEFAULTS();
    EXPECT_EQ(tiled.copies_x, 3);
    EXPECT_EQ(tiled.copies_y, 3);
    EXPECT_EQ(tiled.shown, 1);
    EXPECT_EQ(tiled.real_time, 1);
    EXPECT_EQ(tiled.canvas.zoom, 2);
    EXPECT_EQ(tiled.canvas.view_mode, RGBA);
    TILED_SET_TITLE();  // no window yet: nothing to do, and no crash
    MEMORY_CREATE();
    EXPECT_EQ(TILED_CREATE(), 1);
    TILED_CREATE_REST();
    EXPECT_EQ(tiled.canvas.width, 48);
    EXPECT_EQ(tiled.canvas.height, 48);
    EXPECT_EQ(tiled.canvas.data, nullptr);
    EXPECT_EQ(tiled.canvas.view, nullptr);
    EXPECT_EQ(tiled.canvas.parent, nullptr);
    EXPECT_EQ(tiled.canvas.child, nullptr);
    expect_area_request(96, 96);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(tiled.window));
    // Resizable, so that it can be smaller than a view larger than the screen.
    EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(tiled.window)));
    EXPECT_EQ(title(), "Tiled View | 3x3 | RGBA");
    // Nothing to draw or rebuild yet.
    EXPECT_EQ(TILED_REFRESH(), 0);
    EXPECT_EQ(tiled.canvas.data, nullptr);
    // The boxes nest so: window > outer box > (menu bar, scrolled view > area, status line):
    // the area scrolls itself, with no viewport of the view's size.
    EXPECT_EQ(gtk_widget_get_parent(tiled.drawing_area), tiled.scrolled);
    EXPECT_EQ(gtk_widget_get_parent(tiled.scrolled), tiled.vbox_outer);
    EXPECT_EQ(gtk_widget_get_parent(tiled.status_label), tiled.vbox_outer);
    EXPECT_EQ(gtk_widget_get_parent(tiled.menu_bar), tiled.vbox_outer);
    EXPECT_EQ(gtk_widget_get_parent(tiled.vbox_outer), tiled.window);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(tiled.vbox_outer)), 1u);
}

struct TitleCase { int copies_x, copies_y, mode; const char* title; };

TEST(TiledWindow, TitleShowsCopiesAndViewMode) {
    build_window();
    gtk_widget_realize(tiled.window);
    EXPECT_EQ(x_title(tiled.window), "Tiled View | 3x3 | RGBA");
    const TitleCase cases[] = {
        {3, 3, RGBA, "Tiled View | 3x3 | RGBA"}, {1, 1, RGB, "Tiled View | 1x1 | RGB"},
        {9, 9, ALPHA, "Tiled View | 9x9 | Alpha"}, {2, 3, RGB, "Tiled View | 2x3 | RGB"},
        {7, 1, 5, "Tiled View | 7x1 | "},
    };
    for (const auto& k : cases) {
        tiled.copies_x = k.copies_x;
        tiled.copies_y = k.copies_y;
        tiled.canvas.view_mode = k.mode;
        TILED_SET_TITLE();
        EXPECT_EQ(title(), k.title);
        EXPECT_EQ(x_title(tiled.window), k.title);
    }
}

enum Kind { BRANCH, PLAIN, RADIO, TOGGLE, SEPARATOR };
struct MenuCase { const char* path; Kind kind; guint key; GdkModifierType mods; };

TEST(TiledWindow, TwentyOneMenuPathsWithTheirAccelerators) {
    build_window(false);
    const GdkModifierType none = (GdkModifierType)0;
    const MenuCase cases[] = {
        {"/Zoom", BRANCH, 0, none},
        {"/Zoom/Decrease", PLAIN, GDK_minus, none},
        {"/Zoom/100%", PLAIN, GDK_1, none},
        {"/Zoom/200%", PLAIN, 0, none},
        {"/Zoom/300%", PLAIN, 0, none},
        {"/Zoom/400%", PLAIN, 0, none},
        {"/Zoom/500%", PLAIN, 0, none},
        {"/Zoom/1000%", PLAIN, 0, none},
        {"/Zoom/Increase", PLAIN, GDK_plus, none},
        {"/Size", BRANCH, 0, none},
        {"/Size/1x1", RADIO, 0, none},
        {"/Size/3x3", RADIO, 0, none},
        {"/Size/5x5", RADIO, 0, none},
        {"/Size/7x7", RADIO, 0, none},
        {"/Size/9x9", RADIO, 0, none},
        {"/View", BRANCH, 0, none},
        {"/View/RGBA", RADIO, GDK_6, GDK_MOD1_MASK},
        {"/View/RGB", RADIO, GDK_7, GDK_MOD1_MASK},
        {"/View/Alpha", RADIO, GDK_8, GDK_MOD1_MASK},
        {"/View/sep1", SEPARATOR, 0, none},
        {"/View/Updated in Real-Time", TOGGLE, 0, none},
    };
    ASSERT_EQ(sizeof cases / sizeof cases[0], 21u);
    for (const auto& k : cases) {
        GtkWidget* w = item(k.path);
        ASSERT_NE(w, nullptr);
        switch (k.kind) {
            case BRANCH: EXPECT_NE(gtk_menu_item_get_submenu(GTK_MENU_ITEM(w)), nullptr) << k.path; break;
            case PLAIN:
                EXPECT_FALSE(GTK_IS_CHECK_MENU_ITEM(w)) << k.path;
                EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(w)), nullptr) << k.path;
                break;
            case RADIO: EXPECT_TRUE(GTK_IS_RADIO_MENU_ITEM(w)) << k.path; break;
            case TOGGLE:
                EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(w)) << k.path;
                EXPECT_FALSE(GTK_IS_RADIO_MENU_ITEM(w)) << k.path;
                break;
            case SEPARATOR: EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(w)) << k.path; break;
        }
        GtkAccelKey key;
        std::string accel_path = std::string("<main>") + k.path;
        if (!k.key) {
            if (gtk_accel_map_lookup_entry(accel_path.c_str(), &key)) {
                EXPECT_EQ(key.accel_key, 0u) << k.path;
            }
            continue;
        }
        guint n = 0;
        gtk_accel_group_query(tiled.accel_group, k.key, k.mods, &n);
        EXPECT_GT(n, 0u) << k.path;
        ASSERT_TRUE(gtk_accel_map_lookup_entry(accel_path.c_str(), &key)) << k.path;
        EXPECT_EQ(key.accel_key, k.key) << k.path;
        EXPECT_EQ(key.accel_mods & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK), k.mods) << k.path;
    }
    // One group of five sizes and one of three modes; the factory leaves the first of each
    // group active and the toggle unchecked.
    EXPECT_EQ(g_slist_length(gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(item("/Size/9x9")))), 5u);
    EXPECT_EQ(g_slist_length(gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(item("/View/Alpha")))), 3u);
    EXPECT_TRUE(active("/Size/1x1"));
    EXPECT_TRUE(active("/View/RGBA"));
    EXPECT_FALSE(active("/View/Updated in Real-Time"));
}

struct KeyStep { guint key; GdkModifierType mods; int zoom; int mode; const char* radio; const char* title; };

// Keys sent through the X server to the window fire the accelerators.
TEST(TiledWindow, AcceleratorKeysThroughTheServer) {
    build_window(false);
    show_window();
    const GdkModifierType none = (GdkModifierType)0;
    const KeyStep steps[] = {
        {GDK_plus, none, 3, RGBA, "/View/RGBA", "Tiled View | 3x3 | RGBA"},
        {GDK_plus, none, 4, RGBA, "/View/RGBA", "Tiled View | 3x3 | RGBA"},
        {GDK_minus, none, 3, RGBA, "/View/RGBA", "Tiled View | 3x3 | RGBA"},
        {GDK_1, none, 1, RGBA, "/View/RGBA", "Tiled View | 3x3 | RGBA"},
        {GDK_minus, none, 1, RGBA, "/View/RGBA", "Tiled View | 3x3 | RGBA"},
        {GDK_7, GDK_MOD1_MASK, 1, RGB, "/View/RGB", "Tiled View | 3x3 | RGB"},
        {GDK_8, GDK_MOD1_MASK, 1, ALPHA, "/View/Alpha", "Tiled View | 3x3 | Alpha"},
        {GDK_plus, none, 2, ALPHA, "/View/Alpha", "Tiled View | 3x3 | Alpha"},
        {GDK_6, GDK_MOD1_MASK, 2, RGBA, "/View/RGBA", "Tiled View | 3x3 | RGBA"},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(gdk_test_simulate_key(tiled.window->window, -1, -1, s.key, s.mods, GDK_KEY_PRESS));
        gdk_test_simulate_key(tiled.window->window, -1, -1, s.key, s.mods, GDK_KEY_RELEASE);
        drain();
        SCOPED_TRACE(s.title + std::string(" zoom ") + std::to_string(s.zoom));
        EXPECT_EQ(tiled.canvas.zoom, s.zoom);
        EXPECT_EQ(tiled.canvas.view_mode, s.mode);
        EXPECT_TRUE(active(s.radio));
        EXPECT_EQ(title(), s.title);
        expect_area_request(48 * s.zoom, 48 * s.zoom);
        expect_view_rendered();
    }
    expect_screen_equals_view();
}

struct SizeCase { const char* path; int n; };

// Every size at a range of zooms: the canvas, the view buffer and the area follow, and the
// pixels are the tile repeated.
TEST(TiledWindow, SizesAndZoomsGiveCanvasAndViewSizes) {
    build_window();
    const SizeCase sizes[] = {{"/Size/1x1", 1}, {"/Size/3x3", 3}, {"/Size/5x5", 5}, {"/Size/7x7", 7},
                              {"/Size/9x9", 9}, {"/Size/1x1", 1}};
    const SizeCase zooms[] = {{"/Zoom/100%", 1}, {"/Zoom/300%", 3}, {"/Zoom/1000%", 10}, {"/Zoom/200%", 2}};
    for (const auto& s : sizes) {
        activate(s.path);
        SCOPED_TRACE(s.path);
        EXPECT_TRUE(active(s.path));
        EXPECT_EQ(tiled.copies_x, s.n);
        EXPECT_EQ(tiled.copies_y, s.n);
        EXPECT_EQ(title(), "Tiled View | " + std::to_string(s.n) + "x" + std::to_string(s.n) + " | RGBA");
        expect_tile_repeated();
        for (const auto& z : zooms) {
            activate(z.path);
            SCOPED_TRACE(z.path);
            EXPECT_EQ(tiled.canvas.zoom, z.n);
            EXPECT_EQ(tiled.canvas.width, 16 * s.n);
            expect_area_request(16 * s.n * z.n, 16 * s.n * z.n);
            expect_view_rendered();
        }
    }
    // The worked values: 1x1 equals the tile; 9x9 of a 16 x 16 tile is 144 x 144.
    activate("/Size/9x9");
    EXPECT_EQ(tiled.canvas.width, 144);
    EXPECT_EQ(tiled.canvas.height, 144);
}

struct ZoomCase { const char* name; int start; const char* path; int zoom; bool renders; };

TEST(TiledWindow, ZoomSetStepAndClamps) {
    build_window();
    const ZoomCase cases[] = {
        {"set 100%", 2, "/Zoom/100%", 1, true},
        {"set 500%", 2, "/Zoom/500%", 5, true},
        {"set 1000%", 3, "/Zoom/1000%", 10, true},
        {"set the same zoom", 4, "/Zoom/400%", 4, false},
        {"increase to 6, no item", 5, "/Zoom/Increase", 6, true},
        {"increase to 9", 8, "/Zoom/Increase", 9, true},
        {"increase at 10 stays", 10, "/Zoom/Increase", 10, true},
        {"decrease at 1 stays", 1, "/Zoom/Decrease", 1, true},
        {"decrease from 7", 7, "/Zoom/Decrease", 6, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(TILED_RESIZE_VIEW(k.start), 1);
        COMMON_RENDER_VIEW(&tiled.canvas);
        gtk_drawing_area_size(GTK_DRAWING_AREA(tiled.drawing_area), 48 * k.start, 48 * k.start);
        // Scribble on the view: a render wipes it, no render leaves it.
        tiled.canvas.view[0] ^= 0x55;
        activate(k.path);
        EXPECT_EQ(tiled.canvas.zoom, k.zoom);
        expect_area_request(48 * k.zoom, 48 * k.zoom);
        if (k.renders) {
            expect_view_rendered();
        } else {
            tiled.canvas.view[0] ^= 0x55;
            expect_view_rendered();
        }
    }
    // From code, out-of-range actions are held to 1..10.
    TILED_ZOOM_SET(nullptr, 40, nullptr);
    EXPECT_EQ(tiled.canvas.zoom, 10);
    TILED_ZOOM_SET(nullptr, 0, nullptr);
    EXPECT_EQ(tiled.canvas.zoom, 1);
    TILED_ZOOM_STEP(nullptr, (guint)-1, nullptr);
    EXPECT_EQ(tiled.canvas.zoom, 1);
}

std::vector<size_t> requested;
bool record_request(size_t size) {
    requested.push_back(size);
    return false;
}

// Choosing the size or mode already set changes nothing: no rebuild, no new title.
TEST(TiledWindow, SameSizeOrModeChangesNothing) {
    build_window();
    activate("/Size/3x3");  // the item now matches copies 3 (its callback saw nothing to do)
    EXPECT_TRUE(active("/Size/3x3"));
    tiled.canvas.view[0] ^= 0x55;
    gtk_window_set_title(GTK_WINDOW(tiled.window), "marker");
    activate("/Size/3x3");  // activating the active radio item runs it once more
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item("/Size/3x3")), TRUE);
    TILED_SET_SIZE(nullptr, 3, nullptr);
    activate("/View/RGBA");
    TILED_SET_VIEW_MODE(nullptr, RGBA, nullptr);
    EXPECT_EQ(title(), "marker");
    tiled.canvas.view[0] ^= 0x55;
    expect_tile_repeated();
    expect_view_rendered();
    // Switching a radio group calls the item going off too; only the new one acts: with copies
    // 2 x 3 (no item of its own) choosing 5x5 gives 5 x 5, never 1 x 1 on the way.
    tiled.copies_x = 2;
    tiled.copies_y = 3;
    ASSERT_EQ(TILED_REFRESH(), 1);
    activate("/Size/1x1");
    EXPECT_EQ(tiled.copies_x, 1);
    tiled.copies_x = 2;
    tiled.copies_y = 3;
    ASSERT_EQ(TILED_REFRESH(), 1);
    requested.clear();
    ALLOC_SET_HOOK(&record_request);
    activate("/Size/5x5");
    ALLOC_SET_HOOK(nullptr);
    for (size_t bytes : requested) EXPECT_NE(bytes, 16u * 16 * 4) << "rebuilt at 1x1 on the way";
    EXPECT_FALSE(requested.empty());
    EXPECT_EQ(tiled.copies_x, 5);
    EXPECT_EQ(tiled.copies_y, 5);
    EXPECT_EQ(title(), "Tiled View | 5x5 | RGBA");
}

struct ModeCase { const char* path; int mode; const char* word; };

TEST(TiledWindow, ViewModesRenderAndTitle) {
    build_window();
    // The tile's own view mode does not limit what is copied: all four channels arrive.
    DOCUMENT_TILE()->view_mode = ALPHA;
    const ModeCase cases[] = {{"/View/RGB", RGB, "RGB"}, {"/View/Alpha", ALPHA, "Alpha"}, {"/View/RGBA", RGBA, "RGBA"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        set_tile(16, 16, 100 + k.mode);  // a new tile, so that the rebuild shows
        activate(k.path);
        EXPECT_EQ(tiled.canvas.view_mode, k.mode);
        EXPECT_EQ(title(), std::string("Tiled View | 3x3 | ") + k.word);
        expect_tile_repeated();
        expect_view_rendered();
    }
    // Worked value: in the Alpha view a tile pixel's alpha shows as grey at every copy.
    activate("/View/Alpha");
    const uint8_t a = document.tile.data[3];
    for (int cell = 0; cell < 3; cell++) {
        const uint8_t* v = tiled.canvas.view + (size_t)(cell * 16 * 2) * 3;  // view row 0
        EXPECT_EQ(v[0], a);
        EXPECT_EQ(v[1], a);
        EXPECT_EQ(v[2], a);
    }
}

struct BuildCase { int tile_w, tile_h, copies_x, copies_y; };

// Property: after a refresh the canvas is copies x tile and holds the tile repeated, for
// square and non-square tiles and for copy counts that differ across and down.
TEST(TiledWindow, BuildRepeatsTileWithUnequalCopies) {
    build_window();
    const BuildCase cases[] = {
        {16, 16, 3, 3}, {16, 16, 2, 3}, {16, 16, 9, 1}, {16, 16, 1, 9}, {5, 3, 4, 2},
        {1, 1, 9, 9},   {7, 2, 3, 5},   {32, 8, 1, 1},  {3, 11, 9, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.tile_w) + "x" + std::to_string(k.tile_h) + " tile, " +
                     std::to_string(k.copies_x) + "x" + std::to_string(k.copies_y) + " copies");
        set_tile(k.tile_w, k.tile_h, k.tile_w * 31 + k.tile_h);
        tiled.copies_x = k.copies_x;
        tiled.copies_y = k.copies_y;
        ASSERT_EQ(TILED_REFRESH(), 1);
        TILED_SET_TITLE();
        expect_tile_repeated();
        expect_view_rendered();
        expect_area_request(k.copies_x * k.tile_w * 2, k.copies_y * k.tile_h * 2);
        EXPECT_EQ(title(), "Tiled View | " + std::to_string(k.copies_x) + "x" + std::to_string(k.copies_y) + " | RGBA");
    }
    // A refresh with nothing changed in size reuses the buffer.
    uint8_t* view = tiled.canvas.view;
    document.tile.data[0] ^= 0xFF;
    ASSERT_EQ(TILED_REFRESH(), 1);
    EXPECT_EQ(tiled.canvas.view, view);
    expect_tile_repeated();
    expect_view_rendered();
}

// A render when the tile changed size but the canvas has not been resized yet stays inside
// the tile and still lays it from the top-left corner.
TEST(TiledWindow, RenderWithSizesThatDisagreeStaysInside) {
    build_window();
    const int sizes[][2] = {{20, 7}, {100, 100}, {5, 48}, {48, 5}};
    for (const auto& s : sizes) {
        set_tile(s[0], s[1], 3);
        COMMON_RENDER_VIEW(&tiled.canvas);
        ASSERT_EQ(tiled.canvas.width, 48);
        expect_view_rendered();
    }
    // Without a tile there is nothing to render: the view stays as it was.
    free(document.tile.data);
    DOCUMENT_TILE()->data = nullptr;
    const std::vector<uint8_t> before(tiled.canvas.view, tiled.canvas.view + COMMON_VIEW_BYTES(48, 48, 2));
    COMMON_RENDER_VIEW(&tiled.canvas);
    EXPECT_EQ(std::vector<uint8_t>(tiled.canvas.view, tiled.canvas.view + COMMON_VIEW_BYTES(48, 48, 2)), before);
}

TEST(TiledWindow, ScreenShowsViewBufferAtEverySize) {
    build_window();
    show_window();
    expect_screen_equals_view();
    activate("/Size/5x5");
    activate("/Zoom/100%");
    expect_screen_equals_view();
    tiled.copies_x = 2;
    tiled.copies_y = 3;
    activate("/View/RGB");  // the mode change refreshes at the new copy counts
    EXPECT_EQ(tiled.canvas.width, 32);
    EXPECT_EQ(tiled.canvas.height, 48);
    activate("/Zoom/300%");
    expect_screen_equals_view();
    // An edit of the tile followed by a refresh shows up on screen.
    for (int i = 0; i < 16 * 16 * 4; i += 4) document.tile.data[i] = 0;
    ASSERT_EQ(TILED_REFRESH(), 1);
    expect_screen_equals_view();
}

// The tile grows while the window is hidden: nothing happens until it is shown again, then the
// canvas and the window follow.
TEST(TiledWindow, HiddenWindowCatchesUpWhenShown) {
    build_window();
    tiled.shown = 0;
    set_tile(32, 32, 9);
    const size_t bytes = COMMON_VIEW_BYTES(48, 48, 2);
    std::vector<uint8_t> before(tiled.canvas.view, tiled.canvas.view + bytes);
    EXPECT_EQ(TILED_REFRESH(), 0);
    EXPECT_EQ(tiled.canvas.width, 48);
    EXPECT_EQ(std::vector<uint8_t>(tiled.canvas.view, tiled.canvas.view + bytes), before);
    // Sizes chosen while hidden change the counts and title only.
    activate("/Size/1x1");
    EXPECT_EQ(tiled.copies_x, 1);
    EXPECT_EQ(tiled.canvas.width, 48);
    EXPECT_EQ(title(), "Tiled View | 1x1 | RGBA");
    // The zoom commands still work while hidden.
    activate("/Zoom/300%");
    EXPECT_EQ(tiled.canvas.zoom, 3);
    expect_view_rendered();
    activate("/Size/3x3");
    show_window();
    ASSERT_EQ(TILED_REFRESH(), 1);
    EXPECT_EQ(tiled.canvas.width, 96);
    EXPECT_EQ(tiled.canvas.height, 96);
    expect_tile_repeated();
    expect_area_request(288, 288);
    expect_screen_equals_view();
}

TEST(TiledWindow, RealTimeToggleFlipsOnEveryActivation) {
    build_window();
    GtkWidget* toggle = item("/View/Updated in Real-Time");
    EXPECT_EQ(tiled.real_time, 1);
    // The handler flips without reading the item: the first activation checks the item and
    // turns real time off.
    activate("/View/Updated in Real-Time");
    EXPECT_EQ(tiled.real_time, 0);
    EXPECT_TRUE(GTK_CHECK_MENU_ITEM(toggle)->active);
    activate("/View/Updated in Real-Time");
    EXPECT_EQ(tiled.real_time, 1);
    EXPECT_FALSE(GTK_CHECK_MENU_ITEM(toggle)->active);
    // Start-up's way to show a loaded 1: clear the flag, then check the item.
    tiled.real_time = 0;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(toggle), TRUE);
    EXPECT_EQ(tiled.real_time, 1);
    EXPECT_TRUE(GTK_CHECK_MENU_ITEM(toggle)->active);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(toggle), TRUE);  // no change: no call
    EXPECT_EQ(tiled.real_time, 1);
    TILED_TOGGLE_REAL_TIME(nullptr, 0, nullptr);
    EXPECT_EQ(tiled.real_time, 0);
}


TEST(TiledWindow, CloseRequestHidesAndUnchecksMemoryItem) {
    build_window();
    GtkWidget* windows_item = gtk_item_factory_get_widget(memory.item_factory, "/Windows/Tiled View");
    ASSERT_NE(windows_item, nullptr);
    // Shown the way start-up shows it: through the Memory window's toggle.
    tiled.shown = 0;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(windows_item), TRUE);
    show_window();
    ASSERT_TRUE(GTK_CHECK_MENU_ITEM(windows_item)->active);
    GtkWidget* window = tiled.window;

    x_close_request(tiled.window);
    EXPECT_TRUE(pump_until([] { return !GTK_WIDGET_VISIBLE(tiled.window); }));
    EXPECT_EQ(tiled.shown, 0);
    EXPECT_FALSE(GTK_CHECK_MENU_ITEM(windows_item)->active);
    // The same window lives on, and a hidden window is not rebuilt.
    EXPECT_EQ(tiled.window, window);
    EXPECT_TRUE(GTK_IS_WINDOW(tiled.window));
    EXPECT_EQ(TILED_REFRESH(), 0);

    // Shown again it comes back with the current tile.
    set_tile(16, 16, 77);
    show_window();
    ASSERT_EQ(TILED_REFRESH(), 1);
    expect_tile_repeated();
    expect_screen_equals_view();
    // A second close works the same, also with the Memory item already unchecked.
    x_close_request(tiled.window);
    EXPECT_TRUE(pump_until([] { return !GTK_WIDGET_VISIBLE(tiled.window); }));
    EXPECT_EQ(tiled.shown, 0);
    EXPECT_FALSE(GTK_CHECK_MENU_ITEM(windows_item)->active);
}

// If the window is destroyed after all (at the end of the program), the module forgets its
// widgets, and its operations keep working on the canvas alone.
TEST(TiledWindow, DestroyedWindowIsForgotten) {
    build_window();
    show_window();
    gtk_widget_destroy(tiled.window);
    drain();
    EXPECT_EQ(tiled.window, nullptr);
    EXPECT_EQ(tiled.drawing_area, nullptr);
    EXPECT_EQ(tiled.shown, 0);
    TILED_SET_TITLE();
    TILED_ZOOM_SET(nullptr, 5, nullptr);
    EXPECT_EQ(tiled.canvas.zoom, 5);
    tiled.shown = 1;
    TILED_SET_SIZE(nullptr, 7, nullptr);
    EXPECT_EQ(tiled.canvas.width, 112);
    expect_tile_repeated();
    expect_view_rendered();
}

struct FailCase {
    const char* name;
    void (*command)();
    const char* message;
};

// Under failing allocations every command keeps the canvas as it was (buffers, size, zoom,
// pixels, view) and prints its one line; the area keeps its size.
TEST(TiledWindow, RefusedAllocationsKeepThePreviousState) {
    const FailCase cases[] = {
        {"zoom set", [] { activate("/Zoom/1000%"); }, "TILED_RESIZE_VIEW: Out of tiled error.\n"},
        {"zoom step", [] { activate("/Zoom/Increase"); }, "TILED_RESIZE_VIEW: Out of tiled error.\n"},
        {"resize view", [] { EXPECT_EQ(TILED_RESIZE_VIEW(7), 0); }, "TILED_RESIZE_VIEW: Out of tiled error.\n"},
        {"size 9x9", [] { activate("/Size/9x9"); }, "TILED_RESIZE_DATA: Out of tiled error.\n"},
        {"tile grows", [] { set_tile(32, 32, 4); EXPECT_EQ(TILED_REFRESH(), 0); },
         "TILED_RESIZE_DATA: Out of tiled error.\n"},
        {"resize data", [] { EXPECT_EQ(TILED_RESIZE_DATA(100, 100), 0); }, "TILED_RESIZE_DATA: Out of tiled error.\n"},
    };
    build_window();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        set_tile(16, 16, 7);
        tiled.copies_x = tiled.copies_y = 3;
        activate("/Size/3x3");
        ASSERT_EQ(TILED_RESIZE_VIEW(2), 1);
        gtk_drawing_area_size(GTK_DRAWING_AREA(tiled.drawing_area), 96, 96);
        ASSERT_EQ(TILED_REFRESH(), 1);
        Canvas before = tiled.canvas;
        std::vector<uint8_t> view(before.view, before.view + 96 * 96 * 3);
        testing::internal::CaptureStderr();
        {
            FailAllocations fail;
            k.command();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.message);
        EXPECT_EQ(tiled.canvas.view, before.view);
        EXPECT_EQ(tiled.canvas.width, 48);
        EXPECT_EQ(tiled.canvas.height, 48);
        EXPECT_EQ(tiled.canvas.zoom, 2);
        EXPECT_EQ(std::vector<uint8_t>(tiled.canvas.view, tiled.canvas.view + 96 * 96 * 3), view);
        expect_area_request(96, 96);
        // With memory back, the next refresh (after any edit) brings the view up to date.
        ASSERT_EQ(TILED_REFRESH(), 1);
        expect_tile_repeated();
        expect_view_rendered();
    }
}

// A view buffer refused at start-up: nothing rendered and nothing drawn (no view, so no
// uninitialised bytes shown), a zoom refused the same way; a later refresh that can allocate
// recovers.
TEST(TiledWindow, StartupWithoutViewBuffer) {
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    TILED_DEFAULTS();
    MEMORY_CREATE();
    set_tile(16, 16, 7);
    tiled.canvas.zoom = 1;
    TILED_CREATE();
    TILED_CREATE_REST();
    testing::internal::CaptureStderr();
    {
        FailAllocations fail;
        EXPECT_EQ(TILED_RESIZE_DATA(48, 48), 0);
        activate("/Zoom/300%");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TILED_RESIZE_DATA: Out of tiled error.\nTILED_RESIZE_VIEW: Out of tiled error.\n");
    EXPECT_EQ(tiled.canvas.view, nullptr);
    EXPECT_EQ(tiled.canvas.zoom, 1);
    EXPECT_EQ(TILED_REFRESH(), 0);
    wait_visible(tiled.window, tiled.drawing_area);
    // Paint the area a known colour and expose it again: nothing may be drawn over it.
    GdkGC* gc = gdk_gc_new(tiled.drawing_area->window);
    GdkColor red = {0, 0xFFFF, 0, 0};
    gdk_gc_set_rgb_fg_color(gc, &red);
    gdk_draw_rectangle(tiled.drawing_area->window, gc, TRUE, 0, 0, 48, 48);
    g_object_unref(gc);
    drain();
    EXPECT_FALSE(TILED_EXPOSE(tiled.drawing_area, nullptr));
    gdk_flush();
    std::vector<uint8_t> screen = read_screen(tiled.drawing_area, 48, 48);
    ASSERT_EQ(screen.size(), 48u * 48 * 3);
    for (size_t i = 0; i < screen.size(); i += 3) {
        ASSERT_EQ(screen[i], 255) << i / 3;
        ASSERT_EQ(screen[i + 1], 0) << i / 3;
    }
    // Bad sizes are refused with their own line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(TILED_RESIZE_DATA(0, 5), 0);
    EXPECT_EQ(TILED_RESIZE_VIEW(11), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TILED_RESIZE_DATA: Bad size 0x5.\nTILED_RESIZE_VIEW: Bad zoom 11.\n");
    ASSERT_EQ(TILED_RESIZE_DATA(48, 48), 1);
    ASSERT_EQ(TILED_REFRESH(), 1);
    expect_tile_repeated();
    expect_screen_equals_view();
}

}  // namespace
