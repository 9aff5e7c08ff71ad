// The Editor window's tools: the table of the eight tools (pen, the two point blurs, fill,
// pick, line, rectangle, circle), the steps they share, their hover marker and rubber bands,
// and the pointer and key handlers that drive the active tool. What an edit means for the
// sheet and the Tiled View is decided by the change notice.
#include "editor/editor_tools.h"

#include <gdk/gdkkeysyms.h>

#include <cstring>

#include "app/change.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor_commands.h"
#include "ops/filter.h"
#include "ops/flood.h"
#include "palette/palette.h"

// Far enough outside any tile (1024 at most) and any screen, small enough that the
// shapes drawn from such a point stay cheap and their arithmetic cannot overflow.
static const double FAR_POINT = 1 << 20;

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

static bool same(TilePoint a, TilePoint b) { return a.x == b.x && a.y == b.y; }

// 1 when the target's plot takes point p: COMMON_PLOT drops points outside the tile, a plot of
// the repeated tile (the Tiled View's) takes every point of the plane.
static bool in_plane(TilePoint p, const ToolTarget& t) {
    return t.plot != COMMON_PLOT ||
           (p.x >= 0 && p.y >= 0 && p.x < t.tile->width && p.y < t.tile->height);
}

// ---- Colours: a button paints its own colour; a shape keeps the colour of the button that
// started it.

static const uint8_t* button_colour() { return editor.right_button ? shared.background : shared.foreground; }

static void choose_shape_colour() { editor.active_is_background = editor.right_button ? 1 : 0; }

static const uint8_t* shape_colour() { return editor.active_is_background ? shared.background : shared.foreground; }

// 1 when pixel p differs from the pressed button's colour in a channel of the view mode.
// Unchecked: p must lie inside the tile.
static bool differs(TilePoint p, Canvas* tile) {
    const uint8_t* c = button_colour();
    uint8_t pixel[4];
    memcpy(pixel, c, 4);
    COMMON_GET_PIXEL(p.x, p.y, pixel, tile);
    return memcmp(pixel, c, 4) != 0;
}

// ---- Screen feedback in the Editor's drawing area.

// The true pixel shown again in its block, which also takes a marker away. Nothing for a
// pixel outside the tile: the last one reached may lie beyond a tile made smaller since.
static void refresh_cell(int x, int y, const ToolTarget& t) {
    if (!inside(x, y)) return;
    COMMON_RENDER_VIEW_PIXEL(x, y, t.tile);
    EDITOR_DRAW_GRID();
    EDITOR_BLIT(x, y, 1, 1, t.widget);
}

// The last pixel reached shown as it is again, and the marker at p.
static void move_marker(TilePoint p, const ToolTarget& t) {
    if (EDITOR_VALID(editor.last_cell)) refresh_cell(editor.last_cell.x, editor.last_cell.y, t);
    EDITOR_MARKER(p.x, p.y, t.widget);
}

// ---- The steps the tools are made of.

static void paint(TilePoint p, const ToolTarget& t) {
    CHANGE_NOTIFY(CHANGE_MODIFIED);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    t.plot(p.x, p.y, button_colour(), t.tile);
}

// Blurs pixel p from its 3x3 neighbourhood with the active blur tool's kernel.
static void blur(TilePoint p, const ToolTarget& t) {
    CHANGE_NOTIFY(CHANGE_MODIFIED);
    if (editor.tool == BLUR_GAUSSIAN) COMMON_BLUR_GAUSSIAN_AT(p.x, p.y, t.tile);
    else COMMON_BLUR_NORMAL_AT(p.x, p.y, t.tile);
}

// Reads pixel p's view-mode channels into the pressed button's colour; the Palette shows it.
static void pick(TilePoint p, const ToolTarget& t) {
    COMMON_GET_PIXEL(p.x, p.y, editor.right_button ? shared.background : shared.foreground, t.tile);
    PALETTE_SYNC();
}

// A pixel changed on a press: shown at the next expose; the other windows follow the stroke.
static void show_pressed_pixel(TilePoint p, const ToolTarget& t) {
    COMMON_RENDER_VIEW_PIXEL(p.x, p.y, t.tile);
    CHANGE_NOTIFY(CHANGE_TILE_STROKE);
    queue_draw();
}

