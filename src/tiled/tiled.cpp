// The Tiled View window: its state record, construction and menu, the tiled canvas's buffers,
// rebuilding it from the tile, the zoom, size and view commands, and drawing. The
// pointer and keys are in tiled_tools.cpp, the seam meter in tiled_seams.cpp, the export in
// tiled_export.cpp.
#include "tiled/tiled.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "app/menu.h"
#include "app/view_area.h"
#include "app/view_widget.h"
#include "canvas/limits.h"
#include "canvas/report.h"
#include "app/change.h"
#include "document/document.h"
#include "tiled/tiled_state.h"

TiledView tiled;

// The menu. The Decrease action is stored as the unsigned image of -1.
static GtkItemFactoryEntry menu_entries[] = {
    MENU_ITEM("/_File", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/File/Export...", "<control>E", TILED_FILE_EXPORT, 0, nullptr),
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
    MENU_ITEM("/View/Show Seams", nullptr, TILED_TOGGLE_SEAMS, 0, "<ToggleItem>"),
    MENU_ITEM("/View/Map", nullptr, TILED_TOGGLE_MAP, 0, "<ToggleItem>"),
    MENU_ITEM("/_Edit", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Undo", "<control>Z", TILED_UNDO, 0, nullptr),
    MENU_ITEM("/Edit/Redo", "<control>Y", TILED_REDO, 0, nullptr),
    MENU_ITEM("/Edit/Make Seamless", "<control>M", TILED_MAKE_SEAMLESS, 0, nullptr),
    MENU_ITEM("/_Map", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Map/Clear Map", nullptr, TILED_MAP_CLEAR, 0, nullptr),
    MENU_ITEM("/Map/Random Map", nullptr, TILED_MAP_RANDOM, 0, nullptr),
    MENU_ITEM("/Map/sep1", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/Map/Open Map...", nullptr, TILED_MAP_OPEN_DIALOG, 0, nullptr),
    MENU_ITEM("/Map/Save Map As...", nullptr, TILED_MAP_SAVE_DIALOG, 0, nullptr),
};
static_assert(sizeof menu_entries / sizeof menu_entries[0] == 35, "the Tiled View menu has 35 entries");

// The longest status line, whose width the label keeps whatever its text, so that a change
// of the ratios never resizes the window and moves the centred drawing area.
static const double LONGEST_RATIO = 1000.0;
static const SeamLines LONGEST_LINES = {1000.0, 1, 9999, 0.0, 1};

static int clamp_zoom(int zoom) { return zoom < TILED_ZOOM_MIN ? TILED_ZOOM_MIN : zoom > TILED_ZOOM_MAX ? TILED_ZOOM_MAX : zoom; }

// Re-renders the part of the view the window shows, when it has a buffer.
static void render() {
    if (tiled.canvas.view) COMMON_RENDER_VIEW(&tiled.canvas);
}

// Asks for a drawing area the size of the view, and sizes the window to show all of it, but
// never larger than the work area (the rest scrolls).
static void request_area_size() {
    const Canvas& c = tiled.canvas;
    if (!tiled.drawing_area) return;
    VIEW_AREA_SET_VIEW_SIZE(tiled.drawing_area, c.width * c.zoom, c.height * c.zoom);
    VIEW_FIT_WINDOW(tiled.window, tiled.scrolled);
}

// The view buffer holds what the area shows, rendered again after each scroll.
static void follow_shown_part() {
    if (!VIEW_AREA_HOLD_SHOWN(tiled.drawing_area, &tiled.canvas, "TILED_RESIZE_VIEW")) return;
    render();
    tiled.marker = TilePoint{-1, -1};
    if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
}

void TILED_DEFAULTS() {
    memset(&tiled, 0, sizeof tiled);
    tiled.canvas.zoom = 2;
    tiled.canvas.view_mode = RGBA;
    tiled.copies_x = 3;
    tiled.copies_y = 3;
    tiled.shown = 1;
    tiled.real_time = 1;
    tiled.seam_vertical = 1.0;
    tiled.seam_horizontal = 1.0;
    tiled.pointer = tiled.marker = tiled.map_anchor = TilePoint{-1, -1};
    tiled.origin[0] = tiled.origin[1] = 100;
}

int TILED_CREATE() {
    Canvas& c = tiled.canvas;
    c.width = tiled.copies_x * document.tile.width;
    c.height = tiled.copies_y * document.tile.height;

    tiled.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    TILED_SET_TITLE();

    tiled.menu_bar = MENU_BUILD(tiled.window, "<main>", menu_entries, G_N_ELEMENTS(menu_entries),
                                &tiled.accel_group, &tiled.menu_factory);

    // The canvas shows the tile repeated: no copy of its pixels is made.
    c.repeats = DOCUMENT_TILE();
    tiled.drawing_area = VIEW_AREA_NEW(true, follow_shown_part);
    gtk_widget_add_events(tiled.drawing_area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                                  GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK);

    tiled.vbox_outer = VIEW_BOX(true);

    // The view scrolls inside the window, and sits in the middle when the window is larger
    // (a wider menu bar or status line).
    tiled.scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(tiled.scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(tiled.window), tiled.vbox_outer);
    gtk_box_pack_start(GTK_BOX(tiled.vbox_outer), tiled.menu_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(tiled.vbox_outer), tiled.scrolled, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(tiled.scrolled), tiled.drawing_area);
    // The status line goes below the scrolled view, outside it: it stays on the screen
    // however much of the view is cut, and the window's size adds the line's height.
    tiled.status_label = gtk_label_new(TILED_SEAM_TEXT(LONGEST_RATIO, LONGEST_RATIO, LONGEST_LINES));
    GtkRequisition longest;
    gtk_widget_size_request(tiled.status_label, &longest);
    gtk_widget_set_size_request(tiled.status_label, longest.width, longest.height);
    gtk_label_set_text(GTK_LABEL(tiled.status_label), TILED_SEAM_TEXT(tiled.seam_vertical, tiled.seam_horizontal, SeamLines{1.0, 1, 0, 1.0, 0}));
    gtk_box_pack_start(GTK_BOX(tiled.vbox_outer), tiled.status_label, FALSE, FALSE, 0);

    VIEW_CONNECT_INPUT(tiled.drawing_area, tiled.window,
                       {G_CALLBACK(TILED_EXPOSE), G_CALLBACK(TILED_BUTTON_PRESS), G_CALLBACK(TILED_BUTTON_RELEASE),
                        G_CALLBACK(TILED_MOTION), G_CALLBACK(TILED_LEAVE), G_CALLBACK(TILED_KEY_PRESS),
                        G_CALLBACK(TILED_KEY_RELEASE)});
    VIEW_CONNECT(tiled.window, "delete_event", G_CALLBACK(TILED_HIDE));
    VIEW_CONNECT(tiled.window, "destroy", G_CALLBACK(TILED_HIDE));
    // After TILED_HIDE, which still needs the window while it is being destroyed: the widgets
    // are then forgotten, so that later refreshes and title changes touch no freed widget.
    GtkWidget** widgets[] = {&tiled.window,       &tiled.vbox_outer,   &tiled.menu_bar,
                             &tiled.drawing_area, &tiled.status_label, &tiled.scrolled};
    for (GtkWidget** w : widgets) MENU_FORGET_ON_DESTROY(w);

    // Resizable, so that the window can be given less than the whole view; its size is set
    // from the view's (request_area_size).
    gtk_window_set_resizable(GTK_WINDOW(tiled.window), TRUE);
    // The contents are visible from now on (the window itself only when shown), so that the
    // window's size can be computed from them.
    gtk_widget_show_all(tiled.vbox_outer);
    request_area_size();
    // The area reports its first shown part at once: from the start the view buffer holds
    // no more than the screen shows.
    return 1;
}

void TILED_SET_TITLE() {
    if (!tiled.window) return;
    char title[512];
    snprintf(title, sizeof title, "Tiled View | %dx%d | %s", tiled.copies_x, tiled.copies_y,
             MENU_VIEW_MODE_WORD(tiled.canvas.view_mode));
    gtk_window_set_title(GTK_WINDOW(tiled.window), title);
}

// Gives the view buffer the size that a canvas of width x height at zoom needs for the part
// the window shows; on failure one line and the canvas is left as it was.
static int fit_view(int width, int height, int zoom, const char* operation) {
    Canvas& c = tiled.canvas;
    const size_t bytes = COMMON_HELD_VIEW_BYTES(&c, width, height, zoom);
    if (c.view && bytes == COMMON_HELD_VIEW_BYTES(&c, c.width, c.height, c.zoom)) return 1;
    return COMMON_REPLACE_VIEW(&c, bytes, operation, "tiled");
}

int TILED_RESIZE_DATA(int width, int height) {
    Canvas& c = tiled.canvas;
    if (width < 1 || height < 1) return COMMON_FAIL("TILED_RESIZE_DATA: Bad size %dx%d.\n", width, height);
    if (!fit_view(width, height, c.zoom, "TILED_RESIZE_DATA")) return 0;
    c.width = width;
    c.height = height;
    return 1;
}

int TILED_RESIZE_VIEW(int zoom) {
    Canvas& c = tiled.canvas;
    if (zoom < TILED_ZOOM_MIN || zoom > TILED_ZOOM_MAX) return COMMON_FAIL("TILED_RESIZE_VIEW: Bad zoom %d.\n", zoom);
    if (!fit_view(c.width, c.height, zoom, "TILED_RESIZE_VIEW")) return 0;
    c.zoom = zoom;
    return 1;
}

void TILED_REPEAT_TILE(uint8_t* dst, int width, int height) {
    const Canvas& t = document.tile;
    if (!dst || !t.data || t.width < 1 || t.height < 1) return;
    for (int y = 0; y < height; y++) {
        const uint8_t* row = t.data + (size_t)(y % t.height) * t.width * 4;
        for (int left = 0; left < width; left += t.width)
            memcpy(dst + ((size_t)y * width + left) * 4, row, (size_t)std::min(t.width, width - left) * 4);
    }
}

int TILED_REFRESH() {
    Canvas& c = tiled.canvas;
    if (!c.view || tiled.shown != 1) return 0;
    TILED_MAP_FOLLOW();
    const long long width = (long long)tiled.copies_x * document.tile.width;
    const long long height = (long long)tiled.copies_y * document.tile.height;
    if (c.width == width && c.height == height) {
        // The usual case after an edit: the same buffer, one render of what shows.
        COMMON_RENDER_VIEW(&c);
        tiled.marker = TilePoint{-1, -1};
        TILED_MEASURE_SEAMS();
        if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
        return 1;
    }
    // The tile's size or the copy counts changed. TILED_RESIZE_DATA sizes the view buffer for
    // the current zoom as well, so no separate view resize is needed.
    if (width > INT_MAX || height > INT_MAX)
        return COMMON_FAIL("TILED_REFRESH: A tiled canvas of %lldx%lld is too large.\n", width, height);
    if (!TILED_RESIZE_DATA((int)width, (int)height)) return 0;
    COMMON_RENDER_VIEW(&c);
    tiled.marker = TilePoint{-1, -1};
    TILED_MEASURE_SEAMS();
    request_area_size();
    return 1;
}

// Gives the view the zoom z, re-renders it and resizes the area; on failure nothing changes.
static void apply_zoom(int z) {
    if (!TILED_RESIZE_VIEW(z)) return;
    render();
    tiled.marker = TilePoint{-1, -1};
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

void TILED_TOGGLE_SEAMS(gpointer, guint, GtkWidget*) {
    tiled.show_seams = tiled.show_seams == 0 ? 1 : 0;
    // Marks are drawn into the view at each expose; taking them away needs a fresh render.
    TILED_MEASURE_SEAMS();
    render();
    tiled.marker = TilePoint{-1, -1};
    if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
}

gboolean TILED_HIDE(GtkWidget*, GdkEvent*) {
    // Through the notice, so that the Memory window's item follows; a window already hidden
    // (or being destroyed while hidden) is hidden again, so that a close is never lost.
    if (tiled.window && (tiled.shown == 1 || GTK_WIDGET_VISIBLE(tiled.window))) CHANGE_SHOW_WINDOW(PLACE_TILED, 0);
    return TRUE;
}

// Its own strokes always show while they are painted; the flag is for the Editor's.
int TILED_FOLLOWS_STROKES() { return tiled.real_time == 1 || tiled.stroke.active || tiled.map_stroke.active; }

int TILED_SHOWN() { return tiled.shown == 1; }

void TILED_SET_SHOWN(int shown) {
    VIEW_SET_WINDOW_SHOWN(tiled.window, &tiled.shown, tiled.origin, shown);
    if (shown) TILED_REFRESH();
}

void TILED_ALLOCATE() {
    Canvas& c = tiled.canvas;
    TILED_MAP_FOLLOW();
    // TILED_RESIZE_DATA sizes the view buffer for the current zoom as well, which is always
    // one TILED_RESIZE_VIEW accepts (the default, a read setting clamped, or a zoom it set).
    if (TILED_RESIZE_DATA(c.width, c.height)) COMMON_RENDER_VIEW(&c);
}

const PrefsBinding* TILED_SETTINGS(size_t* count) {
    static const PrefsBinding settings[] = {
        PREFS_BIND_PAIR(tiled_view_size, tiled.copies_x, tiled.copies_y),
        PREFS_BIND(tiled_view_updated_in_real_time, tiled.real_time),
        PREFS_BIND(tiled_view_view_mode, tiled.canvas.view_mode),
        PREFS_BIND(tiled_view_window, tiled.shown),
        PREFS_BIND(tiled_view_window_origin, tiled.origin),
        PREFS_BIND(tiled_view_zoom, tiled.canvas.zoom),
        PREFS_BIND(tiled_view_map, tiled.map_mode),
    };
    *count = sizeof settings / sizeof settings[0];
    return settings;
}

void TILED_CAPTURE_PLACE() {
    if (tiled.window && tiled.shown == 1)
        gtk_window_get_position(GTK_WINDOW(tiled.window), &tiled.origin[0], &tiled.origin[1]);
}

void TILED_PLACE() { VIEW_PLACE_WINDOW(tiled.window, tiled.origin); }

void TILED_MARK_MENUS() {
    MENU_APPLY_TOGGLE(&tiled.real_time, tiled.menu_factory, "/View/Updated in Real-Time");
    MENU_APPLY_TOGGLE(&tiled.map_mode, tiled.menu_factory, "/View/Map");
    // The size items set both counts; a hand-edited 3 5 must not become 3 3. 1x1 is the
    // group's first item, marked already.
    static const int COPIES[] = {3, 5, 7, 9};
    if (tiled.copies_x == tiled.copies_y) MENU_MARK(MENU_SIZE_ITEM(tiled.menu_factory, tiled.copies_x, COPIES, 4));
    MENU_APPLY_VIEW_MODE(tiled.canvas.view_mode, tiled.menu_factory);
}

// Every copy of tile pixels r that the window shows, rendered into the view from the tile,
// and the rectangles queued for drawing.
static void redraw_copies(TileRect r) {
    Canvas& c = tiled.canvas;
    const Canvas& t = document.tile;
    const int z = c.zoom;
    const CanvasRect held = COMMON_VIEW_HELD(&c);
    for (int top = held.y / t.height * t.height; top < held.y + held.h; top += t.height)
        for (int left = held.x / t.width * t.width; left < held.x + held.w; left += t.width) {
            const int x = left + r.x, y = top + r.y;
            COMMON_RENDER_VIEW_RECT(x, y, r.w, r.h, &c);
            VIEW_AREA_QUEUE(tiled.drawing_area, x * z, y * z, r.w * z, r.h * z);
        }
}

void TILED_REDRAW_RECT(TileRect r, int seams) {
    Canvas& c = tiled.canvas;
    const Canvas& t = document.tile;
    if (!c.view || tiled.shown != 1 || !t.data || t.width < 1 || t.height < 1) return;
    // Buffers of another size wait for a full refresh.
    if (c.width != tiled.copies_x * t.width || c.height != tiled.copies_y * t.height) {
        TILED_REFRESH();
        return;
    }
    r = TILE_RECT_CLIP(r, t.width, t.height);
    if (tiled.map_mode == 1) {
        TILED_MAP_FOLLOW();
        if (!TILE_RECT_EMPTY(r)) TILED_MAP_REDRAW_EDITOR_RECT(r);
    } else if (!TILE_RECT_EMPTY(r)) {
        redraw_copies(r);
    }
    if (!seams) return;
    // The marks are drawn over the view at each expose: with Show Seams on, new marks need a
    // fresh picture of every copy.
    TILED_MEASURE_SEAMS();
    if (tiled.show_seams) {
        COMMON_RENDER_VIEW(&c);
        tiled.marker = TilePoint{-1, -1};
        if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
    }
}

gboolean TILED_EXPOSE(GtkWidget* widget, GdkEventExpose* event) {
    const Canvas& c = tiled.canvas;
    // Without a view or a tile the view was never rendered (a buffer refused at start-up):
    // show nothing rather than uninitialised bytes.
    if (!c.view || !document.tile.data || !widget || !widget->window) return FALSE;
    const int w = c.width * c.zoom, h = c.height * c.zoom;
    if (w < 1 || h < 1) return FALSE;
    TILED_DRAW_SEAM_MARKS();
    if (!event || !event->region) {
        VIEW_DRAW_RECT(widget, &c, 0, 0, w, h);
        return FALSE;
    }
    double sx = 0, sy = 0;  // the view pixel at the area's top-left
    VIEW_AREA_TO_VIEW(widget, &sx, &sy);
    // Only the exposed rectangles: a stroke step exposes one block in every copy, whose
    // bounding box would be nearly the whole view.
    GdkRectangle* rects = nullptr;
    gint count = 0;
    gdk_region_get_rectangles(event->region, &rects, &count);
    for (gint i = 0; i < count; i++) {
        const int left = rects[i].x + (int)sx, top = rects[i].y + (int)sy;
        const int x0 = CLAMP(left, 0, w), y0 = CLAMP(top, 0, h);
        const int x1 = CLAMP(left + rects[i].width, 0, w), y1 = CLAMP(top + rects[i].height, 0, h);
        VIEW_DRAW_RECT(widget, &c, x0, y0, x1 - x0, y1 - y0);
    }
    g_free(rects);
    return FALSE;
}
