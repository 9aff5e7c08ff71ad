// The change notice's one consumer: the plan of document/change_plan.h carried out, the model's
// part by the document and the views' part by the windows, so that a new command or tool
// only says what it changed.
#include "app/change.h"

#include "document/change_plan.h"
#include "document/document.h"
#include "editor/editor.h"
#include "memory/memory.h"
#include "palette/palette.h"
#include "tiled/tiled.h"

void CHANGE_NOTIFY(unsigned changes, const TileRect* damage) {
    if (!changes) return;
    const Canvas& tile = document.tile;
    const ChangePlan plan =
        CHANGE_PLAN(changes, damage, tile.width, tile.height, MEMORY_FOLLOWS_STROKES(), TILED_FOLLOWS_STROKES());
    DOCUMENT_SETTLE(plan);

    if (plan.memory_title) MEMORY_SET_TITLE();
    if (plan.editor_title) EDITOR_SET_TITLE();

    if (plan.editor_size) EDITOR_REQUEST_SIZE();
    if (plan.editor_redraw == REDRAW_DAMAGE) EDITOR_REDRAW_RECT(plan.damage);
    else if (plan.editor_redraw == REDRAW_ALL) EDITOR_REFRESH();
    else if (plan.editor_redraw == REDRAW_MARKS)
        EDITOR_SHOW_RECT(plan.has_damage ? plan.damage : TILE_RECT_ALL(tile.width, tile.height));

    if (plan.memory_size) MEMORY_FOLLOW_SIZE();
    if (plan.memory_redraw == REDRAW_ALL) MEMORY_REFRESH();
    else if (plan.memory_redraw == REDRAW_TILE) MEMORY_SHOW_TILE();
    else if (plan.memory_redraw == REDRAW_DAMAGE) MEMORY_REDRAW_TILE_RECT(plan.damage);

    if (plan.tiled_redraw == REDRAW_ALL) TILED_REFRESH();
    else if (plan.tiled_redraw == REDRAW_DAMAGE) TILED_REDRAW_RECT(plan.damage, plan.tiled_seams);

    if (plan.palette_sync) PALETTE_SYNC();
}

void CHANGE_SHOW_WINDOW(PlacedWindow which, int shown) {
    if (which == PLACE_TILED) TILED_SET_SHOWN(shown);
    else PALETTE_SET_SHOWN(shown);
    MEMORY_MARK_WINDOWS(TILED_SHOWN(), PALETTE_SHOWN());
}

void CHANGE_TOGGLE_WINDOW(PlacedWindow which) {
    const int shown = which == PLACE_TILED ? TILED_SHOWN() : PALETTE_SHOWN();
    CHANGE_SHOW_WINDOW(which, shown ? 0 : 1);
}
