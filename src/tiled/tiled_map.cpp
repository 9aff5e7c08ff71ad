// The Tiled View's map mode: the view's cells each show a tile of the sheet by its number
// (canvas/tile_map.h), rendered straight from the sheet through the canvas's copy source.
// Control with a click places the Editor's tile in a cell, with a right click makes a cell's
// tile the Editor's tile; the tools paint into the tile of each cell they cross
// (document/map_paint.h), one step of the sheet's history per stroke; the status line gives
// the join meter (ops/map_joins.h); the map is saved and opened as a Tiled map
// (formats/tmx.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/change.h"
#include "app/dialogs.h"
#include "app/view_area.h"
#include "app/view_widget.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "formats/tmx.h"
#include "ops/draw.h"
#include "ops/filter.h"
#include "ops/flood.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

static const TileRect NO_RECT = {0, 0, 0, 0};

// What the mode keeps beside the window's record (tiled_state.h).
// The map's plane composed from the sheet, for the tools that read neighbours or regions (the
// blurs, the fill); held for the stroke.
static Canvas plane;
// Set while an opened map switches map mode on: the map read is kept.
static bool keep_map = false;
// The name Save Map As was given, while the Replace question is asked.
static std::string save_path;

static void drop_plane();

int TILED_MAP_MODE() { return tiled.map_mode == 1 && tiled.shown == 1; }

// The Editor's tile number: the sheet cell it was last chosen on.
static int editor_tile() { return document.tile.tile_index; }

// The sheet pixel where tile `tile` begins; false for a number outside the sheet.
static bool tile_origin(int tile, int* ox, int* oy) {
    const Canvas& sheet = document.sheet;
    return sheet.data && TILE_MAP_TILE_ORIGIN(tile, &sheet, tiled.map.tile_w, tiled.map.tile_h, ox, oy);
}

// Whether the Editor's tile lies on the sheet cell of tile number `tile`: then that cell's
// pixels are the Editor's, which are ahead of the sheet during the Editor's own strokes.
static bool editor_shows(int tile, int ox, int oy) {
    const Canvas& t = document.tile;
    return tile == t.tile_index && t.data && t.x == ox && t.y == oy && t.width == tiled.map.tile_w &&
           t.height == tiled.map.tile_h;
}

// The renderer's source for cell (column, row): its tile read where it lies, with the sheet's
// row length, the part outside the sheet from the background tile.
static CopySource cell_source(int column, int row, const void*) {
    const int tile = TILE_MAP_CELL(column, row, &tiled.map);
    // A map or background tile of another size than the copies (a new tile size not yet
    // followed) gives nothing: the copy waits for the refresh rather than being read wrongly.
    const int tw = document.tile.width, th = document.tile.height;
    if (tiled.map.tile_w != tw || tiled.map.tile_h != th) return CopySource{nullptr, 0, 0, 0, nullptr};
    const uint8_t* fill = tiled.map_fill_w == tw && tiled.map_fill_h == th ? tiled.map_fill : nullptr;
    const CopySource none = {nullptr, 0, 0, 0, fill};
    int ox, oy;
    if (!tile_origin(tile, &ox, &oy)) return none;
    const Canvas& t = document.tile;
    if (editor_shows(tile, ox, oy)) return CopySource{t.data, t.width, t.width, t.height, fill};
    const Canvas& sheet = document.sheet;
    return CopySource{sheet.data + ((size_t)oy * sheet.width + ox) * 4, sheet.width, std::min(tw, sheet.width - ox),
                      std::min(th, sheet.height - oy), fill};
}

uint8_t* TILED_MAP_SOURCE_PIXEL(TilePoint p) {
    const MapPoint at = TILE_MAP_LOCATE(p.x, p.y, &tiled.map);
    int ox, oy;
    if (!tile_origin(at.tile, &ox, &oy)) return nullptr;
    Canvas& t = *DOCUMENT_TILE();
    if (editor_shows(at.tile, ox, oy)) return t.data + ((size_t)at.y * t.width + at.x) * 4;
    Canvas& sheet = *DOCUMENT_SHEET();
    const int sx = ox + at.x, sy = oy + at.y;
    if (sx >= sheet.width || sy >= sheet.height) return nullptr;
    return sheet.data + ((size_t)sy * sheet.width + sx) * 4;
}

