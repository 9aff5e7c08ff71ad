// Helpers for the Editor window's tool, command and file tests.
#include "gui/editor_tools_support.h"

#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

// Starts the program, feeds it synthetic X input and gathers pixels from the tile, the sheet, the
// view buffers and the screen. Input goes through XTest to the X server and returns as ordinary
// events, so the sending helpers sync and drain before they return. The default GDK display must
// therefore be open first. The pixel helpers read the global document, editor and tiled state,
// which start_editor or start_tiled sets up. Blocks come back as packed RGB rows, so a screen
// block, a view block and a scratch rendering compare with ==.
static Display* display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

static void sync_and_drain() {
    XSync(display(), False);
    drain();
}

std::string start_editor(const char* extra_config) {
    // The pointer leaves before start-up, so no window opens under it.
    pointer_away();
    std::string config =
        "Version 1\n"
        "MemoryWindowOrigin 0 0\n"
        "EditorWindowOrigin 420 0\n"
        "TiledViewWindowOrigin 0 420\n"
        "PaletteWindowOrigin 700 420\n";
    // The defaults end in a newline, so the extra text starts on its own line; it must not be
    // null.
    config += extra_config;
    // The program's own start-up, in a scratch folder holding this pavimo.conf.
    std::string dir = start_program(config.c_str());
    wait_visible(editor.window, editor.drawing_area);
    gdk_window_raise(editor.window->window);
    drain();
    return dir;
}

// The status label is wider than a small tile's view, so a change of its text can resize the
// window and move the centred drawing area: let that happen before aiming at a pixel.
static void settle_area(gint* ox, gint* oy) {
    wait_label();
    view_origin(editor.drawing_area, ox, oy);
    // Three equal readings in a row count as settled, and a move starts the count again: x
    // readings 400, 400, 396, 396, 396, 396 stop at the last one. After 100 tries the latest
    // reading is used as it is.
    for (int quiet = 0, tries = 0; quiet < 3 && tries < 100; tries++) {
        drain();
        g_usleep(1000);
        gint x = 0, y = 0;
        view_origin(editor.drawing_area, &x, &y);
        quiet = x == *ox && y == *oy ? quiet + 1 : 0;
        *ox = x;
        *oy = y;
    }
}

void pointer_to(int tx, int ty) {
    gint ox = 0, oy = 0;
    settle_area(&ox, &oy);
    const int z = document.tile.zoom;
    // The target is in root window coordinates, at the block's middle: with ox 500, zoom 8 and tx
    // 3 it is 500 + 24 + 4 = 528.
    XTestFakeMotionEvent(display(), -1, ox + tx * z + z / 2, oy + ty * z + z / 2, 0);
    sync_and_drain();
}

void pointer_away() {
    XTestFakeMotionEvent(display(), -1, 1270, 1015, 0);
    sync_and_drain();
}

void press(int button) {
    XTestFakeButtonEvent(display(), button, True, 0);
    sync_and_drain();
}

void release(int button) {
    XTestFakeButtonEvent(display(), button, False, 0);
    sync_and_drain();
}

void click(int tx, int ty, int button) {
    pointer_to(tx, ty);
    press(button);
    release(button);
}

void key_down(KeySym key) {
    XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), key), True, 0);
    sync_and_drain();
}

void key_up(KeySym key) {
    XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), key), False, 0);
    sync_and_drain();
}

void key_tap(KeySym key, KeySym modifier) {
    // The modifier goes down first and up last, so the server reports it as held for both the
    // press and the release of the key. Zero means no modifier.
    if (modifier) key_down(modifier);
    key_down(key);
    key_up(key);
    if (modifier) key_up(modifier);
}

void activate_item(const char* path) {
    GtkWidget* item = gtk_item_factory_get_widget(editor.menu_factory, path);
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_NE(item, nullptr) << path;
    // Setting a radio item that is already active does nothing, so choosing the current tool again
    // emits no activation.
    if (GTK_IS_RADIO_MENU_ITEM(item)) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    else gtk_menu_item_activate(GTK_MENU_ITEM(item));
    drain();
}

uint8_t* tile_px(int x, int y) { return document.tile.data + ((size_t)y * document.tile.width + x) * 4; }

uint8_t* sheet_px(int x, int y) {
    const Canvas& s = document.sheet;
    // The tile's origin is added before the sheet's row width applies: with a sheet 100 wide and
    // the tile at (10, 20), pixel (3, 2) is at byte (22 * 100 + 13) * 4 = 8852.
    return s.data + ((size_t)(document.tile.y + y) * s.width + document.tile.x + x) * 4;
}


std::vector<uint8_t> tile_pixels() {
    return {document.tile.data, document.tile.data + (size_t)document.tile.width * document.tile.height * 4};
}

std::vector<uint8_t> sheet_tile_pixels() {
    std::vector<uint8_t> out;
    // Sheet rows are as long as the sheet is wide, so the tile's part is cut out row by row. The
    // result has the layout of tile_pixels and can be compared with it directly.
    for (int y = 0; y < document.tile.height; y++) out.insert(out.end(), sheet_px(0, y), sheet_px(0, y) + document.tile.width * 4);
    return out;
}

static void bring_views_up_to_date() {
    COMMON_COPY_TILE_IN(DOCUMENT_TILE());
    EDITOR_REFRESH();
    MEMORY_SHOW_TILE();
    TILED_REFRESH();
    drain();
}