// A pixel changed on a drag: shown at once; the other windows follow the stroke.
static void show_dragged_pixel(TilePoint p, const ToolTarget& t) {
    refresh_cell(p.x, p.y, t);
    CHANGE_NOTIFY(CHANGE_TILE_STROKE);
}

// ---- Each tool's press and drag.

static void pen_press(TilePoint p, const ToolTarget& t) {
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    if (!differs(p, t.tile)) {
        refresh_cell(p.x, p.y, t);
        return;
    }
    EDITOR_PUSH_UNDO();
    paint(p, t);
    show_pressed_pixel(p, t);
}

static void pen_drag(TilePoint p, const ToolTarget& t) {
    if (!differs(p, t.tile)) return;
    paint(p, t);
    show_dragged_pixel(p, t);
}

static void blur_press(TilePoint p, const ToolTarget& t) {
    EDITOR_PUSH_UNDO();
    blur(p, t);
    show_pressed_pixel(p, t);
}

static void blur_drag(TilePoint p, const ToolTarget& t) {
    blur(p, t);
    show_dragged_pixel(p, t);
}

static void fill_press(TilePoint p, const ToolTarget& t) {
    if (differs(p, t.tile)) {
        EDITOR_PUSH_UNDO();
        (t.fill ? t.fill : COMMON_FLOOD_FILL)(p.x, p.y, button_colour(), t.tile);
        CHANGE_NOTIFY(CHANGE_TILE_PIXELS | CHANGE_MODIFIED);
    }
    EDITOR_MARKER(p.x, p.y, t.widget);
}

static void pick_press(TilePoint p, const ToolTarget& t) {
    pick(p, t);
    EDITOR_MARKER(p.x, p.y, t.widget);
}

static void pick_drag(TilePoint p, const ToolTarget& t) {
    pick(p, t);
    move_marker(p, t);
}

// Every release writes the tile back: this is how strokes drawn with the real-time flags off
// and committed shapes reach the other windows.
static void write_back(TilePoint, const ToolTarget& t) {
    if (EDITOR_VALID(editor.last_cell)) EDITOR_MARKER(editor.last_cell.x, editor.last_cell.y, t.widget);
    CHANGE_NOTIFY(CHANGE_TILE_PIXELS | CHANGE_EDITOR_DRAWN);
}

// ---- The shapes, from p to q in the current plot mode and the shape colour. A line with
// Control held keeps to the axis with the larger extent (a tie goes vertical).

static void draw_line(TilePoint p, TilePoint q, const ToolTarget& t) {
    int x1 = q.x, y1 = q.y;
    if (editor.control_held) {
        const int dx = q.x > p.x ? q.x - p.x : p.x - q.x, dy = q.y > p.y ? q.y - p.y : p.y - q.y;
        if (dx > dy) y1 = p.y;
        else x1 = p.x;
    }
    COMMON_DRAW_LINE(t.plot, p.x, p.y, x1, y1, shape_colour(), t.tile);
}

static void draw_rect(TilePoint p, TilePoint q, const ToolTarget& t) {
    COMMON_DRAW_RECT(t.plot, p.x, p.y, q.x, q.y, shape_colour(), t.tile, editor.control_held);
}

// Centred on p; q is a corner of the bounding box, not a point of the curve.
static void draw_ellipse(TilePoint p, TilePoint q, const ToolTarget& t) {
    const int rx = p.x > q.x ? p.x - q.x : q.x - p.x, ry = p.y > q.y ? p.y - q.y : q.y - p.y;
    COMMON_DRAW_ELLIPSE(t.plot, p.x, p.y, rx, ry, shape_colour(), t.tile, editor.control_held);
}

// The shape painted into the pixels, one snapshot first. It reaches the sheet at the release.
static void commit(ToolShape shape, TilePoint p, TilePoint q, const ToolTarget& t) {
    EDITOR_PUSH_UNDO();
    CHANGE_NOTIFY(CHANGE_MODIFIED);
    choose_shape_colour();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    shape(p, q, t);
    COMMON_RENDER_VIEW(t.tile);
    // The circle shows the grid at once; line and rectangle get it back at the next expose.
    if (shape == draw_ellipse) EDITOR_DRAW_GRID();
    EDITOR_BLIT(0, 0, 0, 0, t.widget);
}

