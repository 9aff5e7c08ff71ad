// The painting tools: the table of the eight tools (pen, the two point blurs, fill, pick,
// line, rectangle, circle), the steps they share, their hover marker and rubber bands, and
// the state they keep between strokes. What an edit means for the sheet and the views is
// decided by the change notice the target names.
#include "tools/tools.h"

#include <cstring>

#include "canvas/shared.h"
#include "document/document.h"
#include "ops/filter.h"
#include "ops/flood.h"

ToolState tools;

// Far enough outside any tile (1024 at most) and any screen, small enough that the
// shapes drawn from such a point stay cheap and their arithmetic cannot overflow.
static const double FAR_POINT = 1 << 20;

static bool same(TilePoint a, TilePoint b) { return a.x == b.x && a.y == b.y; }

static bool inside(int x, int y, const Canvas* tile) {
    return x >= 0 && y >= 0 && x < tile->width && y < tile->height;
}

// ---- Marks in the tile's view: drawn there, then announced, so that the view that shows
// the tile puts them on the screen (with its grid) without rendering them away.

static void show_marks(TileRect r, const ToolTarget& t) { t.notify(CHANGE_TILE_MARKS, &r); }

// The true pixel shown again in its block, which also takes a marker away. Nothing for a
// pixel outside the tile: the last one reached may lie beyond a tile made smaller since.
static void refresh_cell(int x, int y, const ToolTarget& t) {
    if (!inside(x, y, t.tile) || !t.tile->view) return;
    COMMON_RENDER_VIEW_PIXEL(x, y, t.tile);
    show_marks(TileRect{x, y, 1, 1}, t);
}

void TOOL_MARKER(int x, int y, const ToolTarget& t) {
    Canvas* c = t.tile;
    if (!c->data || !c->view || !inside(x, y, c)) return;
    uint8_t saved[4] = {0, 0, 0, 0};
    COMMON_GET_PIXEL(x, y, saved, c);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    COMMON_PLOT(x, y, shared.foreground, c);
    COMMON_RENDER_VIEW_PIXEL(x, y, c);
    // Only the view mode's channels were written, and exactly those were saved.
    COMMON_PLOT(x, y, saved, c);
    show_marks(TileRect{x, y, 1, 1}, t);
}

// The last pixel reached shown as it is again, and the marker at p.
static void move_marker(TilePoint p, const ToolTarget& t) {
    if (TOOL_VALID(tools.marker)) refresh_cell(tools.marker.x, tools.marker.y, t);
    TOOL_MARKER(p.x, p.y, t);
}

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

static void choose_shape_colour(const ToolTarget& t) { tools.shape_background = t.stroke->background; }

static const uint8_t* shape_colour() { return tools.shape_background ? shared.background : shared.foreground; }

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
    if (tools.tool == BLUR_GAUSSIAN) COMMON_BLUR_GAUSSIAN_AT(p.x, p.y, t.tile);
    else COMMON_BLUR_NORMAL_AT(p.x, p.y, t.tile);
    damage(p, t);
}

// Reads pixel p's view-mode channels into the pressed button's colour; the Palette shows it.
static void pick(TilePoint p, const ToolTarget& t) {
    uint8_t colour[4];
    memcpy(colour, button_colour(t), 4);  // the channels outside the view mode stay
    COMMON_GET_PIXEL(p.x, p.y, colour, t.tile);
    t.notify(DOCUMENT_SET_COLOUR(t.stroke->background, colour), nullptr);
}

// The notice of one step of a stroke: the pixels it changed, which every view shows (the
// sheet and the Tiled View while they follow strokes), and the modified mark.
static void notify_step(const ToolTarget& t, unsigned more = 0) {
    Stroke& s = *t.stroke;
    if (TILE_RECT_EMPTY(s.step)) return;
    const TileRect step = s.step;
    s.step = TileRect{0, 0, 0, 0};
    t.notify(CHANGE_TILE_STROKE | CHANGE_MODIFIED | more, &step);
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
        t.notify(CHANGE_TILE_PIXELS | CHANGE_MODIFIED | snapshot, nullptr);
    }
    TOOL_MARKER(p.x, p.y, t);
}