void paint_tile(int x, int y, const uint8_t* colour) {
    memcpy(tile_px(x, y), colour, 4);
    bring_views_up_to_date();
}

void clear_tile() {
    // All four bytes of a pixel become 255, the same value white_reference fills its canvas with.
    memset(document.tile.data, 255, (size_t)document.tile.width * document.tile.height * 4);
    bring_views_up_to_date();
}

OwnedCanvas white_reference() {
    return OwnedCanvas(document.tile.width, document.tile.height, 1, document.tile.view_mode, 0xFFFFFFFFu);
}

// Cuts a z by z block out of a packed RGB view. For x 2, y 1, z 4 and a view 64 wide, rows 4 to 7
// are taken; the first gives bytes 792 to 803, and the block has 48 bytes.
static std::vector<uint8_t> block_of(const uint8_t* view, int view_width, int x, int y, int z) {
    std::vector<uint8_t> out;
    for (int vy = y * z; vy < (y + 1) * z; vy++)
        out.insert(out.end(), view + ((size_t)vy * view_width + x * z) * 3, view + ((size_t)vy * view_width + (x + 1) * z) * 3);
    return out;
}

std::vector<uint8_t> screen_block(int x, int y) {
    const int z = document.tile.zoom;
    GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, editor.drawing_area->window, nullptr, x * z, y * z, 0, 0, z, z);
    if (!pb) return {};
    std::vector<uint8_t> out;
    // Pixbuf rows can be padded and pixels can have a fourth channel, so both sizes are asked for
    // and just the three colour bytes are kept.
    const int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
    const guchar* p = gdk_pixbuf_get_pixels(pb);
    for (int j = 0; j < z; j++)
        for (int i = 0; i < z; i++) out.insert(out.end(), p + j * stride + i * channels, p + j * stride + i * channels + 3);
    g_object_unref(pb);
    return out;
}

std::string start_tiled(const char* extra_config) {
    const std::string dir = start_editor(extra_config);
    wait_visible(tiled.window, tiled.drawing_area);
    gdk_window_raise(tiled.window->window);
    drain();
    return dir;
}

void tiled_pointer_to(int px, int py) {
    gint ox = 0, oy = 0;
    view_origin(tiled.drawing_area, &ox, &oy);
    const int z = tiled.canvas.zoom;
    XTestFakeMotionEvent(display(), -1, ox + px * z + z / 2, oy + py * z + z / 2, 0);
    XSync(display(), False);
    drain();
}

void tiled_click(int px, int py, int button) {
    tiled_pointer_to(px, py);
    press(button);
    release(button);
}

void tiled_activate(const char* path) {
    GtkWidget* item = gtk_item_factory_get_widget(tiled.menu_factory, path);
    ASSERT_NE(item, nullptr) << path;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    drain();
}

static int tiled_exposes = 0;
static gboolean count_tiled_expose(GtkWidget*, GdkEventExpose*, gpointer) {
    tiled_exposes++;
    return FALSE;
}

std::vector<uint8_t> tiled_screen() {
    const Canvas& c = tiled.canvas;
    // Connected after the default handler, the counter rises once the area has been drawn, not
    // when drawing begins.
    gulong id = g_signal_connect_after(tiled.drawing_area, "expose_event", G_CALLBACK(count_tiled_expose), nullptr);
    const int before = tiled_exposes;
    gtk_widget_queue_draw(tiled.drawing_area);
    EXPECT_TRUE(pump_until([&] { return tiled_exposes > before; }));
    g_signal_handler_disconnect(tiled.drawing_area, id);
    return read_screen(tiled.drawing_area, c.width * c.zoom, c.height * c.zoom);
}

bool tiled_shows(int x, int y, const uint8_t* colour) {
    const Canvas& c = tiled.canvas;
    // The expected block is drawn at the same position on a scratch canvas of equal size, zoom and
    // view mode, so the colour is what the comparison tests.
    OwnedCanvas k(c.width, c.height, c.zoom, c.view_mode);
    memcpy(k.px(x, y), colour, 4);
    COMMON_RENDER_VIEW_PIXEL(x, y, k.get());
    return block_of(k->view, c.width * c.zoom, x, y, c.zoom) == block_of(c.view, c.width * c.zoom, x, y, c.zoom);
}

std::vector<uint8_t> view_block(int x, int y) {
    return block_of(document.tile.view, document.tile.width * document.tile.zoom, x, y, document.tile.zoom);
}

std::vector<uint8_t> rendered(const uint8_t* colour, int x, int y) {
    const Canvas& c = document.tile;
    OwnedCanvas k(c.width, c.height, c.zoom, c.view_mode);
    memcpy(k.px(x, y), colour, 4);
    COMMON_RENDER_VIEW_PIXEL(x, y, k.get());
    return block_of(k->view, c.width * c.zoom, x, y, c.zoom);
}

std::vector<uint8_t> rendered_flat(const uint8_t* colour) {
    std::vector<uint8_t> out;
    for (int i = 0; i < document.tile.zoom * document.tile.zoom; i++) out.insert(out.end(), colour, colour + 3);
    return out;
}

void wait_label() {
    gtk_widget_queue_draw(editor.drawing_area);
    // The expected text is worked out anew at each poll. After the default 5000 ms the wait ends
    // without failing the test.
    pump_until([] { return strcmp(gtk_label_get_text(GTK_LABEL(editor.status_label)), EDITOR_LABEL_TEXT()) == 0; });
}