// ---- The table. Press and drag are each tool's own; hover (the marker) and release (the
// write-back) are the same for all. Pen, Rectangle and Circle draw their shape only with
// Shift held; Line always. Pen and the blurs join each drag position to the previous one.

const EditorTool EDITOR_TOOLS[8] = {
    // menu path               name               shift   press       drag        hover        release     shape         shift joins hint
    {"/Tools/Blur/Gaussian", "Blur (Gaussian)", nullptr, blur_press, blur_drag, move_marker, write_back, nullptr, 0, 1, nullptr},
    {"/Tools/Blur/Normal",   "Blur (Normal)",   nullptr, blur_press, blur_drag, move_marker, write_back, nullptr, 0, 1, nullptr},
    {"/Tools/Fill",          "Fill",            nullptr, fill_press, move_marker, move_marker, write_back, nullptr, 0, 0, nullptr},
    {"/Tools/Pen",           "Pen",             "Line",  pen_press,  pen_drag,  move_marker, write_back, draw_line, 1, 1,
     "Shift+click: line from the last point, Ctrl: straight"},
    {"/Tools/Pick",          "Pick",            nullptr, pick_press, pick_drag, move_marker, write_back, nullptr, 0, 0, nullptr},
    {"/Tools/Line",          "Line",            nullptr, nullptr,    nullptr,   move_marker, write_back, draw_line, 0, 0,
     "Ctrl: straight"},
    {"/Tools/Rectangle",     "Rect",            nullptr, nullptr,    nullptr,   move_marker, write_back, draw_rect, 1, 0,
     "Shift+click: rectangle, Ctrl: filled"},
    {"/Tools/Circle",        "Circle",          nullptr, nullptr,    nullptr,   move_marker, write_back, draw_ellipse, 1, 0,
     "Shift+click: ellipse, Ctrl: filled"},
};
static_assert(sizeof EDITOR_TOOLS / sizeof EDITOR_TOOLS[0] == CIRCLE + 1, "one entry per ToolMode");

// A tool number from a hand-edited file outside ToolMode: marks and writes back, nothing more.
static const EditorTool NO_TOOL = {nullptr, "", nullptr, nullptr, nullptr, move_marker, write_back, nullptr, 0, 0, nullptr};

const EditorTool& EDITOR_TOOL(int tool) { return tool >= 0 && tool <= CIRCLE ? EDITOR_TOOLS[tool] : NO_TOOL; }

ToolShape EDITOR_ACTIVE_SHAPE() {
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    return tool.shape_needs_shift && !editor.shift_held ? nullptr : tool.shape;
}

