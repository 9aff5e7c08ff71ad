// The Tiled View window: its state record, construction and menu, the tiled canvas's buffers,
// rebuilding it from the editor's tile, the zoom, size and view commands, and drawing.
#include "tiled/tiled.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "app/menu.h"
#include "app/view_widget.h"
#include "canvas/alloc.h"
#include "canvas/limits.h"
#include "canvas/report.h"
#include "editor/editor.h"
#include "memory/memory.h"

TiledView tiled;

// The menu. The Decrease action is stored as the unsigned image of -1.
static GtkItemFactoryEntry menu_entries[] = {
    MENU_ITEM("/_Zoom", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Zoom/Decrease", "minus", TILED_ZOOM_STEP, 4294967295u, nullptr),
    MENU_ITEM("/Zoom/100%", "1", TILED_ZOOM_SET, 1, nullptr),
    MENU_ITEM("/Zoom/200%", nullptr, TILED_ZOOM_SET, 2, nullptr),
    MENU_ITEM("/Zoom/300%", nullptr, TILED_ZOOM_SET, 3, nullptr),
    MENU_ITEM("/Zoom/400%", nullptr, TILED_ZOOM_SET, 4, nullptr),
    MENU_ITEM("/Zoom/500%", nullptr, TILED_ZOOM_SET, 5, nullptr),
    MENU_ITEM("/Zoom/1000%", nullptr, TILED_ZOOM_SET, 10, nullptr),
    MENU_ITEM("/Zoom/Increase", "plus", TILED_ZOOM_STEP, 1, nullptr),
    MENU_ITEM("/_Size", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Size/1x1", nullptr, TILED_SET_SIZE, 1, "<RadioItem>"),
    MENU_ITEM("/Size/3x3", nullptr, TILED_SET_SIZE, 3, "/Size/1x1"),
    MENU_ITEM("/Size/5x5", nullptr, TILED_SET_SIZE, 5, "/Size/1x1"),
    MENU_ITEM("/Size/7x7", nullptr, TILED_SET_SIZE, 7, "/Size/1x1"),
    MENU_ITEM("/Size/9x9", nullptr, TILED_SET_SIZE, 9, "/Size/1x1"),
    MENU_ITEM("/_View", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/View/RGBA", "<alt>6", TILED_SET_VIEW_MODE, RGBA, "<RadioItem>"),
    MENU_ITEM("/View/RGB", "<alt>7", TILED_SET_VIEW_MODE, RGB, "/View/RGBA"),
    MENU_ITEM("/View/Alpha", "<alt>8", TILED_SET_VIEW_MODE, ALPHA, "/View/RGBA"),
    MENU_ITEM("/View/sep1", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/View/Updated in Real-Time", nullptr, TILED_TOGGLE_REAL_TIME, 0, "<ToggleItem>"),
};
static_assert(sizeof menu_entries / sizeof menu_entries[0] == 21, "the Tiled View menu has 21 entries");

static int clamp_zoom(int zoom) { return zoom < TILED_ZOOM_MIN ? TILED_ZOOM_MIN : zoom > TILED_ZOOM_MAX ? TILED_ZOOM_MAX : zoom; }

// Re-renders the whole view when both buffers exist.
static void render() {
    if (tiled.canvas.data && tiled.canvas.view) COMMON_RENDER_VIEW(&tiled.canvas);
}

// Asks for a drawing area the size of the view; the window (not resizable) follows it.
static void request_area_size() {
    const Canvas& c = tiled.canvas;
    if (tiled.drawing_area) gtk_drawing_area_size(GTK_DRAWING_AREA(tiled.drawing_area), c.width * c.zoom, c.height * c.zoom);
}

void TILED_DEFAULTS() {
    memset(&tiled, 0, sizeof tiled);
    tiled.canvas.zoom = 2;
    tiled.canvas.view_mode = RGBA;
    tiled.copies_x = 3;
    tiled.copies_y = 3;
    tiled.shown = 1;
    tiled.real_time = 1;
}

int TILED_CREATE() {
    Canvas& c = tiled.canvas;
    c.width = tiled.copies_x * editor.canvas.width;
    c.height = tiled.copies_y * editor.canvas.height;

    tiled.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    TILED_SET_TITLE();

    tiled.menu_bar = MENU_BUILD(tiled.window, "<main>", menu_entries, G_N_ELEMENTS(menu_entries),
                                &tiled.accel_group, &tiled.menu_factory);

    tiled.drawing_area = gtk_drawing_area_new();
    request_area_size();

    tiled.vbox_outer = COMMON_BOX(true);
    tiled.vbox_inner = COMMON_BOX(true);
    tiled.hbox = COMMON_BOX(false);

    // The inner box and the area are packed without fill, so the area keeps exactly its
    // requested size and sits in the middle when the menu bar is wider.
    gtk_container_add(GTK_CONTAINER(tiled.window), tiled.vbox_outer);
    gtk_box_pack_start(GTK_BOX(tiled.vbox_outer), tiled.menu_bar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(tiled.vbox_outer), tiled.hbox);
    gtk_box_pack_start(GTK_BOX(tiled.hbox), tiled.vbox_inner, TRUE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(tiled.vbox_inner), tiled.drawing_area, TRUE, FALSE, 0);

    COMMON_CONNECT(tiled.drawing_area, "expose_event", G_CALLBACK(TILED_EXPOSE));
    COMMON_CONNECT(tiled.window, "delete_event", G_CALLBACK(TILED_HIDE));
    COMMON_CONNECT(tiled.window, "destroy", G_CALLBACK(TILED_HIDE));
    // After TILED_HIDE, which still needs the window while it is being destroyed: the widgets
    // are then forgotten, so that later refreshes and title changes touch no freed widget.
    GtkWidget** widgets[] = {&tiled.window, &tiled.vbox_outer, &tiled.vbox_inner, &tiled.hbox,
                             &tiled.menu_bar, &tiled.drawing_area};
    for (GtkWidget** w : widgets) MENU_FORGET_ON_DESTROY(w);

    gtk_window_set_resizable(GTK_WINDOW(tiled.window), FALSE);
    return 1;
}

void TILED_SET_TITLE() {
    if (!tiled.window) return;
    char title[512];
    snprintf(title, sizeof title, "Tiled View | %dx%d | %s", tiled.copies_x, tiled.copies_y,
             MENU_VIEW_MODE_WORD(tiled.canvas.view_mode));
    gtk_window_set_title(GTK_WINDOW(tiled.window), title);
}

int TILED_RESIZE_DATA(int width, int height) {
    Canvas& c = tiled.canvas;
    if (width < 1 || height < 1) return COMMON_FAIL("TILED_RESIZE_DATA: Bad size %dx%d.\n", width, height);
    const size_t data_bytes = ALLOC_PRODUCT((size_t)width, (size_t)height, 4);
    const size_t view_bytes = COMMON_VIEW_BYTES(width, height, c.zoom);
    const size_t old_view_bytes = c.view ? COMMON_VIEW_BYTES(c.width, c.height, c.zoom) : 0;
    // The view must fit the new size before the size changes. It is grown first, keeping its
    // contents, so that if the pixel buffer then cannot be had, the old size still fits it and
    // the canvas is left as it was.
    if (!c.view || view_bytes > old_view_bytes) {
        void* view = ALLOC_REALLOC(c.view, view_bytes);
        if (!view) return COMMON_FAIL("TILED_RESIZE_DATA: Out of tiled error.\n");
        c.view = (uint8_t*)view;
    }
    void* data = ALLOC_REALLOC(c.data, data_bytes);
    if (!data) return COMMON_FAIL("TILED_RESIZE_DATA: Out of tiled error.\n");
    c.data = (uint8_t*)data;
    memset(c.data, 255, data_bytes);
    c.width = width;
    c.height = height;
    if (view_bytes < old_view_bytes) {
        // A failed shrink leaves the larger block, which still holds the view.
        void* view = ALLOC_REALLOC(c.view, view_bytes);
        if (view) c.view = (uint8_t*)view;
    }
    return 1;
}

int TILED_RESIZE_VIEW(int zoom) {
    Canvas& c = tiled.canvas;
    if (zoom < TILED_ZOOM_MIN || zoom > TILED_ZOOM_MAX) return COMMON_FAIL("TILED_RESIZE_VIEW: Bad zoom %d.\n", zoom);
    const size_t bytes = COMMON_VIEW_BYTES(c.width, c.height, zoom);
    // Same size (a zoom step held at its limit): the buffer already fits.
    if (c.view && bytes == COMMON_VIEW_BYTES(c.width, c.height, c.zoom)) {
        c.zoom = zoom;
        return 1;
    }
    void* view = ALLOC_REALLOC(c.view, bytes);
    if (!view) return COMMON_FAIL("TILED_RESIZE_VIEW: Out of tiled error.\n");
    c.view = (uint8_t*)view;
    c.zoom = zoom;
    return 1;
}

int TILED_BUILD() {
    Canvas& c = tiled.canvas;
    const Canvas& e = editor.canvas;
    if (!c.data || !e.data || e.width < 1 || e.height < 1) return 1;
    const size_t tile_row = (size_t)e.width * 4;
    for (int y = 0; y < c.height; y++) {
        const uint8_t* src = e.data + (size_t)(y % e.height) * tile_row;
        uint8_t* dst = c.data + (size_t)y * c.width * 4;
        for (int x = 0; x < c.width; x += e.width) {
            const int n = c.width - x < e.width ? c.width - x : e.width;
            memcpy(dst + (size_t)x * 4, src, (size_t)n * 4);
        }
    }
    return 1;
}

int TILED_REFRESH() {
    Canvas& c = tiled.canvas;
    if (!c.data || !c.view || tiled.shown != 1) return 0;
    const long long width = (long long)tiled.copies_x * editor.canvas.width;
    const long long height = (long long)tiled.copies_y * editor.canvas.height;
    if (c.width == width && c.height == height) {
        // The usual case after an edit: same buffers, one copy per cell, one render.
        TILED_BUILD();
        COMMON_RENDER_VIEW(&c);
        if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
        return 1;
    }
    // The tile's size or the copy counts changed. TILED_RESIZE_DATA sizes the view buffer for
    // the current zoom as well, so no separate view resize is needed.
    if (width > INT_MAX || height > INT_MAX)
        return COMMON_FAIL("TILED_REFRESH: A tiled canvas of %lldx%lld is too large.\n", width, height);
    if (!TILED_RESIZE_DATA((int)width, (int)height)) return 0;
    TILED_BUILD();
    COMMON_RENDER_VIEW(&c);
    request_area_size();
    return 1;
}

// Gives the view the zoom z, re-renders it and resizes the area; on failure nothing changes.
static void apply_zoom(int z) {
    if (!TILED_RESIZE_VIEW(z)) return;
    render();
    request_area_size();
}

void TILED_ZOOM_SET(gpointer, guint action, GtkWidget*) {
    const int z = clamp_zoom((int)action);
    if (z == tiled.canvas.zoom) return;
    apply_zoom(z);
}

void TILED_ZOOM_STEP(gpointer, guint action, GtkWidget*) {
    apply_zoom(clamp_zoom(tiled.canvas.zoom + (int)action));
}

void TILED_SET_SIZE(gpointer, guint action, GtkWidget* item) {
    const int n = (int)action;
    if (MENU_RADIO_LOSING_MARK(item) || n < TILED_COPIES_MIN || n > TILED_COPIES_MAX) return;
    if (n == tiled.copies_x && n == tiled.copies_y) return;
    tiled.copies_x = n;
    tiled.copies_y = n;
    TILED_REFRESH();
    TILED_SET_TITLE();
}

void TILED_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item) {
    const int mode = (int)action;
    if (MENU_RADIO_LOSING_MARK(item) || mode < RGB || mode > RGBA) return;
    if (mode == tiled.canvas.view_mode) return;
    tiled.canvas.view_mode = mode;
    TILED_REFRESH();
    TILED_SET_TITLE();
}

void TILED_TOGGLE_REAL_TIME(gpointer, guint, GtkWidget*) {
    tiled.real_time = tiled.real_time == 0 ? 1 : 0;
}

gboolean TILED_HIDE(GtkWidget*, GdkEvent*) {
    // Unchecking the Memory window's item runs its toggle, which stores the position, clears
    // `shown` and hides this window.
    GtkWidget* item =
        memory.item_factory ? gtk_item_factory_get_widget(memory.item_factory, "/Windows/Tiled View") : nullptr;
    if (item) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), FALSE);
    // An item already unchecked runs nothing (and without a Memory window there is no item):
    // hide here as well, so that a close is never lost and `shown` matches the screen.
    if (tiled.window && (tiled.shown == 1 || GTK_WIDGET_VISIBLE(tiled.window))) {
        tiled.shown = 0;
        gtk_widget_hide(tiled.window);
    }
    return TRUE;
}

gboolean TILED_EXPOSE(GtkWidget* widget, GdkEventExpose*) {
    const Canvas& c = tiled.canvas;
    // Without pixels the view was never rendered (a pixel buffer refused at start-up): show
    // nothing rather than uninitialised bytes.
    if (!c.view || !c.data || !widget || !widget->window) return FALSE;
    const int w = c.width * c.zoom, h = c.height * c.zoom;
    if (w < 1 || h < 1) return FALSE;
    COMMON_DRAW_VIEW_RECT(widget, &c, 0, 0, w, h);
    return FALSE;
}
