// The Memory window's pointer and key input: choosing the tile in the sheet. While a button
// is held only the outline moves; the editor and the Tiled View follow at the release.
#include <gdk/gdkkeysyms.h>

#include "app/change.h"
#include "app/view_area.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"
#include "memory/memory_state.h"

void MEMORY_MOVE_TILE_SNAPPED(int px, int py) {
    if (DOCUMENT_MOVE_TILE_SNAPPED(px, py)) MEMORY_SHOW_TILE();  // the outline moves, straight on the screen
}

void MEMORY_MOVE_TILE_FREE(int px, int py) {
    if (DOCUMENT_MOVE_TILE_FREE(px, py)) MEMORY_SHOW_TILE();  // tile_index keeps the last chosen cell
}

static void move_tile_towards(double x, double y) {
    // The area shows the view from its scroll position on; view coordinates of the sheet
    // are truncated toward zero.
    if (memory.area) VIEW_AREA_TO_VIEW(memory.area, &x, &y);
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
    if (!event) return FALSE;
    int dx = 0, dy = 0;
    switch (event->keyval) {
        case GDK_Right: dx = 1; break;
        case GDK_Left: dx = -1; break;
        case GDK_Up: dy = -1; break;
        case GDK_Down: dy = 1; break;
        default: return FALSE;  // every other key goes on to the accelerators
    }
    const unsigned changes = DOCUMENT_MOVE_TILE_BY(dx, dy);
    if (!changes) return FALSE;
    MEMORY_REFRESH();  // the whole view again, which also removes the old outline
    CHANGE_NOTIFY(changes);
    return FALSE;
}
