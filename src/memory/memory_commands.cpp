// The Memory window's commands and input. Commands whose behaviour has not been built yet
// do nothing; they are listed here so that the menu is complete.
#include "memory/memory_commands.h"

#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "memory/memory.h"
#include "palette/palette.h"
#include "prefs/prefs_apply.h"
#include "tiled/tiled.h"

// The tile was chosen again or the sheet changed: the editor and the Tiled View follow.
static void notify_tile() {
    COMMON_COPY_TILE_OUT(&memory.sheet);
    EDITOR_REFRESH();
    TILED_REFRESH();
}

void MEMORY_FILE_NEW(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_OPEN(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_SAVE(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_SAVE_AS(gpointer, guint, GtkWidget*) {}
void MEMORY_FILE_REVERT(gpointer, guint, GtkWidget*) {}
void MEMORY_EDIT_UNDO(gpointer, guint, GtkWidget*) {}
void MEMORY_EDIT_SCALE(gpointer, guint, GtkWidget*) {}
void MEMORY_ZOOM_STEP(gpointer, guint, GtkWidget*) {}
void MEMORY_ZOOM_SET(gpointer, guint, GtkWidget*) {}
void MEMORY_SET_SIZE(gpointer, guint, GtkWidget*) {}
void MEMORY_SET_VIEW_MODE(gpointer, guint, GtkWidget*) {}
void MEMORY_SET_GRID_SIZE(gpointer, guint, GtkWidget*) {}

// Toggle handlers flip their flag on every activation without reading the item: start-up
// clears a stored 1 and activates the item to have the handler do its work.
void MEMORY_TOGGLE_SNAP(gpointer, guint, GtkWidget*) {
    if (shared.snap_to_grid == 1) {
        shared.snap_to_grid = 0;
    } else {
        shared.snap_to_grid = 1;
        COMMON_RESELECT_TILE(&memory.sheet);
        MEMORY_REFRESH();
        notify_tile();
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
        gtk_window_move(GTK_WINDOW(window), origin[0], origin[1]);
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

void MEMORY_SAVE_OK(GtkWidget*) {}
void MEMORY_SAVE_CANCEL(GtkWidget*) {}
void MEMORY_OPEN_OK(GtkWidget*) {}
void MEMORY_OPEN_CANCEL(GtkWidget*) {}

gboolean MEMORY_BUTTON_PRESS(GtkWidget*, GdkEventButton*) { return FALSE; }
gboolean MEMORY_BUTTON_RELEASE(GtkWidget*, GdkEventButton*) { return FALSE; }
gboolean MEMORY_MOTION(GtkWidget*, GdkEventMotion*) { return FALSE; }
gboolean MEMORY_KEY_PRESS(GtkWidget*, GdkEventKey*) { return FALSE; }
