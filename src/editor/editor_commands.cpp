// The Editor window's menu commands: tools, undo, copy and paste, the whole-tile edits and
// filters, zoom, size, view mode and grid.
#include "editor/editor_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/menu.h"
#include "app/change.h"
#include "canvas/alloc.h"
#include "canvas/limits.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_tools.h"
#include "memory/memory.h"
#include "ops/blend.h"
#include "ops/channels.h"
#include "ops/draw.h"
#include "ops/filter.h"
#include "ops/geometry.h"
#include "ops/scale.h"

// The pattern of every whole-tile edit: one snapshot, the operation, then the notice of new
// tile pixels and the modified mark (also when the operation failed).
template <typename Operation>
static void edit_tile(Operation operation) {
    // The snapshot must come first: the operation overwrites the tile's pixels in place, so one
    // taken later would hold the edited tile and Undo would bring nothing back. Callers that may
    // refuse an edit test before they get here, since each call costs an undo step.
    EDITOR_PUSH_UNDO();
    operation(&editor.canvas);
    CHANGE_NOTIFY(CHANGE_TILE_PIXELS | CHANGE_MODIFIED);
}

void EDITOR_SET_TOOL(gpointer, guint action, GtkWidget* item) {
    // Choosing a radio item makes GTK activate two items, the one gaining the mark and the one
    // losing it. Without this return the losing item's call could set the old tool again.
    if (MENU_RADIO_LOSING_MARK(item)) return;
    editor.tool = (int)action;
    EDITOR_FORGET_ANCHOR();  // the next click starts afresh, it joins nothing from before
    EDITOR_SET_TITLE();
}

// One step back (Undo) or forward (Redo) through the tile's history: pixels, size and origin
// come back, the tile's number follows the origin, and the tile is written into the sheet,
// which is then modified; what the Memory window could redo no longer follows from it.
static void step_tile(bool redo) {
    Canvas& c = editor.canvas;
    // Copied before the step, because c refers to the live canvas and a restored state may carry
    // another size.
    const int old_width = c.width, old_height = c.height;
    unsigned changes = CHANGE_TILE_PIXELS | CHANGE_EDITOR_STATUS;
    const int stepped = redo ? UNDO_REDO(&c, &editor.undo) : UNDO_POP(&c, &editor.undo);
    if (stepped) {
        changes |= CHANGE_MODIFIED | CHANGE_UNDO_STEP;
        UNDO_CLEAR_REDO(&memory.undo);
        if (c.parent) c.tile_index = COMMON_TILE_INDEX(c.x, c.y, c.parent, &c);
    }
    // Sent even when there was nothing to step to, but then without the modified and undo-step
    // marks, so an empty history leaves the sheet unmodified. The size flag is added only for a
    // real difference: going from 32x32 back to 16x16 sets it, a step between two 16x16 states
    // does not.
    if (c.width != old_width || c.height != old_height) changes |= CHANGE_TILE_SIZE;
    CHANGE_NOTIFY(changes);
}

void EDITOR_UNDO(gpointer, guint, GtkWidget*) { step_tile(false); }

void EDITOR_REDO(gpointer, guint, GtkWidget*) { step_tile(true); }

void EDITOR_COPY(gpointer, guint, GtkWidget*) {
    const Canvas& c = editor.canvas;
    // Both dimensions are compared, not the byte count: 16x32 and 32x16 need equal memory, yet
    // Paste must tell them apart. A copy of the same size reuses the buffer.
    if (editor.clipboard_width != c.width || editor.clipboard_height != c.height) {
        void* buffer = ALLOC_REALLOC(editor.clipboard, COMMON_DATA_BYTES(&c));
        if (!buffer) {
            // A failed reallocation leaves the old block allocated, so it is freed here. With the
            // pointer null and the sizes 0, Paste does nothing and the next Copy starts from an
            // empty clipboard.
            free(editor.clipboard);
            editor.clipboard = nullptr;
            editor.clipboard_width = editor.clipboard_height = 0;
            COMMON_FAIL("EDITOR_COPY: Out of memory error.\n");
            return;
        }
        editor.clipboard = (uint8_t*)buffer;
        editor.clipboard_width = c.width;
        editor.clipboard_height = c.height;
    }
    memcpy(editor.clipboard, c.data, COMMON_DATA_BYTES(&c));
}

