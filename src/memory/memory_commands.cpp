// The Memory window's menu commands other than the file ones (memory_files.cpp): new sheet,
// undo, scale, zoom, size, view mode, grid, the real-time flag and the window toggles.
#include "memory/memory_commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/change.h"
#include "app/dialogs.h"
#include "app/menu.h"
#include "canvas/alloc.h"
#include "canvas/limits.h"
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

// The /Size item for width, or null for a width the menu does not list.
static GtkWidget* size_item(int width) {
    return MENU_SIZE_ITEM(memory.item_factory, width, SHEET_SIZES, G_N_ELEMENTS(SHEET_SIZES));
}

int MEMORY_PUSH_UNDO() {
    const UndoEntry* newest = memory.undo.head;
    UNDO_PUSH(&memory.sheet, &memory.undo);
    return memory.undo.head != newest;
}

// The sides of the /View/Grid Size items.
static const int GRID_SIZES[] = {8, 16, 32, 64, 128};

void MEMORY_MARK_GRID_SIZE() {
    char path[48];
    for (int side : GRID_SIZES) {
        snprintf(path, sizeof path, "/View/Grid Size/%dx%d", side, side);
        GtkWidget* item = memory.item_factory ? gtk_item_factory_get_widget(memory.item_factory, path) : nullptr;
        if (!item) continue;
        const bool in_use = side == memory.grid_w && side == memory.grid_h;
        // A radio item cannot be unmarked through its group, so a grid no item names (a
        // hand-edited file) takes the mark off every item directly.
        if (in_use) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        else if (GTK_CHECK_MENU_ITEM(item)->active) {
            GTK_CHECK_MENU_ITEM(item)->active = FALSE;
            gtk_widget_queue_draw(item);
        }
    }
}

void MEMORY_MARK_SIZE(int width) {
    GtkWidget* item = size_item(width);
    if (!item) item = size_item(LARGEST_SHEET);
    if (!item) return;
    marking_size = 1;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    marking_size = 0;
}

// New once the discard question (when asked) is answered OK.
static void new_sheet() {
    MEMORY_PUSH_UNDO();
    UNDO_MARK(&memory.undo, MEMORY_STEP_REPLACES_SHEET);
    if (memory.sheet.data) {
        // The view mode decides which channels are painted: RGB keeps alpha, Alpha keeps colour.
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_FILL(shared.background, &memory.sheet);
    }
    memory.has_file = 0;
    memory.save_direct = 0;  // file_path keeps its text but is no longer the sheet's file
    CHANGE_NOTIFY(CHANGE_SHEET_PIXELS | CHANGE_MODIFIED | CHANGE_SHEET_STATUS | CHANGE_SHEET_REPLACED);
}

void MEMORY_FILE_NEW(gpointer, guint, GtkWidget*) { DIALOG_ASK_DISCARD(new_sheet); }

// After an undo restored a sheet of another size: the /Size mark follows, and a tile that no
// longer lies inside the sheet goes to the top-left cell. The changes this makes.
static unsigned follow_restored_size() {
    Canvas& s = memory.sheet;
    Canvas* t = s.child;
    MEMORY_MARK_SIZE(s.width);
    if (!t || (t->x >= 0 && t->y >= 0 && t->x + t->width <= s.width && t->y + t->height <= s.height))
        return CHANGE_SHEET_SIZE;
    t->x = 0;
    t->y = 0;
    t->tile_index = 0;
    return CHANGE_SHEET_SIZE | CHANGE_TILE_PLACE;
}

// One step back (Undo) or forward (Redo) through the sheet's history. A step taken changes
// the sheet: it is marked modified, and the Editor's states no longer fit it: across a
// replaced sheet they are dropped, otherwise what the Editor could redo is.
static void step_sheet(bool redo) {
    Canvas& s = memory.sheet;
    const int old_w = s.width, old_h = s.height;
    unsigned changes = CHANGE_SHEET_PIXELS;  // rendered again even when nothing was taken back
    const int stepped = redo ? UNDO_REDO(&s, &memory.undo) : UNDO_POP(&s, &memory.undo);
    if (stepped) {
        // The entry that crossed the step: the newest redo entry after Undo, the newest
        // snapshot after Redo.
        const UndoEntry* step = redo ? memory.undo.head : memory.undo.redo;
        changes |= CHANGE_MODIFIED | CHANGE_UNDO_STEP;
        if (step && step->mark == MEMORY_STEP_REPLACES_SHEET) changes |= CHANGE_SHEET_REPLACED;
        else UNDO_CLEAR_REDO(&editor.undo);
        if (s.width != old_w || s.height != old_h) changes |= follow_restored_size();
    }
    CHANGE_NOTIFY(changes);
}

void MEMORY_EDIT_UNDO(gpointer, guint, GtkWidget*) { step_sheet(false); }

void MEMORY_EDIT_REDO(gpointer, guint, GtkWidget*) { step_sheet(true); }