// The background tile for the parts of cells outside the sheet, in the background colour;
// false (one line) when it cannot be had, and those parts are left unrendered. Filled only
// when its size or the background colour changed: the view follows on every stroke step.
static bool fit_fill(int w, int h) {
    const size_t n = ALLOC_PRODUCT((size_t)w, (size_t)h, 4);
    const bool resized = !tiled.map_fill || tiled.map_fill_w != w || tiled.map_fill_h != h;
    if (resized) {
        void* grown = n == SIZE_MAX ? nullptr : ALLOC_REALLOC(tiled.map_fill, n);
        if (!grown) {
            free(tiled.map_fill);
            tiled.map_fill = nullptr;
            tiled.map_fill_w = tiled.map_fill_h = 0;
            return COMMON_FAIL("TILED_MAP: Out of memory error.\n");
        }
        tiled.map_fill = (uint8_t*)grown;
        tiled.map_fill_w = w;
        tiled.map_fill_h = h;
    }
    if (!resized && !memcmp(tiled.map_fill_colour, shared.background, 4)) return true;
    for (size_t i = 0; i < n; i += 4) memcpy(tiled.map_fill + i, shared.background, 4);
    memcpy(tiled.map_fill_colour, shared.background, 4);
    return true;
}

void TILED_MAP_FOLLOW() {
    Canvas& c = tiled.canvas;
    if (tiled.map_mode != 1) {
        c.copy_source = nullptr;
        return;
    }
    const Canvas& t = document.tile;
    TileMap& map = tiled.map;
    if (map.tile_w != t.width || map.tile_h != t.height)
        TILE_MAP_INIT(tiled.copies_x, tiled.copies_y, t.width, t.height, editor_tile(), &map);
    else if (map.columns != tiled.copies_x || map.rows != tiled.copies_y)
        TILE_MAP_RESIZE(tiled.copies_x, tiled.copies_y, editor_tile(), &map);
    fit_fill(t.width, t.height);
    c.copy_source = cell_source;
    c.copy_context = nullptr;
}

// Renders plane rectangle r and queues it for drawing.
static void redraw_plane_rect(const TileRect& r) {
    Canvas& c = tiled.canvas;
    const int z = c.zoom;
    COMMON_RENDER_VIEW_RECT(r.x, r.y, r.w, r.h, &c);
    VIEW_AREA_QUEUE(tiled.drawing_area, r.x * z, r.y * z, r.w * z, r.h * z);
}

void TILED_MAP_REDRAW_TILE(int tile, TileRect r) {
    if (!tiled.canvas.view) return;
    TileRect rects[TILE_MAP_MAX_CELLS];
    const int n = MAP_DAMAGE_PLANE_RECTS(&tiled.map, MapDamage{tile, r}, rects);
    for (int i = 0; i < n; i++) redraw_plane_rect(rects[i]);
}

void TILED_MAP_REDRAW_EDITOR_RECT(TileRect r) {
    int ox, oy;
    const int tile = editor_tile();
    if (tile_origin(tile, &ox, &oy) && editor_shows(tile, ox, oy)) {
        TILED_MAP_REDRAW_TILE(tile, r);
        return;
    }
    if (!tiled.canvas.view) return;
    COMMON_RENDER_VIEW(&tiled.canvas);
    tiled.marker = TilePoint{-1, -1};
    if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
}

// The whole view again, with the join meter: after the map's cells changed.
static void refresh_map() {
    tiled.joins_valid = 0;
    TILED_REFRESH();
}

// ---- The menu commands.

