// What a change brings about, decided in one place and without GTK: the change notice
// (app/change.h) asks this plan and then carries out the views' part of it, after
// DOCUMENT_SETTLE has done the model's. A table test checks it flag by flag.
#pragma once
#include "document/changes.h"

// How a view is drawn again.
enum ViewRedraw {
    REDRAW_NONE = 0,
    REDRAW_DAMAGE = 1,  // only the damaged rectangle of the tile (in every place it shows)
    REDRAW_TILE = 2,    // the Memory window: the tile's rectangle, its outline moved there
    REDRAW_ALL = 3,     // the whole view
    REDRAW_MARKS = 4,   // the Editor: its view as a tool left it, within the damage, on the screen
};

// Pixels between the tile and the sheet.
enum TileCopy { COPY_NONE = 0, COPY_TILE_INTO_SHEET = 1, COPY_SHEET_INTO_TILE = 2 };

struct ChangePlan {
    int copy;                 // TileCopy; into the sheet only the damage when there is one
    int clear_sheet_redo;     // what the sheet's history can redo is forgotten
    int clear_tile_redo;      // likewise the tile's
    int drop_tile_history;    // the tile's whole history goes (a replaced sheet)
    int set_modified;         // `modified` becomes 1
    int memory_title;         // the Memory window's title (and Revert item) rewritten
    int memory_size;          // its drawing area and /Size mark follow the sheet's size
    int memory_redraw;        // ViewRedraw
    int editor_title;         // the Editor's title and status label
    int editor_size;          // its drawing area and window follow the tile's size
    int editor_redraw;        // ViewRedraw (REDRAW_TILE is not used; REDRAW_MARKS only here)
    int tiled_redraw;         // ViewRedraw: REDRAW_ALL rebuilds, REDRAW_DAMAGE in every copy
    int tiled_seams;          // the seam meter measures the tile again
    int palette_sync;         // the Palette shows the paint colours again
    int has_damage;           // damage below holds the changed rectangle
    TileRect damage;
};

// The plan for changes (an OR of ChangeFlag values) with the damaged rectangle of the tile
// (null: the whole tile or none given) in a tile of tile_w x tile_h pixels, and whether each
// view follows a stroke step (the two "Updated in Real-Time" flags; the Tiled View also
// follows the strokes painted in it).
ChangePlan CHANGE_PLAN(unsigned changes, const TileRect* damage, int tile_w, int tile_h, int sheet_follows_stroke,
                       int tiled_follows_stroke);
