// The Editor window's tools as one table: what each does when a button is pressed, when the
// pointer is dragged or hovers, at the release, and which rubber band (shape) it draws. The
// pointer and key handlers (editor_commands.h) only map the pointer to a tile point and call
// the active tool's entry.
#pragma once
#include <gtk/gtk.h>

#include "document/changes.h"
#include "editor/editor.h"
#include "ops/draw.h"

// Flood fill of the region around tile pixel (x, y): COMMON_FLOOD_FILL or its wrap-around form.
using FillFunction = void (*)(int x, int y, const uint8_t* colour, Canvas* canvas);

// One stroke, from a button press to its release, made by the window that drives the tools.
struct Stroke {
    int32_t background;  // painted with the background colour (button 3), else the foreground
    int32_t active;      // pressed and not yet released
    TilePoint last;      // the last point the stroke reached, which the next drag step joins
    TileRect damage;     // the tile pixels the stroke changed so far
    TileRect step;       // those the step being made changed; reported with its notice
};

// Where a tool works, and the stroke it works on. Points are given in the tile plane: the
// Editor passes pixels of its tile; a window showing the tile repeated passes points anywhere
// in the plane (wraps), with a plot that takes them modulo the tile's size. The pen, the
// blurs, the pick, the fill and the marker work on the tile pixel the point lands on; the
// shapes are drawn between the points as given, through plot, both into the pixels and as
// rubber bands into the views.
struct ToolTarget {
    Canvas* tile;        // the tile whose pixels the tool reads and writes
    PlotFunction plot;   // writes one point of the tile plane (the Editor: COMMON_PLOT)
    GtkWidget* widget;   // where the Editor shows the tool's marks; null: its drawing area
    FillFunction fill;   // the Fill tool's region; null: COMMON_FLOOD_FILL
    int wraps;           // plot takes every point of the plane, not only the tile's
    int shift, control;  // the modifiers held, read from the driving window's events
    Stroke* stroke;      // the driving window's stroke
};

typedef void (*ToolStep)(TilePoint p, const ToolTarget& target);
// Draws the shape from anchor `from` to point `to` under the current plot mode.
typedef void (*ToolShape)(TilePoint from, TilePoint to, const ToolTarget& target);

struct EditorTool {
    const char* menu_path;   // the tool's /Tools item
    const char* name;        // in the status text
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
extern const EditorTool EDITOR_TOOLS[8];

// The entry of a tool number; an entry that does nothing for a number outside ToolMode.
const EditorTool& EDITOR_TOOL(int tool);
// The active tool's shape while it is active (Shift held where it needs it), else null.
ToolShape EDITOR_ACTIVE_SHAPE(int shift);
// Whether the active tool shows a rubber band: a shape is active and has an anchor.
int EDITOR_BAND_ACTIVE(int shift);
// The chosen tool (ToolMode).
int EDITOR_CURRENT_TOOL();

// The target of the Editor window: its tile, COMMON_PLOT, COMMON_FLOOD_FILL, its modifiers
// and stroke, and widget (its drawing area when null).
ToolTarget EDITOR_TARGET(GtkWidget* widget);

// The tile pixel under drawing-area point (px, py) at the given zoom (1 or more): each
// coordinate divided by the zoom and truncated toward zero, so a point just left of or above
// the area maps to column or row 0. Far-off points are clamped to +-(1 << 20), which keeps
// the shapes drawn from them bounded; the result is not checked against the tile.
TilePoint EDITOR_MAP_POINT(double px, double py, int zoom);
// 1 when both coordinates are 0 or more.
int EDITOR_VALID(TilePoint p);

// The press, drag, hover and release of the active tool at tile-plane point p, keeping the
// anchors the shapes are drawn from and the stroke's last point and damage. A point outside
// the tile stands for the tile pixel it lands on modulo the tile's size; the anchors keep it
// as given. The tile must have pixels. Each step that changed pixels sends one notice with
// the rectangle it changed.
void EDITOR_TOOL_PRESS(TilePoint p, const ToolTarget& target);
// A drag to p: nothing when p is the point the stroke last reached. A tool that joins strokes
// steps every point of the line from there to p (that point left out) which the target takes
// (inside the tile, or anywhere when it wraps); any other tool steps p alone when the target
// takes it. A drag with no press before it starts the stroke at p.
void EDITOR_TOOL_DRAG(TilePoint p, const ToolTarget& target);
void EDITOR_TOOL_HOVER(TilePoint p, const ToolTarget& target);
// p is where the pointer was released, inside the tile or not. The release writes the tile
// back: one notice with everything the stroke changed.
void EDITOR_TOOL_RELEASE(TilePoint p, const ToolTarget& target);
// Draws the active shape's rubber band from the anchor to p into the view only (the next
// render wipes it): 1 when drawn, 0 when no shape is active or there is no anchor.
int EDITOR_TOOL_BAND(TilePoint p, const ToolTarget& target);
// The rubber band goes from the Editor's view: the tile rendered again (Shift let go).
void EDITOR_TOOL_CLEAR_BAND();
// The pointer left the window driving the tools: the marker and a rubber band go from the
// Editor's view.
void EDITOR_TOOL_LEAVE(const ToolTarget& target);

// The tile pixel that plane point p lands on: each coordinate modulo the tile's side, towards
// minus infinity (-1 is the last column). The tile's sides must be 1 or more.
TilePoint EDITOR_WRAP_POINT(TilePoint p, const Canvas* tile);
// Forgets where the last shape or click ended, so that the next click only sets the anchor:
// after another tool is chosen or another tile selected, no shape joins a point from before.
void EDITOR_FORGET_ANCHOR();
// Takes Shift and Control from a pointer event's modifier state (a key let go in another
// window is never seen here); a change of Shift updates the status and takes a rubber band
// shown for it away.
void EDITOR_FOLLOW_MODIFIERS(guint state);

// Shows the foreground colour at pixel (x, y) on screen; the pixel itself is unchanged.
void EDITOR_MARKER(int x, int y, GtkWidget* widget);
