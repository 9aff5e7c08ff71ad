// The Memory window's menu commands other than the file ones (memory_files.cpp): new sheet,
// undo, scale, zoom, size, view mode, grid, the real-time flag and the window toggles.
#include "memory/memory_commands.h"

#include <cstdlib>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "memory/memory.h"
#include "ops/draw.h"
#include "ops/scale.h"
#include "palette/palette.h"
#include "prefs/prefs_apply.h"
#include "tiled/tiled.h"

// Set while MEMORY_MARK_SIZE moves the /Size mark, so that the radio handler it sets off
// leaves the sheet alone.
static int marking_size = 0;

static const struct { int size; const char* path; } size_items[] = {
    {64, "/Size/64x64"}, {128, "/Size/128x128"}, {256, "/Size/256x256"},
    {512, "/Size/512x512"}, {1024, "/Size/1024x1024"}, {2048, "/Size/2048x2048"},
};

// The /Size item for width, or null for a width the menu does not list.
static GtkWidget* size_item(int width) {
    if (!memory.item_factory) return nullptr;
    for (const auto& s : size_items)
        if (s.size == width) return gtk_item_factory_get_widget(memory.item_factory, s.path);
    return nullptr;
}

// A radio handler called for the item that is losing its mark has nothing to do. Calls from
// code pass no item and always act.
static bool radio_losing_mark(GtkWidget* item) {
    return item && GTK_IS_CHECK_MENU_ITEM(item) && !GTK_CHECK_MENU_ITEM(item)->active;
}

// Sizes the drawing area to the sheet's view, so the scrolled window's range follows.
static void request_area_size() {
    const Canvas& s = memory.sheet;
    if (memory.area) gtk_drawing_area_size(GTK_DRAWING_AREA(memory.area), s.width * s.zoom, s.height * s.zoom);
}

void MEMORY_PUSH_UNDO() { UNDO_PUSH(&memory.sheet, &memory.undo); }

void MEMORY_NOTIFY_TILE() {
    COMMON_COPY_TILE_OUT(&memory.sheet);
    EDITOR_REFRESH();
    TILED_REFRESH();
}

void MEMORY_MARK_SIZE(int width) {
    GtkWidget* item = size_item(width);
    if (!item) item = size_item(2048);
    if (!item) return;
    marking_size = 1;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    marking_size = 0;
}

void MEMORY_FILE_NEW(gpointer, guint, GtkWidget*) {
    MEMORY_PUSH_UNDO();
    MEMORY_SET_MODIFIED(1);
    if (memory.sheet.data) {
        // The view mode decides which channels are painted: RGB keeps alpha, Alpha keeps colour.
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_FILL(shared.background, &memory.sheet);
    }
    memory.has_file = 0;
    memory.save_direct = 0;  // file_path keeps its text but is no longer the sheet's file
    MEMORY_SET_TITLE();
    MEMORY_REFRESH();
    MEMORY_NOTIFY_TILE();
}

// After an undo restored a sheet of another size: the drawing area, the /Size mark and the
// title follow, and a tile that no longer lies inside the sheet goes to the top-left cell.
static void follow_restored_size() {
    Canvas& s = memory.sheet;
    Canvas* t = s.child;
    request_area_size();
    MEMORY_MARK_SIZE(s.width);
    MEMORY_SET_TITLE();
    if (t && (t->x < 0 || t->y < 0 || t->x + t->width > s.width || t->y + t->height > s.height)) {
        t->x = 0;
        t->y = 0;
        t->tile_index = 0;
        EDITOR_SET_TITLE();
    }
}

void MEMORY_EDIT_UNDO(gpointer, guint, GtkWidget*) {
    Canvas& s = memory.sheet;
    const int old_w = s.width, old_h = s.height;
    if (UNDO_POP(&s, &memory.undo) && (s.width != old_w || s.height != old_h)) follow_restored_size();
    MEMORY_REFRESH();
    MEMORY_NOTIFY_TILE();
}

void MEMORY_EDIT_SCALE(gpointer, guint factor, GtkWidget*) {
    MEMORY_PUSH_UNDO();
    MEMORY_SET_MODIFIED(1);
    COMMON_SCALE((int)factor, &memory.sheet);
    MEMORY_REFRESH();
    MEMORY_NOTIFY_TILE();
}

// A new zoom for the sheet; when the view cannot grow, the old zoom and its view stay.
static void apply_zoom(int z) {
    if (!MEMORY_RESIZE_VIEW(z)) return;
    MEMORY_REFRESH();
    request_area_size();
}

