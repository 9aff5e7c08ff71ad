// Painting in the Tiled View: the pointer and keys drive the tool table (tools/tools.h) on
// the tile in the unbounded plane of the repeated tile. A view point stands for plane
// point (vx / zoom, vy / zoom); strokes and shapes are drawn between plane points and each
// painted point is taken modulo the tile's size, so that what crosses a copy's edge wraps
// around into the tile. The marker and the rubber bands show in every copy. What an edit
// means for the other windows is decided by the change notice, as for the Editor's strokes.
// In map mode the pointer goes to tiled_map.cpp, and the marker shows in the cells that show
// the tile under the pointer.
#include <gdk/gdkkeysyms.h>

#include <cstring>

#include "app/change.h"
#include "app/view_area.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "ops/draw.h"
#include "ops/flood.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

static const TilePoint NO_POINT = {-1, -1};

static const Canvas& tile() { return document.tile; }

static bool has_buffers() {
    return tiled.canvas.view && tile().data && tile().view && tile().width > 0 &&
           tile().height > 0;
}

static bool on_canvas(TilePoint p) {
    return p.x >= 0 && p.y >= 0 && p.x < tiled.canvas.width && p.y < tiled.canvas.height;
}

static bool same(TilePoint a, TilePoint b) { return a.x == b.x && a.y == b.y; }

static bool is_shift(guint key) { return key == GDK_Shift_L || key == GDK_Shift_R; }
static bool is_control(guint key) { return key == GDK_Control_L || key == GDK_Control_R; }

// Calls f(x, y) for the tiled-canvas pixel of every copy of tile pixel t, within the canvas.
// In map mode t is a plane point, and its copies are the same pixel in every cell that shows
// the same tile.
template <class F>
static void each_copy(TilePoint t, F f) {
    const int w = tile().width, h = tile().height;
    if (tiled.map_mode == 1) {
        const TileMap& map = tiled.map;
        const MapPoint at = TILE_MAP_LOCATE(t.x, t.y, &map);
        for (int row = 0; row < map.rows; row++)
            for (int column = 0; column < map.columns; column++) {
                const int x = column * map.tile_w + at.x, y = row * map.tile_h + at.y;
                if (map.cells[row * map.columns + column] == at.tile && x < tiled.canvas.width && y < tiled.canvas.height)
                    f(x, y);
            }
        return;
    }
    for (int y = t.y; y < tiled.canvas.height; y += h)
        for (int x = t.x; x < tiled.canvas.width; x += w) f(x, y);
}

// Whether the active tool shows a rubber band while the pointer moves without a button.
static bool band_active() { return TOOL_BAND_ACTIVE(tiled.shift_held); }

// Whether the marker shows under the pointer: always without a button; with one held only for
// the tools whose drag shows it in the Editor too (Fill, Pick), not over a pen or blur stroke.
static bool marker_wanted() {
    const int tool = tools.tool;
    return !tiled.button_down || tool == FILL || tool == PICK;
}

// ---- The marker: the foreground colour shown at a tile pixel in every copy.

// Queues the view block of tiled-canvas pixel (x, y) for drawing.
static void queue_block(int x, int y) {
    const int z = tiled.canvas.zoom;
    VIEW_AREA_QUEUE(tiled.drawing_area, x * z, y * z, z, z);
}

static void hide_marker() {
    if (!TOOL_VALID(tiled.marker)) return;
    each_copy(tiled.marker, [](int x, int y) {
        COMMON_RENDER_VIEW_PIXEL(x, y, &tiled.canvas);
        queue_block(x, y);
    });
    tiled.marker = NO_POINT;
}