void EDITOR_PASTE(gpointer, guint, GtkWidget*) {
    Canvas& c = editor.canvas;
    // Tested before edit_tile, so a paste that cannot apply takes no snapshot and marks nothing
    // modified. The loop below indexes both buffers with the same offset and relies on this
    // equality.
    if (!editor.clipboard || editor.clipboard_width != c.width || editor.clipboard_height != c.height) return;
    edit_tile([](Canvas* c) {
        const uint32_t mask = COMMON_CHANNEL_MASK(c->view_mode);
        // Steps through bytes, one four-byte pixel at a time: a 16x16 tile ends at 1024 after 256
        // pixels. The mask confines the paste to the channels of the view mode; the others keep
        // the tile's own values.
        for (size_t i = 0; i < (size_t)c->width * c->height * 4; i += 4) {
            const uint32_t merged =
                COMMON_MERGE_WORD(COMMON_LOAD_WORD(c->data + i), COMMON_LOAD_WORD(editor.clipboard + i), mask);
            COMMON_STORE_WORD(c->data + i, merged);
        }
    });
}

void EDITOR_CLEAR(gpointer, guint, GtkWidget*) {
    edit_tile([](Canvas* c) {
        // The plot mode is shared state, and a rubber band leaves it at PLOT_VIEW_BLOCK. It is set
        // back here so that the fill goes to the pixels.
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_FILL(shared.background, c);
    });
}

// Operations that take just the canvas are passed to edit_tile directly, as below; a lambda wraps
// those needing another argument, and reads the colour when the command runs.
void EDITOR_EROSION(gpointer, guint, GtkWidget*) { edit_tile([](Canvas* c) { COMMON_EROSION(shared.foreground, c); }); }
void EDITOR_FLIP_X_AXIS(gpointer, guint, GtkWidget*) { edit_tile(COMMON_FLIP_X_AXIS); }
void EDITOR_FLIP_Y_AXIS(gpointer, guint, GtkWidget*) { edit_tile(COMMON_FLIP_Y_AXIS); }
void EDITOR_MIRROR_LEFT_RIGHT(gpointer, guint, GtkWidget*) { edit_tile(COMMON_MIRROR_LEFT_RIGHT); }
void EDITOR_MIRROR_TOP_BOTTOM(gpointer, guint, GtkWidget*) { edit_tile(COMMON_MIRROR_TOP_BOTTOM); }
void EDITOR_MIRROR_BLEND_LEFT_RIGHT_LIN(gpointer, guint, GtkWidget*) { edit_tile(COMMON_MIRROR_BLEND_LEFT_RIGHT_LIN); }
void EDITOR_MIRROR_BLEND_LEFT_RIGHT_STO(gpointer, guint, GtkWidget*) { edit_tile(COMMON_MIRROR_BLEND_LEFT_RIGHT_STO); }
void EDITOR_MIRROR_BLEND_TOP_BOTTOM_LIN(gpointer, guint, GtkWidget*) { edit_tile(COMMON_MIRROR_BLEND_TOP_BOTTOM_LIN); }
void EDITOR_MIRROR_BLEND_TOP_BOTTOM_STO(gpointer, guint, GtkWidget*) { edit_tile(COMMON_MIRROR_BLEND_TOP_BOTTOM_STO); }
void EDITOR_ROTATE_LEFT(gpointer, guint, GtkWidget*) { edit_tile(COMMON_ROTATE_LEFT); }
void EDITOR_ROTATE_RIGHT(gpointer, guint, GtkWidget*) { edit_tile(COMMON_ROTATE_RIGHT); }
void EDITOR_SHIFT_LEFT(gpointer, guint, GtkWidget*) { edit_tile(COMMON_SHIFT_LEFT); }
void EDITOR_SHIFT_RIGHT(gpointer, guint, GtkWidget*) { edit_tile(COMMON_SHIFT_RIGHT); }
void EDITOR_SHIFT_UP(gpointer, guint, GtkWidget*) { edit_tile(COMMON_SHIFT_UP); }
void EDITOR_SHIFT_DOWN(gpointer, guint, GtkWidget*) { edit_tile(COMMON_SHIFT_DOWN); }
void EDITOR_SHIFT_HALF_WIDTH(gpointer, guint, GtkWidget*) { edit_tile(COMMON_SHIFT_HALF_WIDTH); }
void EDITOR_SHIFT_HALF_HEIGHT(gpointer, guint, GtkWidget*) { edit_tile(COMMON_SHIFT_HALF_HEIGHT); }
void EDITOR_NEGATE(gpointer, guint, GtkWidget*) { edit_tile(COMMON_NEGATE); }

void EDITOR_SCALE(gpointer, guint action, GtkWidget*) {
    const int factor = (int)action;
    edit_tile([factor](Canvas* c) { COMMON_SCALE(factor, c); });
}