void TILED_TOGGLE_MAP(gpointer, guint, GtkWidget*) {
    // A stroke still being painted (the menu opened by its key during a drag) ends first, as
    // its own step.
    if (tiled.map_stroke.active) {
        tiled.map_shape = 0;
        drop_plane();
        CHANGE_NOTIFY(DOCUMENT_MAP_END_STROKE(&tiled.map_stroke));
    }
    tiled.map_arranging = 0;
    tiled.map_mode = tiled.map_mode == 1 ? 0 : 1;
    // Entering shows what the plain view shows: the Editor's tile in every cell.
    if (tiled.map_mode == 1 && !keep_map)
        TILE_MAP_INIT(tiled.copies_x, tiled.copies_y, document.tile.width, document.tile.height, editor_tile(),
                      &tiled.map);
    tiled.marker = TilePoint{-1, -1};
    tiled.map_anchor = TilePoint{-1, -1};
    TILED_MAP_FOLLOW();
    refresh_map();
}

void TILED_MAP_CLEAR(gpointer, guint, GtkWidget*) {
    if (tiled.map_mode != 1) return;
    TILE_MAP_FILL(editor_tile(), &tiled.map);
    refresh_map();
}

void TILED_MAP_RANDOM(gpointer, guint, GtkWidget*) {
    if (tiled.map_mode != 1) return;
    // Each use a new arrangement, the same sequence in every run.
    TILE_MAP_RANDOM(tiled.map_seed++, &tiled.map);
    refresh_map();
}

void TILED_UNDO(gpointer, guint, GtkWidget*) {
    CHANGE_NOTIFY(tiled.map_mode == 1 ? DOCUMENT_STEP_SHEET_HISTORY(0) : DOCUMENT_STEP_TILE_HISTORY(0));
}

void TILED_REDO(gpointer, guint, GtkWidget*) {
    CHANGE_NOTIFY(tiled.map_mode == 1 ? DOCUMENT_STEP_SHEET_HISTORY(1) : DOCUMENT_STEP_TILE_HISTORY(1));
}

// ---- Arranging.

// Cell (column, row) shows the Editor's tile.
static void place_editor_tile(const MapPoint& at) {
    if (!TILE_MAP_PLACE(at.column, at.row, editor_tile(), &tiled.map)) return;
    tiled.joins_valid = 0;
    if (tiled.show_seams) {
        // The marks of other edges may have changed: a fresh picture of everything, which
        // measures the joins; a refresh refused measures nothing, and they are measured here.
        if (!TILED_REFRESH()) TILED_MAP_MEASURE_JOINS();
        return;
    }
    TILED_MAP_MEASURE_JOINS();
    const int tw = tiled.map.tile_w, th = tiled.map.tile_h;
    redraw_plane_rect(TileRect{at.column * tw, at.row * th, tw, th});
}

// The cell's tile becomes the Editor's tile, as a click in the Memory window chooses it: the
// tile onto that sheet cell, and the notice moves the outline and brings the Editor along.
static void choose_tile(int tile) {
    int ox, oy;
    if (!tile_origin(tile, &ox, &oy)) return;
    const int z = std::max(document.sheet.zoom, 1);
    if (DOCUMENT_MOVE_TILE_SNAPPED(ox * z, oy * z)) CHANGE_NOTIFY(CHANGE_TILE_PLACE);
}

// ---- Painting.

static const uint8_t* button_colour() { return tiled.stroke.background ? shared.background : shared.foreground; }

// The plot the shapes and the pen draw with: each point into its cell's tile.
static void map_plot(int x, int y, const uint8_t* colour, Canvas*) {
    DOCUMENT_MAP_PLOT(x, y, colour, &tiled.map, &tiled.map_stroke);
}

// After each step: the changed tiles shown in every cell that shows them, and the Editor and
// the sheet told. The Editor's tile's cells are drawn by the notice when it names them.
static void end_step() {
    MapDamage step[TILE_MAP_MAX_CELLS];
    const int count = tiled.map_stroke.step_count;
    memcpy(step, tiled.map_stroke.step, sizeof step[0] * (size_t)count);
    TileRect damage = NO_RECT;
    const unsigned changes = DOCUMENT_MAP_STEP_CHANGES(&tiled.map_stroke, &damage);
    for (int i = 0; i < count; i++) {
        int ox, oy;
        const bool by_notice = changes && tile_origin(step[i].tile, &ox, &oy) && editor_shows(step[i].tile, ox, oy);
        if (!by_notice) TILED_MAP_REDRAW_TILE(step[i].tile, step[i].rect);
    }
    if (changes) CHANGE_NOTIFY(changes, &damage);
}

