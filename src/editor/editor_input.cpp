// The Editor window's pointer and key input: each event's modifiers and pointer mapped to a
// tile pixel, and the active tool (tools/tools.h) driven there with the Editor's own target
// and stroke. What an edit means for the sheet and the other views is decided by the change
// notice.
#include <gdk/gdkkeysyms.h>

#include "app/change.h"
#include "app/view_area.h"
#include "document/document.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "ops/flood.h"
#include "tools/tools.h"

static bool has_buffers() { return document.tile.data && document.tile.view; }

static bool inside(int x, int y) {
    return x >= 0 && y >= 0 && x < document.tile.width && y < document.tile.height;
}

static bool is_shift(guint key) { return key == GDK_Shift_L || key == GDK_Shift_R; }
static bool is_control(guint key) { return key == GDK_Control_L || key == GDK_Control_R; }

static bool same(TilePoint a, TilePoint b) { return a.x == b.x && a.y == b.y; }

// The tile pixel under a point of the drawing area, which shows the view from its scroll
// position on.
static TilePoint pointer_at(double x, double y) {
    if (editor.drawing_area) VIEW_AREA_TO_VIEW(editor.drawing_area, &x, &y);
    return TOOL_MAP_POINT(x, y, document.tile.zoom);
}

ToolTarget EDITOR_TARGET() {
    return ToolTarget{DOCUMENT_TILE(),   COMMON_PLOT,         COMMON_FLOOD_FILL, 0,
                      editor.shift_held, editor.control_held, &editor.stroke,    CHANGE_NOTIFY};
}

// ---- GTK handlers: unpack the event, map the pointer to a tile pixel, call the tool.

void EDITOR_FOLLOW_MODIFIERS(guint state) {
    const int shift = state & GDK_SHIFT_MASK ? 1 : 0, control = state & GDK_CONTROL_MASK ? 1 : 0;
    const bool shift_changed = shift != editor.shift_held;
    if (shift_changed && !shift) TOOL_CLEAR_BAND(EDITOR_TARGET());
    editor.shift_held = shift;
    editor.control_held = control;
    if (shift_changed) EDITOR_SET_TITLE();  // the Pen shows as Line while Shift is held
}

gboolean EDITOR_BUTTON_PRESS(GtkWidget*, GdkEventButton* event) {
    // A double or triple click is reported again after its single presses: acting on it
    // would blur or commit a second time for the same press.
    if (!event || event->type != GDK_BUTTON_PRESS) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    editor.button_down = 1;
    editor.stroke.background = event->button == 3 ? 1 : 0;
    if (!has_buffers()) return FALSE;
    const TilePoint p = pointer_at(event->x, event->y);
    if (!inside(p.x, p.y)) return FALSE;
    TOOL_PRESS(p, EDITOR_TARGET());
    EDITOR_SET_LABEL();  // the pixel under the pointer may have changed
    return FALSE;
}

gboolean EDITOR_BUTTON_RELEASE(GtkWidget*, GdkEventButton* event) {
    editor.button_down = 0;
    if (!event || !has_buffers()) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    TOOL_RELEASE(pointer_at(event->x, event->y), EDITOR_TARGET());
    return FALSE;
}

gboolean EDITOR_MOTION(GtkWidget*, GdkEventMotion* event) {
    if (!event || !has_buffers()) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    const TilePoint p = pointer_at(event->x, event->y);
    const bool moved = !same(p, editor.pointer);
    editor.pointer = p;
    const bool in = inside(p.x, p.y);
    // A drag also sees the points outside the tile, so that the line joining the positions
    // of a stroke that leaves and comes back follows the pointer's path.
    if (editor.button_down) TOOL_DRAG(p, EDITOR_TARGET());
    else if (in && !same(p, tools.marker)) TOOL_HOVER(p, EDITOR_TARGET());
    if (moved) EDITOR_SET_LABEL();
    return FALSE;
}

gboolean EDITOR_LEAVE(GtkWidget*, GdkEventCrossing*) {
    if (!has_buffers()) return FALSE;
    TOOL_LEAVE(EDITOR_TARGET());
    editor.pointer = TilePoint{-1, -1};
    EDITOR_SET_LABEL();
    return FALSE;
}

static int key_direction(guint key, int* dx, int* dy) {
    *dx = key == GDK_Right ? 1 : key == GDK_Left ? -1 : 0;
    *dy = key == GDK_Down ? 1 : key == GDK_Up ? -1 : 0;
    return *dx || *dy;
}

gboolean EDITOR_KEY_PRESS(GtkWidget*, GdkEventKey* event) {
    if (!event) return FALSE;
    const guint key = event->keyval;
    int dx, dy;
    // Onto the next tile-sized cell. The views follow even when the cell's number did not
    // change: the origin has moved.
    if (key_direction(key, &dx, &dy)) CHANGE_NOTIFY(DOCUMENT_MOVE_TILE_BY(dx, dy));
    if (is_control(key)) editor.control_held = 1;
    if (!is_shift(key)) return FALSE;
    if (!editor.shift_held) {
        editor.shift_held = 1;
        EDITOR_SET_TITLE();
    }
    if (!has_buffers() || !TOOL_VALID(editor.pointer)) return FALSE;
    if (TOOL_BAND(editor.pointer, EDITOR_TARGET())) CHANGE_NOTIFY(CHANGE_TILE_MARKS);
    return FALSE;
}

gboolean EDITOR_KEY_RELEASE(GtkWidget*, GdkEventKey* event) {
    if (!event) return FALSE;
    if (is_shift(event->keyval) && editor.shift_held) {
        TOOL_CLEAR_BAND(EDITOR_TARGET());
        editor.shift_held = 0;
        EDITOR_SET_TITLE();
    }
    if (is_control(event->keyval)) editor.control_held = 0;
    return FALSE;
}
