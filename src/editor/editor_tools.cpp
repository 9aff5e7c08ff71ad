// The Editor window's pointer and key input: the eight tools (pen, the two point blurs, fill,
// pick, line, rectangle, circle), their hover marker and rubber-band previews, the live and
// full updates of the sheet and the Tiled View, and the arrow keys that move the tile.
#include <gdk/gdkkeysyms.h>

#include <cstring>

#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_tools.h"
#include "memory/memory.h"
#include "ops/draw.h"
#include "ops/filter.h"
#include "ops/flood.h"
#include "palette/palette.h"
#include "tiled/tiled.h"

// Far enough outside any tile (1024 at most) and any screen, small enough that the
// shapes drawn from such a point stay cheap and their arithmetic cannot overflow.
static const double FAR_POINT = 1 << 20;

static Canvas* tile() { return &editor.canvas; }

static bool has_buffers() { return editor.canvas.data && editor.canvas.view; }

static bool inside(int x, int y) {
    return x >= 0 && y >= 0 && x < editor.canvas.width && y < editor.canvas.height;
}

static GtkWidget* area(GtkWidget* widget) { return widget ? widget : editor.drawing_area; }

static void queue_draw() {
    if (editor.drawing_area) gtk_widget_queue_draw(editor.drawing_area);
}

static bool is_shift(guint key) { return key == GDK_Shift_L || key == GDK_Shift_R; }
static bool is_control(guint key) { return key == GDK_Control_L || key == GDK_Control_R; }

// The true pixel shown again in its block, which also takes a marker away.
static void refresh_cell(int x, int y, GtkWidget* widget) {
    COMMON_RENDER_VIEW_PIXEL(x, y, tile());
    EDITOR_DRAW_GRID();
    EDITOR_BLIT(x, y, 1, 1, widget);
}

// During a stroke: the Tiled View and the sheet take the dab only while their own flag is set.
static void live_update() {
    if (tiled.real_time == 1) TILED_REFRESH();
    if (memory.real_time == 1) {
        COMMON_COPY_TILE_IN(tile());
        MEMORY_SHOW_TILE();
    }
}

static void full_update() {
    COMMON_COPY_TILE_IN(tile());
    EDITOR_REFRESH();
    MEMORY_SHOW_TILE();
    TILED_REFRESH();
}

// The three shapes from p to q in the current plot mode and the active colour. A line with
// Control held keeps to the axis with the larger extent (a tie goes vertical).
static void draw_line(TilePoint p, TilePoint q) {
    int x1 = q.x, y1 = q.y;
    if (editor.control_held) {
        const int dx = q.x > p.x ? q.x - p.x : p.x - q.x, dy = q.y > p.y ? q.y - p.y : p.y - q.y;
        if (dx > dy) y1 = p.y;
        else x1 = p.x;
    }
    COMMON_DRAW_LINE(p.x, p.y, x1, y1, EDITOR_ACTIVE_COLOUR(), tile());
}

static void draw_rect(TilePoint p, TilePoint q) {
    COMMON_DRAW_RECT(p.x, p.y, q.x, q.y, EDITOR_ACTIVE_COLOUR(), tile(), editor.control_held);
}

// Centred on p; q is a corner of the bounding box, not a point of the curve.
static void draw_ellipse(TilePoint p, TilePoint q) {
    const int rx = p.x > q.x ? p.x - q.x : q.x - p.x, ry = p.y > q.y ? p.y - q.y : q.y - p.y;
    COMMON_DRAW_ELLIPSE(p.x, p.y, rx, ry, EDITOR_ACTIVE_COLOUR(), tile(), editor.control_held);
}

typedef void (*ShapeDraw)(TilePoint, TilePoint);

// A rubber band: drawn into the view only, wiped by the next render.
static void preview(ShapeDraw shape, TilePoint p, TilePoint q) {
    COMMON_RENDER_VIEW(tile());
    EDITOR_CHOOSE_COLOUR();
    COMMON_SET_PLOT_MODE(PLOT_VIEW_BLOCK);
    shape(p, q);
}