static void pick_press(TilePoint p, const ToolTarget& t) {
    pick(p, t);
    TOOL_MARKER(p.x, p.y, t);
}

static void pick_drag(TilePoint p, const ToolTarget& t) {
    pick(p, t);
    move_marker(p, t);
}

// Every release writes the tile back: this is how strokes drawn with the real-time flags off
// and committed shapes reach the other windows. Only what the stroke changed is copied and
// shown again.
static void write_back(TilePoint, const ToolTarget& t) {
    if (TOOL_VALID(tools.marker)) TOOL_MARKER(tools.marker.x, tools.marker.y, t);
    const TileRect changed = t.stroke->damage;
    t.stroke->damage = t.stroke->step = TileRect{0, 0, 0, 0};
    t.notify(CHANGE_TILE_PIXELS | CHANGE_EDITOR_DRAWN, &changed);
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
    t.notify(DOCUMENT_BEGIN_TILE_EDIT() | CHANGE_MODIFIED, nullptr);
    t.stroke->damage = TILE_RECT_ALL(t.tile->width, t.tile->height);
    choose_shape_colour(t);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    shape(p, q, t);
    COMMON_RENDER_VIEW(t.tile);
    show_marks(TILE_RECT_ALL(t.tile->width, t.tile->height), t);
}

// ---- The table. Press and drag are each tool's own; hover (the marker) and release (the
// write-back) are the same for all. A click joins the shape to the last anchor: with Pen,
// Rectangle and Circle only while Shift is held, with Line always. A drag draws it from the
// press: with the Pen only while Shift is held. Pen and the blurs join each drag position
// to the previous one.

const ToolEntry TOOL_TABLE[8] = {
    // menu path               name               shift   press       drag        hover        release     shape         shift joins hint
    {"/Tools/Blur/Gaussian", "Blur (Gaussian)", nullptr, blur_press, blur_drag, move_marker, write_back, nullptr, 0, 1, nullptr},
    {"/Tools/Blur/Normal",   "Blur (Normal)",   nullptr, blur_press, blur_drag, move_marker, write_back, nullptr, 0, 1, nullptr},
    {"/Tools/Fill",          "Fill",            nullptr, fill_press, move_marker, move_marker, write_back, nullptr, 0, 0, nullptr},
    {"/Tools/Pen",           "Pen",             "Line",  pen_press,  pen_drag,  move_marker, write_back, draw_line, 1, 1,
     "Shift+click or Shift+drag: line, Ctrl: straight"},
    {"/Tools/Pick",          "Pick",            nullptr, pick_press, pick_drag, move_marker, write_back, nullptr, 0, 0, nullptr},
    {"/Tools/Line",          "Line",            nullptr, nullptr,    nullptr,   move_marker, write_back, draw_line, 0, 0,
     "click or drag: line, Ctrl: straight"},
    {"/Tools/Rectangle",     "Rect",            nullptr, nullptr,    nullptr,   move_marker, write_back, draw_rect, 1, 0,
     "drag or Shift+click: rectangle, Ctrl: filled"},
    {"/Tools/Circle",        "Circle",          nullptr, nullptr,    nullptr,   move_marker, write_back, draw_ellipse, 1, 0,
     "drag or Shift+click: ellipse, Ctrl: filled"},
};
static_assert(sizeof TOOL_TABLE / sizeof TOOL_TABLE[0] == CIRCLE + 1, "one entry per ToolMode");

// A tool number from a hand-edited file outside ToolMode: marks and writes back, nothing more.
static const ToolEntry NO_TOOL = {nullptr, "", nullptr, nullptr, nullptr, move_marker, write_back, nullptr, 0, 0, nullptr};

const ToolEntry& TOOL_ENTRY(int tool) { return tool >= 0 && tool <= CIRCLE ? TOOL_TABLE[tool] : NO_TOOL; }

