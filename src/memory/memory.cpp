// The Memory window: state record, construction, title, and drawing the sheet with its
// grid and tile outline into the view buffer and onto the screen.
#include "memory/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/menu.h"
#include "app/quit.h"
#include "app/view_area.h"
#include "app/view_widget.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "memory/memory_commands.h"
#include "memory/memory_export.h"
#include "memory/memory_state.h"
#include "memory/memory_grid.h"
#include "ops/draw.h"

MemoryWindow memory;
static const char* const PRODUCT_TITLE = "Pavimo v2.1";  // starts the window title

// The menu. The Decrease action is stored as the unsigned image of -1.
static GtkItemFactoryEntry menu_entries[] = {
    MENU_ITEM("/_File", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/File/New", nullptr, MEMORY_FILE_NEW, 0, nullptr),
    MENU_ITEM("/File/sep1", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/File/_Open", "<control>O", MEMORY_FILE_OPEN, 0, nullptr),
    MENU_ITEM("/File/_Save", "<control>S", MEMORY_FILE_SAVE, 0, nullptr),
    MENU_ITEM("/File/Save As", nullptr, MEMORY_FILE_SAVE_AS, 0, nullptr),
    MENU_ITEM("/File/Revert", nullptr, MEMORY_FILE_REVERT, 0, nullptr),
    MENU_ITEM("/File/sep6", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/File/Export Tile Set...", "<control>E", MEMORY_FILE_EXPORT_TILESET, 0, nullptr),
    MENU_ITEM("/File/sep2", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/File/_Quit", "<control>Q", COMMON_QUIT, 0, nullptr),
    MENU_ITEM("/_Edit", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Undo", "<control>Z", MEMORY_EDIT_UNDO, 0, nullptr),
    MENU_ITEM("/Edit/Redo", "<control>Y", MEMORY_EDIT_REDO, 0, nullptr),
    MENU_ITEM("/Edit/sep3", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/Edit/Scale", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Scale/50%", nullptr, MEMORY_EDIT_SCALE, 2, nullptr),
    MENU_ITEM("/Edit/Scale/25%", nullptr, MEMORY_EDIT_SCALE, 4, nullptr),
    MENU_ITEM("/Edit/Scale/12.5%", nullptr, MEMORY_EDIT_SCALE, 8, nullptr),
    MENU_ITEM("/_Zoom", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Zoom/Decrease", "minus", MEMORY_ZOOM_STEP, 4294967295u, nullptr),
    MENU_ITEM("/Zoom/100%", "1", MEMORY_ZOOM_SET, 1, nullptr),
    MENU_ITEM("/Zoom/200%", nullptr, MEMORY_ZOOM_SET, 2, nullptr),
    MENU_ITEM("/Zoom/300%", nullptr, MEMORY_ZOOM_SET, 3, nullptr),
    MENU_ITEM("/Zoom/400%", nullptr, MEMORY_ZOOM_SET, 4, nullptr),
    MENU_ITEM("/Zoom/Increase", "plus", MEMORY_ZOOM_STEP, 1, nullptr),
    MENU_ITEM("/_Size", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Size/64x64", nullptr, MEMORY_SET_SIZE, 64, "<RadioItem>"),
    MENU_ITEM("/Size/128x128", nullptr, MEMORY_SET_SIZE, 128, "/Size/64x64"),
    MENU_ITEM("/Size/256x256", nullptr, MEMORY_SET_SIZE, 256, "/Size/64x64"),
    MENU_ITEM("/Size/512x512", nullptr, MEMORY_SET_SIZE, 512, "/Size/64x64"),
    MENU_ITEM("/Size/1024x1024", nullptr, MEMORY_SET_SIZE, 1024, "/Size/64x64"),
    MENU_ITEM("/Size/2048x2048", nullptr, MEMORY_SET_SIZE, 2048, "/Size/64x64"),
    MENU_ITEM("/_View", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/View/RGBA", "<alt>6", MEMORY_SET_VIEW_MODE, RGBA, "<RadioItem>"),
    MENU_ITEM("/View/RGB", "<alt>7", MEMORY_SET_VIEW_MODE, RGB, "/View/RGBA"),
    MENU_ITEM("/View/Alpha", "<alt>8", MEMORY_SET_VIEW_MODE, ALPHA, "/View/RGBA"),
    MENU_ITEM("/View/sep4", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/View/Snap to Grid", nullptr, MEMORY_TOGGLE_SNAP, 0, "<ToggleItem>"),
    MENU_ITEM("/View/Show Grid", nullptr, MEMORY_TOGGLE_GRID, 0, "<ToggleItem>"),
    MENU_ITEM("/View/Grid Size", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/View/Grid Size/8x8", nullptr, MEMORY_SET_GRID_SIZE, 8, "<RadioItem>"),
    MENU_ITEM("/View/Grid Size/16x16", nullptr, MEMORY_SET_GRID_SIZE, 16, "/View/Grid Size/8x8"),
    MENU_ITEM("/View/Grid Size/32x32", nullptr, MEMORY_SET_GRID_SIZE, 32, "/View/Grid Size/8x8"),
    MENU_ITEM("/View/Grid Size/64x64", nullptr, MEMORY_SET_GRID_SIZE, 64, "/View/Grid Size/8x8"),
    MENU_ITEM("/View/Grid Size/128x128", nullptr, MEMORY_SET_GRID_SIZE, 128, "/View/Grid Size/8x8"),
    MENU_ITEM("/View/sep5", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/View/Updated in Real-Time", nullptr, MEMORY_TOGGLE_REAL_TIME, 0, "<ToggleItem>"),
    MENU_ITEM("/_Windows", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Windows/Tiled View", nullptr, MEMORY_TOGGLE_WINDOW, MEMORY_WINDOW_TILED, "<ToggleItem>"),
    MENU_ITEM("/Windows/Palette", nullptr, MEMORY_TOGGLE_WINDOW, MEMORY_WINDOW_PALETTE, "<ToggleItem>"),
};
static_assert(sizeof menu_entries / sizeof menu_entries[0] == 51, "the Memory menu has 51 entries");

// The part of a path after its last '/', or the whole path.
static const char* file_name_of(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void MEMORY_DEFAULTS() {
    memset(&memory, 0, sizeof memory);
    memory.show_grid = 1;
    memory.origin[0] = memory.origin[1] = 40;
    memory.size[0] = memory.size[1] = 256;
}

// The sheet's view buffer holds what the area shows, rendered again after each scroll.
static void follow_shown_part() {
    if (VIEW_AREA_HOLD_SHOWN(memory.area, DOCUMENT_SHEET(), "MEMORY_RESIZE_VIEW")) MEMORY_REFRESH();
}

int MEMORY_CREATE() {
    memory.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    MEMORY_SET_TITLE();

    memory.menubar = MENU_BUILD(memory.window, "<main>", menu_entries, G_N_ELEMENTS(menu_entries),
                                &memory.accel_group, &memory.item_factory);

    memory.area = VIEW_AREA_NEW(false, follow_shown_part);
    MEMORY_REQUEST_SIZE();
    // The area reports its first shown part at once: from the start the view buffer holds
    // no more than the screen shows.
    gtk_widget_add_events(memory.area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                           GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);

    memory.scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_set_border_width(GTK_CONTAINER(memory.scrolled), 4);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(memory.scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);

    memory.vbox = VIEW_BOX(true);
    gtk_container_add(GTK_CONTAINER(memory.window), memory.vbox);
    gtk_box_pack_start(GTK_BOX(memory.vbox), memory.menubar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(memory.vbox), memory.scrolled);
    gtk_container_add(GTK_CONTAINER(memory.scrolled), memory.area);

    VIEW_CONNECT_INPUT(memory.area, memory.window,
                       {G_CALLBACK(MEMORY_EXPOSE), G_CALLBACK(MEMORY_BUTTON_PRESS), G_CALLBACK(MEMORY_BUTTON_RELEASE),
                        G_CALLBACK(MEMORY_MOTION), nullptr, G_CALLBACK(MEMORY_KEY_PRESS), nullptr});
    VIEW_CONNECT(memory.window, "delete_event", G_CALLBACK(COMMON_QUIT_ON_DELETE));
    GtkWidget** widgets[] = {&memory.window, &memory.vbox, &memory.menubar, &memory.area, &memory.scrolled};
    for (GtkWidget** w : widgets) MENU_FORGET_ON_DESTROY(w);
    VIEW_CONNECT(memory.window, "destroy", G_CALLBACK(COMMON_QUIT_ON_DESTROY));

    // No size request of its own: the window's smallest size is what its menu bar and the
    // scroll bars need, so the stored size is honoured unless it would cut the menu bar.
    gtk_window_set_resizable(GTK_WINDOW(memory.window), TRUE);

    return 1;
}

void MEMORY_CREATE_REST() {
    MENU_BUILD_REST(memory.item_factory);
    MENU_ADD_REDO_SECOND_KEY(memory.item_factory, memory.accel_group);
    memory.revert_item = memory.item_factory ? gtk_item_factory_get_widget(memory.item_factory, "/File/Revert") : nullptr;
    MEMORY_SET_TITLE();  // the earlier calls had no Revert item to grey out
    memory.save_dialog = VIEW_FILE_DIALOG("Save PNG Image", G_CALLBACK(MEMORY_SAVE_OK), G_CALLBACK(MEMORY_SAVE_CANCEL));
    memory.open_dialog = VIEW_FILE_DIALOG("Open BMP/JPG/PCX/PNG/TGA Image", G_CALLBACK(MEMORY_OPEN_OK),
                                            G_CALLBACK(MEMORY_OPEN_CANCEL));
}

void MEMORY_SET_TITLE() {
    if (!memory.window) return;
    char title[1024];  // a name of 255 bytes shown as up to 765 (each byte as U+FFFD)
    const Canvas& s = document.sheet;
    const int modified = document.modified;
    gboolean can_revert = FALSE;
    if (document.sheet_file.named == 1) {
        // The name's bytes need not be UTF-8: the title shows its display form.
        gchar* name = g_filename_display_name(file_name_of(document.sheet_file.path));
        snprintf(title, sizeof title, modified ? "%s | *%s | %dx%d | " : "%s | %s | %dx%d | ",
                 PRODUCT_TITLE, name, s.width, s.height);
        g_free(name);
        can_revert = modified ? TRUE : FALSE;
    } else {
        snprintf(title, sizeof title, "%s | ? | %dx%d | ", PRODUCT_TITLE, s.width, s.height);
    }
    size_t used = strlen(title);
    snprintf(title + used, sizeof title - used, "%s", MENU_VIEW_MODE_WORD(s.view_mode));
    if (memory.revert_item) gtk_widget_set_sensitive(memory.revert_item, can_revert);
    // Every step of a stroke asks for the title: set only when it says something new.
    const gchar* shown = gtk_window_get_title(GTK_WINDOW(memory.window));
    if (!shown || strcmp(shown, title) != 0) gtk_window_set_title(GTK_WINDOW(memory.window), title);
}

void MEMORY_REQUEST_SIZE() {
    const Canvas& s = document.sheet;
    VIEW_AREA_SET_VIEW_SIZE(memory.area, s.width * s.zoom, s.height * s.zoom);
}

void MEMORY_FOLLOW_SIZE() {
    MEMORY_REQUEST_SIZE();
    MEMORY_MARK_SIZE(document.sheet.width);
}

void MEMORY_DRAW_GRID() {
    Canvas& s = *DOCUMENT_SHEET();
    if (memory.show_grid) MEMORY_GRID_RECT(document.grid_w, document.grid_h, 0, 0, s.width, s.height, &s);
}

// The sheet rectangle whose outline was drawn into the view last, so that showing the tile at
// another place or size takes that outline away first. Re-rendering a rectangle that holds no
// outline any more does no harm, so a view rendered anew elsewhere needs no bookkeeping.
static struct { bool drawn; int x, y, w, h; } outline;

void MEMORY_DRAW_SELECTION() {
    Canvas& s = *DOCUMENT_SHEET();
    const Canvas* t = s.child;
    if (!t || !s.view) return;
    COMMON_SET_PLOT_MODE(PLOT_INVERT_VIEW_BLOCK);
    const int tx = t->x, ty = t->y, tw = t->width, th = t->height;
    outline = {true, tx, ty, tw, th};
    for (int i = 0; i < tw; i++) COMMON_PLOT(tx + i, ty, nullptr, &s);
    for (int i = 0; i < tw; i++) COMMON_PLOT(tx + i, ty + th - 1, nullptr, &s);
    for (int i = 1; i < th - 1; i++) COMMON_PLOT(tx, ty + i, nullptr, &s);
    for (int i = 1; i < th - 1; i++) COMMON_PLOT(tx + tw - 1, ty + i, nullptr, &s);
}

int MEMORY_REFRESH() {
    if (!document.sheet.data || !document.sheet.view) return 0;
    COMMON_RENDER_VIEW(DOCUMENT_SHEET());
    MEMORY_DRAW_SELECTION();
    if (memory.area) gtk_widget_queue_draw(memory.area);
    return 1;
}

// Copies a rectangle of the view buffer (in view pixels) straight to the screen.
static void draw_view_rect(int vx, int vy, int vw, int vh) {
    VIEW_DRAW_RECT(memory.area, &document.sheet, vx, vy, vw, vh);
}

// Re-renders sheet rectangle x, y, w, h (the part inside the sheet), with the tile's outline
// when with_selection (the rectangle is then the tile's), then the grid, and draws it at once.
static void redraw_rect(int x, int y, int w, int h, bool with_selection) {
    Canvas& s = *DOCUMENT_SHEET();
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + w > s.width ? s.width : x + w;
    int y1 = y + h > s.height ? s.height : y + h;
    if (x1 <= x0 || y1 <= y0) return;
    COMMON_RENDER_VIEW_RECT(x0, y0, x1 - x0, y1 - y0, &s);
    if (with_selection) MEMORY_DRAW_SELECTION();
    // Only the re-rendered rectangle lost its grid; drawing every line whole here would cost
    // several full renders of a large sheet on each step of a drag.
    if (memory.show_grid) MEMORY_GRID_RECT(document.grid_w, document.grid_h, x0, y0, x1, y1, &s);
    const int z = s.zoom;
    draw_view_rect(x0 * z, y0 * z, (x1 - x0) * z, (y1 - y0) * z);
}

static bool has_view_and_tile() { return document.sheet.data && document.sheet.view && document.sheet.child; }

int MEMORY_SHOW_TILE() {
    if (!has_view_and_tile()) return 0;
    const Canvas* t = document.sheet.child;
    const bool moved = t->x != outline.x || t->y != outline.y || t->width != outline.w || t->height != outline.h;
    if (outline.drawn && moved) redraw_rect(outline.x, outline.y, outline.w, outline.h, false);
    redraw_rect(t->x, t->y, t->width, t->height, true);
    return 1;
}

int MEMORY_HIDE_TILE() {
    if (!has_view_and_tile()) return 0;
    const Canvas* t = document.sheet.child;
    redraw_rect(t->x, t->y, t->width, t->height, false);
    if (t->x == outline.x && t->y == outline.y && t->width == outline.w && t->height == outline.h) outline.drawn = false;
    return 1;
}

gboolean MEMORY_EXPOSE(GtkWidget*, GdkEventExpose* event) {
    Canvas& s = *DOCUMENT_SHEET();
    if (!s.view) return FALSE;
    if (!event) {
        MEMORY_DRAW_GRID();
        draw_view_rect(0, 0, s.width * s.zoom, s.height * s.zoom);
        return FALSE;
    }
    // Only the exposed part: scrolling a large sheet exposes thin strips, and drawing the
    // whole grid (a dotted column walks down every view row) costs as much as a render. The
    // grid over the sheet pixels it shows, then exactly its view pixels; both keep to the
    // part of the view the buffer holds, which lies inside the sheet.
    const CanvasRect r = VIEW_EXPOSED_PIXELS(memory.area, event, s.zoom);
    if (r.w < 1 || r.h < 1) return FALSE;
    if (memory.show_grid) MEMORY_GRID_RECT(document.grid_w, document.grid_h, r.x, r.y, r.x + r.w, r.y + r.h, &s);
    double vx = event->area.x, vy = event->area.y;
    VIEW_AREA_TO_VIEW(memory.area, &vx, &vy);
    draw_view_rect((int)vx, (int)vy, event->area.width, event->area.height);
    return FALSE;
}

void MEMORY_REDRAW_TILE_RECT(TileRect r) {
    if (!has_view_and_tile() || TILE_RECT_EMPTY(r)) return;
    const Canvas& t = document.tile;
    const bool outline_here = outline.drawn && t.x == outline.x && t.y == outline.y && t.width == outline.w &&
                              t.height == outline.h;
    // The outline lies on the tile's border: a rectangle that reaches it is redrawn with it.
    if (!outline_here || TILE_RECT_TOUCHES_BORDER(r, t.width, t.height)) MEMORY_SHOW_TILE();
    else redraw_rect(t.x + r.x, t.y + r.y, r.w, r.h, false);
}

int MEMORY_FOLLOWS_STROKES() { return memory.real_time == 1; }

GtkWidget* MEMORY_TOPLEVEL() { return memory.window; }

const PrefsBinding* MEMORY_SETTINGS(size_t* count) {
    static const PrefsBinding settings[] = {
        PREFS_BIND(memory_show_grid, memory.show_grid),
        PREFS_BIND(memory_updated_in_real_time, memory.real_time),
        PREFS_BIND(memory_window_origin, memory.origin),
        PREFS_BIND(memory_window_size, memory.size),
    };
    *count = sizeof settings / sizeof settings[0];
    return settings;
}

void MEMORY_CAPTURE_PLACE() {
    if (!memory.window) return;
    if (memory.window->window) {
        gint w, h;
        gdk_drawable_get_size(memory.window->window, &w, &h);
        memory.size[0] = w;
        memory.size[1] = h;
    }
    gtk_window_get_position(GTK_WINDOW(memory.window), &memory.origin[0], &memory.origin[1]);
}

void MEMORY_PLACE_AND_SHOW() {
    if (!memory.window) return;
    // Sized first: where the window may go depends on its size.
    gtk_window_resize(GTK_WINDOW(memory.window), memory.size[0], memory.size[1]);
    VIEW_PLACE_WINDOW(memory.window, memory.origin);
    gtk_widget_show_all(memory.window);
}
