// The painting tools as one table, without GTK: what each of the eight tools does when a
// button is pressed, when the pointer is dragged or hovers, at the release, and which rubber
// band (shape) it draws; the chosen tool and the anchors the shapes join. A window drives
// them through a target it owns (where the points land, its modifiers, its stroke, and the
// change notice), so that the Editor and the Tiled View paint with the same tools and
// neither touches the other. What a tool changed, pixels or the marks it shows in the tile's
// view, reaches the windows as change notices.
#pragma once
#include <cstddef>
#include <cstdint>

#include "canvas/canvas.h"
#include "document/changes.h"
#include "ops/draw.h"
#include "prefs/prefs_bind.h"

// A point of the tile plane (a tile pixel, or anywhere for a target that wraps).
struct TilePoint { int32_t x, y; };

// Flood fill of the region around tile pixel (x, y): COMMON_FLOOD_FILL or its wrap-around form.
using FillFunction = void (*)(int x, int y, const uint8_t* colour, Canvas* canvas);
// The change notice the tools report to (app/change.h's CHANGE_NOTIFY).
using NotifyFunction = void (*)(unsigned changes, const TileRect* damage);

// One stroke, from a button press to its release, made by the window that drives the tools.
struct Stroke {
    int32_t background;  // painted with the background colour (button 3), else the foreground
    int32_t active;      // pressed and not yet released
    TilePoint last;      // the last point the stroke reached, which the next drag step joins
    TileRect damage;     // the tile pixels the stroke changed so far
    TileRect step;       // those the step being made changed; reported with its notice
    int32_t shaping;     // the press began a shape: it is drawn at the release
    TilePoint shape_from;  // where that press was
    int32_t banded;      // a drag has shown the shape's rubber band since
};

// Where a tool works, and the stroke it works on. Points are given in the tile plane: the
// Editor passes pixels of its tile; a window showing the tile repeated passes points anywhere
// in the plane (wraps), with a plot that takes them modulo the tile's size. The pen, the
// blurs, the pick, the fill and the marker work on the tile pixel the point lands on; the
// shapes are drawn between the points as given, through plot, both into the pixels and as
// rubber bands into the views. The marker and the bands are drawn into the tile's view
// buffer and announced with CHANGE_TILE_MARKS.
struct ToolTarget {
    Canvas* tile;           // the tile whose pixels the tool reads and writes
    PlotFunction plot;      // writes one point of the tile plane (the Editor: COMMON_PLOT)
    FillFunction fill;      // the Fill tool's region; null: COMMON_FLOOD_FILL
    int wraps;              // plot takes every point of the plane, not only the tile's
    int shift, control;     // the modifiers held, read from the driving window's events
    Stroke* stroke;         // the driving window's stroke
    NotifyFunction notify;  // where the tools say what they changed
};

typedef void (*ToolStep)(TilePoint p, const ToolTarget& target);
// Draws the shape from anchor `from` to point `to` under the current plot mode.
typedef void (*ToolShape)(TilePoint from, TilePoint to, const ToolTarget& target);

struct ToolEntry {
    const char* menu_path;   // the tool's /Tools item in the Editor
    const char* name;        // in the Editor's status text
    const char* shift_name;  // in the status text while Shift is held; null: name
    ToolStep press;          // a button pressed on p while no shape is active; null: nothing
    ToolStep drag;           // p reached with a button held (each new pixel once); null: nothing
    ToolStep hover;          // p reached without a button, when no rubber band is shown
    ToolStep release;        // the button released; p is the last pixel reached
    ToolShape shape;         // the shape drawn between the last anchor and p, or null
    int shape_needs_shift;   // the shape is active only while Shift is held
    int joins_strokes;       // drag steps every point of the line from the previous drag point
    const char* hint;        // what Shift and Control do, in the status label; null: nothing
};

// One entry per ToolMode, in the order of its values.
extern const ToolEntry TOOL_TABLE[8];
// The entry of a tool number; an entry that does nothing for a number outside ToolMode.
const ToolEntry& TOOL_ENTRY(int tool);

