// The document's record, its life cycle, the model's part of the change notice, and the
// commands on the sheet, the tile's place and the tile's edits. Files are document_files.cpp.
#include "document/document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "document/document_internal.h"
#include "ops/channels.h"
#include "ops/draw.h"
#include "ops/scale.h"

static Document doc;
const Document& document = doc;

Document& DOCUMENT_MUTABLE() { return doc; }

Canvas* DOCUMENT_SHEET() { return &doc.sheet; }
Canvas* DOCUMENT_TILE() { return &doc.tile; }

// ---- Life cycle

static void link_canvases() {
    doc.sheet.parent = nullptr;
    doc.sheet.child = &doc.tile;
    doc.tile.parent = &doc.sheet;
    doc.tile.child = nullptr;
}

void DOCUMENT_DEFAULTS() {
    memset(&doc, 0, sizeof doc);
    doc.sheet.width = doc.sheet.height = 128;
    doc.sheet.zoom = 2;
    doc.sheet.view_mode = RGBA;
    doc.tile.width = doc.tile.height = 16;
    doc.tile.zoom = 10;
    doc.tile.view_mode = RGBA;
    doc.sheet_undo_depth = 10;
    doc.tile_undo_depth = 100;
    doc.grid_w = doc.grid_h = 16;
    link_canvases();
}

void DOCUMENT_INIT_HISTORY() {
    UNDO_INIT(doc.sheet_undo_depth, &doc.sheet_undo);
    UNDO_INIT(doc.tile_undo_depth, &doc.tile_undo);
    // A step that puts another image in place (Open, New, Revert, a size change) keeps the
    // file that went with the image it replaced, so that Undo brings back both.
    UNDO_SET_NOTE(&doc.sheet_undo, &doc.sheet_file, sizeof doc.sheet_file);
    UNDO_SET_NOTE(&doc.tile_undo, &doc.tile_file, sizeof doc.tile_file);
}

void DOCUMENT_ALLOCATE() {
    Canvas& sheet = doc.sheet;
    const int sheet_width = sheet.width, sheet_height = sheet.height;
    sheet.width = sheet.height = 0;  // no pixels yet: the whole sheet is new area
    COMMON_RESIZE_DATA(sheet_width, sheet_height, shared.background, &sheet);
    if (DOCUMENT_RESIZE_VIEW(&sheet, sheet.zoom) && sheet.data) COMMON_RENDER_VIEW(&sheet);

    Canvas& tile = doc.tile;
    const int tile_width = tile.width, tile_height = tile.height;
    tile.width = tile.height = 0;
    if (DOCUMENT_RESIZE_TILE_DATA(tile_width, tile_height)) DOCUMENT_RESIZE_VIEW(&tile, tile.zoom);
    COMMON_COPY_TILE_OUT(&tile);
    if (tile.view && tile.data) COMMON_RENDER_VIEW(&tile);
}

void DOCUMENT_FREE() {
    UNDO_CLEAR(&doc.sheet_undo);
    UNDO_CLEAR(&doc.tile_undo);
    free(doc.sheet.data);
    free(doc.sheet.view);
    free(doc.tile.data);
    free(doc.tile.view);
    free(doc.clipboard);
    doc.sheet.data = doc.sheet.view = doc.tile.data = doc.tile.view = doc.clipboard = nullptr;
    doc.clipboard_width = doc.clipboard_height = 0;
}

const PrefsBinding* DOCUMENT_SETTINGS(size_t* count) {
    static const PrefsBinding settings[] = {
        PREFS_BIND(memory_file_path, doc.sheet_file.folder),
        PREFS_BIND_PAIR(memory_size, doc.sheet.width, doc.sheet.height),
        PREFS_BIND(memory_snap_to_grid, shared.snap_to_grid),
        PREFS_BIND_PAIR(memory_grid_size, doc.grid_w, doc.grid_h),
        PREFS_BIND(memory_view_mode, doc.sheet.view_mode),
        PREFS_BIND(memory_zoom, doc.sheet.zoom),
        PREFS_BIND(memory_undo_depth, doc.sheet_undo_depth),
        PREFS_BIND(editor_file_path, doc.tile_file.folder),
        PREFS_BIND_PAIR(editor_size, doc.tile.width, doc.tile.height),
        PREFS_BIND(editor_view_mode, doc.tile.view_mode),
        PREFS_BIND(editor_zoom, doc.tile.zoom),
        PREFS_BIND(editor_undo_depth, doc.tile_undo_depth),
        PREFS_BIND(palette_bg_color, shared.background),
        PREFS_BIND(palette_fg_color, shared.foreground),
    };
    *count = sizeof settings / sizeof settings[0];
    return settings;
}

