// The change notice: every edit of the tile or the sheet says here what it changed, and
// CHANGE_NOTIFY alone decides what follows from it: copying pixels between the tile and the
// sheet, which views re-render (honouring the two "Updated in Real-Time" flags), the titles,
// the modified mark and with it the Revert item. A window that edits calls CHANGE_NOTIFY once
// after the edit, with the flags of everything it changed.
#pragma once

enum ChangeFlag : unsigned {
    // The tile's pixels: written into the sheet; the Editor, the tile's part of the sheet and
    // the Tiled View are drawn again.
    CHANGE_TILE_PIXELS = 1u << 0,
    // One step of a stroke the Editor has already drawn: written into the sheet and shown
    // there only while the Memory window's "Updated in Real-Time" is set, and the Tiled View
    // rebuilt only while its own is; the release's CHANGE_TILE_PIXELS brings both in line.
    CHANGE_TILE_STROKE = 1u << 1,
    // The sheet's pixels: the sheet re-rendered, the tile copied out of it and redrawn.
    CHANGE_SHEET_PIXELS = 1u << 2,
    // The tile's origin or cell in the sheet: the tile copied out of the sheet, the outline
    // moved to its place.
    CHANGE_TILE_PLACE = 1u << 3,
    // The tile's size: copied out of the sheet (unless its pixels came along), the Editor's
    // drawing area resized, the whole sheet re-rendered with the new outline.
    CHANGE_TILE_SIZE = 1u << 4,
    // The sheet's buffers or size: its drawing area and title follow.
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
    // The change is an Undo or Redo, which keeps what can be redone in its own window. Any
    // other change marked CHANGE_MODIFIED is a new change: both windows forget their redo
    // states, which no longer follow from the sheet as it is.
    CHANGE_UNDO_STEP = 1u << 11,
    // The sheet is another one now (Open, New, Revert, or an Undo or Redo across one of
    // them): the Editor's undo and redo states, taken on the old sheet, are dropped, so that
    // they never write its pixels into this one; its status shows the count at once.
    CHANGE_SHEET_REPLACED = 1u << 12,
};

// Brings every window in line with the changes (an OR of ChangeFlag values). Safe before the
// windows or their buffers exist: each step skips what is missing.
void CHANGE_NOTIFY(unsigned changes);
