// Windows that fit the screen: the Tiled View opened at its view's size but never larger than
// the work area, refitted (larger and smaller) after a zoom or size change with its status line
// on the screen, and painting in its scrolled view; every window's place from pavimo.conf
// kept on the work area. Positions and sizes are read back from the X server.
#include <gtest/gtest.h>
// Xlib after gtest: its macros clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/change.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "gui/editor_tools_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "palette/palette.h"
#include "palette/palette_state.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

Display* display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The whole screen: no window manager runs, so nothing takes part of it.
GdkRectangle whole_screen() { return GdkRectangle{0, 0, gdk_screen_width(), gdk_screen_height()}; }

// Where the X server has the toplevel: its frame's rectangle on the root window.
GdkRectangle x_frame(GtkWidget* toplevel) {
    GdkRectangle r{};
    gdk_window_get_frame_extents(toplevel->window, &r);
    return r;
}

// Pumps until the X server holds the toplevel at the size GTK laid it out for, unchanged over
// several rounds (a refit is a resize request, answered by the server later).
void settle(GtkWidget* toplevel) {
    GdkRectangle last{-1, -1, -1, -1};
    int quiet = 0;
    pump_until([&] {
        const GdkRectangle r = x_frame(toplevel);
        const bool same = r.x == last.x && r.y == last.y && r.width == last.width && r.height == last.height &&
                          r.width == toplevel->allocation.width && r.height == toplevel->allocation.height;
        last = r;
        quiet = same ? quiet + 1 : 0;
        return quiet >= 10;
    });
}