// The tiled canvas shows the tile's own pixels: the marker is the foreground put into the
// tile pixel (in this view's channels) while its copies are rendered, then taken out again.
static void show_marker(TilePoint t) {
    // In map mode the pixel the view renders there: the sheet's, or the Editor's tile's.
    uint8_t* pixel = tiled.map_mode == 1 ? TILED_MAP_SOURCE_PIXEL(t)
                                          : DOCUMENT_TILE()->data + ((size_t)t.y * tile().width + t.x) * 4;
    if (!pixel) return;
    uint8_t saved[4];
    memcpy(saved, pixel, 4);
    const ChannelSpan span = COMMON_VIEW_CHANNELS(tiled.canvas.view_mode);
    for (int c = span.first; c < span.end; c++) pixel[c] = shared.foreground[c];
    each_copy(t, [](int x, int y) {
        COMMON_RENDER_VIEW_PIXEL(x, y, &tiled.canvas);
        queue_block(x, y);
    });
    memcpy(pixel, saved, 4);
    tiled.marker = t;
}

// After a tool step: the marker moved to the pointer, or the rubber band the step drew into
// every copy shown. A step's painted pixels were queued by the change notice.
static void show_feedback(bool band_shown) {
    if (band_shown) {
        if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
        return;
    }
    hide_marker();
    if (marker_wanted() && on_canvas(tiled.pointer))
        show_marker(tiled.map_mode == 1 ? tiled.pointer : TOOL_WRAP_POINT(tiled.pointer, &tile()));
}

// A clean view, without marker or band, here and in the Editor.
static void clear_marks() {
    COMMON_RENDER_VIEW(&tiled.canvas);
    tiled.marker = NO_POINT;
    if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
}

// ---- The target.

TilePoint TILED_MAP_POINT(double px, double py) { return TOOL_MAP_POINT(px, py, tiled.canvas.zoom); }

// The plane point under a point of the drawing area, which shows the view from its scroll
// position on.
static TilePoint pointer_at(double x, double y) {
    if (tiled.drawing_area) VIEW_AREA_TO_VIEW(tiled.drawing_area, &x, &y);
    return TILED_MAP_POINT(x, y);
}

void TILED_PLOT(int x, int y, const uint8_t* colour, Canvas* tile) {
    COMMON_PLOT_WRAP(x, y, colour, tile);
    // The pixel modes end there; a view mode (a rubber band) shows in every copy here too.
    // The tools draw their bands with PLOT_VIEW_BLOCK only: an invert mode would invert a
    // block once per point that lands on it.
    if (!(COMMON_GET_PLOT_MODE() & PLOT_VIEW_PIXEL) || !tiled.canvas.view || tile->width < 1 || tile->height < 1)
        return;
    const TilePoint t = TOOL_WRAP_POINT(TilePoint{x, y}, tile);
    each_copy(t, [colour](int cx, int cy) { COMMON_PLOT(cx, cy, colour, &tiled.canvas); });
}

ToolTarget TILED_TARGET() {
    return ToolTarget{DOCUMENT_TILE(),  TILED_PLOT,         COMMON_FLOOD_FILL_WRAP, 1,
                      tiled.shift_held, tiled.control_held, &tiled.stroke,          CHANGE_NOTIFY};
}

// ---- GTK handlers.

// Shift and Control from a pointer event's modifier state.
static void follow_modifiers(guint state) {
    tiled.shift_held = state & GDK_SHIFT_MASK ? 1 : 0;
    tiled.control_held = state & GDK_CONTROL_MASK ? 1 : 0;
}

gboolean TILED_BUTTON_PRESS(GtkWidget*, GdkEventButton* event) {
    // A double or triple click comes again after its single presses: acting on it would paint
    // or commit a second time for the same press.
    if (!event || event->type != GDK_BUTTON_PRESS) return FALSE;
    follow_modifiers(event->state);
    tiled.button_down = 1;
    tiled.stroke.background = event->button == 3 ? 1 : 0;
    if (!has_buffers()) return FALSE;
    const TilePoint p = pointer_at(event->x, event->y);
    if (!on_canvas(p)) return FALSE;
    tiled.pointer = p;
    if (tiled.map_mode == 1) TILED_MAP_PRESS(p, (int)event->button);
    else TOOL_PRESS(p, TILED_TARGET());
    show_feedback(false);
    return FALSE;
}

