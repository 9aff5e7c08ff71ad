// Views of the sizes the menus and the configuration file allow, up to the largest: each
// window shows exactly what its pixels render to, at zooms 1, 3, 10 and 20, before and after a
// scroll made with the wheel through the X server, and paints (or picks the tile) where the
// pointer is; no X window is larger than the screen, and no view buffer larger than a
// screenful.
#include "gui/editor_tools_support.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/view_area.h"
#include "canvas/alloc.h"
#include "canvas/shared.h"
#include "editor/editor_state.h"
#include "formats/png.h"
#include "memory/memory_commands.h"
#include "memory/memory_state.h"
#include "tiled/tiled_state.h"

namespace {

enum Window { MEMORY_WINDOW, EDITOR_WINDOW, TILED_WINDOW };

struct BigView {
    const char* name;
    Window window;
    const char* config;
};

void PrintTo(const BigView& k, std::ostream* os) { *os << k.name; }

// The other windows stay clear of the one looked at, which sits at the top-left.
const BigView CASES[] = {
    {"Editor1024AtZoom20", EDITOR_WINDOW,
     "MemorySize 2048 2048\nEditorSize 1024 1024\nEditorZoom 20\nEditorShowGrid 0\nEditorWindowOrigin 0 0\n"
     "MemoryWindowOrigin 1200 900\nTiledViewWindow 0\nPaletteWindow 0\n"},
    {"Editor128AtZoom10", EDITOR_WINDOW,
     "MemorySize 256 256\nEditorSize 128 128\nEditorZoom 10\nEditorShowGrid 0\nEditorWindowOrigin 0 0\n"
     "MemoryWindowOrigin 1200 900\nTiledViewWindow 0\nPaletteWindow 0\n"},
    {"Editor64AtZoom3", EDITOR_WINDOW,
     "MemorySize 256 256\nEditorSize 64 64\nEditorZoom 3\nEditorShowGrid 0\nEditorWindowOrigin 0 0\n"
     "MemoryWindowOrigin 1200 900\nTiledViewWindow 0\nPaletteWindow 0\n"},
    {"Tiled9x9Of1024AtZoom10", TILED_WINDOW,
     "MemorySize 2048 2048\nEditorSize 1024 1024\nEditorZoom 1\nTiledViewSize 9 9\nTiledViewZoom 10\n"
     "TiledViewWindowOrigin 0 0\nEditorWindowOrigin 1200 900\nMemoryWindowOrigin 1200 900\nPaletteWindow 0\n"},
    {"Tiled9x9Of256AtZoom3", TILED_WINDOW,
     "MemorySize 512 512\nEditorSize 256 256\nEditorZoom 1\nTiledViewSize 9 9\nTiledViewZoom 3\n"
     "TiledViewWindowOrigin 0 0\nEditorWindowOrigin 1200 900\nMemoryWindowOrigin 1200 900\nPaletteWindow 0\n"},
    {"Tiled3x3Of16AtZoom1", TILED_WINDOW,
     "TiledViewZoom 1\nTiledViewWindowOrigin 0 0\nEditorWindowOrigin 1200 900\nMemoryWindowOrigin 1200 900\n"
     "PaletteWindow 0\n"},
    {"Memory2048AtZoom4", MEMORY_WINDOW,
     "MemorySize 2048 2048\nMemoryZoom 4\nMemoryShowGrid 0\nMemorySnapToGrid 1\nMemoryWindowOrigin 0 0\nMemoryWindowSize 1000 800\n"
     "EditorWindowOrigin 1200 900\nTiledViewWindow 0\nPaletteWindow 0\n"},
    {"Memory256AtZoom1", MEMORY_WINDOW,
     "MemorySize 256 256\nMemoryZoom 1\nMemoryShowGrid 0\nMemorySnapToGrid 1\nMemoryWindowOrigin 0 0\nMemoryWindowSize 400 400\n"
     "EditorWindowOrigin 1200 900\nTiledViewWindow 0\nPaletteWindow 0\n"},
};

class BigViews : public testing::TestWithParam<BigView> {};

Canvas& canvas_of(Window w) {
    return w == MEMORY_WINDOW ? *DOCUMENT_SHEET() : w == EDITOR_WINDOW ? *DOCUMENT_TILE() : tiled.canvas;
}
GtkWidget* area_of(Window w) {
    return w == MEMORY_WINDOW ? memory.area : w == EDITOR_WINDOW ? editor.drawing_area : tiled.drawing_area;
}
GtkWidget* toplevel_of(Window w) {
    return w == MEMORY_WINDOW ? memory.window : w == EDITOR_WINDOW ? editor.window : tiled.window;
}

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Whether canvas pixel (x, y) lies on the Memory window's outline of the tile, which the
// view inverts over the pixels.
bool on_outline(Window w, int x, int y) {
    if (w != MEMORY_WINDOW) return false;
    const Canvas& t = document.tile;
    const bool in_x = x >= t.x && x < t.x + t.width, in_y = y >= t.y && y < t.y + t.height;
    return (in_x && (y == t.y || y == t.y + t.height - 1)) || (in_y && (x == t.x || x == t.x + t.width - 1));
}

// The view buffer holds what rendering the canvas's pixels gives for the part it holds (the
// outline's blocks aside).
void expect_view_renders_pixels(Window w) {
    const Canvas& c = canvas_of(w);
    Canvas reference = c;
    reference.view = (uint8_t*)ALLOC_VIEW(COMMON_HELD_VIEW_BYTES(&c, c.width, c.height, c.zoom));
    ASSERT_NE(reference.view, nullptr);
    COMMON_RENDER_VIEW(&reference);
    const CanvasRect held = COMMON_VIEW_HELD(&c);
    const int z = c.zoom;
    const size_t stride = (size_t)held.w * z * 3;
    size_t differing = 0;
    for (int vy = 0; vy < held.h * z; vy++)
        for (int vx = 0; vx < held.w * z; vx++) {
            const size_t i = (size_t)vy * stride + (size_t)vx * 3;
            if (memcmp(c.view + i, reference.view + i, 3) != 0 && !on_outline(w, held.x + vx / z, held.y + vy / z))
                differing++;
        }
    free(reference.view);
    EXPECT_EQ(differing, 0u) << "view pixels that are not the render of the canvas";
}

// The screen shows the view, and the view is the render of the pixels.
void expect_shown_right(Window w) {
    pointer_away();  // no marker
    for (int i = 0; i < 3; i++) drain();
    gtk_widget_queue_draw(area_of(w));
    drain();
    gdk_flush();
    expect_screen_equals_view(area_of(w), canvas_of(w));
    expect_view_renders_pixels(w);
}

// A sheet of noise (2048 x 2048 at most), opened as a file, so that every view shows detail.
void open_noise_sheet(const std::string& dir) {
    const int side = document.sheet.width;
    std::vector<uint8_t> pixels((size_t)side * side * 4);
    fill_noise(pixels.data(), pixels.size(), 77);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = (uint8_t)(pixels[i] | 0x80);  // some see-through
    const std::string path = dir + "/noise.png";
    ASSERT_EQ(PNG_SAVE(path.c_str(), side, side, pixels.data()), 1);
    ASSERT_EQ(MEMORY_LOAD(path.c_str()), 1);
    drain();
}

// Turns the wheel over the area (down, then right) through the X server until the shown
// part has moved both ways, as far as the view can scroll.
void scroll_with_the_wheel(GtkWidget* area) {
    gint ox = 0, oy = 0;
    gdk_window_get_origin(area->window, &ox, &oy);
    XTestFakeMotionEvent(x_display(), -1, ox + area->allocation.width / 2, oy + area->allocation.height / 2, 0);
    for (unsigned button : {5u, 7u})
        for (int i = 0; i < 4; i++) {
            XTestFakeButtonEvent(x_display(), button, True, 0);
            XTestFakeButtonEvent(x_display(), button, False, 0);
        }
    XSync(x_display(), False);
    for (int i = 0; i < 5; i++) drain();
}

TEST_P(BigViews, ShowScrollAndPaintWithAScreenfulOfBuffer) {
    const BigView& k = GetParam();
    const std::string dir = start_program(k.config);
    open_noise_sheet(dir);
    GtkWidget* area = area_of(k.window);
    GtkWidget* top = toplevel_of(k.window);
    wait_visible(top, area);
    gdk_window_raise(top->window);
    drain();
    const Canvas& c = canvas_of(k.window);
    // Nothing larger than the screen, whatever the view's size.
    const int screen_w = gdk_screen_width(), screen_h = gdk_screen_height();
    EXPECT_LE(area->allocation.width, screen_w);
    EXPECT_LE(area->allocation.height, screen_h);
    EXPECT_LE(COMMON_HELD_VIEW_BYTES(&c, c.width, c.height, c.zoom), (size_t)(screen_w + 2 * c.zoom) * (screen_h + 2 * c.zoom) * 3);
    expect_shown_right(k.window);

    // A scroll, where the view is larger than the window.
    int x0 = 0, y0 = 0, w = 0, h = 0;
    VIEW_AREA_SHOWN(area, &x0, &y0, &w, &h);
    const bool scrolls_down = c.height * c.zoom > h, scrolls_across = c.width * c.zoom > w;
    scroll_with_the_wheel(area);
    int x1 = 0, y1 = 0;
    VIEW_AREA_SHOWN(area, &x1, &y1, &w, &h);
    EXPECT_EQ(y1 > y0, scrolls_down);
    EXPECT_EQ(x1 > x0, scrolls_across);
    EXPECT_EQ(c.shown_x, x1);
    EXPECT_EQ(c.shown_y, y1);
    expect_shown_right(k.window);

    // A click in the middle of what shows: the pen paints the pixel under the pointer (in the
    // Tiled View, that pixel of the tile), the Memory window picks the cell there (Snap to
    // Grid is on).
    gint ox = 0, oy = 0;
    view_origin(area, &ox, &oy);
    const int vx = x1 + w / 2, vy = y1 + h / 2, px = vx / c.zoom, py = vy / c.zoom;
    XTestFakeMotionEvent(x_display(), -1, ox + vx, oy + vy, 0);
    XTestFakeButtonEvent(x_display(), 1, True, 0);
    XTestFakeButtonEvent(x_display(), 1, False, 0);
    XSync(x_display(), False);
    for (int i = 0; i < 5; i++) drain();
    if (k.window == MEMORY_WINDOW) {
        EXPECT_EQ(document.tile.x, px / document.tile.width * document.tile.width);
        EXPECT_EQ(document.tile.y, py / document.tile.height * document.tile.height);
    } else {
        const int tx = px % document.tile.width, ty = py % document.tile.height;
        EXPECT_EQ(0, memcmp(tile_px(tx, ty), shared.foreground, 4)) << "tile pixel " << tx << "," << ty;
        EXPECT_EQ(document.tile_undo.count, 1);
    }
    expect_shown_right(k.window);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BigViews, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