// The toplevel lies on the area, title bar and all.
void expect_on_area(GtkWidget* toplevel, const GdkRectangle& area) {
    const GdkRectangle r = x_frame(toplevel);
    EXPECT_GE(r.x, area.x) << "frame " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_GE(r.y, area.y) << "frame " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_LE(r.x + r.width, area.x + area.width) << "frame " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_LE(r.y + r.height, area.y + area.height)
        << "frame " << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

// Sets the work area a window manager would publish on the root window (a panel's room taken
// off), and takes it away again: the display outlives this test.
struct PublishedWorkArea {
    explicit PublishedWorkArea(const GdkRectangle& a) {
        const long value[4] = {a.x, a.y, a.width, a.height};
        XChangeProperty(display(), DefaultRootWindow(display()), atom(), XA_CARDINAL, 32, PropModeReplace,
                        (const unsigned char*)value, 4);
        XSync(display(), False);
    }
    ~PublishedWorkArea() {
        XDeleteProperty(display(), DefaultRootWindow(display()), atom());
        XSync(display(), False);
    }
    static Atom atom() { return XInternAtom(display(), "_NET_WORKAREA", False); }
};

// ---- The Tiled View follows its view's size, within the work area.

// After each step the window is on the screen with its status line; `whole` says whether
// the screen has room for the whole view (then the window is exactly as large as it needs:
// no scroll bar, no room left over), otherwise the window is as large as the work area allows
// less the frame's allowance and the view scrolls.
struct FitStep {
    const char* item;  // a Tiled View menu item, or "hide" / "show" through the Memory window's toggle
    int copies, zoom;
    bool whole;
};
struct FitCase {
    const char* name;
    const char* config;
    std::vector<FitStep> steps;  // the first step has no item: the window as start-up shows it
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TiledFit : public testing::TestWithParam<FitCase> {};

void expect_fitted(const FitStep& s) {
    SCOPED_TRACE(std::string(s.item ? s.item : "start-up") + ", zoom " + std::to_string(s.zoom));
    ASSERT_EQ(tiled.copies_x, s.copies);
    ASSERT_EQ(tiled.canvas.zoom, s.zoom);
    const GdkRectangle screen = whole_screen();
    expect_on_area(tiled.window, screen);
    // The seam meter's line, under the view, is on the screen.
    gint ox = 0, oy = 0;
    gdk_window_get_origin(tiled.window->window, &ox, &oy);
    const GtkAllocation& label = tiled.status_label->allocation;
    EXPECT_GT(label.height, 0);
    EXPECT_LE(label.y + label.height, tiled.window->allocation.height);
    EXPECT_GE(oy + label.y, screen.y);
    EXPECT_LE(oy + label.y + label.height, screen.y + screen.height);
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(tiled.scrolled);
    const bool bars = GTK_WIDGET_VISIBLE(scrolled->hscrollbar) || GTK_WIDGET_VISIBLE(scrolled->vscrollbar);
    const GdkRectangle frame = x_frame(tiled.window);
    if (s.whole) {
        EXPECT_FALSE(bars);
        // No more than the view needs: a window that grew for a larger view came back down.
        EXPECT_EQ(tiled.scrolled->allocation.height, tiled.drawing_area->requisition.height);
        EXPECT_GE(tiled.scrolled->allocation.width, tiled.drawing_area->requisition.width);
    } else {
        EXPECT_TRUE(bars);
        EXPECT_LE(frame.width, screen.width - 16);
        EXPECT_LE(frame.height, screen.height - 40);
        // Grown as far as that allows the way the view is cut; the other way it shows all of it.
        if (GTK_WIDGET_VISIBLE(scrolled->hscrollbar)) EXPECT_EQ(frame.width, screen.width - 16);
        else EXPECT_GE(tiled.scrolled->allocation.width, tiled.drawing_area->requisition.width);
        if (GTK_WIDGET_VISIBLE(scrolled->vscrollbar)) EXPECT_EQ(frame.height, screen.height - 40);
        else EXPECT_GE(tiled.scrolled->allocation.height, tiled.drawing_area->requisition.height);
    }
}

TEST_P(TiledFit, OnTheScreenWithItsStatusLine) {
    const FitCase& k = GetParam();
    start_program(k.config);
    ASSERT_EQ(tiled.shown, 1);
    wait_visible(tiled.window, tiled.drawing_area);
    for (const FitStep& s : k.steps) {
        if (s.item && strcmp(s.item, "hide") == 0) {
            CHANGE_SHOW_WINDOW(PLACE_TILED, 0);
            continue;
        }
        if (s.item && strcmp(s.item, "show") == 0) {
            CHANGE_SHOW_WINDOW(PLACE_TILED, 1);
            wait_visible(tiled.window, tiled.drawing_area);
        } else if (s.item) {
            GtkWidget* item = gtk_item_factory_get_widget(tiled.menu_factory, s.item);
            ASSERT_NE(item, nullptr) << s.item;
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
        }
        // A hidden window is only followed in its sizes: it is checked when shown again.
        if (!tiled.shown) continue;
        settle(tiled.window);
        expect_fitted(s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TiledFit,
    testing::Values(
        FitCase{"Tile128Copies3Zoom4",
                "MemorySize 256 256\nEditorSize 128 128\nEditorZoom 1\nTiledViewZoom 4\n",
                {{nullptr, 3, 4, false}, {"/Zoom/Decrease", 3, 3, false}, {"/Zoom/100%", 3, 1, true},
                 {"/Zoom/400%", 3, 4, false}, {"/Size/1x1", 1, 4, true}}},
        FitCase{"Tile64Copies7Zoom10",
                "EditorSize 64 64\nEditorZoom 1\nTiledViewSize 7 7\nTiledViewZoom 10\n",
                {{nullptr, 7, 10, false}, {"/Zoom/100%", 7, 1, true}, {"/Zoom/300%", 7, 3, false},
                 {"/Size/1x1", 1, 3, true}, {"/Zoom/1000%", 1, 10, true}, {"/Size/3x3", 3, 10, false},
                 {"/Zoom/100%", 3, 1, true}}},
        FitCase{"GrownThroughTheMenus",
                "TiledViewWindowOrigin 900 700\n",
                {{nullptr, 3, 2, true}, {"/Size/9x9", 9, 2, true}, {"/Zoom/1000%", 9, 10, false},
                 {"/Zoom/500%", 9, 5, true}, {"/Zoom/Decrease", 9, 4, true}, {"/Size/3x3", 3, 4, true}}},
        FitCase{"GrownWhileHidden",
                "TiledViewWindowOrigin 600 500\n",
                {{nullptr, 3, 2, true}, {"hide", 3, 2, true}, {"/Size/9x9", 9, 2, true},
                 {"/Zoom/1000%", 9, 10, true}, {"show", 9, 10, false}, {"/Zoom/200%", 9, 2, true}}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// ---- Painting in the scrolled view.

// Root coordinates of the middle of plane point (px, py)'s block in the Tiled View.
void plane_to_root(int px, int py, int* rx, int* ry) {
    gint ox = 0, oy = 0;
    view_origin(tiled.drawing_area, &ox, &oy);
    const int z = tiled.canvas.zoom;
    *rx = ox + px * z + z / 2;
    *ry = oy + py * z + z / 2;
}

// The screen's pixel at root (x, y), RGB.
std::vector<uint8_t> root_pixel(int x, int y) {
    GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, x, y, 0, 0, 1, 1);
    if (!pb) return {};
    const guchar* p = gdk_pixbuf_get_pixels(pb);
    std::vector<uint8_t> out(p, p + 3);
    g_object_unref(pb);
    return out;
}

TEST(TiledFitPaint, PenPaintsThePixelUnderThePointerInAScrolledView) {
    start_editor("MemorySize 256 256\nEditorSize 128 128\nEditorZoom 1\nTiledViewZoom 4\n");
    wait_visible(tiled.window, tiled.drawing_area);
    settle(tiled.window);
    gdk_window_raise(tiled.window->window);
    drain();
    ASSERT_EQ(tools.tool, PEN);
    clear_tile();
    const std::vector<uint8_t> before = tile_pixels();
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(tiled.scrolled);
    GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(scrolled);
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(scrolled);
    ASSERT_GT(h->upper, h->page_size) << "the view must be cut across";
    ASSERT_GT(v->upper, v->page_size) << "the view must be cut down";
    const int z = tiled.canvas.zoom;
    // Scrolled part of the way and all of the way: a pixel near the far corner of what shows,
    // and one in its middle.
    struct Scroll { double across, down; };
    const Scroll scrolls[] = {{0.5, 0.25}, {1.0, 1.0}};
    std::vector<std::pair<int, int>> painted;
    for (const Scroll& s : scrolls) {
        gtk_adjustment_set_value(h, (h->upper - h->page_size) * s.across);
        gtk_adjustment_set_value(v, (v->upper - v->page_size) * s.down);
        for (int i = 0; i < 5; i++) drain();
        const int left = (int)h->value / z, top = (int)v->value / z;
        const int shown_w = (int)h->page_size / z, shown_h = (int)v->page_size / z;
        const std::pair<int, int> points[] = {{left + shown_w - 2, top + shown_h - 2},
                                              {left + shown_w / 2, top + shown_h / 3}};
        for (const auto& p : points) {
            SCOPED_TRACE("plane point " + std::to_string(p.first) + "," + std::to_string(p.second));
            int rx = 0, ry = 0;
            plane_to_root(p.first, p.second, &rx, &ry);
            ASSERT_LT(rx, gdk_screen_width());
            ASSERT_LT(ry, gdk_screen_height());
            XTestFakeMotionEvent(display(), -1, rx, ry, 0);
            XSync(display(), False);
            drain();
            press(1);
            release(1);
            painted.push_back({p.first % 128, p.second % 128});
            EXPECT_EQ(tile_px(p.first % 128, p.second % 128)[0], 0);
            // Off the view, so that the marker goes: the screen then shows the painted pixel.
            pointer_away();
            drain();
            EXPECT_TRUE(pump_until([&] { return root_pixel(rx, ry) == std::vector<uint8_t>{0, 0, 0}; }, 2000))
                << "the screen under the pointer shows the painted pixel";
        }
    }
    // Exactly those pixels, nothing else.
    std::vector<uint8_t> want = before;
    for (const auto& p : painted) {
        uint8_t* w = &want[((size_t)p.second * 128 + p.first) * 4];
        w[0] = w[1] = w[2] = 0;
        w[3] = 255;
    }
    EXPECT_EQ(tile_pixels(), want);
}

// ---- Every window's place from pavimo.conf is kept on the work area.

enum Which { MEMORY, EDITOR, TILED, PALETTE };
struct PlaceCase {
    const char* name;
    Which window;
    const char* config;
    GdkRectangle published;  // the work area a window manager publishes; width 0: none
    // Where the window's frame must end up: -1 for "at the area's right (bottom) edge".
    int x, y;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class WindowPlace : public testing::TestWithParam<PlaceCase> {};

GtkWidget* toplevel(Which w) {
    switch (w) {
        case MEMORY: return memory.window;
        case EDITOR: return editor.window;
        case TILED: return tiled.window;
        case PALETTE: return palette.window;
    }
    return nullptr;
}

GtkWidget* area(Which w) {
    switch (w) {
        case MEMORY: return memory.area;
        case EDITOR: return editor.drawing_area;
        case TILED: return tiled.drawing_area;
        case PALETTE: return palette.swatches;
    }
    return nullptr;
}

TEST_P(WindowPlace, TitleBarOnTheWorkArea) {
    const PlaceCase& k = GetParam();
    const bool published = k.published.width > 0;
    std::unique_ptr<PublishedWorkArea> panel(published ? new PublishedWorkArea(k.published) : nullptr);
    const GdkRectangle work = published ? k.published : whole_screen();
    start_program(k.config);
    GtkWidget* top = toplevel(k.window);
    wait_visible(top, area(k.window));
    settle(top);
    expect_on_area(top, work);
    const GdkRectangle r = x_frame(top);
    EXPECT_EQ(r.x, k.x < 0 ? work.x + work.width - r.width : k.x);
    EXPECT_EQ(r.y, k.y < 0 ? work.y + work.height - r.height : k.y);
}

const GdkRectangle NONE{0, 0, 0, 0};
const GdkRectangle PANELS{50, 30, 1180, 964};  // a left, a top and a right panel

INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlace,
    testing::Values(
        PlaceCase{"TiledFarOff", TILED, "TiledViewWindowOrigin 5000 5000\n", NONE, -1, -1},
        PlaceCase{"TiledPastTheRight", TILED, "TiledViewWindowOrigin 1250 200\n", NONE, -1, 200},
        PlaceCase{"MemoryFarOff", MEMORY, "MemoryWindowOrigin 5000 5000\nMemoryWindowSize 300 300\n", NONE, -1, -1},
        PlaceCase{"EditorPastTheBottom", EDITOR, "EditorWindowOrigin 300 1010\n", NONE, 300, -1},
        PlaceCase{"PaletteFarRight", PALETTE, "PaletteWindowOrigin 4000 100\n", NONE, -1, 100},
        // A big tile's window, as large as the screen allows, goes where all of it shows.
        PlaceCase{"EditorBigTileFarOff", EDITOR,
                  "MemorySize 256 256\nEditorSize 128 128\nEditorZoom 10\nEditorWindowOrigin 1000 900\n", NONE, -1, -1},
        // Under a top panel the title bar would be hidden: the window comes down below it.
        PlaceCase{"MemoryUnderThePanels", MEMORY, "MemoryWindowOrigin 0 0\nMemoryWindowSize 300 300\n", PANELS, 50, 30},
        PlaceCase{"TiledUnderThePanels", TILED, "TiledViewWindowOrigin 10 0\n", PANELS, 50, 30},
        PlaceCase{"PaletteBeyondTheRightPanel", PALETTE, "PaletteWindowOrigin 1200 500\n", PANELS, -1, 500},
        PlaceCase{"EditorUnderThePanels", EDITOR, "EditorWindowOrigin 20 5\n", PANELS, 50, 30}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
