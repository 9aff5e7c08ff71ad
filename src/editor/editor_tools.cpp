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
#include "document/document.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "ops/filter.h"
#include "ops/flood.h"

// Far enough outside any tile (1024 at most) and any screen, small enough that the
// shapes drawn from such a point stay cheap and their arithmetic cannot overflow.
static const double FAR_POINT = 1 << 20;

static bool has_buffers() { return document.tile.data && document.tile.view; }

static Canvas* tile() { return DOCUMENT_TILE(); }

static bool inside(int x, int y) {
    return x >= 0 && y >= 0 && x < document.tile.width && y < document.tile.height;
}

static GtkWidget* area(GtkWidget* widget) { return widget ? widget : editor.drawing_area; }

static void queue_draw() {
    if (editor.drawing_area) gtk_widget_queue_draw(editor.drawing_area);
}

static bool is_shift(guint key) { return key == GDK_Shift_L || key == GDK_Shift_R; }
static bool is_control(guint key) { return key == GDK_Control_L || key == GDK_Control_R; }

static bool same(TilePoint a, TilePoint b) { return a.x == b.x && a.y == b.y; }

// 1 when the target takes point p: the Editor only the tile's pixels, a target that wraps
// (the Tiled View's) every point of the plane.
static bool in_plane(TilePoint p, const ToolTarget& t) {
    return t.wraps || (p.x >= 0 && p.y >= 0 && p.x < t.tile->width && p.y < t.tile->height);
}

// ---- Colours: a button paints its own colour; a shape keeps the colour of the button that
// started it.

static const uint8_t* button_colour(const ToolTarget& t) {
    return t.stroke->background ? shared.background : shared.foreground;
}

static void choose_shape_colour(const ToolTarget& t) { editor.shape_background = t.stroke->background; }

static const uint8_t* shape_colour() { return editor.shape_background ? shared.background : shared.foreground; }