TilePoint TOOL_MAP_POINT(double px, double py, int zoom) {
    if (zoom < 1) zoom = 1;
    double x = px / zoom, y = py / zoom;
    // NaN fails every comparison: it lands on -FAR_POINT, outside every tile.
    x = x > -FAR_POINT ? (x < FAR_POINT ? x : FAR_POINT) : -FAR_POINT;
    y = y > -FAR_POINT ? (y < FAR_POINT ? y : FAR_POINT) : -FAR_POINT;
    return TilePoint{(int32_t)x, (int32_t)y};  // the cast truncates toward zero
}

int TOOL_VALID(TilePoint p) { return p.x >= 0 && p.y >= 0; }

static int32_t wrap(int32_t a, int32_t n) {
    const int32_t m = a % n;
    return m < 0 ? m + n : m;
}

TilePoint TOOL_WRAP_POINT(TilePoint p, const Canvas* tile) {
    return TilePoint{wrap(p.x, tile->width), wrap(p.y, tile->height)};
}

// Calls step for every point of the line from `from` (left out: it was reached before) to
// `to`, in order, that the target takes, each given as the tile pixel it lands on.
static void walk_line(TilePoint from, TilePoint to, ToolStep step, const ToolTarget& t) {
    COMMON_WALK_LINE(from.x, from.y, to.x, to.y, [&](int x, int y) {
        const TilePoint q = {x, y};
        if (!same(q, from) && in_plane(q, t)) step(TOOL_WRAP_POINT(q, t.tile), t);
    });
}

// The marker's cell follows the point the pointer reached, when the target takes it.
static void reach(TilePoint p, const ToolTarget& t) {
    if (in_plane(p, t)) tools.marker = TOOL_WRAP_POINT(p, t.tile);
}

void TOOL_PRESS(TilePoint p, const ToolTarget& target) {
    Stroke& stroke = *target.stroke;
    tools.marker = TOOL_WRAP_POINT(p, target.tile);
    stroke.last = p;
    stroke.active = 1;
    stroke.damage = stroke.step = TileRect{0, 0, 0, 0};
    stroke.banded = 0;
    tools.previous_anchor = tools.anchor;
    tools.anchor = p;
    // A shape waits for the release: a click joins the previous anchor, a drag draws from here.
    stroke.shaping = TOOL_DRAG_SHAPE(target.shift) != nullptr;
    stroke.shape_from = p;
    if (stroke.shaping) return;
    const ToolEntry& tool = TOOL_ENTRY(tools.tool);
    if (tool.press) tool.press(tools.marker, target);
}

// A rubber band into the tile's view only: the previous one goes, then shape (when there is
// one) from `from` to `to`.
static void draw_band(ToolShape shape, TilePoint from, TilePoint to, const ToolTarget& t) {
    COMMON_RENDER_VIEW(t.tile);
    if (!shape) return;
    COMMON_SET_PLOT_MODE(PLOT_VIEW_BLOCK);
    shape(from, to, t);
}

// The rubber band of a pressed shape from its press point to p; on the press point itself
// none (a release there is a click).
static void drag_band(TilePoint p, const ToolTarget& t) {
    Stroke& stroke = *t.stroke;
    if (!t.tile->view) return;
    ToolShape shape = same(p, stroke.shape_from) ? nullptr : TOOL_DRAG_SHAPE(t.shift);
    if (shape) {
        choose_shape_colour(t);
        stroke.banded = 1;
    }
    draw_band(shape, stroke.shape_from, p, t);
    show_marks(TILE_RECT_ALL(t.tile->width, t.tile->height), t);
}

// The release of a pressed shape at p: a click (p is the press pixel) commits the active
// shape from the previous anchor; a drag commits its shape from the press point to p. A band
// left on the screen goes when nothing is committed.
static void release_shape(TilePoint p, const ToolTarget& t) {
    Stroke& stroke = *t.stroke;
    stroke.shaping = 0;
    const bool click = same(p, stroke.shape_from);
    ToolShape shape = click ? TOOL_ACTIVE_SHAPE(t.shift) : TOOL_DRAG_SHAPE(t.shift);
    const TilePoint from = click ? tools.previous_anchor : stroke.shape_from;
    if (shape && TOOL_VALID(from)) commit(shape, from, p, t);
    else if (stroke.banded && t.tile->view) TOOL_CLEAR_BAND(t);
    stroke.banded = 0;
}

