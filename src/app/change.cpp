// The change notice's one consumer: what each kind of change means for the tile, the sheet,
// the three views and the titles, decided in one place so that a new command or tool only
// says what it changed.
#include "app/change.h"

#include "canvas/tile.h"
#include "canvas/undo.h"
#include "editor/editor.h"
#include "editor/editor_tools.h"
#include "memory/memory.h"
#include "tiled/tiled.h"

// Changes after which the tile is read again from the sheet, unless its own pixels changed.
static const unsigned TILE_FROM_SHEET = CHANGE_SHEET_PIXELS | CHANGE_TILE_PLACE | CHANGE_TILE_SIZE;
// Changes after which the Editor's view is rendered again.
static const unsigned EDITOR_VIEW = CHANGE_TILE_PIXELS | TILE_FROM_SHEET | CHANGE_GRID;
// Changes after which the whole sheet is rendered again; the others redraw the tile's part.
static const unsigned WHOLE_SHEET = CHANGE_SHEET_PIXELS | CHANGE_SHEET_SIZE | CHANGE_TILE_SIZE | CHANGE_GRID;

void CHANGE_NOTIFY(unsigned changes) {
    Canvas* tile = &editor.canvas;
    const bool stroke = changes & CHANGE_TILE_STROKE;
    const bool sheet_follows_stroke = stroke && memory.real_time == 1;
    const bool tiled_follows_stroke = stroke && tiled.real_time == 1;

    if (changes & CHANGE_MODIFIED) MEMORY_SET_MODIFIED(1);
    // Another tile (or the tile at another size): no shape joins a point of the one before.
    if (changes & (CHANGE_TILE_PLACE | CHANGE_TILE_SIZE)) EDITOR_FORGET_ANCHOR();
    if ((changes & CHANGE_MODIFIED) && !(changes & CHANGE_UNDO_STEP)) {
        UNDO_CLEAR_REDO(&memory.undo);
        UNDO_CLEAR_REDO(&editor.undo);
    }
    if (changes & CHANGE_SHEET_REPLACED) UNDO_CLEAR(&editor.undo);

    // Pixels between the tile and the sheet: the side that changed is the one copied.
    if ((changes & CHANGE_TILE_PIXELS) || sheet_follows_stroke) COMMON_COPY_TILE_IN(tile);
    else if (changes & TILE_FROM_SHEET) COMMON_COPY_TILE_OUT(&memory.sheet);

    if (changes & (CHANGE_SHEET_SIZE | CHANGE_SHEET_STATUS)) MEMORY_SET_TITLE();
    if (changes & (CHANGE_TILE_PLACE | CHANGE_TILE_SIZE | CHANGE_GRID | CHANGE_EDITOR_STATUS | CHANGE_SHEET_REPLACED))
        EDITOR_SET_TITLE();

    if (changes & CHANGE_TILE_SIZE) EDITOR_REQUEST_SIZE();
    if ((changes & EDITOR_VIEW) && !(changes & CHANGE_EDITOR_DRAWN)) EDITOR_REFRESH();

    if (changes & CHANGE_SHEET_SIZE) MEMORY_REQUEST_SIZE();
    if (changes & WHOLE_SHEET) MEMORY_REFRESH();
    else if ((changes & (CHANGE_TILE_PIXELS | CHANGE_TILE_PLACE)) || sheet_follows_stroke) MEMORY_SHOW_TILE();

    if ((changes & EDITOR_VIEW) || tiled_follows_stroke) TILED_REFRESH();
}
