// The Memory window's pointer and key input: choosing the tile in the sheet. While a button
// is held only the outline moves; the editor and the Tiled View follow at the release.
#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "app/change.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"

void MEMORY_MOVE_TILE_SNAPPED(int px, int py) {
    Canvas* t = memory.sheet.child;
    if (!t) return;
    const int ox = t->x, oy = t->y;
    COMMON_SELECT_TILE(px, py, &memory.sheet);
    if (t->x == ox && t->y == oy) return;
    MEMORY_SHOW_TILE();  // the outline moves, straight on the screen
}

void MEMORY_FREE_ORIGIN(int px, int py, int zoom, int sheet_w, int sheet_h, int tile_w, int tile_h,
                        int* nx, int* ny) {
    if (zoom < 1) zoom = 1;
    // Integer division truncates toward zero, also for a pointer left of or above the area.
    int x = px / zoom - tile_w / 2, y = py / zoom - tile_h / 2;
    x = std::min(std::max(x, 0), sheet_w - tile_w);
    y = std::min(std::max(y, 0), sheet_h - tile_h);
    // A sheet smaller than the tile holds the tile's top-left part.
    *nx = std::max(x, 0);
    *ny = std::max(y, 0);
}

void MEMORY_MOVE_TILE_FREE(int px, int py) {
    const Canvas& s = memory.sheet;
    Canvas* t = s.child;
    if (!t) return;
    int nx, ny;
    MEMORY_FREE_ORIGIN(px, py, s.zoom, s.width, s.height, t->width, t->height, &nx, &ny);
    if (nx == t->x && ny == t->y) return;
    t->x = nx;
    t->y = ny;
    MEMORY_SHOW_TILE();  // tile_index keeps the last chosen cell
}

static void move_tile_towards(double x, double y) {
    // Pointer coordinates are view coordinates of the sheet, truncated toward zero.
    if (shared.snap_to_grid == 1) MEMORY_MOVE_TILE_SNAPPED((int)x, (int)y);
    else MEMORY_MOVE_TILE_FREE((int)x, (int)y);
}

gboolean MEMORY_BUTTON_PRESS(GtkWidget*, GdkEventButton* event) {
    memory.dragging = 1;
    move_tile_towards(event->x, event->y);
    return FALSE;
}

gboolean MEMORY_MOTION(GtkWidget*, GdkEventMotion* event) {
    if (memory.dragging == 1) move_tile_towards(event->x, event->y);
    return FALSE;
}

gboolean MEMORY_BUTTON_RELEASE(GtkWidget*, GdkEventButton*) {
    memory.dragging = 0;
    // The outline followed the drag; the Editor and the Tiled View follow now.
    CHANGE_NOTIFY(CHANGE_TILE_PLACE);
    return FALSE;
}

gboolean MEMORY_KEY_PRESS(GtkWidget*, GdkEventKey* event) {
    const Canvas& s = memory.sheet;
    Canvas* t = s.child;
    if (!t || !event) return FALSE;
    const int ox = t->x, oy = t->y, tw = t->width, th = t->height;
    switch (event->keyval) {
        case GDK_Right:
            if (ox >= s.width - tw) return FALSE;
            t->x = ox + tw;
            break;
        case GDK_Left:
            if (ox < tw) return FALSE;
            t->x = ox - tw;
            break;
        case GDK_Up:
            if (oy < th) return FALSE;
            t->y = oy - th;
            break;
        case GDK_Down:
            if (oy >= s.height - th) return FALSE;
            t->y = oy + th;
            break;
        default:
            return FALSE;  // every other key goes on to the accelerators
    }
    if (!COMMON_RESELECT_TILE(&memory.sheet)) {
        // Only a snapped tile already on that cell is left alone; keep origin and index agreeing.
        t->x = ox;
        t->y = oy;
        return FALSE;
    }
    MEMORY_REFRESH();  // the whole view again, which also removes the old outline
    CHANGE_NOTIFY(CHANGE_TILE_PLACE);
    return FALSE;
}