static bool compose_plane() {
    const int w = tiled.canvas.width, h = tiled.canvas.height;
    free(plane.data);
    plane = Canvas{};
    const size_t bytes = ALLOC_PRODUCT((size_t)w, (size_t)h, 4);
    plane.data = bytes == SIZE_MAX ? nullptr : (uint8_t*)ALLOC_MALLOC(bytes);
    if (!plane.data) return COMMON_FAIL("TILED_MAP_PAINT: Out of memory error.\n");
    plane.width = w;
    plane.height = h;
    plane.zoom = 1;
    plane.view_mode = document.tile.view_mode;
    TILE_MAP_COMPOSE_RECT(0, 0, w, h, &tiled.map, &document.sheet, &plane);
    return true;
}

static void drop_plane() {
    free(plane.data);
    plane = Canvas{};
}

// The point wrapped into the plane (which is the map once).
static TilePoint in_plane(int x, int y) {
    const int w = plane.width, h = plane.height;
    return TilePoint{((x % w) + w) % w, ((y % h) + h) % h};
}

// The blur at one point of the plane, its result written into the cell's tile.
static void blur_plot(int x, int y, const uint8_t*, Canvas*) {
    if (!plane.data) return;
    const TilePoint p = in_plane(x, y);
    if (tools.tool == BLUR_GAUSSIAN) COMMON_BLUR_GAUSSIAN_AT(p.x, p.y, &plane);
    else COMMON_BLUR_NORMAL_AT(p.x, p.y, &plane);
    DOCUMENT_MAP_TAKE_PIXEL(p.x, p.y, &plane, &tiled.map, &tiled.map_stroke);
}

// The fill of the region around p in the plane, which wraps as the map does; every pixel it
// changed written into its cell's tile.
static void fill_at(TilePoint p) {
    if (!compose_plane()) return;
    const size_t bytes = (size_t)plane.width * plane.height * 4;
    uint8_t* before = (uint8_t*)ALLOC_MALLOC(bytes);
    if (!before) {
        COMMON_FAIL("TILED_MAP_PAINT: Out of memory error.\n");
        drop_plane();
        return;
    }
    memcpy(before, plane.data, bytes);
    const TilePoint q = in_plane(p.x, p.y);
    COMMON_FLOOD_FILL_WRAP(q.x, q.y, button_colour(), &plane);
    for (int y = 0; y < plane.height; y++)
        for (int x = 0; x < plane.width; x++) {
            const size_t i = ((size_t)y * plane.width + x) * 4;
            if (memcmp(before + i, plane.data + i, 4) != 0)
                DOCUMENT_MAP_TAKE_PIXEL(x, y, &plane, &tiled.map, &tiled.map_stroke);
        }
    free(before);
    drop_plane();
}

// The Pick: the colour of the pixel the cell shows at p becomes the button's colour.
static void pick_at(TilePoint p) {
    const uint8_t* pixel = TILED_MAP_SOURCE_PIXEL(p);
    uint8_t colour[4];
    memcpy(colour, button_colour(), 4);
    const ChannelSpan span = COMMON_VIEW_CHANNELS(document.tile.view_mode);
    for (int c = span.first; c < span.end; c++) colour[c] = pixel ? pixel[c] : shared.background[c];
    CHANGE_NOTIFY(DOCUMENT_SET_COLOUR(tiled.stroke.background, colour));
}

// The target the table's shapes draw through: the map's plot, this window's modifiers.
static ToolTarget shape_target() {
    return ToolTarget{DOCUMENT_TILE(), map_plot, nullptr, 1, tiled.shift_held, tiled.control_held, &tiled.stroke,
                      CHANGE_NOTIFY};
}

// The rubber band's plot: the view block of each point, wrapped into the view's plane (which
// is the map once), never the pixels.
static void band_plot(int x, int y, const uint8_t* colour, Canvas*) {
    Canvas& c = tiled.canvas;
    if (!c.view || c.width < 1 || c.height < 1) return;
    COMMON_PLOT(((x % c.width) + c.width) % c.width, ((y % c.height) + c.height) % c.height, colour, &c);
}