// The shape painted into the pixels, one snapshot first. It reaches the sheet at the release.
static void commit(ShapeDraw shape, TilePoint p, TilePoint q) {
    EDITOR_PUSH_UNDO();
    MEMORY_SET_MODIFIED(1);
    EDITOR_CHOOSE_COLOUR();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    shape(p, q);
    COMMON_RENDER_VIEW(tile());
}

// The shape a tool draws between two anchors, or null for the tools that draw none. The Pen
// draws lines while Shift is held; Rectangle and Circle need Shift.
static ShapeDraw shape_of_tool() {
    switch (editor.tool) {
        case LINE: return draw_line;
        case PEN: return editor.shift_held ? draw_line : nullptr;
        case RECTANGLE: return editor.shift_held ? draw_rect : nullptr;
        case CIRCLE: return editor.shift_held ? draw_ellipse : nullptr;
        default: return nullptr;
    }
}

TilePoint EDITOR_MAP_POINT(double px, double py, int zoom) {
    if (zoom < 1) zoom = 1;
    double x = px / zoom, y = py / zoom;
    // NaN fails every comparison: it lands on -FAR_POINT, outside every tile.
    x = x > -FAR_POINT ? (x < FAR_POINT ? x : FAR_POINT) : -FAR_POINT;
    y = y > -FAR_POINT ? (y < FAR_POINT ? y : FAR_POINT) : -FAR_POINT;
    return TilePoint{(int32_t)x, (int32_t)y};  // the cast truncates toward zero
}

int EDITOR_VALID(TilePoint p) { return p.x >= 0 && p.y >= 0; }

const uint8_t* EDITOR_BUTTON_COLOUR() { return editor.right_button ? shared.background : shared.foreground; }

void EDITOR_CHOOSE_COLOUR() { editor.active_is_background = editor.right_button ? 1 : 0; }

const uint8_t* EDITOR_ACTIVE_COLOUR() { return editor.active_is_background ? shared.background : shared.foreground; }

int EDITOR_DIFFERS(int x, int y) {
    const uint8_t* c = EDITOR_BUTTON_COLOUR();
    uint8_t pixel[4];
    memcpy(pixel, c, 4);
    COMMON_GET_PIXEL(x, y, pixel, tile());
    return memcmp(pixel, c, 4) != 0;
}

void EDITOR_PAINT(int x, int y) {
    MEMORY_SET_MODIFIED(1);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_PLOT(x, y, EDITOR_BUTTON_COLOUR(), tile());
}

void EDITOR_BLUR_GAUSSIAN(int x, int y) {
    MEMORY_SET_MODIFIED(1);
    COMMON_BLUR_GAUSSIAN_AT(x, y, tile());
}

void EDITOR_BLUR_NORMAL(int x, int y) {
    MEMORY_SET_MODIFIED(1);
    COMMON_BLUR_NORMAL_AT(x, y, tile());
}

void EDITOR_PICK(int x, int y) {
    COMMON_GET_PIXEL(x, y, editor.right_button ? shared.background : shared.foreground, tile());
    PALETTE_SYNC();
}

void EDITOR_MARKER(int x, int y, GtkWidget* widget) {
    if (!has_buffers() || !inside(x, y)) return;
    uint8_t saved[4] = {0, 0, 0, 0};
    COMMON_GET_PIXEL(x, y, saved, tile());
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_PLOT(x, y, shared.foreground, tile());
    COMMON_RENDER_VIEW_PIXEL(x, y, tile());
    // Only the view mode's channels were written, and exactly those were saved.
    COMMON_PLOT(x, y, saved, tile());
    EDITOR_DRAW_GRID();
    EDITOR_BLIT(x, y, 1, 1, widget);
}

