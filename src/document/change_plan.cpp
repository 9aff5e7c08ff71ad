// The change notice's decisions: which side's pixels are copied, which history forgets what,
// which view redraws what, which titles follow.
#include "document/change_plan.h"

// Changes after which the tile is read again from the sheet, unless its own pixels changed.
static const unsigned TILE_FROM_SHEET = CHANGE_SHEET_PIXELS | CHANGE_TILE_PLACE | CHANGE_TILE_SIZE;
// Changes after which the whole sheet is rendered again; the others redraw the tile's part.
static const unsigned WHOLE_SHEET = CHANGE_SHEET_PIXELS | CHANGE_SHEET_SIZE | CHANGE_TILE_SIZE | CHANGE_GRID;

ChangePlan CHANGE_PLAN(unsigned changes, const TileRect* damage, int tile_w, int tile_h, int sheet_follows_stroke,
                       int tiled_follows_stroke) {
    ChangePlan plan = {};
    const bool stroke = changes & CHANGE_TILE_STROKE;
    const bool tile_pixels = changes & CHANGE_TILE_PIXELS;
    const bool sheet_follows = stroke && sheet_follows_stroke;
    const bool tiled_follows = stroke && tiled_follows_stroke;
    const bool from_sheet = !tile_pixels && (changes & TILE_FROM_SHEET);
    // A damaged rectangle counts only for changes of the tile's pixels in place.
    plan.has_damage = damage && !(changes & (TILE_FROM_SHEET | CHANGE_GRID));
    if (plan.has_damage) plan.damage = TILE_RECT_CLIP(*damage, tile_w, tile_h);

    plan.copy = tile_pixels || sheet_follows ? COPY_TILE_INTO_SHEET : from_sheet ? COPY_SHEET_INTO_TILE : COPY_NONE;
    plan.set_modified = (changes & CHANGE_MODIFIED) != 0;
    plan.clear_sheet_redo = plan.set_modified && !(changes & CHANGE_SHEET_HISTORY_STEP);
    plan.clear_tile_redo = (plan.set_modified || (changes & CHANGE_TILE_SIZE)) && !(changes & CHANGE_TILE_HISTORY_STEP);
    plan.drop_tile_history = (changes & CHANGE_SHEET_REPLACED) != 0;

    plan.memory_title = (changes & (CHANGE_SHEET_SIZE | CHANGE_SHEET_STATUS | CHANGE_MODIFIED)) != 0;
    plan.memory_size = (changes & CHANGE_SHEET_SIZE) != 0;
    if (changes & WHOLE_SHEET) plan.memory_redraw = REDRAW_ALL;
    else if (changes & CHANGE_TILE_PLACE) plan.memory_redraw = REDRAW_TILE;
    else if (tile_pixels || sheet_follows) plan.memory_redraw = plan.has_damage ? REDRAW_DAMAGE : REDRAW_TILE;

    plan.editor_title = (changes & (CHANGE_TILE_PLACE | CHANGE_TILE_SIZE | CHANGE_GRID | CHANGE_EDITOR_STATUS |
                                    CHANGE_SHEET_REPLACED)) != 0;
    plan.editor_size = (changes & CHANGE_TILE_SIZE) != 0;
    if (changes & CHANGE_EDITOR_DRAWN) plan.editor_redraw = REDRAW_NONE;
    else if (changes & (TILE_FROM_SHEET | CHANGE_GRID)) plan.editor_redraw = REDRAW_ALL;
    else if (tile_pixels || stroke) plan.editor_redraw = plan.has_damage ? REDRAW_DAMAGE : REDRAW_ALL;
    else if (changes & CHANGE_TILE_MARKS) plan.editor_redraw = REDRAW_MARKS;

    if (changes & TILE_FROM_SHEET) plan.tiled_redraw = REDRAW_ALL;
    else if (tile_pixels || tiled_follows) plan.tiled_redraw = plan.has_damage ? REDRAW_DAMAGE : REDRAW_ALL;
    // Every change of the tile is measured once it is complete; a stroke step only when it
    // touched a border pixel, which the seams are made of.
    plan.tiled_seams = plan.tiled_redraw != REDRAW_NONE &&
                       (plan.tiled_redraw == REDRAW_ALL || tile_pixels ||
                        TILE_RECT_TOUCHES_BORDER(plan.damage, tile_w, tile_h));
    plan.palette_sync = (changes & CHANGE_COLOURS) != 0;
    return plan;
}