// The shape being dragged, from the press to p, shown as a band in the view: the previous
// band goes with a fresh render of what the view shows.
static void show_band(TilePoint p) {
    COMMON_RENDER_VIEW(&tiled.canvas);
    tiled.marker = TilePoint{-1, -1};
    const ToolShape shape = TOOL_DRAG_SHAPE(tiled.shift_held);
    if (shape && (p.x != tiled.map_from.x || p.y != tiled.map_from.y)) {
        tools.shape_background = tiled.stroke.background;
        ToolTarget band = shape_target();
        band.plot = band_plot;
        COMMON_SET_PLOT_MODE(PLOT_VIEW_BLOCK);
        shape(tiled.map_from, p, band);
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    }
    if (tiled.drawing_area) gtk_widget_queue_draw(tiled.drawing_area);
}

void TILED_MAP_PRESS(TilePoint p, int button) {
    const MapPoint at = TILE_MAP_LOCATE(p.x, p.y, &tiled.map);
    if (tiled.control_held) {
        if (button == 1) {
            tiled.map_arranging = 1;
            place_editor_tile(at);
        } else if (button == 3) {
            choose_tile(at.tile);
        }
        return;
    }
    if (button != 1 && button != 3) return;
    tiled.map_from = tiled.map_last = p;
    const int tool = tools.tool;
    if (tool == PICK) {
        pick_at(p);
        return;
    }
    DOCUMENT_MAP_BEGIN_STROKE(&tiled.map_stroke);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    if (TOOL_DRAG_SHAPE(tiled.shift_held)) {
        // Drawn at the release, from here to there.
        tiled.map_shape = 1;
        return;
    }
    if (tool == PEN) map_plot(p.x, p.y, button_colour(), nullptr);
    else if (tool == FILL) fill_at(p);
    else if ((tool == BLUR_GAUSSIAN || tool == BLUR_NORMAL) && compose_plane()) blur_plot(p.x, p.y, nullptr, nullptr);
    end_step();
}

void TILED_MAP_DRAG(TilePoint p) {
    if (tiled.map_arranging) {
        place_editor_tile(TILE_MAP_LOCATE(p.x, p.y, &tiled.map));
        return;
    }
    if (tools.tool == PICK && !tiled.control_held) {
        pick_at(p);
        return;
    }
    if (!tiled.map_stroke.active) return;
    if (tiled.map_shape) {
        show_band(p);
        return;
    }
    const TilePoint from = tiled.map_last;
    tiled.map_last = p;
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    // Every point of the line from the last one, so that a fast drag leaves no gap.
    if (tools.tool == PEN) COMMON_DRAW_LINE(map_plot, from.x, from.y, p.x, p.y, button_colour(), DOCUMENT_TILE());
    else if (tools.tool == BLUR_GAUSSIAN || tools.tool == BLUR_NORMAL)
        COMMON_DRAW_LINE(blur_plot, from.x, from.y, p.x, p.y, button_colour(), DOCUMENT_TILE());
    end_step();
}

void TILED_MAP_RELEASE(TilePoint p) {
    if (tiled.map_arranging) {
        tiled.map_arranging = 0;
        return;
    }
    if (!tiled.map_stroke.active) return;
    if (tiled.map_shape) {
        tiled.map_shape = 0;
        // Released where it was pressed, it is a click: the active shape joins the last
        // anchor to it, as the tools' clicks do; else the drag's shape runs from the press.
        const bool click = p.x == tiled.map_from.x && p.y == tiled.map_from.y;
        const ToolShape shape = click ? TOOL_ACTIVE_SHAPE(tiled.shift_held) : TOOL_DRAG_SHAPE(tiled.shift_held);
        const TilePoint from = click ? tiled.map_anchor : tiled.map_from;
        if (shape && TOOL_VALID(from)) {
            tools.shape_background = tiled.stroke.background;
            COMMON_SET_PLOT_MODE(PLOT_PIXEL);
            shape(from, p, shape_target());
            end_step();
        }
    }
    tiled.map_anchor = p;
    drop_plane();
    CHANGE_NOTIFY(DOCUMENT_MAP_END_STROKE(&tiled.map_stroke));
}