gboolean TILED_BUTTON_RELEASE(GtkWidget*, GdkEventButton* event) {
    tiled.button_down = 0;
    if (!event || !has_buffers()) return FALSE;
    follow_modifiers(event->state);
    if (tiled.map_mode == 1) {
        TILED_MAP_RELEASE(pointer_at(event->x, event->y));
        show_feedback(false);
        return FALSE;
    }
    const bool shaping = tiled.stroke.shaping;
    TOOL_RELEASE(pointer_at(event->x, event->y), TILED_TARGET());
    if (shaping) clear_marks();  // the rubber band of the drag goes from every copy
    show_feedback(false);
    return FALSE;
}

gboolean TILED_MOTION(GtkWidget*, GdkEventMotion* event) {
    if (!event || !has_buffers()) return FALSE;
    follow_modifiers(event->state);
    const TilePoint p = pointer_at(event->x, event->y);
    if (!on_canvas(p) || same(p, tiled.pointer)) return FALSE;
    const TilePoint previous_cell = on_canvas(tiled.pointer) ? TOOL_WRAP_POINT(tiled.pointer, &tile()) : NO_POINT;
    tiled.pointer = p;
    if (tiled.map_mode == 1) {
        // Each plane point once per visit; a dragged shape shows its band until the release.
        if (tiled.button_down) TILED_MAP_DRAG(p);
        show_feedback(false);
        return FALSE;
    }
    const TilePoint cell = TOOL_WRAP_POINT(p, &tile());
    // A rubber band: from the anchor without a button, from the press point while a shape is
    // dragged. The previous band goes before the table draws the next one into every copy.
    const bool shaping = tiled.button_down && tiled.stroke.shaping;
    const bool band = shaping || (!tiled.button_down && band_active());
    if (band) clear_marks();
    if (tiled.button_down) {
        // Each tile pixel once per visit, as in the Editor: a pen stroke does not paint the
        // same pixel again, and a blur does not blur it twice over. A shape follows every
        // point of the plane.
        if (shaping || !same(cell, previous_cell)) TOOL_DRAG(p, TILED_TARGET());
    } else {
        TOOL_HOVER(p, TILED_TARGET());
    }
    show_feedback(band);
    return FALSE;
}

gboolean TILED_LEAVE(GtkWidget*, GdkEventCrossing*) {
    if (!has_buffers()) return FALSE;
    // The Editor showed the marker and band at the tile pixel too: they go there as well.
    TOOL_LEAVE(TILED_TARGET());
    tiled.pointer = NO_POINT;
    clear_marks();
    return FALSE;
}

gboolean TILED_KEY_PRESS(GtkWidget*, GdkEventKey* event) {
    if (!event) return FALSE;
    if (is_control(event->keyval)) tiled.control_held = 1;
    if (!is_shift(event->keyval)) return FALSE;
    tiled.shift_held = 1;
    if (tiled.map_mode == 1 || !has_buffers() || !on_canvas(tiled.pointer) || tiled.button_down || !band_active())
        return FALSE;
    clear_marks();
    // With a band active, the hover draws it, into every copy and into the Editor.
    TOOL_HOVER(tiled.pointer, TILED_TARGET());
    return FALSE;
}

gboolean TILED_KEY_RELEASE(GtkWidget*, GdkEventKey* event) {
    if (!event) return FALSE;
    if (is_control(event->keyval)) tiled.control_held = 0;
    if (!is_shift(event->keyval)) return FALSE;
    const bool was_held = tiled.shift_held;
    tiled.shift_held = 0;
    if (!was_held || !has_buffers() || tiled.map_mode == 1) return FALSE;
    // A band drawn while Shift was held goes, here and in the Editor; the marker comes back.
    TOOL_CLEAR_BAND(TILED_TARGET());
    clear_marks();
    show_feedback(false);
    return FALSE;
}