// What the tools keep between strokes, whichever window drove them.
struct ToolState {
    int32_t tool;               // the chosen tool (ToolMode)
    TilePoint anchor;           // where the last press or release was: a shape starts here
    TilePoint previous_anchor;  // the anchor before it: a committed shape runs from here
    TilePoint marker;           // the tile pixel whose marker the tile's view shows; -1, -1: none
    int32_t shape_background;   // shapes paint with the background colour
};
extern ToolState tools;

// Start-up values: the Pen, no anchors, no marker.
void TOOL_DEFAULTS();
// The setting the tools keep in the configuration file (the chosen tool), bound to its value.
const PrefsBinding* TOOL_SETTINGS(size_t* count);
// Chooses a tool (ToolMode); the anchors stay.
void TOOL_CHOOSE(int tool);
// The active tool's shape while it is active (Shift held where it needs it), else null: the
// shape a click joins to the last anchor.
ToolShape TOOL_ACTIVE_SHAPE(int shift);
// The shape a drag draws from its press to its release: the Line, Rectangle and Circle tools'
// always, the Pen's (a line) with Shift held; null for the other tools.
ToolShape TOOL_DRAG_SHAPE(int shift);
// Whether the active tool shows a rubber band: a shape is active and has an anchor.
int TOOL_BAND_ACTIVE(int shift);

// The press, drag, hover and release of the active tool at tile-plane point p, keeping the
// anchors the shapes are drawn from and the stroke's last point and damage. A press with a
// drag shape (TOOL_DRAG_SHAPE) draws nothing yet: released on the pixel it was pressed on, it
// is a click, which commits the active shape from the previous anchor to that pixel (as the
// press of the click-to-click tools always did); released elsewhere after a drag, which shows
// the rubber band meanwhile, it commits the drag shape from the press to the release. Either
// way one undo step, and the release point becomes the anchor. A point outside
// the tile stands for the tile pixel it lands on modulo the tile's size; the anchors keep it
// as given. The tile must have pixels. Each step that changed pixels sends one notice with
// the rectangle it changed.
void TOOL_PRESS(TilePoint p, const ToolTarget& target);
// A drag to p: nothing when p is the point the stroke last reached. While a shape is pressed,
// its rubber band from the press point to p (none on the press point itself). A tool that joins strokes
// steps every point of the line from there to p (that point left out) which the target takes
// (inside the tile, or anywhere when it wraps); any other tool steps p alone when the target
// takes it. A drag with no press before it starts the stroke at p.
void TOOL_DRAG(TilePoint p, const ToolTarget& target);
void TOOL_HOVER(TilePoint p, const ToolTarget& target);
// p is where the pointer was released, inside the tile or not. The release writes the tile
// back: one notice with everything the stroke changed.
void TOOL_RELEASE(TilePoint p, const ToolTarget& target);
// Draws the active shape's rubber band from the anchor to p into the views only (the next
// render wipes it): 1 when drawn, 0 when no shape is active or there is no anchor.
int TOOL_BAND(TilePoint p, const ToolTarget& target);
// The rubber band goes from the tile's view: rendered again (Shift let go).
void TOOL_CLEAR_BAND(const ToolTarget& target);
// The pointer left the window driving the tools: the marker and a rubber band go from the
// tile's view.
void TOOL_LEAVE(const ToolTarget& target);
// Shows the foreground colour at tile pixel (x, y) in the tile's view; the pixel itself is
// unchanged. Nothing outside the tile.
void TOOL_MARKER(int x, int y, const ToolTarget& target);

// The tile pixel under drawing-area point (px, py) at the given zoom (1 or more): each
// coordinate divided by the zoom and truncated toward zero, so a point just left of or above
// the area maps to column or row 0. Far-off points are clamped to +-(1 << 20), which keeps
// the shapes drawn from them bounded; the result is not checked against the tile.
TilePoint TOOL_MAP_POINT(double px, double py, int zoom);
// 1 when both coordinates are 0 or more.
int TOOL_VALID(TilePoint p);
// The tile pixel that plane point p lands on: each coordinate modulo the tile's side, towards
// minus infinity (-1 is the last column). The tile's sides must be 1 or more.
TilePoint TOOL_WRAP_POINT(TilePoint p, const Canvas* tile);
