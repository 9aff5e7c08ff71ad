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
#include "document/document.h"
#include "memory/memory.h"
#include "memory/memory_state.h"

// Set while MEMORY_MARK_SIZE moves the /Size mark, so that the radio handler it sets off
// leaves the sheet alone.
static int marking_size = 0;

// The /Size item for width, or null for a width the menu does not list.
static GtkWidget* size_item(int width) {
    return MENU_SIZE_ITEM(memory.item_factory, width, SHEET_SIZES, G_N_ELEMENTS(SHEET_SIZES));
}

// The sides of the /View/Grid Size items.
static const int GRID_SIZES[] = {8, 16, 32, 64, 128};

void MEMORY_MARK_GRID_SIZE() {
    char path[48];
    for (int side : GRID_SIZES) {
        snprintf(path, sizeof path, "/View/Grid Size/%dx%d", side, side);
        GtkWidget* item = memory.item_factory ? gtk_item_factory_get_widget(memory.item_factory, path) : nullptr;
        if (!item) continue;
        const bool in_use = side == document.grid_w && side == document.grid_h;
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
static void new_sheet() { CHANGE_NOTIFY(DOCUMENT_NEW_SHEET()); }

void MEMORY_FILE_NEW(gpointer, guint, GtkWidget*) { DIALOG_ASK_DISCARD(new_sheet); }

void MEMORY_EDIT_UNDO(gpointer, guint, GtkWidget*) { MEMORY_STEP_HISTORY(0); }

void MEMORY_EDIT_REDO(gpointer, guint, GtkWidget*) { MEMORY_STEP_HISTORY(1); }

void MEMORY_EDIT_SCALE(gpointer, guint factor, GtkWidget*) { CHANGE_NOTIFY(DOCUMENT_SCALE_SHEET((int)factor)); }

// A new zoom for the sheet; when the view cannot grow, the old zoom and its view stay.
static void apply_zoom(int z) {
    if (!DOCUMENT_RESIZE_VIEW(DOCUMENT_SHEET(), z)) return;
    MEMORY_REFRESH();
    MEMORY_REQUEST_SIZE();
}

void MEMORY_ZOOM_SET(gpointer, guint action, GtkWidget*) {
    const int z = (int)action;
    if (z == document.sheet.zoom || z < MEMORY_ZOOM_MIN || z > MEMORY_ZOOM_MAX) return;
    apply_zoom(z);
}

void MEMORY_ZOOM_STEP(gpointer, guint action, GtkWidget*) {
    int z = document.sheet.zoom + (int)action;  // the Decrease action is the unsigned image of -1
    if (z < MEMORY_ZOOM_MIN) z = MEMORY_ZOOM_MIN;
    if (z > MEMORY_ZOOM_MAX) z = MEMORY_ZOOM_MAX;
    apply_zoom(z);
}

void MEMORY_SET_SIZE(gpointer, guint action, GtkWidget* item) {
    if (marking_size || MENU_RADIO_LOSING_MARK(item)) return;
    const int size = (int)action;
    if (size == document.sheet.width && size == document.sheet.height) return;
    const unsigned changes = DOCUMENT_SET_SHEET_SIZE(size);
    // Refused (silently when the tile would not fit): the current size is marked again.
    if (!changes) MEMORY_MARK_SIZE(document.sheet.width);
    CHANGE_NOTIFY(changes);
}

void MEMORY_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item) {
    if (MENU_RADIO_LOSING_MARK(item)) return;
    const int mode = (int)action;
    if (mode == document.sheet.view_mode) return;
    DOCUMENT_SHEET()->view_mode = mode;
    MEMORY_REFRESH();
    MEMORY_SET_TITLE();
}

void MEMORY_SET_GRID_SIZE(gpointer, guint action, GtkWidget* item) {
    if (MENU_RADIO_LOSING_MARK(item)) return;
    const int g = (int)action;
    CHANGE_NOTIFY(DOCUMENT_SET_GRID(g, g));
}

// Toggle handlers flip their flag on every activation without reading the item: start-up
// clears a stored 1 and activates the item to have the handler do its work.
void MEMORY_TOGGLE_SNAP(gpointer, guint, GtkWidget*) { CHANGE_NOTIFY(DOCUMENT_SET_SNAP(shared.snap_to_grid == 1 ? 0 : 1)); }

void MEMORY_TOGGLE_GRID(gpointer, guint, GtkWidget*) {
    memory.show_grid = memory.show_grid == 0 ? 1 : 0;
    CHANGE_NOTIFY(CHANGE_GRID);
}

void MEMORY_TOGGLE_REAL_TIME(gpointer, guint, GtkWidget*) { memory.real_time = memory.real_time == 0 ? 1 : 0; }

// Set while MEMORY_MARK_WINDOWS moves the /Windows marks, so that the toggles it sets off
// leave the windows alone.
static int marking_windows = 0;

void MEMORY_TOGGLE_WINDOW(gpointer, guint action, GtkWidget*) {
    if (marking_windows) return;
    if (action == MEMORY_WINDOW_TILED) CHANGE_TOGGLE_WINDOW(PLACE_TILED);
    else if (action == MEMORY_WINDOW_PALETTE) CHANGE_TOGGLE_WINDOW(PLACE_PALETTE);
}

// Marks a check item without running its command.
static void mark_window_item(const char* path, int shown) {
    GtkWidget* item = memory.item_factory ? gtk_item_factory_get_widget(memory.item_factory, path) : nullptr;
    if (!item || (GTK_CHECK_MENU_ITEM(item)->active ? 1 : 0) == (shown ? 1 : 0)) return;
    marking_windows = 1;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), shown ? TRUE : FALSE);
    marking_windows = 0;
}

void MEMORY_MARK_WINDOWS(int tiled_shown, int palette_shown) {
    mark_window_item("/Windows/Tiled View", tiled_shown);
    mark_window_item("/Windows/Palette", palette_shown);
}

void MEMORY_MARK_MENUS() {
    MENU_APPLY_TOGGLE(&memory.real_time, memory.item_factory, "/View/Updated in Real-Time");
    MENU_APPLY_TOGGLE(&shared.snap_to_grid, memory.item_factory, "/View/Snap to Grid");
    MENU_APPLY_TOGGLE(&memory.show_grid, memory.item_factory, "/View/Show Grid");
    MENU_MARK(size_item(document.sheet.width));
    MENU_APPLY_VIEW_MODE(document.sheet.view_mode, memory.item_factory);
    MEMORY_MARK_GRID_SIZE();
}

void MEMORY_PRIME_DIALOGS() {
    MENU_PRIME_DIALOGS(document.sheet_file.folder, memory.save_dialog, memory.open_dialog);
}