// ---- The model's part of the change notice

void DOCUMENT_SETTLE(const ChangePlan& plan) {
    if (plan.set_modified) doc.modified = 1;
    if (plan.clear_sheet_redo) UNDO_CLEAR_REDO(&doc.sheet_undo);
    if (plan.clear_tile_redo) UNDO_CLEAR_REDO(&doc.tile_undo);
    if (plan.drop_tile_history) UNDO_CLEAR(&doc.tile_undo);
    if (plan.copy == COPY_TILE_INTO_SHEET) {
        const TileRect& d = plan.damage;
        if (plan.has_damage) COMMON_COPY_TILE_RECT_IN(d.x, d.y, d.w, d.h, &doc.tile);
        else COMMON_COPY_TILE_IN(&doc.tile);
    } else if (plan.copy == COPY_SHEET_INTO_TILE) {
        COMMON_COPY_TILE_OUT(&doc.sheet);
    }
}

unsigned DOCUMENT_SET_MODIFIED(int value) {
    if (doc.modified == value) return 0;
    doc.modified = value;
    return CHANGE_SHEET_STATUS;
}

// ---- The sheet's commands

int DOCUMENT_PUSH_SHEET_UNDO() {
    const UndoEntry* newest = doc.sheet_undo.head;
    UNDO_PUSH(&doc.sheet, &doc.sheet_undo);
    return doc.sheet_undo.head != newest;
}

void DOCUMENT_MARK_SHEET_STEP(int mark) {
    UNDO_MARK(&doc.sheet_undo, mark);
    UNDO_KEEP_NOTE(&doc.sheet_undo);
}

// The tile's states at places a resized sheet no longer holds go; the Editor's undo count
// may change.
static unsigned keep_tile_states_inside() {
    UNDO_DROP_OUTSIDE(&doc.tile_undo, doc.sheet.width, doc.sheet.height);
    return CHANGE_EDITOR_STATUS;
}

unsigned DOCUMENT_NEW_SHEET() {
    if (DOCUMENT_PUSH_SHEET_UNDO()) DOCUMENT_MARK_SHEET_STEP(DOCUMENT_STEP_REPLACES_SHEET);
    if (doc.sheet.data) {
        // The view mode decides which channels are painted: RGB keeps alpha, Alpha keeps colour.
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_FILL(shared.background, &doc.sheet);
    }
    doc.sheet_file.named = 0;
    doc.sheet_file.save_direct = 0;  // the path keeps its text but is no longer the sheet's file
    return CHANGE_SHEET_PIXELS | CHANGE_MODIFIED | CHANGE_SHEET_STATUS | CHANGE_SHEET_REPLACED;
}

// After an undo restored a sheet of another size: a tile that no longer lies inside the sheet
// goes to the top-left cell. The changes this makes.
static unsigned follow_restored_size() {
    Canvas& s = doc.sheet;
    Canvas& t = doc.tile;
    if (t.x >= 0 && t.y >= 0 && t.x + t.width <= s.width && t.y + t.height <= s.height) return CHANGE_SHEET_SIZE;
    t.x = t.y = t.tile_index = 0;
    return CHANGE_SHEET_SIZE | CHANGE_TILE_PLACE;
}

