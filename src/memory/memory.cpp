// The Memory window: state record, construction, title, and drawing the sheet with its
// grid and tile outline into the view buffer and onto the screen.
#include "memory/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/quit.h"
#include "app/view_widget.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "editor/editor.h"
#include "memory/memory_commands.h"
#include "memory/memory_grid.h"
#include "ops/draw.h"

MemoryWindow memory;
int32_t modified = 0;
const char* const PRODUCT_TITLE = "Pavimo v2.1";

#define CB(f) ((GtkItemFactoryCallback)(f))

// The menu. The Decrease action is stored as the unsigned image of -1.
static GtkItemFactoryEntry menu_entries[] = {
    {(gchar*)"/_File", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/File/New", nullptr, CB(MEMORY_FILE_NEW), 0, nullptr, nullptr},
    {(gchar*)"/File/sep1", nullptr, nullptr, 0, (gchar*)"<Separator>", nullptr},
    {(gchar*)"/File/_Open", (gchar*)"<control>O", CB(MEMORY_FILE_OPEN), 0, nullptr, nullptr},
    {(gchar*)"/File/_Save", (gchar*)"<control>S", CB(MEMORY_FILE_SAVE), 0, nullptr, nullptr},
    {(gchar*)"/File/Save As", nullptr, CB(MEMORY_FILE_SAVE_AS), 0, nullptr, nullptr},
    {(gchar*)"/File/Revert", nullptr, CB(MEMORY_FILE_REVERT), 0, nullptr, nullptr},
    {(gchar*)"/File/sep2", nullptr, nullptr, 0, (gchar*)"<Separator>", nullptr},
    {(gchar*)"/File/_Quit", (gchar*)"<control>Q", CB(COMMON_QUIT), 0, nullptr, nullptr},
    {(gchar*)"/_Edit", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/Edit/Undo", (gchar*)"<control>Z", CB(MEMORY_EDIT_UNDO), 0, nullptr, nullptr},
    {(gchar*)"/Edit/sep3", nullptr, nullptr, 0, (gchar*)"<Separator>", nullptr},
    {(gchar*)"/Edit/Scale", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/Edit/Scale/50%", nullptr, CB(MEMORY_EDIT_SCALE), 2, nullptr, nullptr},
    {(gchar*)"/Edit/Scale/25%", nullptr, CB(MEMORY_EDIT_SCALE), 4, nullptr, nullptr},
    {(gchar*)"/Edit/Scale/12.5%", nullptr, CB(MEMORY_EDIT_SCALE), 8, nullptr, nullptr},
    {(gchar*)"/_Zoom", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/Zoom/Decrease", (gchar*)"minus", CB(MEMORY_ZOOM_STEP), 4294967295u, nullptr, nullptr},
    {(gchar*)"/Zoom/100%", (gchar*)"1", CB(MEMORY_ZOOM_SET), 1, nullptr, nullptr},
    {(gchar*)"/Zoom/200%", nullptr, CB(MEMORY_ZOOM_SET), 2, nullptr, nullptr},
    {(gchar*)"/Zoom/300%", nullptr, CB(MEMORY_ZOOM_SET), 3, nullptr, nullptr},
    {(gchar*)"/Zoom/400%", nullptr, CB(MEMORY_ZOOM_SET), 4, nullptr, nullptr},
    {(gchar*)"/Zoom/Increase", (gchar*)"plus", CB(MEMORY_ZOOM_STEP), 1, nullptr, nullptr},
    {(gchar*)"/_Size", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/Size/64x64", nullptr, CB(MEMORY_SET_SIZE), 64, (gchar*)"<RadioItem>", nullptr},
    {(gchar*)"/Size/128x128", nullptr, CB(MEMORY_SET_SIZE), 128, (gchar*)"/Size/64x64", nullptr},
    {(gchar*)"/Size/256x256", nullptr, CB(MEMORY_SET_SIZE), 256, (gchar*)"/Size/64x64", nullptr},
    {(gchar*)"/Size/512x512", nullptr, CB(MEMORY_SET_SIZE), 512, (gchar*)"/Size/64x64", nullptr},
    {(gchar*)"/Size/1024x1024", nullptr, CB(MEMORY_SET_SIZE), 1024, (gchar*)"/Size/64x64", nullptr},
    {(gchar*)"/Size/2048x2048", nullptr, CB(MEMORY_SET_SIZE), 2048, (gchar*)"/Size/64x64", nullptr},
    {(gchar*)"/_View", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/View/RGBA", (gchar*)"<alt>6", CB(MEMORY_SET_VIEW_MODE), RGBA, (gchar*)"<RadioItem>", nullptr},
    {(gchar*)"/View/RGB", (gchar*)"<alt>7", CB(MEMORY_SET_VIEW_MODE), RGB, (gchar*)"/View/RGBA", nullptr},
    {(gchar*)"/View/Alpha", (gchar*)"<alt>8", CB(MEMORY_SET_VIEW_MODE), ALPHA, (gchar*)"/View/RGBA", nullptr},
    {(gchar*)"/View/sep4", nullptr, nullptr, 0, (gchar*)"<Separator>", nullptr},
    {(gchar*)"/View/Snap to Grid", nullptr, CB(MEMORY_TOGGLE_SNAP), 0, (gchar*)"<ToggleItem>", nullptr},
    {(gchar*)"/View/Show Grid", nullptr, CB(MEMORY_TOGGLE_GRID), 0, (gchar*)"<ToggleItem>", nullptr},
    {(gchar*)"/View/Grid Size", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/View/Grid Size/8x8", nullptr, CB(MEMORY_SET_GRID_SIZE), 8, (gchar*)"<RadioItem>", nullptr},
    {(gchar*)"/View/Grid Size/16x16", nullptr, CB(MEMORY_SET_GRID_SIZE), 16, (gchar*)"/View/Grid Size/8x8", nullptr},
    {(gchar*)"/View/Grid Size/32x32", nullptr, CB(MEMORY_SET_GRID_SIZE), 32, (gchar*)"/View/Grid Size/8x8", nullptr},
    {(gchar*)"/View/Grid Size/64x64", nullptr, CB(MEMORY_SET_GRID_SIZE), 64, (gchar*)"/View/Grid Size/8x8", nullptr},
    {(gchar*)"/View/Grid Size/128x128", nullptr, CB(MEMORY_SET_GRID_SIZE), 128, (gchar*)"/View/Grid Size/8x8", nullptr},
    {(gchar*)"/View/sep5", nullptr, nullptr, 0, (gchar*)"<Separator>", nullptr},
    {(gchar*)"/View/Updated in Real-Time", nullptr, CB(MEMORY_TOGGLE_REAL_TIME), 0, (gchar*)"<ToggleItem>", nullptr},
    {(gchar*)"/_Windows", nullptr, nullptr, 0, (gchar*)"<Branch>", nullptr},
    {(gchar*)"/Windows/Tiled View", nullptr, CB(MEMORY_TOGGLE_WINDOW), 0, (gchar*)"<ToggleItem>", nullptr},
    {(gchar*)"/Windows/Palette", nullptr, CB(MEMORY_TOGGLE_WINDOW), 1, (gchar*)"<ToggleItem>", nullptr},
};
static_assert(sizeof menu_entries / sizeof menu_entries[0] == 48, "the Memory menu has 48 entries");

static const char* view_mode_word(int mode) {
    switch (mode) {
        case RGBA: return "RGBA";
        case RGB: return "RGB";
        case ALPHA: return "Alpha";
        default: return "";
    }
}

// The part of a path after its last '/', or the whole path.
static const char* file_name_of(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void MEMORY_DEFAULTS() {
    memset(&memory, 0, sizeof memory);
    memory.sheet.width = 128;
    memory.sheet.height = 128;
    memory.sheet.zoom = 2;
    memory.sheet.view_mode = RGBA;
    memory.show_grid = 1;
    memory.grid_w = 16;
    memory.grid_h = 16;
    memory.undo_depth = 10;
    shared.snap_to_grid = 0;
}

int MEMORY_CREATE() {
    memory.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    MEMORY_SET_TITLE();

    memory.accel_group = gtk_accel_group_new();
    memory.item_factory = gtk_item_factory_new(GTK_TYPE_MENU_BAR, "<main>", memory.accel_group);
    gtk_item_factory_create_items(memory.item_factory, G_N_ELEMENTS(menu_entries), menu_entries, nullptr);
    gtk_window_add_accel_group(GTK_WINDOW(memory.window), memory.accel_group);
    memory.menubar = gtk_item_factory_get_widget(memory.item_factory, "<main>");

    memory.area = gtk_drawing_area_new();
    gtk_drawing_area_size(GTK_DRAWING_AREA(memory.area), memory.sheet.width * memory.sheet.zoom,
                          memory.sheet.height * memory.sheet.zoom);
    // Pointer motion, button press and release, key press and release.
    gtk_widget_add_events(memory.area, 0xF04);

    memory.scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_set_border_width(GTK_CONTAINER(memory.scrolled), 4);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(memory.scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);

    memory.vbox = gtk_vbox_new(FALSE, 0);
    gtk_container_set_border_width(GTK_CONTAINER(memory.vbox), 1);
    gtk_container_add(GTK_CONTAINER(memory.window), memory.vbox);
    gtk_box_pack_start(GTK_BOX(memory.vbox), memory.menubar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(memory.vbox), memory.scrolled);
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(memory.scrolled), memory.area);

    COMMON_CONNECT(memory.area, "expose_event", G_CALLBACK(MEMORY_EXPOSE));
    COMMON_CONNECT(memory.area, "button_press_event", G_CALLBACK(MEMORY_BUTTON_PRESS));
    COMMON_CONNECT(memory.area, "button_release_event", G_CALLBACK(MEMORY_BUTTON_RELEASE));
    COMMON_CONNECT(memory.area, "motion_notify_event", G_CALLBACK(MEMORY_MOTION));
    COMMON_CONNECT(memory.window, "key_press_event", G_CALLBACK(MEMORY_KEY_PRESS));
    COMMON_CONNECT(memory.window, "delete_event", G_CALLBACK(COMMON_QUIT_ON_DELETE));
    COMMON_CONNECT(memory.window, "destroy", G_CALLBACK(COMMON_QUIT_ON_DESTROY));

    gtk_window_set_resizable(GTK_WINDOW(memory.window), TRUE);
    gtk_widget_set_size_request(memory.window, 256, 256);

    memory.file_path[0] = '\0';
    UNDO_INIT(memory.undo_depth, &memory.undo);
    memory.sheet.parent = nullptr;
    memory.sheet.child = &editor.canvas;
    editor.canvas.parent = &memory.sheet;
    memory.revert_item = gtk_item_factory_get_widget(memory.item_factory, "/File/Revert");
    MEMORY_SET_TITLE();  // the first call had no Revert item to grey out
    return 1;
}

void MEMORY_CREATE_DIALOGS() {
    memory.save_dialog = COMMON_FILE_DIALOG("Save PNG Image", G_CALLBACK(MEMORY_SAVE_OK), G_CALLBACK(MEMORY_SAVE_CANCEL));
    memory.open_dialog = COMMON_FILE_DIALOG("Open BMP/JPG/PCX/PNG/TGA Image", G_CALLBACK(MEMORY_OPEN_OK),
                                            G_CALLBACK(MEMORY_OPEN_CANCEL));
}

void MEMORY_SET_TITLE() {
    if (!memory.window) return;
    char title[512];
    const Canvas& s = memory.sheet;
    gboolean can_revert = FALSE;
    if (memory.has_file == 1) {
        const char* name = file_name_of(memory.file_path);
        snprintf(title, sizeof title, modified ? "%s | *%s | %dx%d | " : "%s | %s | %dx%d | ",
                 PRODUCT_TITLE, name, s.width, s.height);
        can_revert = modified ? TRUE : FALSE;
    } else {
        snprintf(title, sizeof title, "%s | ? | %dx%d | ", PRODUCT_TITLE, s.width, s.height);
    }
    size_t used = strlen(title);
    snprintf(title + used, sizeof title - used, "%s", view_mode_word(s.view_mode));
    if (memory.revert_item) gtk_widget_set_sensitive(memory.revert_item, can_revert);
    gtk_window_set_title(GTK_WINDOW(memory.window), title);
}

void MEMORY_SET_MODIFIED(int value) {
    if (modified == value) return;
    modified = value;
    MEMORY_SET_TITLE();
}

int MEMORY_RESIZE_VIEW(int new_zoom) {
    Canvas& s = memory.sheet;
    void* view = ALLOC_VIEW_RESIZE(s.view, COMMON_VIEW_BYTES(s.width, s.height, new_zoom));
    if (!view) return COMMON_FAIL("MEMORY_RESIZE_VIEW: Out of memory error.\n");
    s.view = (uint8_t*)view;
    s.zoom = new_zoom;
    return 1;
}

void MEMORY_DRAW_GRID() {
    Canvas& s = memory.sheet;
    // Sizes below 1 can only come from a hand-edited file; stepping by them would never end.
    if (!memory.show_grid || !s.view || memory.grid_w < 1 || memory.grid_h < 1) return;
    for (int gx = memory.grid_w; gx < s.width; gx += memory.grid_w) COMMON_GRID_COLUMN(gx * s.zoom, &s);
    for (int gy = memory.grid_h; gy < s.height; gy += memory.grid_h) COMMON_GRID_ROW(gy * s.zoom, &s);
}

void MEMORY_DRAW_SELECTION() {
    Canvas& s = memory.sheet;
    const Canvas* t = s.child;
    if (!t || !s.view) return;
    COMMON_SET_PLOT_MODE(PLOT_INVERT_VIEW_BLOCK);
    const int tx = t->x, ty = t->y, tw = t->width, th = t->height;
    for (int i = 0; i < tw; i++) COMMON_PLOT(tx + i, ty, nullptr, &s);
    for (int i = 0; i < tw; i++) COMMON_PLOT(tx + i, ty + th - 1, nullptr, &s);
    for (int i = 1; i < th - 1; i++) COMMON_PLOT(tx, ty + i, nullptr, &s);
    for (int i = 1; i < th - 1; i++) COMMON_PLOT(tx + tw - 1, ty + i, nullptr, &s);
}

int MEMORY_REFRESH() {
    if (!memory.sheet.data || !memory.sheet.view) return 0;
    COMMON_RENDER_VIEW(&memory.sheet);
    MEMORY_DRAW_SELECTION();
    if (memory.area) gtk_widget_queue_draw(memory.area);
    return 1;
}

// Copies a rectangle of the view buffer (in view pixels) straight to the screen.
static void draw_view_rect(int vx, int vy, int vw, int vh) {
    COMMON_DRAW_VIEW_RECT(memory.area, &memory.sheet, vx, vy, vw, vh);
}

// Re-renders the tile's rectangle (the part inside the sheet), optionally with the outline,
// then the grid, and draws it at once.
static int redraw_tile_rect(bool with_selection) {
    Canvas& s = memory.sheet;
    const Canvas* t = s.child;
    if (!s.data || !s.view || !t) return 0;
    int x0 = t->x < 0 ? 0 : t->x, y0 = t->y < 0 ? 0 : t->y;
    int x1 = t->x + t->width > s.width ? s.width : t->x + t->width;
    int y1 = t->y + t->height > s.height ? s.height : t->y + t->height;
    if (x1 <= x0 || y1 <= y0) return 1;
    COMMON_RENDER_VIEW_RECT(x0, y0, x1 - x0, y1 - y0, &s);
    if (with_selection) MEMORY_DRAW_SELECTION();
    // Only the re-rendered rectangle lost its grid; drawing every line whole here would cost
    // several full renders of a large sheet on each step of a drag.
    if (memory.show_grid) MEMORY_GRID_RECT(memory.grid_w, memory.grid_h, x0, y0, x1, y1, &s);
    const int z = s.zoom;
    draw_view_rect(x0 * z, y0 * z, (x1 - x0) * z, (y1 - y0) * z);
    return 1;
}

int MEMORY_SHOW_TILE() { return redraw_tile_rect(true); }

int MEMORY_HIDE_TILE() { return redraw_tile_rect(false); }

gboolean MEMORY_EXPOSE(GtkWidget*, GdkEventExpose* event) {
    Canvas& s = memory.sheet;
    if (!s.view) return FALSE;
    const int z = s.zoom, view_w = s.width * z, view_h = s.height * z;
    if (!event) {
        MEMORY_DRAW_GRID();
        draw_view_rect(0, 0, view_w, view_h);
        return FALSE;
    }
    // Only the exposed part: scrolling a large sheet exposes thin strips, and drawing the
    // whole grid (a dotted column walks down every view row) costs as much as a render.
    const GdkRectangle& a = event->area;
    const int vx0 = CLAMP(a.x, 0, view_w), vy0 = CLAMP(a.y, 0, view_h);
    const int vx1 = CLAMP(a.x + a.width, 0, view_w), vy1 = CLAMP(a.y + a.height, 0, view_h);
    if (vx1 <= vx0 || vy1 <= vy0) return FALSE;
    if (memory.show_grid)
        MEMORY_GRID_RECT(memory.grid_w, memory.grid_h, vx0 / z, vy0 / z, (vx1 + z - 1) / z, (vy1 + z - 1) / z, &s);
    draw_view_rect(vx0, vy0, vx1 - vx0, vy1 - vy0);
    return FALSE;
}
