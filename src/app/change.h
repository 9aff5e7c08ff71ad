// The change notice: every edit of the tile or the sheet says here what it changed (the
// change flags of document/changes.h, with the rectangle a stroke step touched), and
// CHANGE_NOTIFY alone decides what follows from it: the document settles (the modified
// mark, what the histories can redo, pixels copied between the tile and the sheet), then
// each view draws what changed, honouring the two "Updated in Real-Time" flags, and the
// titles follow. A window that edits calls CHANGE_NOTIFY once after the edit, with the flags
// of everything it changed. Windows also meet here to show and hide each other.
#pragma once
#include "document/changes.h"

// Brings the document and every window in line with the changes (an OR of ChangeFlag
// values); damage, when given, is the part of the tile that changed. Safe before the
// windows or their buffers exist: each step skips what is missing.
void CHANGE_NOTIFY(unsigned changes, const TileRect* damage = nullptr);

// The two windows that can be hidden.
enum PlacedWindow { PLACE_TILED, PLACE_PALETTE };
// Shows or hides the Tiled View or the Palette (a hidden window keeps its place), and the
// Memory window's /Windows item follows.
void CHANGE_SHOW_WINDOW(PlacedWindow which, int shown);
// Shows the window when it is hidden, hides it when it is shown (its /Windows item).
void CHANGE_TOGGLE_WINDOW(PlacedWindow which);