unsigned DOCUMENT_STEP_SHEET_HISTORY(int redo) {
    Canvas& s = doc.sheet;
    const int old_w = s.width, old_h = s.height;
    unsigned changes = CHANGE_SHEET_PIXELS;
    const int stepped = redo ? UNDO_REDO(&s, &doc.sheet_undo) : UNDO_POP(&s, &doc.sheet_undo);
    if (!stepped) return changes;
    // The entry that crossed the step: the newest redo entry after Undo, the newest snapshot
    // after Redo.
    const UndoEntry* step = redo ? doc.sheet_undo.head : doc.sheet_undo.redo;
    changes |= CHANGE_MODIFIED | CHANGE_SHEET_HISTORY_STEP;
    if (step && step->mark == DOCUMENT_STEP_REPLACES_SHEET) changes |= CHANGE_SHEET_REPLACED;
    if (s.width != old_w || s.height != old_h) changes |= follow_restored_size() | keep_tile_states_inside();
    return changes;
}

unsigned DOCUMENT_SCALE_SHEET(int factor) {
    DOCUMENT_PUSH_SHEET_UNDO();
    COMMON_SCALE(factor, &doc.sheet);
    return CHANGE_SHEET_PIXELS | CHANGE_MODIFIED;
}

// Gives the sheet size x size pixels and a view to match. The view is allocated first, so
// that when either allocation fails the sheet keeps its old pixels, view and size together.
static int resize_sheet(int size) {
    Canvas& s = doc.sheet;
    uint8_t* view = (uint8_t*)ALLOC_VIEW(COMMON_HELD_VIEW_BYTES(&s, size, size, s.zoom));
    if (!view) return COMMON_FAIL("MEMORY_RESIZE_VIEW: Out of memory error.\n");
    COMMON_RESIZE_DATA(size, size, shared.background, &s);
    if (s.width != size || s.height != size) {  // COMMON_RESIZE_DATA has said why
        free(view);
        return 0;
    }
    free(s.view);
    s.view = view;
    return 1;
}

unsigned DOCUMENT_SET_SHEET_SIZE(int size) {
    Canvas& s = doc.sheet;
    if (size == s.width && size == s.height) return 0;
    const bool too_small = size < doc.tile.width || size < doc.tile.height;
    // A smaller sheet is cropped: without a snapshot to undo it the change is refused.
    if (too_small || !DOCUMENT_PUSH_SHEET_UNDO()) return 0;
    if (!resize_sheet(size)) {
        UNDO_DROP(&doc.sheet_undo);
        return 0;
    }
    DOCUMENT_MARK_SHEET_STEP(DOCUMENT_STEP_RESIZES_SHEET);
    COMMON_SELECT_TILE(0, 0, &s);
    return CHANGE_SHEET_SIZE | CHANGE_SHEET_PIXELS | CHANGE_TILE_PLACE | CHANGE_MODIFIED | keep_tile_states_inside();
}

unsigned DOCUMENT_SET_GRID(int w, int h) {
    if (w == doc.grid_w && h == doc.grid_h) return 0;
    doc.grid_w = w;
    doc.grid_h = h;
    return CHANGE_GRID | CHANGE_SHEET_STATUS;
}

// ---- The tile's place

unsigned DOCUMENT_SET_SNAP(int on) {
    if (!on) {
        shared.snap_to_grid = 0;
        return CHANGE_EDITOR_STATUS;  // the status shows no tile number now
    }
    shared.snap_to_grid = 1;
    COMMON_RESELECT_TILE(&doc.sheet);
    return CHANGE_TILE_PLACE;
}

int DOCUMENT_MOVE_TILE_SNAPPED(int px, int py) {
    const int ox = doc.tile.x, oy = doc.tile.y;
    COMMON_SELECT_TILE(px, py, &doc.sheet);
    return doc.tile.x != ox || doc.tile.y != oy;
}

void DOCUMENT_FREE_ORIGIN(int px, int py, int zoom, int sheet_w, int sheet_h, int tile_w, int tile_h, int* nx,
                          int* ny) {
    if (zoom < 1) zoom = 1;
    // Integer division truncates toward zero, also for a pointer left of or above the area.
    int x = px / zoom - tile_w / 2, y = py / zoom - tile_h / 2;
    x = std::min(std::max(x, 0), sheet_w - tile_w);
    y = std::min(std::max(y, 0), sheet_h - tile_h);
    // A sheet smaller than the tile holds the tile's top-left part.
    *nx = std::max(x, 0);
    *ny = std::max(y, 0);
}