// 1 when pixel p differs from the pressed button's colour in a channel of the view mode.
// Unchecked: p must lie inside the tile.
static bool differs(TilePoint p, const ToolTarget& t) {
    Canvas* tile = t.tile;
    const uint8_t* c = button_colour(t);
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

// ---- The steps the tools are made of. A step's changed pixel joins the stroke's damage;
// the step's notice reports it.

static void damage(TilePoint p, const ToolTarget& t) {
    const TileRect pixel = {p.x, p.y, 1, 1};
    t.stroke->step = TILE_RECT_UNION(t.stroke->step, pixel);
    t.stroke->damage = TILE_RECT_UNION(t.stroke->damage, pixel);
}

static void paint(TilePoint p, const ToolTarget& t) {
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    t.plot(p.x, p.y, button_colour(t), t.tile);
    damage(p, t);
}

// Blurs pixel p from its 3x3 neighbourhood with the active blur tool's kernel.
static void blur(TilePoint p, const ToolTarget& t) {
    if (editor.tool == BLUR_GAUSSIAN) COMMON_BLUR_GAUSSIAN_AT(p.x, p.y, t.tile);
    else COMMON_BLUR_NORMAL_AT(p.x, p.y, t.tile);
    damage(p, t);
}

// Reads pixel p's view-mode channels into the pressed button's colour; the Palette shows it.
static void pick(TilePoint p, const ToolTarget& t) {
    uint8_t colour[4];
    memcpy(colour, button_colour(t), 4);  // the channels outside the view mode stay
    COMMON_GET_PIXEL(p.x, p.y, colour, t.tile);
    CHANGE_NOTIFY(DOCUMENT_SET_COLOUR(t.stroke->background, colour));
}

// The notice of one step of a stroke: the pixels it changed, which every view shows (the
// sheet and the Tiled View while they follow strokes), and the modified mark.
static void notify_step(const ToolTarget& t, unsigned more = 0) {
    Stroke& s = *t.stroke;
    if (TILE_RECT_EMPTY(s.step)) return;
    const TileRect step = s.step;
    s.step = TileRect{0, 0, 0, 0};
    CHANGE_NOTIFY(CHANGE_TILE_STROKE | CHANGE_MODIFIED | more, &step);
}

// ---- Each tool's press and drag.

static void pen_press(TilePoint p, const ToolTarget& t) {
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    if (!differs(p, t)) {
        refresh_cell(p.x, p.y, t);
        return;
    }
    const unsigned snapshot = DOCUMENT_BEGIN_TILE_EDIT();
    paint(p, t);
    notify_step(t, snapshot);
}

static void pen_drag(TilePoint p, const ToolTarget& t) {
    if (differs(p, t)) paint(p, t);
}

static void blur_press(TilePoint p, const ToolTarget& t) {
    const unsigned snapshot = DOCUMENT_BEGIN_TILE_EDIT();
    blur(p, t);
    notify_step(t, snapshot);
}

static void blur_drag(TilePoint p, const ToolTarget& t) { blur(p, t); }

static void fill_press(TilePoint p, const ToolTarget& t) {
    if (differs(p, t)) {
        const unsigned snapshot = DOCUMENT_BEGIN_TILE_EDIT();
        (t.fill ? t.fill : COMMON_FLOOD_FILL)(p.x, p.y, button_colour(t), t.tile);
        CHANGE_NOTIFY(CHANGE_TILE_PIXELS | CHANGE_MODIFIED | snapshot);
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
// and committed shapes reach the other windows. Only what the stroke changed is copied and
// shown again.
static void write_back(TilePoint, const ToolTarget& t) {
    if (EDITOR_VALID(editor.last_cell)) EDITOR_MARKER(editor.last_cell.x, editor.last_cell.y, t.widget);
    const TileRect changed = t.stroke->damage;
    t.stroke->damage = t.stroke->step = TileRect{0, 0, 0, 0};
    CHANGE_NOTIFY(CHANGE_TILE_PIXELS | CHANGE_EDITOR_DRAWN, &changed);
}

// ---- The shapes, from p to q in the current plot mode and the shape colour. A line with
// Control held keeps to the axis with the larger extent (a tie goes vertical).

static void draw_line(TilePoint p, TilePoint q, const ToolTarget& t) {
    int x1 = q.x, y1 = q.y;
    if (t.control) {
        const int dx = q.x > p.x ? q.x - p.x : p.x - q.x, dy = q.y > p.y ? q.y - p.y : p.y - q.y;
        if (dx > dy) y1 = p.y;
        else x1 = p.x;
    }
    COMMON_DRAW_LINE(t.plot, p.x, p.y, x1, y1, shape_colour(), t.tile);
}

static void draw_rect(TilePoint p, TilePoint q, const ToolTarget& t) {
    COMMON_DRAW_RECT(t.plot, p.x, p.y, q.x, q.y, shape_colour(), t.tile, t.control);
}

// Centred on p; q is a corner of the bounding box, not a point of the curve.
static void draw_ellipse(TilePoint p, TilePoint q, const ToolTarget& t) {
    const int rx = p.x > q.x ? p.x - q.x : q.x - p.x, ry = p.y > q.y ? p.y - q.y : q.y - p.y;
    COMMON_DRAW_ELLIPSE(t.plot, p.x, p.y, rx, ry, shape_colour(), t.tile, t.control);
}

// The shape painted into the pixels, one snapshot first. It reaches the sheet at the release;
// a shape in the plane may land anywhere on the tile, so the whole tile counts as changed.
static void commit(ToolShape shape, TilePoint p, TilePoint q, const ToolTarget& t) {
    CHANGE_NOTIFY(DOCUMENT_BEGIN_TILE_EDIT() | CHANGE_MODIFIED);
    t.stroke->damage = TILE_RECT_ALL(t.tile->width, t.tile->height);
    choose_shape_colour(t);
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

ToolShape EDITOR_ACTIVE_SHAPE(int shift) {
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    return tool.shape_needs_shift && !shift ? nullptr : tool.shape;
}

int EDITOR_BAND_ACTIVE(int shift) { return EDITOR_ACTIVE_SHAPE(shift) && EDITOR_VALID(editor.anchor); }

int EDITOR_CURRENT_TOOL() { return editor.tool; }

ToolTarget EDITOR_TARGET(GtkWidget* widget) {
    return ToolTarget{tile(),           COMMON_PLOT,          area(widget), COMMON_FLOOD_FILL, 0,
                      editor.shift_held, editor.control_held, &editor.stroke};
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
    Canvas* c = tile();
    uint8_t saved[4] = {0, 0, 0, 0};
    COMMON_GET_PIXEL(x, y, saved, c);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_PLOT(x, y, shared.foreground, c);
    COMMON_RENDER_VIEW_PIXEL(x, y, c);
    // Only the view mode's channels were written, and exactly those were saved.
    COMMON_PLOT(x, y, saved, c);
    EDITOR_DRAW_GRID();
    EDITOR_BLIT(x, y, 1, 1, widget);
}

void EDITOR_FORGET_ANCHOR() {
    editor.previous_anchor = editor.anchor = TilePoint{-1, -1};
}

// Calls step for every point of the line from `from` (left out: it was reached before) to
// `to`, in order, that the target takes, each given as the tile pixel it lands on.
static void walk_line(TilePoint from, TilePoint to, ToolStep step, const ToolTarget& t) {
    COMMON_WALK_LINE(from.x, from.y, to.x, to.y, [&](int x, int y) {
        const TilePoint q = {x, y};
        if (!same(q, from) && in_plane(q, t)) step(EDITOR_WRAP_POINT(q, t.tile), t);
    });
}

// The marker's cell follows the point the pointer reached, when the target takes it.
static void reach(TilePoint p, const ToolTarget& t) {
    if (in_plane(p, t)) editor.last_cell = EDITOR_WRAP_POINT(p, t.tile);
}

void EDITOR_TOOL_PRESS(TilePoint p, const ToolTarget& target) {
    Stroke& stroke = *target.stroke;
    editor.last_cell = EDITOR_WRAP_POINT(p, target.tile);
    stroke.last = p;
    stroke.active = 1;
    stroke.damage = stroke.step = TileRect{0, 0, 0, 0};
    editor.previous_anchor = editor.anchor;
    editor.anchor = p;
    // A shape is committed from the previous press's anchor (or the last release) to here.
    if (ToolShape shape = EDITOR_ACTIVE_SHAPE(target.shift)) {
        if (EDITOR_VALID(editor.previous_anchor)) commit(shape, editor.previous_anchor, p, target);
        return;
    }
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    if (tool.press) tool.press(editor.last_cell, target);
}

void EDITOR_TOOL_DRAG(TilePoint p, const ToolTarget& target) {
    Stroke& stroke = *target.stroke;
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    if (stroke.active && same(p, stroke.last)) return;
    if (tool.drag) {
        // Motion events come as far apart as the pointer moved: the line between them keeps
        // a fast stroke without gaps.
        if (tool.joins_strokes && stroke.active) walk_line(stroke.last, p, tool.drag, target);
        else if (in_plane(p, target)) tool.drag(EDITOR_WRAP_POINT(p, target.tile), target);
    }
    notify_step(target);
    stroke.last = p;
    stroke.active = 1;
    reach(p, target);
}

int EDITOR_TOOL_BAND(TilePoint p, const ToolTarget& target) {
    ToolShape shape = EDITOR_ACTIVE_SHAPE(target.shift);
    if (!shape || !EDITOR_VALID(editor.anchor)) return 0;
    COMMON_RENDER_VIEW(target.tile);  // the previous band goes
    COMMON_SET_PLOT_MODE(PLOT_VIEW_BLOCK);
    shape(editor.anchor, p, target);
    return 1;
}

void EDITOR_TOOL_HOVER(TilePoint p, const ToolTarget& target) {
    if (EDITOR_TOOL_BAND(p, target)) {
        EDITOR_DRAW_GRID();
        EDITOR_BLIT(0, 0, 0, 0, target.widget);
    } else {
        EDITOR_TOOL(editor.tool).hover(EDITOR_WRAP_POINT(p, target.tile), target);
    }
    reach(p, target);
}

void EDITOR_TOOL_RELEASE(TilePoint p, const ToolTarget& target) {
    target.stroke->active = 0;
    EDITOR_TOOL(editor.tool).release(p, target);
    editor.previous_anchor = editor.anchor;
    editor.anchor = p;
}

void EDITOR_TOOL_LEAVE(const ToolTarget& target) {
    if (!has_buffers()) return;
    if (EDITOR_VALID(editor.last_cell)) refresh_cell(editor.last_cell.x, editor.last_cell.y, target);
    editor.last_cell = TilePoint{-1, -1};
    // A rubber band may be showing: a tool that only draws shapes, or any with Shift held.
    const EditorTool& tool = EDITOR_TOOL(editor.tool);
    const bool shape_only = tool.shape && !tool.press;
    if ((shape_only || target.shift) && EDITOR_VALID(editor.anchor)) {
        COMMON_RENDER_VIEW(target.tile);
        EDITOR_DRAW_GRID();
        EDITOR_BLIT(0, 0, 0, 0, target.widget);
    }
}

// ---- GTK handlers: unpack the event, map the pointer to a tile pixel, call the tool.

void EDITOR_TOOL_CLEAR_BAND() {
    if (has_buffers()) {
        COMMON_RENDER_VIEW(tile());
        queue_draw();
    }
}

void EDITOR_FOLLOW_MODIFIERS(guint state) {
    const int shift = state & GDK_SHIFT_MASK ? 1 : 0, control = state & GDK_CONTROL_MASK ? 1 : 0;
    const bool shift_changed = shift != editor.shift_held;
    if (shift_changed && !shift) EDITOR_TOOL_CLEAR_BAND();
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
    editor.stroke.background = event->button == 3 ? 1 : 0;
    if (!has_buffers()) return FALSE;
    const TilePoint p = EDITOR_MAP_POINT(event->x, event->y, document.tile.zoom);
    if (!inside(p.x, p.y)) return FALSE;
    EDITOR_TOOL_PRESS(p, EDITOR_TARGET(widget));
    EDITOR_SET_LABEL();  // the pixel under the pointer may have changed
    return FALSE;
}

gboolean EDITOR_BUTTON_RELEASE(GtkWidget* widget, GdkEventButton* event) {
    editor.button_down = 0;
    if (!event || !has_buffers()) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    EDITOR_TOOL_RELEASE(EDITOR_MAP_POINT(event->x, event->y, document.tile.zoom), EDITOR_TARGET(widget));
    return FALSE;
}

gboolean EDITOR_MOTION(GtkWidget* widget, GdkEventMotion* event) {
    if (!event || !has_buffers()) return FALSE;
    EDITOR_FOLLOW_MODIFIERS(event->state);
    const TilePoint p = EDITOR_MAP_POINT(event->x, event->y, document.tile.zoom);
    const bool moved = !same(p, editor.pointer);
    editor.pointer = p;
    const bool in = inside(p.x, p.y);
    // A drag also sees the points outside the tile, so that the line joining the positions
    // of a stroke that leaves and comes back follows the pointer's path.
    if (editor.button_down) EDITOR_TOOL_DRAG(p, EDITOR_TARGET(widget));
    else if (in && !same(p, editor.last_cell)) EDITOR_TOOL_HOVER(p, EDITOR_TARGET(widget));
    if (moved) EDITOR_SET_LABEL();
    return FALSE;
}

gboolean EDITOR_LEAVE(GtkWidget* widget, GdkEventCrossing*) {
    if (!has_buffers()) return FALSE;
    EDITOR_TOOL_LEAVE(EDITOR_TARGET(widget));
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
    if (!has_buffers() || !EDITOR_VALID(editor.pointer)) return FALSE;
    if (EDITOR_TOOL_BAND(editor.pointer, EDITOR_TARGET(nullptr))) queue_draw();
    return FALSE;
}

gboolean EDITOR_KEY_RELEASE(GtkWidget*, GdkEventKey* event) {
    if (!event) return FALSE;
    if (is_shift(event->keyval) && editor.shift_held) {
        EDITOR_TOOL_CLEAR_BAND();
        editor.shift_held = 0;
        EDITOR_SET_TITLE();
    }
    if (is_control(event->keyval)) editor.control_held = 0;
    return FALSE;
}