ToolTarget EDITOR_TARGET(GtkWidget* widget) {
    return ToolTarget{&editor.canvas, COMMON_PLOT, area(widget), COMMON_FLOOD_FILL};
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

static int32_t wrap(int32_t a, int32_t n) {
    const int32_t m = a % n;
    return m < 0 ? m + n : m;
}

TilePoint EDITOR_WRAP_POINT(TilePoint p, const Canvas* tile) {
    return TilePoint{wrap(p.x, tile->width), wrap(p.y, tile->height)};
}

void EDITOR_MARKER(int x, int y, GtkWidget* widget) {
    if (!has_buffers() || !inside(x, y)) return;
    Canvas* tile = &editor.canvas;
    uint8_t saved[4] = {0, 0, 0, 0};
    COMMON_GET_PIXEL(x, y, saved, tile);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_PLOT(x, y, shared.foreground, tile);
    COMMON_RENDER_VIEW_PIXEL(x, y, tile);
    // Only the view mode's channels were written, and exactly those were saved.
    COMMON_PLOT(x, y, saved, tile);
    EDITOR_DRAW_GRID();
    EDITOR_BLIT(x, y, 1, 1, widget);
}

void EDITOR_FORGET_ANCHOR() {
    editor.previous_anchor = editor.anchor = TilePoint{-1, -1};
}

// Calls step for every point of the line from `from` (left out: it was reached before) to
// `to`, in order, that the target's plot takes, each given as the tile pixel it lands on.
static ToolStep line_step;
static const ToolTarget* line_target;
static TilePoint line_from;
static void step_on_line(int x, int y, const uint8_t*, Canvas*) {
    const TilePoint q = {x, y};
    if (!same(q, line_from) && in_plane(q, *line_target))
        line_step(EDITOR_WRAP_POINT(q, line_target->tile), *line_target);
}

static void walk_line(TilePoint from, TilePoint to, ToolStep step, const ToolTarget& t) {
    line_step = step;
    line_target = &t;
    line_from = from;
    COMMON_DRAW_LINE(step_on_line, from.x, from.y, to.x, to.y, nullptr, t.tile);
}

void EDITOR_TOOL_PRESS(TilePoint p, const ToolTarget& target) {
    editor.last_cell = EDITOR_WRAP_POINT(p, target.tile);
    editor.stroke_last = p;
    editor.stroke_active = 1;
    editor.previous_anchor = editor.anchor;
    editor.anchor = p;
    // A shape is committed from the previous press's anchor (or the last release) to here.
    if (ToolShape shape = EDITOR_ACTIVE_SHAPE()) {
        if (EDITOR_VALID(editor.previous_anchor)) commit(shape, editor.previous_anchor, p, target);
        return;
    }
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    if (tool.press) tool.press(editor.last_cell, target);
}

void EDITOR_TOOL_DRAG(TilePoint p, const ToolTarget& target) {
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    if (editor.stroke_active && same(p, editor.stroke_last)) return;
    if (tool.drag) {
        // Motion events come as far apart as the pointer moved: the line between them keeps
        // a fast stroke without gaps.
        if (tool.joins_strokes && editor.stroke_active) walk_line(editor.stroke_last, p, tool.drag, target);
        else if (in_plane(p, target)) tool.drag(EDITOR_WRAP_POINT(p, target.tile), target);
    }
    editor.stroke_last = p;
    editor.stroke_active = 1;
}

int EDITOR_TOOL_BAND(TilePoint p, const ToolTarget& target) {
    ToolShape shape = EDITOR_ACTIVE_SHAPE();
    if (!shape || !EDITOR_VALID(editor.anchor)) return 0;
    COMMON_RENDER_VIEW(target.tile);  // the previous band goes
    choose_shape_colour();
    COMMON_SET_PLOT_MODE(PLOT_VIEW_BLOCK);
    shape(editor.anchor, p, target);
    return 1;
}

void EDITOR_TOOL_HOVER(TilePoint p, const ToolTarget& target) {
    if (EDITOR_TOOL_BAND(p, target)) {
        EDITOR_DRAW_GRID();
        EDITOR_BLIT(0, 0, 0, 0, target.widget);
        return;
    }
    EDITOR_TOOL(editor.tool).hover(EDITOR_WRAP_POINT(p, target.tile), target);
}

void EDITOR_TOOL_RELEASE(TilePoint p, const ToolTarget& target) {
    editor.stroke_active = 0;
    EDITOR_TOOL(editor.tool).release(p, target);
    editor.previous_anchor = editor.anchor;
    editor.anchor = p;
}

// ---- GTK handlers: unpack the event, map the pointer to a tile pixel, call the tool.

// The rubber band shown while Shift is held goes when it is let go.
static void shift_released() {
    if (has_buffers()) {
        COMMON_RENDER_VIEW(&editor.canvas);
        queue_draw();
    }
}

void EDITOR_FOLLOW_MODIFIERS(guint state) {
    const int shift = state & GDK_SHIFT_MASK ? 1 : 0, control = state & GDK_CONTROL_MASK ? 1 : 0;
    const bool shift_changed = shift != editor.shift_held;
    if (shift_changed && !shift) shift_released();
    editor.shift_held = shift;
    editor.control_held = control;
    if (shift_changed) EDITOR_SET_TITLE();  // the Pen shows as Line while Shift is held
}

gboolean EDITOR_BUTTON_PRESS(GtkWidget* widget, GdkEventButton* event) {
    // A double or triple click is reported again after its single presses: acting on it
    // would blur or commit a second time for the same press.
    if (!event || event->type != GDK_BUTTON_PRESS) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    editor.button_down = 1;
    editor.right_button = event->button == 3 ? 1 : 0;
    if (!has_buffers()) return FALSE;
    const TilePoint p = EDITOR_MAP_POINT(event->x, event->y, editor.canvas.zoom);
    if (!inside(p.x, p.y)) return FALSE;
    EDITOR_TOOL_PRESS(p, EDITOR_TARGET(widget));
    EDITOR_SET_LABEL();  // the pixel under the pointer may have changed
    return FALSE;
}

gboolean EDITOR_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event) {
    editor.button_down = 0;
    if (!event || !has_buffers()) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    EDITOR_TOOL_RELEASE(EDITOR_MAP_POINT(event->x, event->y, editor.canvas.zoom), EDITOR_TARGET(widget));
    return FALSE;
}