// ---- The join meter.

// Forgets the join marks, so that none is drawn.
static void drop_join_marks() {
    free(tiled.join_marks);
    tiled.join_marks = nullptr;
    tiled.join_marks_size = 0;
}

// The marks of the worst pair's edge, for Show Seams. They depend only on the pair's two tiles
// and the direction, so one edge where the pair meets gives them for every other; every edge of
// the pair has the pair's ratio, so stands out or not as that one does.
static void measure_join_marks() {
    const MapJoins& j = tiled.joins;
    const TileMap& map = tiled.map;
    const int n = j.worst_across ? map.tile_h : map.tile_w;
    const size_t k = (size_t)j.worst_row * map.columns + j.worst_column;
    const int stands_out = j.worst_across ? j.right_stands_out[k] : j.below_stands_out[k];
    if (!tiled.show_seams || j.worst <= 0 || !stands_out || n < 1) {
        drop_join_marks();
        return;
    }
    if (!tiled.join_marks || tiled.join_marks_size != n) {
        void* grown = ALLOC_REALLOC(tiled.join_marks, (size_t)n);
        if (!grown) {
            drop_join_marks();
            COMMON_FAIL("TILED_MAP_MEASURE_JOINS: Out of memory error.\n");
            return;
        }
        tiled.join_marks = (uint8_t*)grown;
        tiled.join_marks_size = n;
    }
    if (!MAP_JOINS_EDGE_MARKS(&map, &document.sheet, tiled.canvas.view_mode, j.worst_column, j.worst_row,
                              j.worst_across, tiled.join_marks))
        drop_join_marks();
}

void TILED_MAP_MEASURE_JOINS() {
    const Canvas& sheet = document.sheet;
    if (!sheet.data || !MAP_JOINS_MEASURE(&tiled.map, &sheet, tiled.canvas.view_mode, &tiled.joins)) {
        tiled.joins_valid = 0;
        drop_join_marks();
        return;
    }
    tiled.joins_valid = 1;
    measure_join_marks();
    char text[128];
    MAP_JOINS_TEXT(&tiled.joins, text, sizeof text);
    if (tiled.status_label) gtk_label_set_text(GTK_LABEL(tiled.status_label), text);
}

// The marks' dots alternate between red and black, as the seam marks' do, so that they show
// on any colour; drawn with the canvas's dotted lines, as the seam marks are.
static const uint8_t join_dots[2][3] = {{255, 0, 0}, {0, 0, 0}};

void TILED_MAP_DRAW_JOIN_MARKS() {
    Canvas& c = tiled.canvas;
    const TileMap& map = tiled.map;
    const int tw = map.tile_w, th = map.tile_h, z = c.zoom;
    if (!tiled.show_seams || !tiled.joins_valid || !c.view || tw < 1 || th < 1) return;
    const MapJoins& j = tiled.joins;
    const int n = j.worst_across ? th : tw;
    // Marks found for a tile of another size (a refresh still to come) are not drawn.
    const uint8_t* marks = tiled.join_marks;
    if (j.worst <= 0 || !marks || tiled.join_marks_size != n) return;
    // The worst pair's edges, wherever that pair meets in that direction, each marked where
    // its pixels stand out.
    for (int row = 0; row < map.rows; row++)
        for (int col = 0; col < map.columns; col++) {
            const int first = TILE_MAP_CELL(col, row, &map);
            const int second = j.worst_across ? TILE_MAP_CELL(col + 1, row, &map) : TILE_MAP_CELL(col, row + 1, &map);
            const size_t k = (size_t)row * map.columns + col;
            const int stands_out = j.worst_across ? j.right_stands_out[k] : j.below_stands_out[k];
            if (first != j.worst_first || second != j.worst_second || !stands_out) continue;
            for (int i = 0; i < n; i++) {
                if (!marks[i]) continue;
                if (j.worst_across) {
                    // The right edge of cell (col, row) and the left edge of the next, which
                    // wraps to the first column.
                    const int y = row * th + i;
                    const int right = (col + 1) * tw, left = ((col + 1) % map.columns) * tw;
                    COMMON_VIEW_DOTS_DOWN(right * z - 1, y * z, (y + 1) * z, join_dots, &c);
                    COMMON_VIEW_DOTS_DOWN(left * z, y * z, (y + 1) * z, join_dots, &c);
                } else {
                    const int x = col * tw + i;
                    const int bottom = (row + 1) * th, top = ((row + 1) % map.rows) * th;
                    COMMON_VIEW_DOTS_ACROSS(bottom * z - 1, x * z, (x + 1) * z, join_dots, &c);
                    COMMON_VIEW_DOTS_ACROSS(top * z, x * z, (x + 1) * z, join_dots, &c);
                }
            }
        }
}