void TOOL_DRAG(TilePoint p, const ToolTarget& target) {
    Stroke& stroke = *target.stroke;
    const ToolEntry& tool = TOOL_ENTRY(tools.tool);
    if (stroke.active && same(p, stroke.last)) return;
    if (stroke.shaping) {
        drag_band(p, target);
    } else if (tool.drag) {
        // Motion events come as far apart as the pointer moved: the line between them keeps
        // a fast stroke without gaps.
        if (tool.joins_strokes && stroke.active) walk_line(stroke.last, p, tool.drag, target);
        else if (in_plane(p, target)) tool.drag(TOOL_WRAP_POINT(p, target.tile), target);
    }
    notify_step(target);
    stroke.last = p;
    stroke.active = 1;
    reach(p, target);
}

int TOOL_BAND(TilePoint p, const ToolTarget& target) {
    ToolShape shape = TOOL_ACTIVE_SHAPE(target.shift);
    if (!shape || !TOOL_VALID(tools.anchor)) return 0;
    draw_band(shape, tools.anchor, p, target);
    return 1;
}

void TOOL_HOVER(TilePoint p, const ToolTarget& target) {
    if (TOOL_BAND(p, target)) {
        show_marks(TILE_RECT_ALL(target.tile->width, target.tile->height), target);
    } else {
        TOOL_ENTRY(tools.tool).hover(TOOL_WRAP_POINT(p, target.tile), target);
    }
    reach(p, target);
}

void TOOL_RELEASE(TilePoint p, const ToolTarget& target) {
    target.stroke->active = 0;
    if (target.stroke->shaping) release_shape(p, target);
    TOOL_ENTRY(tools.tool).release(p, target);
    tools.previous_anchor = tools.anchor;
    tools.anchor = p;
}

void TOOL_LEAVE(const ToolTarget& target) {
    if (!target.tile->data || !target.tile->view) return;
    if (TOOL_VALID(tools.marker)) refresh_cell(tools.marker.x, tools.marker.y, target);
    tools.marker = TilePoint{-1, -1};
    // A rubber band may be showing: a tool that only draws shapes, or any with Shift held.
    const ToolEntry& tool = TOOL_ENTRY(tools.tool);
    const bool shape_only = tool.shape && !tool.press;
    if ((shape_only || target.shift) && TOOL_VALID(tools.anchor)) {
        COMMON_RENDER_VIEW(target.tile);
        show_marks(TILE_RECT_ALL(target.tile->width, target.tile->height), target);
    }
}


// ---- The state between strokes.

void TOOL_DEFAULTS() {
    tools = ToolState{};
    tools.tool = PEN;
    tools.anchor = tools.previous_anchor = tools.marker = TilePoint{-1, -1};
}

const PrefsBinding* TOOL_SETTINGS(size_t* count) {
    static const PrefsBinding settings[] = {PREFS_BIND(editor_tool_mode, tools.tool)};
    *count = sizeof settings / sizeof settings[0];
    return settings;
}

void TOOL_CHOOSE(int tool) { tools.tool = tool; }

ToolShape TOOL_ACTIVE_SHAPE(int shift) {
    const ToolEntry& tool = TOOL_ENTRY(tools.tool);
    return tool.shape_needs_shift && !shift ? nullptr : tool.shape;
}

ToolShape TOOL_DRAG_SHAPE(int shift) {
    const ToolEntry& tool = TOOL_ENTRY(tools.tool);
    return tool.press && !shift ? nullptr : tool.shape;
}

int TOOL_BAND_ACTIVE(int shift) { return TOOL_ACTIVE_SHAPE(shift) && TOOL_VALID(tools.anchor); }

void TOOL_CLEAR_BAND(const ToolTarget& t) {
    if (!t.tile->data || !t.tile->view) return;
    COMMON_RENDER_VIEW(t.tile);
    show_marks(TILE_RECT_ALL(t.tile->width, t.tile->height), t);
}
