// Painting in the map of the sheet's tiles: plane points onto the sheet pixels of the tiles
// their cells show, one sheet snapshot per stroke, the Editor's tile kept equal to the sheet,
// and per tile the rectangle each step changed.
#include "document/map_paint.h"

#include <cstring>

#include "canvas/tile.h"
#include "document/document.h"

// Adds pixel (x, y) of tile to the list of (tile, rectangle) entries.
static void add_damage(int tile, int x, int y, MapDamage* list, int32_t* count) {
    const TileRect pixel{x, y, 1, 1};
    for (int i = 0; i < *count; i++)
        if (list[i].tile == tile) {
            list[i].rect = TILE_RECT_UNION(list[i].rect, pixel);
            return;
        }
    // A map shows at most TILE_MAP_MAX_CELLS distinct tiles, so the list has room.
    if (*count < TILE_MAP_MAX_CELLS) list[(*count)++] = MapDamage{tile, pixel};
}

// The sheet pixel of plane point (x, y) through the map, with the tile and the pixel in it;
// false when the point's tile, or that pixel of it, lies outside the sheet.
static bool sheet_pixel(int x, int y, const TileMap* map, MapPoint* point, int* sx, int* sy) {
    const Canvas& sheet = document.sheet;
    *point = TILE_MAP_LOCATE(x, y, map);
    int ox, oy;
    if (!sheet.data || !TILE_MAP_TILE_ORIGIN(point->tile, &sheet, map->tile_w, map->tile_h, &ox, &oy)) return false;
    *sx = ox + point->x;
    *sy = oy + point->y;
    return *sx < sheet.width && *sy < sheet.height;
}

// Writes the selected channels [first, end) of `colour` (inverts them when colour is null) at
// sheet pixel (sx, sy), which sheet_pixel found for a plane point as pixel `point` of its tile,
// and the same into the Editor's tile when it covers that sheet pixel; takes the stroke's
// snapshot first.
static void write_point(const MapPoint& point, int sx, int sy, const uint8_t* colour, int first, int end,
                        MapStroke* stroke) {
    if (!stroke->active || stroke->refused) return;
    if (!stroke->snapshot) {
        if (!DOCUMENT_PUSH_SHEET_UNDO()) {
            stroke->refused = 1;  // UNDO_PUSH has said why; without the step nothing is painted
            return;
        }
        stroke->snapshot = 1;
    }
    Canvas* sheet = DOCUMENT_SHEET();
    uint8_t* p = sheet->data + ((size_t)sy * sheet->width + sx) * 4;
    for (int c = first; c < end; c++) p[c] = colour ? colour[c] : (uint8_t)(255 - p[c]);
    add_damage(point.tile, point.x, point.y, stroke->step, &stroke->step_count);

    Canvas* tile = DOCUMENT_TILE();
    const int tx = sx - tile->x, ty = sy - tile->y;
    if (tile->data && tx >= 0 && ty >= 0 && tx < tile->width && ty < tile->height) {
        memcpy(tile->data + ((size_t)ty * tile->width + tx) * 4, p, 4);
        stroke->editor_step = TILE_RECT_UNION(stroke->editor_step, TileRect{tx, ty, 1, 1});
    }
}

void DOCUMENT_MAP_BEGIN_STROKE(MapStroke* stroke) {
    memset(stroke, 0, sizeof *stroke);
    stroke->active = 1;
    COMMON_COPY_TILE_IN(DOCUMENT_TILE());
}

void DOCUMENT_MAP_PLOT(int x, int y, const uint8_t* colour, const TileMap* map, MapStroke* stroke) {
    const int mode = COMMON_GET_PLOT_MODE();
    if (mode != PLOT_PIXEL && mode != PLOT_INVERT_PIXEL) return;
    if (mode == PLOT_PIXEL && !colour) return;
    MapPoint point;
    int sx, sy;
    if (!sheet_pixel(x, y, map, &point, &sx, &sy)) return;
    const ChannelSpan span = COMMON_VIEW_CHANNELS(document.tile.view_mode);
    write_point(point, sx, sy, mode == PLOT_PIXEL ? colour : nullptr, span.first, span.end, stroke);
}

void DOCUMENT_MAP_TAKE_PIXEL(int x, int y, const Canvas* plane, const TileMap* map, MapStroke* stroke) {
    if (!plane->data || x < 0 || y < 0 || x >= plane->width || y >= plane->height) return;
    const uint8_t* colour = plane->data + ((size_t)y * plane->width + x) * 4;
    // Nothing to do for a pixel the tool left as the sheet has it: no snapshot for it either.
    MapPoint point;
    int sx, sy;
    if (!sheet_pixel(x, y, map, &point, &sx, &sy)) return;
    const Canvas& sheet = document.sheet;
    if (!memcmp(sheet.data + ((size_t)sy * sheet.width + sx) * 4, colour, 4)) return;
    write_point(point, sx, sy, colour, 0, 4, stroke);
}

unsigned DOCUMENT_MAP_STEP_CHANGES(MapStroke* stroke, TileRect* editor_damage) {
    for (int i = 0; i < stroke->step_count; i++) {
        const MapDamage& d = stroke->step[i];
        add_damage(d.tile, d.rect.x, d.rect.y, stroke->damage, &stroke->damage_count);
        add_damage(d.tile, d.rect.x + d.rect.w - 1, d.rect.y + d.rect.h - 1, stroke->damage, &stroke->damage_count);
    }
    stroke->step_count = 0;
    const TileRect editor = stroke->editor_step;
    stroke->editor_step = TileRect{0, 0, 0, 0};
    if (TILE_RECT_EMPTY(editor)) return 0;
    if (editor_damage) *editor_damage = editor;
    return CHANGE_TILE_STROKE;
}

unsigned DOCUMENT_MAP_END_STROKE(MapStroke* stroke) {
    DOCUMENT_MAP_STEP_CHANGES(stroke, nullptr);
    const bool changed = stroke->active && stroke->snapshot;
    stroke->active = 0;
    return changed ? CHANGE_SHEET_PIXELS | CHANGE_MODIFIED : 0;
}

int MAP_DAMAGE_PLANE_RECTS(const TileMap* map, const MapDamage& damage, TileRect* rects) {
    const TileRect r = TILE_RECT_CLIP(damage.rect, map->tile_w, map->tile_h);
    if (TILE_RECT_EMPTY(r)) return 0;
    int n = 0;
    for (int row = 0; row < map->rows; row++)
        for (int column = 0; column < map->columns; column++)
            if (map->cells[row * map->columns + column] == damage.tile)
                rects[n++] = TileRect{column * map->tile_w + r.x, row * map->tile_h + r.y, r.w, r.h};
    return n;
}