void EDITOR_FILTER_GAUSSIAN(gpointer, guint, GtkWidget*) {
    edit_tile([](Canvas* c) { COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_GAUSSIAN, c); });
}

void EDITOR_FILTER_NORMAL(gpointer, guint, GtkWidget*) {
    edit_tile([](Canvas* c) { COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_NORMAL, c); });
}

void EDITOR_BUILD_ALPHA(gpointer, guint, GtkWidget*) {
    edit_tile([](Canvas* c) { COMMON_BUILD_ALPHA(shared.foreground, c); });
}

static void apply_zoom(int z) {
    // On failure the canvas keeps its old view and zoom, so the two calls after this still
    // describe what is on the screen.
    if (EDITOR_RESIZE_VIEW(z)) COMMON_RENDER_VIEW(&editor.canvas);
    EDITOR_REQUEST_SIZE();
    EDITOR_SET_TITLE();
}

void EDITOR_ZOOM_SET(gpointer, guint action, GtkWidget*) {
    if ((int)action == editor.canvas.zoom) return;
    apply_zoom((int)action);
}

void EDITOR_ZOOM_STEP(gpointer, guint action, GtkWidget*) {
    // The action is unsigned, so a step down arrives wrapped: at zoom 10, 4294967295 is cast to -1
    // and gives 9. The result is then clamped to the zoom limits.
    int z = editor.canvas.zoom + (int)action;
    if (z < EDITOR_ZOOM_MIN) z = EDITOR_ZOOM_MIN;
    if (z > EDITOR_ZOOM_MAX) z = EDITOR_ZOOM_MAX;
    apply_zoom(z);
}

// The /Size item for a width, or null when no item shows it.
static GtkWidget* size_item(int width) {
    return MENU_SIZE_ITEM(editor.menu_factory, width, TILE_SIZES, G_N_ELEMENTS(TILE_SIZES));
}

int EDITOR_RESIZE(int width, int height) {
    Canvas& c = editor.canvas;
    const int old_width = c.width, old_height = c.height;
    // Pixels go first because the view is sized from the canvas's width and height, which this
    // call updates. If it fails, nothing has changed yet.
    if (!EDITOR_RESIZE_DATA(width, height)) return 0;
    if (EDITOR_RESIZE_VIEW(c.zoom)) return 1;
    EDITOR_RESIZE_DATA(old_width, old_height);  // back to a size the view still fits
    return 0;
}

void EDITOR_SET_SIZE(gpointer, guint action, GtkWidget* item) {
    Canvas& c = editor.canvas;
    const int n = (int)action;
    if (MENU_RADIO_LOSING_MARK(item)) return;
    if (c.width == n && c.height == n) return;
    const Canvas& sheet = memory.sheet;
    if (sheet.width < n || sheet.height < n) {
        GtkWidget* current = size_item(c.width);
        // The clicked item already has the mark although the size is refused, so the mark goes
        // back to the current size. This activates the handler again, which ends at the equal-size
        // test above.
        if (current) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(current), TRUE);
        return;
    }
    EDITOR_RESIZE(n, n);
    UNDO_CLEAR_REDO(&editor.undo);  // a state of the old size is no step forward from this one
    // A larger tile may reach past the sheet's edge, so its origin moves back: on a sheet 64 wide,
    // a tile at x 48 grown to 32 would end at 80 and moves to 32. The origin cannot become
    // negative by this, as the sheet was found to be at least n in both directions. Snapping
    // follows, working from the corrected origin.
    if (c.x + c.width > sheet.width) c.x = sheet.width - c.width;
    if (c.y + c.height > sheet.height) c.y = sheet.height - c.height;
    if (shared.snap_to_grid == 1) COMMON_RESELECT_TILE(&c);
    CHANGE_NOTIFY(CHANGE_TILE_SIZE);
}

void EDITOR_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item) {
    if (MENU_RADIO_LOSING_MARK(item)) return;
    if ((int)action == editor.canvas.view_mode) return;
    editor.canvas.view_mode = (int)action;
    // Only the displayed channels change, not the pixels, so no snapshot or change notice is
    // needed.
    EDITOR_REFRESH();
    EDITOR_SET_TITLE();
}

void EDITOR_TOGGLE_GRID(gpointer, guint, GtkWidget*) {
    // Relies on show_grid being 0 or 1. Grid lines are drawn into the view buffer itself, so
    // hiding them takes a fresh rendering of the tile.
    editor.show_grid = 1 - editor.show_grid;
    EDITOR_REFRESH();
}