// What a press does with each tool at tile pixel (x, y).
static void press_tool(int x, int y, GtkWidget* widget) {
    switch (editor.tool) {
        case FILL:
            if (EDITOR_DIFFERS(x, y)) {
                EDITOR_PUSH_UNDO();
                MEMORY_SET_MODIFIED(1);
                COMMON_FLOOD_FILL(x, y, EDITOR_BUTTON_COLOUR(), tile());
                full_update();
            }
            EDITOR_MARKER(x, y, widget);
            return;
        case BLUR_GAUSSIAN:
        case BLUR_NORMAL:
            EDITOR_PUSH_UNDO();
            if (editor.tool == BLUR_GAUSSIAN) EDITOR_BLUR_GAUSSIAN(x, y);
            else EDITOR_BLUR_NORMAL(x, y);
            COMMON_RENDER_VIEW_PIXEL(x, y, tile());
            live_update();
            queue_draw();
            return;
        case PICK:
            EDITOR_PICK(x, y);
            EDITOR_MARKER(x, y, widget);
            return;
        default: break;
    }
    if (editor.tool == PEN && !editor.shift_held) {
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        if (EDITOR_DIFFERS(x, y)) {
            EDITOR_PUSH_UNDO();
            EDITOR_PAINT(x, y);
            COMMON_RENDER_VIEW_PIXEL(x, y, tile());
            live_update();
            queue_draw();
        } else {
            refresh_cell(x, y, widget);
        }
        return;
    }
    ShapeDraw shape = shape_of_tool();
    if (!shape || !EDITOR_VALID(editor.previous_anchor)) return;
    commit(shape, editor.previous_anchor, TilePoint{x, y});
    // The circle shows the grid at once; line and rectangle get it back at the next expose.
    if (shape == draw_ellipse) EDITOR_DRAW_GRID();
    EDITOR_BLIT(0, 0, 0, 0, widget);
}

gboolean EDITOR_BUTTON_PRESS(GtkWidget* widget, GdkEventButton* event) {
    // A double or triple click is reported again after its single presses: acting on it
    // would blur or commit a second time for the same press.
    if (!event || event->type != GDK_BUTTON_PRESS) return FALSE;
    editor.button_down = 1;
    editor.right_button = event->button == 3 ? 1 : 0;
    if (!has_buffers()) return FALSE;
    const TilePoint p = EDITOR_MAP_POINT(event->x, event->y, editor.canvas.zoom);
    if (!inside(p.x, p.y)) return FALSE;
    editor.last_cell = p;
    editor.previous_anchor = editor.anchor;
    editor.anchor = p;
    press_tool(p.x, p.y, area(widget));
    return FALSE;
}

gboolean EDITOR_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event) {
    editor.button_down = 0;
    if (!event || !has_buffers()) return FALSE;
    if (EDITOR_VALID(editor.last_cell)) EDITOR_MARKER(editor.last_cell.x, editor.last_cell.y, area(widget));
    // Every release writes the tile back: this is how strokes drawn with the real-time
    // flags off and committed shapes reach the other windows.
    COMMON_COPY_TILE_IN(tile());
    MEMORY_SHOW_TILE();
    TILED_REFRESH();
    editor.previous_anchor = editor.anchor;
    editor.anchor = EDITOR_MAP_POINT(event->x, event->y, editor.canvas.zoom);
    return FALSE;
}

// A drag step with a button held, at a new pixel inside the tile.
static void drag_tool(int x, int y, GtkWidget* widget) {
    switch (editor.tool) {
        case PEN:
            if (!EDITOR_DIFFERS(x, y)) return;
            EDITOR_PAINT(x, y);
            refresh_cell(x, y, widget);
            live_update();
            return;
        case BLUR_GAUSSIAN:
        case BLUR_NORMAL:
            if (editor.tool == BLUR_GAUSSIAN) EDITOR_BLUR_GAUSSIAN(x, y);
            else EDITOR_BLUR_NORMAL(x, y);
            refresh_cell(x, y, widget);
            live_update();
            return;
        case PICK:
            EDITOR_PICK(x, y);
            if (EDITOR_VALID(editor.last_cell)) refresh_cell(editor.last_cell.x, editor.last_cell.y, widget);
            EDITOR_MARKER(x, y, widget);
            return;
        case FILL:
            if (EDITOR_VALID(editor.last_cell)) refresh_cell(editor.last_cell.x, editor.last_cell.y, widget);
            EDITOR_MARKER(x, y, widget);
            return;
        default: return;  // the shape tools do nothing while a button is held
    }
}