int DOCUMENT_MOVE_TILE_FREE(int px, int py) {
    const Canvas& s = doc.sheet;
    Canvas& t = doc.tile;
    int nx, ny;
    DOCUMENT_FREE_ORIGIN(px, py, s.zoom, s.width, s.height, t.width, t.height, &nx, &ny);
    if (nx == t.x && ny == t.y) return 0;
    t.x = nx;
    t.y = ny;
    return 1;
}

unsigned DOCUMENT_MOVE_TILE_BY(int dx, int dy) {
    const Canvas& s = doc.sheet;
    Canvas& t = doc.tile;
    const int ox = t.x, oy = t.y;
    int x = ox, y = oy;
    if (dx > 0 && x < s.width - t.width) x += t.width;
    if (dx < 0 && x >= t.width) x -= t.width;
    if (dy < 0 && y >= t.height) y -= t.height;
    if (dy > 0 && y < s.height - t.height) y += t.height;
    if (x == ox && y == oy) return 0;
    t.x = x;
    t.y = y;
    // Onto its tile-sized cell. Only a snapped tile already on that cell is left alone: then
    // origin and number are kept agreeing.
    if (!COMMON_RESELECT_TILE(&doc.sheet)) {
        t.x = ox;
        t.y = oy;
        return 0;
    }
    return CHANGE_TILE_PLACE;
}

int DOCUMENT_RESIZE_TILE_DATA(int w, int h) {
    Canvas& c = doc.tile;
    const size_t bytes = w < 1 || h < 1 ? SIZE_MAX : ALLOC_PRODUCT((size_t)w, (size_t)h, 4);
    void* data = ALLOC_REALLOC(c.data, bytes);
    if (!data) return COMMON_FAIL("EDITOR_RESIZE_DATA: Out of memory error.\n");
    c.data = (uint8_t*)data;
    memset(c.data, 255, bytes);
    c.width = w;
    c.height = h;
    return 1;
}

int DOCUMENT_RESIZE_TILE(int w, int h) {
    Canvas& c = doc.tile;
    const int old_width = c.width, old_height = c.height;
    if (!DOCUMENT_RESIZE_TILE_DATA(w, h)) return 0;
    if (DOCUMENT_RESIZE_VIEW(&c, c.zoom)) return 1;
    DOCUMENT_RESIZE_TILE_DATA(old_width, old_height);  // back to a size the view still fits
    return 0;
}

unsigned DOCUMENT_SET_TILE_SIZE(int n) {
    Canvas& c = doc.tile;
    const Canvas& sheet = doc.sheet;
    if (c.width == n && c.height == n) return 0;
    if (sheet.width < n || sheet.height < n) return 0;
    DOCUMENT_RESIZE_TILE(n, n);
    if (c.x + c.width > sheet.width) c.x = sheet.width - c.width;
    if (c.y + c.height > sheet.height) c.y = sheet.height - c.height;
    if (shared.snap_to_grid == 1) COMMON_RESELECT_TILE(&c);
    return CHANGE_TILE_SIZE;
}

// ---- The paint colours

unsigned DOCUMENT_SET_COLOUR(int background, const uint8_t* rgba) {
    memcpy(background ? shared.background : shared.foreground, rgba, 4);
    return CHANGE_COLOURS;
}

// ---- The tile's edits

unsigned DOCUMENT_BEGIN_TILE_EDIT() {
    UNDO_PUSH(&doc.tile, &doc.tile_undo);
    return CHANGE_EDITOR_STATUS;  // the undo count
}