gboolean EDITOR_MOTION(GtkWidget* widget, GdkEventMotion* event) {
    if (!event || !has_buffers()) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    const TilePoint p = EDITOR_MAP_POINT(event->x, event->y, editor.canvas.zoom);
    const bool moved = !same(p, editor.pointer);
    editor.pointer = p;
    // A drag also sees the points outside the tile, so that the line joining the positions
    // of a stroke that leaves and comes back follows the pointer's path.
    if (editor.button_down) EDITOR_TOOL_DRAG(p, EDITOR_TARGET(widget));
    const bool in = inside(p.x, p.y);
    if (moved) EDITOR_SET_LABEL();
    if (!in || same(p, editor.last_cell)) return FALSE;
    if (!editor.button_down) EDITOR_TOOL_HOVER(p, EDITOR_TARGET(widget));
    editor.last_cell = p;
    return FALSE;
}

gboolean EDITOR_LEAVE(GtkWidget* widget, GdkEventCrossing*) {
    if (!has_buffers()) return FALSE;
    const ToolTarget target = EDITOR_TARGET(widget);
    if (EDITOR_VALID(editor.last_cell)) refresh_cell(editor.last_cell.x, editor.last_cell.y, target);
    editor.last_cell = TilePoint{-1, -1};
    // A rubber band may be showing: a tool that only draws shapes, or any with Shift held.
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    const bool shape_only = tool.shape && !tool.press;
    if ((shape_only || editor.shift_held) && EDITOR_VALID(editor.pointer) && EDITOR_VALID(editor.anchor)) {
        COMMON_RENDER_VIEW(target.tile);
        EDITOR_DRAW_GRID();
        EDITOR_BLIT(0, 0, 0, 0, target.widget);
    }
    editor.pointer = TilePoint{-1, -1};
    EDITOR_SET_LABEL();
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
    c.x = x;
    c.y = y;
    // Onto its tile-sized cell. The views follow even when the cell's number did not
    // change: the origin has moved.
    COMMON_RESELECT_TILE(&c);
    CHANGE_NOTIFY(CHANGE_TILE_PLACE);
    return 1;
}

gboolean EDITOR_KEY_PRESS(GtkWidget*, GdkEventKey* event) {
    if (!event || !editor.canvas.parent) return FALSE;
    const guint key = event->keyval;
    move_tile(key);
    if (is_control(key)) editor.control_held = 1;
    if (!is_shift(key)) return FALSE;
    if (!editor.shift_held) {
        editor.shift_held = 1;
        EDITOR_SET_TITLE();
    }
    if (!has_buffers() || !EDITOR_VALID(editor.pointer)) return FALSE;
    if (EDITOR_TOOL_BAND(editor.pointer, EDITOR_TARGET(nullptr))) queue_draw();
    return FALSE;
}

gboolean EDITOR_KEY_RELEASE(GtkWidget*, GdkEventKey* event) {
    if (!event) return FALSE;
    if (is_shift(event->keyval) && editor.shift_held) {
        shift_released();
        editor.shift_held = 0;
        EDITOR_SET_TITLE();
    }
    if (is_control(event->keyval)) editor.control_held = 0;
    return FALSE;
}