void MEMORY_EDIT_SCALE(gpointer, guint factor, GtkWidget*) {
    MEMORY_PUSH_UNDO();
    COMMON_SCALE((int)factor, &memory.sheet);
    CHANGE_NOTIFY(CHANGE_SHEET_PIXELS | CHANGE_MODIFIED);
}

// A new zoom for the sheet; when the view cannot grow, the old zoom and its view stay.
static void apply_zoom(int z) {
    if (!MEMORY_RESIZE_VIEW(z)) return;
    MEMORY_REFRESH();
    MEMORY_REQUEST_SIZE();
}

void MEMORY_ZOOM_SET(gpointer, guint action, GtkWidget*) {
    const int z = (int)action;
    if (z == memory.sheet.zoom || z < MEMORY_ZOOM_MIN || z > MEMORY_ZOOM_MAX) return;
    apply_zoom(z);
}

void MEMORY_ZOOM_STEP(gpointer, guint action, GtkWidget*) {
    int z = memory.sheet.zoom + (int)action;  // the Decrease action is the unsigned image of -1
    if (z < MEMORY_ZOOM_MIN) z = MEMORY_ZOOM_MIN;
    if (z > MEMORY_ZOOM_MAX) z = MEMORY_ZOOM_MAX;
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
    if (marking_size || MENU_RADIO_LOSING_MARK(item)) return;
    Canvas& s = memory.sheet;
    const int size = (int)action;
    if (size == s.width && size == s.height) return;
    const Canvas* t = s.child;
    const bool too_small = t && (size < t->width || size < t->height);
    // A smaller sheet is cropped: without a snapshot to undo it the change is refused.
    const bool refused = too_small || !MEMORY_PUSH_UNDO();
    if (refused || !resize_sheet(size)) {
        if (!refused) UNDO_DROP(&memory.undo);
        // Refused (silently when the tile would not fit): the current size is marked again.
        MEMORY_MARK_SIZE(s.width);
        return;
    }
    UNDO_MARK(&memory.undo, MEMORY_STEP_REPLACES_SHEET);
    COMMON_SELECT_TILE(0, 0, &s);
    CHANGE_NOTIFY(CHANGE_SHEET_SIZE | CHANGE_SHEET_PIXELS | CHANGE_TILE_PLACE | CHANGE_MODIFIED |
                  CHANGE_SHEET_REPLACED);
}

void MEMORY_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item) {
    if (MENU_RADIO_LOSING_MARK(item)) return;
    const int mode = (int)action;
    if (mode == memory.sheet.view_mode) return;
    memory.sheet.view_mode = mode;
    MEMORY_REFRESH();
    MEMORY_SET_TITLE();
}

void MEMORY_SET_GRID_SIZE(gpointer, guint action, GtkWidget* item) {
    if (MENU_RADIO_LOSING_MARK(item)) return;
    const int g = (int)action;
    if (g == memory.grid_w && g == memory.grid_h) return;
    memory.grid_w = g;
    memory.grid_h = g;
    CHANGE_NOTIFY(CHANGE_GRID | CHANGE_SHEET_STATUS);
}

// Toggle handlers flip their flag on every activation without reading the item: start-up
// clears a stored 1 and activates the item to have the handler do its work.
void MEMORY_TOGGLE_SNAP(gpointer, guint, GtkWidget*) {
    if (shared.snap_to_grid == 1) {
        shared.snap_to_grid = 0;
        CHANGE_NOTIFY(CHANGE_EDITOR_STATUS);  // the status shows no tile number now
        return;
    }
    shared.snap_to_grid = 1;
    COMMON_RESELECT_TILE(&memory.sheet);
    CHANGE_NOTIFY(CHANGE_TILE_PLACE);
}

void MEMORY_TOGGLE_GRID(gpointer, guint, GtkWidget*) {
    memory.show_grid = memory.show_grid == 0 ? 1 : 0;
    CHANGE_NOTIFY(CHANGE_GRID);
}

void MEMORY_TOGGLE_REAL_TIME(gpointer, guint, GtkWidget*) { memory.real_time = memory.real_time == 0 ? 1 : 0; }

// Shows or hides a window; when hiding, its place is kept for the next showing and for
// the configuration file.
static void toggle_window(GtkWidget* window, int32_t* shown, PlacedWindow which) {
    if (!window) return;
    if (*shown == 1) {
        int x, y;
        gtk_window_get_position(GTK_WINDOW(window), &x, &y);
        PREFS_KEEP_ORIGIN(which, x, y);
        *shown = 0;
        gtk_widget_hide(window);
    } else {
        *shown = 1;
        gtk_widget_show_all(window);
    }
}

void MEMORY_TOGGLE_WINDOW(gpointer, guint action, GtkWidget*) {
    if (action == MEMORY_WINDOW_TILED) {
        toggle_window(tiled.window, &tiled.shown, PLACE_TILED);
        if (tiled.shown == 1) TILED_REFRESH();
    } else if (action == MEMORY_WINDOW_PALETTE) {
        toggle_window(palette.window, &palette.shown, PLACE_PALETTE);
    }
}