// Undo or Redo of the tile's history, stepping from what the sheet holds at the restored
// state's place when the tile has moved or changed size since that state was taken. Stepped
// from the tile itself, the state kept for the way back would be the tile left elsewhere,
// and the edit undone at the restored place could never come back. Without memory for that
// place the step goes from the tile as it is.
static int step_tile_from_its_place(int redo) {
    Canvas& c = doc.tile;
    UndoStack& history = doc.tile_undo;
    const UndoEntry* next = redo ? history.redo : history.head;
    const bool elsewhere =
        next && c.data && (next->x != c.x || next->y != c.y || next->width != c.width || next->height != c.height);
    uint8_t* place = elsewhere ? (uint8_t*)ALLOC_MALLOC(ALLOC_PRODUCT((size_t)next->width, (size_t)next->height, 4))
                               : nullptr;
    if (!place) return redo ? UNDO_REDO(&c, &history) : UNDO_POP(&c, &history);
    COMMON_COPY_TILE_IN(&c);  // the tile being left is in the sheet
    const Canvas left = c;
    c.data = place;
    c.width = next->width;
    c.height = next->height;
    c.x = next->x;
    c.y = next->y;
    memset(place, 255, COMMON_DATA_BYTES(&c));
    COMMON_COPY_TILE_OUT(&c);
    const int stepped = redo ? UNDO_REDO(&c, &history) : UNDO_POP(&c, &history);
    if (stepped) {
        free(left.data);
        return 1;
    }
    free(place);  // the canvas is the tile it was
    c.data = left.data;
    c.width = left.width;
    c.height = left.height;
    c.x = left.x;
    c.y = left.y;
    return 0;
}

unsigned DOCUMENT_STEP_TILE_HISTORY(int redo) {
    Canvas& c = doc.tile;
    const int old_width = c.width, old_height = c.height;
    unsigned changes = CHANGE_TILE_PIXELS | CHANGE_EDITOR_STATUS;
    const int stepped = step_tile_from_its_place(redo);
    if (stepped) {
        changes |= CHANGE_MODIFIED | CHANGE_TILE_HISTORY_STEP;
        c.tile_index = COMMON_TILE_INDEX(c.x, c.y, &doc.sheet, &c);
    }
    if (c.width != old_width || c.height != old_height) changes |= CHANGE_TILE_SIZE;
    return changes;
}

int DOCUMENT_COPY_TILE() {
    const Canvas& c = doc.tile;
    if (doc.clipboard_width != c.width || doc.clipboard_height != c.height) {
        void* buffer = ALLOC_REALLOC(doc.clipboard, COMMON_DATA_BYTES(&c));
        if (!buffer) {
            free(doc.clipboard);
            doc.clipboard = nullptr;
            doc.clipboard_width = doc.clipboard_height = 0;
            return COMMON_FAIL("EDITOR_COPY: Out of memory error.\n");
        }
        doc.clipboard = (uint8_t*)buffer;
        doc.clipboard_width = c.width;
        doc.clipboard_height = c.height;
    }
    memcpy(doc.clipboard, c.data, COMMON_DATA_BYTES(&c));
    return 1;
}

unsigned DOCUMENT_PASTE_TILE() {
    const Canvas& t = doc.tile;
    if (!doc.clipboard || doc.clipboard_width != t.width || doc.clipboard_height != t.height) return 0;
    return DOCUMENT_EDIT_TILE([](Canvas* c) {
        const uint32_t mask = COMMON_CHANNEL_MASK(c->view_mode);
        for (size_t i = 0; i < (size_t)c->width * c->height * 4; i += 4) {
            const uint32_t merged =
                COMMON_MERGE_WORD(COMMON_LOAD_WORD(c->data + i), COMMON_LOAD_WORD(doc.clipboard + i), mask);
            COMMON_STORE_WORD(c->data + i, merged);
        }
    });
}

// ---- Canvas buffers

int DOCUMENT_RESIZE_VIEW(Canvas* canvas, int zoom) {
    // Replaced even at the same size: a caller may have given the canvas its new pixel size
    // already (DOCUMENT_RESIZE_TILE), so the buffer's size cannot be told from the fields.
    const size_t bytes = COMMON_HELD_VIEW_BYTES(canvas, canvas->width, canvas->height, zoom);
    if (!COMMON_REPLACE_VIEW(canvas, bytes, canvas == &doc.sheet ? "MEMORY_RESIZE_VIEW" : "EDITOR_RESIZE_VIEW",
                             "memory"))
        return 0;
    canvas->zoom = zoom;
    return 1;
}