void MEMORY_ZOOM_SET(gpointer, guint action, GtkWidget*) {
    const int z = (int)action;
    if (z == memory.sheet.zoom || z < 1 || z > 4) return;
    apply_zoom(z);
}

void MEMORY_ZOOM_STEP(gpointer, guint action, GtkWidget*) {
    int z = memory.sheet.zoom + (int)action;  // the Decrease action is the unsigned image of -1
    if (z < 1) z = 1;
    if (z > 4) z = 4;
    apply_zoom(z);
}

// Gives the sheet size x size pixels and a view to match. The view is allocated first, so
// that when either allocation fails the sheet keeps its old pixels, view and size together.
static int resize_sheet(int size) {
    Canvas& s = memory.sheet;
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_VIEW_BYTES(size, size, s.zoom));
    if (!view) return COMMON_FAIL("MEMORY_SET_SIZE: Out of memory error.\n");
    COMMON_RESIZE_DATA(size, size, shared.background, &s);
    if (s.width != size || s.height != size) {  // COMMON_RESIZE_DATA has said why
        free(view);
        return 0;
    }
    free(s.view);
    s.view = view;
    return 1;
}

void MEMORY_SET_SIZE(gpointer, guint action, GtkWidget* item) {
    if (marking_size || radio_losing_mark(item)) return;
    Canvas& s = memory.sheet;
    const int size = (int)action;
    if (size == s.width && size == s.height) return;
    const Canvas* t = s.child;
    const bool too_small = t && (size < t->width || size < t->height);
    if (too_small || !resize_sheet(size)) {
        // Refused (silently when the tile would not fit): the current size is marked again.
        MEMORY_MARK_SIZE(s.width);
        return;
    }
    COMMON_SELECT_TILE(0, 0, &s);
    EDITOR_SET_TITLE();
    MEMORY_REFRESH();
    request_area_size();
    MEMORY_NOTIFY_TILE();
    modified = 1;
    MEMORY_SET_TITLE();
}

void MEMORY_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item) {
    if (radio_losing_mark(item)) return;
    const int mode = (int)action;
    if (mode == memory.sheet.view_mode) return;
    memory.sheet.view_mode = mode;
    MEMORY_REFRESH();
    MEMORY_SET_TITLE();
}

void MEMORY_SET_GRID_SIZE(gpointer, guint action, GtkWidget* item) {
    if (radio_losing_mark(item)) return;
    const int g = (int)action;
    if (g == memory.grid_w && g == memory.grid_h) return;
    memory.grid_w = g;
    memory.grid_h = g;
    EDITOR_SET_TITLE();
    EDITOR_REFRESH();  // the editor draws the sheet's grid over the tile
    MEMORY_REFRESH();
    TILED_REFRESH();
    MEMORY_SET_TITLE();
}

// Toggle handlers flip their flag on every activation without reading the item: start-up
// clears a stored 1 and activates the item to have the handler do its work.
void MEMORY_TOGGLE_SNAP(gpointer, guint, GtkWidget*) {
    if (shared.snap_to_grid == 1) {
        shared.snap_to_grid = 0;
    } else {
        shared.snap_to_grid = 1;
        COMMON_RESELECT_TILE(&memory.sheet);
        MEMORY_REFRESH();
        MEMORY_NOTIFY_TILE();
    }
    EDITOR_SET_TITLE();
}

void MEMORY_TOGGLE_GRID(gpointer, guint, GtkWidget*) {
    memory.show_grid = memory.show_grid == 0 ? 1 : 0;
    EDITOR_REFRESH();
    MEMORY_REFRESH();
}

void MEMORY_TOGGLE_REAL_TIME(gpointer, guint, GtkWidget*) { memory.real_time = memory.real_time == 0 ? 1 : 0; }

// Shows or hides a window; when hiding, its place is kept for the next showing and for
// the configuration file.
static void toggle_window(GtkWidget* window, int32_t* shown, int32_t* origin) {
    if (!window) return;
    if (*shown == 1) {
        gtk_window_get_position(GTK_WINDOW(window), &origin[0], &origin[1]);
        *shown = 0;
        gtk_widget_hide(window);
    } else {
        *shown = 1;
        gtk_widget_show_all(window);
    }
}

void MEMORY_TOGGLE_WINDOW(gpointer, guint action, GtkWidget*) {
    if (action == 0) {
        toggle_window(tiled.window, &tiled.shown, window_places.tiled_origin);
        if (tiled.shown == 1) TILED_REFRESH();
    } else if (action == 1) {
        toggle_window(palette.window, &palette.shown, window_places.palette_origin);
    }
}