// ---- Files.

// The failure said twice: the line on stderr (given already) and the same line in a dialog.
static int refuse() {
    DIALOG_SHOW_FAILURE(tiled.window);
    return 0;
}

int TILED_MAP_SAVE(const char* path) {
    COMMON_FORGET_FAIL();
    // The tile set names the sheet's file; a sheet never saved has none, which the writer
    // refuses in one line.
    const FileIdentity& file = document.sheet_file;
    const char* image = file.named == 1 && file.path[0] ? file.path : nullptr;
    TileMap saved = tiled.map;
    if (tiled.map_mode != 1)
        TILE_MAP_INIT(tiled.copies_x, tiled.copies_y, document.tile.width, document.tile.height, editor_tile(), &saved);
    if (!TMX_SAVE(path, &saved, &document.sheet, image, nullptr)) return refuse();
    return 1;
}

int TILED_MAP_LOAD(const char* path) {
    COMMON_FORGET_FAIL();
    if (!path || !path[0]) {
        COMMON_FAIL("MAP_OPEN: No file name given.\n");
        return refuse();
    }
    TileMap loaded;
    TILE_MAP_INIT(tiled.copies_x, tiled.copies_y, document.tile.width, document.tile.height, editor_tile(), &loaded);
    if (!TMX_LOAD(path, &document.sheet, editor_tile(), &loaded)) return refuse();
    tiled.map = loaded;
    if (tiled.map_mode != 1) {
        // The item is marked through its handler, which keeps the map just read and shows it.
        GtkWidget* item = tiled.menu_factory ? gtk_item_factory_get_widget(tiled.menu_factory, "/View/Map") : nullptr;
        keep_map = true;
        if (item) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        keep_map = false;
        if (tiled.map_mode == 1) return 1;
        // No item, or one that ran no handler: switched on here.
        tiled.map_mode = 1;
    }
    tiled.marker = TilePoint{-1, -1};
    TILED_MAP_FOLLOW();
    refresh_map();
    return 1;
}

static void save_chosen() { TILED_MAP_SAVE(save_path.c_str()); }

static void save_ok(GtkWidget*) {
    save_path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(tiled.map_save_dialog));
    gtk_widget_hide(tiled.map_save_dialog);
    DIALOG_ASK_REPLACE(tiled.window, save_path.c_str(), nullptr, save_chosen);
}

static void save_cancel(GtkWidget*) { gtk_widget_hide(tiled.map_save_dialog); }

static void open_ok(GtkWidget*) {
    const std::string path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(tiled.map_open_dialog));
    gtk_widget_hide(tiled.map_open_dialog);
    TILED_MAP_LOAD(path.c_str());
}

static void open_cancel(GtkWidget*) { gtk_widget_hide(tiled.map_open_dialog); }

void TILED_MAP_SAVE_DIALOG(gpointer, guint, GtkWidget*) {
    if (!tiled.map_save_dialog)
        tiled.map_save_dialog = VIEW_FILE_DIALOG("Save Map As", G_CALLBACK(save_ok), G_CALLBACK(save_cancel));
    DIALOG_SHOW_FILE(tiled.map_save_dialog);
}

void TILED_MAP_OPEN_DIALOG(gpointer, guint, GtkWidget*) {
    if (!tiled.map_open_dialog)
        tiled.map_open_dialog = VIEW_FILE_DIALOG("Open Map", G_CALLBACK(open_ok), G_CALLBACK(open_cancel));
    gtk_widget_show(tiled.map_open_dialog);
}
