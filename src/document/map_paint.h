// Painting in a map of the sheet's tiles (canvas/tile_map.h): every painted point of the map's
// plane goes to the pixel of the tile its cell shows, in the sheet, so that a stroke crossing
// from one cell into another changes both tiles. A stroke is one step of the sheet's history,
// a snapshot of the whole sheet taken before its first pixel changes, however many tiles it
// changes; Undo of the sheet takes all of them back at once. The Editor's tile is kept equal
// to the sheet wherever a painted pixel lies inside it.
//
// The order a window follows: DOCUMENT_MAP_BEGIN_STROKE at the press; DOCUMENT_MAP_PLOT (or
// DOCUMENT_MAP_TAKE_PIXEL) for each point; after each step DOCUMENT_MAP_STEP_CHANGES, whose
// flags and damage go to the change notice, and the step's tiles redrawn in every cell that
// shows them (MAP_DAMAGE_PLANE_RECTS); at the release DOCUMENT_MAP_END_STROKE, whose flags go to the notice.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/tile_map.h"
#include "document/changes.h"

// The pixels of one tile a stroke changed, in that tile's own coordinates.
struct MapDamage {
    int32_t tile;
    TileRect rect;
};

struct MapStroke {
    int32_t active;         // begun and not yet ended
    int32_t snapshot;       // the sheet's snapshot for this stroke was taken
    int32_t refused;        // the snapshot could not be taken: the stroke paints nothing
    int32_t step_count;     // entries of step[]: the tiles changed since the last step's changes
    MapDamage step[TILE_MAP_MAX_CELLS];
    int32_t damage_count;   // entries of damage[]: the tiles the whole stroke changed
    MapDamage damage[TILE_MAP_MAX_CELLS];
    TileRect editor_step;   // the Editor's tile pixels changed since the last step's changes
};

// Starts a stroke: the Editor's tile is written into the sheet first, so that the sheet holds
// every pixel the Editor shows, and nothing is snapshotted yet.
void DOCUMENT_MAP_BEGIN_STROKE(MapStroke* stroke);
// The current plot mode's operation (PLOT_PIXEL writes colour, PLOT_INVERT_PIXEL inverts) at
// plane point (x, y) of the map, in the channels the Editor's view mode selects, on the sheet
// pixel of the tile the point's cell shows. An inverting shape that reaches one sheet pixel
// twice (through two cells showing one tile) inverts it back: the tools invert only their
// rubber bands, which are not painted here. The view modes (rubber bands) are not the sheet's
// and are left alone; so is a point whose tile lies outside the sheet, or on the part of a
// last, partly covered sheet cell that the sheet does not hold. The first pixel a stroke
// writes takes the sheet's snapshot; when that fails (one line, UNDO_PUSH) the stroke
// writes nothing. Outside a begun stroke nothing is written.
void DOCUMENT_MAP_PLOT(int x, int y, const uint8_t* colour, const TileMap* map, MapStroke* stroke);
// The pixel at plane point (x, y) of `plane`, a canvas holding the map's plane composed from
// the sheet (TILE_MAP_COMPOSE) on which a tool worked (a blur, a fill), written whole into the
// tile its cell shows, as DOCUMENT_MAP_PLOT writes. (x, y) must lie inside `plane`.
void DOCUMENT_MAP_TAKE_PIXEL(int x, int y, const Canvas* plane, const TileMap* map, MapStroke* stroke);
// The step's part for the change notice: CHANGE_TILE_STROKE when the step changed the
// Editor's tile, with *editor_damage the rectangle of it; 0 otherwise. Moves the step's
// tiles to the stroke's damage and empties step[] (read it before).
unsigned DOCUMENT_MAP_STEP_CHANGES(MapStroke* stroke, TileRect* editor_damage);
// Ends the stroke: CHANGE_SHEET_PIXELS | CHANGE_MODIFIED when it changed the sheet (the sheet
// re-rendered, the tile read back from it, both histories' redo forgotten), else 0.
unsigned DOCUMENT_MAP_END_STROKE(MapStroke* stroke);


// Where a tile's damage shows in the map's plane: one rectangle of plane pixels for every cell
// that shows damage.tile, in reading order, into rects (room for TILE_MAP_MAX_CELLS). Returns
// how many; 0 for an empty rectangle or a tile no cell shows.
int MAP_DAMAGE_PLANE_RECTS(const TileMap* map, const MapDamage& damage, TileRect* rects);