// A move without a button: a rubber band from the anchor, or the hover marker.
static void hover(int x, int y, GtkWidget* widget) {
    ShapeDraw shape = shape_of_tool();
    if (shape && EDITOR_VALID(editor.anchor)) {
        preview(shape, editor.anchor, TilePoint{x, y});
        EDITOR_DRAW_GRID();
        EDITOR_BLIT(0, 0, 0, 0, widget);
        return;
    }
    if (EDITOR_VALID(editor.last_cell)) refresh_cell(editor.last_cell.x, editor.last_cell.y, widget);
    EDITOR_MARKER(x, y, widget);
}

gboolean EDITOR_MOTION(GtkWidget* widget, GdkEventMotion* event) {
    if (!event || !has_buffers()) return FALSE;
    const TilePoint p = EDITOR_MAP_POINT(event->x, event->y, editor.canvas.zoom);
    editor.pointer = p;
    if (!inside(p.x, p.y) || (p.x == editor.last_cell.x && p.y == editor.last_cell.y)) return FALSE;
    if (editor.button_down) drag_tool(p.x, p.y, area(widget));
    else hover(p.x, p.y, area(widget));
    editor.last_cell = p;
    return FALSE;
}

gboolean EDITOR_LEAVE(GtkWidget* widget, GdkEventCrossing*) {
    if (!has_buffers()) return FALSE;
    widget = area(widget);
    if (EDITOR_VALID(editor.last_cell)) refresh_cell(editor.last_cell.x, editor.last_cell.y, widget);
    editor.last_cell = TilePoint{-1, -1};
    const bool shape_tool = editor.tool == LINE || editor.tool == RECTANGLE || editor.tool == CIRCLE;
    if ((shape_tool || editor.shift_held) && EDITOR_VALID(editor.pointer) && EDITOR_VALID(editor.anchor)) {
        COMMON_RENDER_VIEW(tile());
        EDITOR_DRAW_GRID();
        EDITOR_BLIT(0, 0, 0, 0, widget);
    }
    editor.pointer = TilePoint{-1, -1};
    return FALSE;
}

// Moves the tile by one tile size when it stays inside the sheet; 1 when it moved.
static int move_tile(guint key) {
    Canvas& c = editor.canvas;
    const Canvas& sheet = *c.parent;
    int x = c.x, y = c.y;
    switch (key) {
        case GDK_Right: if (x < sheet.width - c.width) x += c.width; break;
        case GDK_Left: if (x >= c.width) x -= c.width; break;
        case GDK_Up: if (y >= c.height) y -= c.height; break;
        case GDK_Down: if (y < sheet.height - c.height) y += c.height; break;
        default: return 0;
    }
    if (x == c.x && y == c.y) return 0;
    MEMORY_HIDE_TILE();
    c.x = x;
    c.y = y;
    // Onto its tile-sized cell. The views follow even when the cell's number did not
    // change: the origin has moved, and the outline was taken away above.
    COMMON_RESELECT_TILE(&c);
    EDITOR_SET_TITLE();
    COMMON_COPY_TILE_OUT(&c);
    EDITOR_REFRESH();
    MEMORY_SHOW_TILE();
    TILED_REFRESH();
    return 1;
}

gboolean EDITOR_KEY_PRESS(GtkWidget*, GdkEventKey* event) {
    if (!event || !editor.canvas.parent) return FALSE;
    const guint key = event->keyval;
    move_tile(key);
    if (is_control(key)) editor.control_held = 1;
    if (!is_shift(key)) return FALSE;
    editor.shift_held = 1;
    if (!has_buffers() || !EDITOR_VALID(editor.anchor) || !EDITOR_VALID(editor.pointer)) return FALSE;
    ShapeDraw shape = shape_of_tool();
    if (!shape) return FALSE;
    preview(shape, editor.anchor, editor.pointer);
    queue_draw();
    return FALSE;
}

gboolean EDITOR_KEY_RELEASE(GtkWidget*, GdkEventKey* event) {
    if (!event) return FALSE;
    if (is_shift(event->keyval)) {
        if (editor.shift_held && has_buffers()) {
            COMMON_RENDER_VIEW(tile());
            queue_draw();
        }
        editor.shift_held = 0;
    }
    if (is_control(event->keyval)) editor.control_held = 0;
    return FALSE;
}
