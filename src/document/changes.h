// What an edit changed, as the document's operations report it: the change flags, and the
// rectangle of the tile a stroke step touched. The change notice (app/change.h) consumes
// both; its plan (document/change_plan.h) says what each flag brings about.
#pragma once
#include <cstdint>

enum ChangeFlag : unsigned {
    // The tile's pixels: written into the sheet; the Editor, the tile's part of the sheet and
    // the Tiled View are drawn again (only the damaged rectangle when one is given).
    CHANGE_TILE_PIXELS = 1u << 0,
    // One step of a stroke, its pixels already in the tile: written into the sheet and shown
    // there only while the Memory window's "Updated in Real-Time" is set, and shown in the
    // Tiled View only while its own is; the release's
    // CHANGE_TILE_PIXELS brings both in line.
    CHANGE_TILE_STROKE = 1u << 1,
    // The sheet's pixels: the sheet re-rendered, the tile copied out of it and redrawn.
    CHANGE_SHEET_PIXELS = 1u << 2,
    // The tile's origin or cell in the sheet: the tile copied out of the sheet, the outline
    // moved to its place.
    CHANGE_TILE_PLACE = 1u << 3,
    // The tile's size: copied out of the sheet (unless its pixels came along), the Editor's
    // drawing area resized, the whole sheet re-rendered with the new outline. Unless it is a
    // step of the tile's history, what the tile could redo (states of the old size) goes.
    CHANGE_TILE_SIZE = 1u << 4,
    // The sheet's buffers or size: its drawing area, its /Size mark and its title follow.
    CHANGE_SHEET_SIZE = 1u << 5,
    // The sheet's grid (shown or its size), which the Editor draws over the tile too.
    CHANGE_GRID = 1u << 6,
    // The sheet now holds changes no file has received: `modified` set, the title follows.
    CHANGE_MODIFIED = 1u << 7,
    // The Editor's view already shows the change (drawn pixel by pixel): not rendered again,
    // which would also take away its hover marker.
    CHANGE_EDITOR_DRAWN = 1u << 8,
    // Something in the Editor's status text besides the tile (tool, undo count, snapping).
    CHANGE_EDITOR_STATUS = 1u << 9,
    // Something in the Memory window's title besides its size (the file, the view mode).
    CHANGE_SHEET_STATUS = 1u << 10,
    // The change is an Undo or Redo of the sheet's (of the tile's) history, which keeps what
    // that history can redo. Any change marked CHANGE_MODIFIED clears what the other
    // history (or, for a new change, either) could redo: it no longer follows from the sheet.
    CHANGE_SHEET_HISTORY_STEP = 1u << 11,
    CHANGE_TILE_HISTORY_STEP = 1u << 12,
    // The sheet is another one now (Open, New, Revert, a size change, or an Undo or Redo
    // across one of them): the tile's history, taken on the old sheet, is dropped, so that it
    // never writes that sheet's pixels into this one.
    CHANGE_SHEET_REPLACED = 1u << 13,
    // A paint colour changed (the Pick tool): the Palette shows it.
    CHANGE_COLOURS = 1u << 14,
    // A tool drew marks (the marker, a rubber band) into the tile's view buffer, within the
    // damage (or everywhere): the Editor puts them on the screen as they are, with its grid.
    CHANGE_TILE_MARKS = 1u << 15,
};

// A rectangle of tile pixels: x, y, w, h. Empty when w or h is 0.
struct TileRect {
    int32_t x, y, w, h;
};

// The whole tile of w x h pixels.
inline TileRect TILE_RECT_ALL(int w, int h) { return TileRect{0, 0, w, h}; }
// The smallest rectangle holding both (an empty one adds nothing).
TileRect TILE_RECT_UNION(TileRect a, TileRect b);
// The part of r inside a tile of w x h pixels; empty when none.
TileRect TILE_RECT_CLIP(TileRect r, int w, int h);
// 1 when r holds a pixel of the tile's first or last row or column (w x h tile).
int TILE_RECT_TOUCHES_BORDER(TileRect r, int w, int h);
inline bool TILE_RECT_EMPTY(TileRect r) { return r.w <= 0 || r.h <= 0; }
