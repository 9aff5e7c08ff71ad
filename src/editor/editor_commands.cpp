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
#include "document/document.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "tools/tools.h"
#include "ops/blend.h"
#include "ops/channels.h"
#include "ops/draw.h"
#include "ops/filter.h"
#include "ops/geometry.h"
#include "ops/scale.h"
#include "ops/seamless.h"

// The pattern of every whole-tile edit: one snapshot, the operation, then the notice of new
// tile pixels and the modified mark (also when the operation failed).
template <typename Operation>
static void edit_tile(Operation operation) {
    // The operation is handed over uncalled, so DOCUMENT_EDIT_TILE decides what happens around it.
    // Its result says what changed and goes straight to the notice, which therefore runs after the
    // edit has ended.
    CHANGE_NOTIFY(DOCUMENT_EDIT_TILE(operation));
}

void EDITOR_SET_TOOL(gpointer, guint action, GtkWidget* item) {
    // GTK runs the handlers of both radio items when the mark moves. Without this return, the item
    // that loses the mark would choose its old tool again.
    if (MENU_RADIO_LOSING_MARK(item)) return;
    TOOL_CHOOSE((int)action);
    EDITOR_SET_TITLE();
}

// 0 undoes and 1 redoes. While the Tiled View shows a map, the step is taken in the sheet's
// history instead of the tile's.
void EDITOR_UNDO(gpointer, guint, GtkWidget*) { EDITOR_STEP_HISTORY(0); }

void EDITOR_REDO(gpointer, guint, GtkWidget*) { EDITOR_STEP_HISTORY(1); }

void EDITOR_COPY(gpointer, guint, GtkWidget*) { DOCUMENT_COPY_TILE(); }

// Paste does not go through edit_tile: DOCUMENT_PASTE_TILE returns its own change flags, which are
// passed on as they are.
void EDITOR_PASTE(gpointer, guint, GtkWidget*) { CHANGE_NOTIFY(DOCUMENT_PASTE_TILE()); }

void EDITOR_CLEAR(gpointer, guint, GtkWidget*) {
    edit_tile([](Canvas* c) {
        // The plot mode is not an argument of the fill, so it is set first; otherwise the mode
        // left by earlier drawing would still be in force.
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_FILL(shared.background, c);
    });
}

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
void EDITOR_MAKE_SEAMLESS(gpointer, guint, GtkWidget*) { edit_tile(COMMON_MAKE_SEAMLESS); }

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
    // The view is rendered only when the resize succeeds, but the size request and the title
    // follow in either case.
    if (DOCUMENT_RESIZE_VIEW(DOCUMENT_TILE(), z)) COMMON_RENDER_VIEW(DOCUMENT_TILE());
    EDITOR_REQUEST_SIZE();
    EDITOR_SET_TITLE();
}

void EDITOR_ZOOM_SET(gpointer, guint action, GtkWidget*) {
    if ((int)action == document.tile.zoom) return;
    apply_zoom((int)action);
}

void EDITOR_ZOOM_STEP(gpointer, guint action, GtkWidget*) {
    // The cast gives back a negative step: an action stored as 4294967295 is -1, so zoom 4 becomes
    // 3.
    int z = document.tile.zoom + (int)action;
    if (z < EDITOR_ZOOM_MIN) z = EDITOR_ZOOM_MIN;
    // At a limit, z comes back as the present zoom and is still applied, unlike in
    // EDITOR_ZOOM_SET, so the window is sized again.
    if (z > EDITOR_ZOOM_MAX) z = EDITOR_ZOOM_MAX;
    apply_zoom(z);
}

// The /Size item for a width, or null when no item shows it.
static GtkWidget* size_item(int width) {
    return MENU_SIZE_ITEM(editor.menu_factory, width, TILE_SIZES, G_N_ELEMENTS(TILE_SIZES));
}

void EDITOR_SET_SIZE(gpointer, guint action, GtkWidget* item) {
    // A reference to the live tile, not a copy: c.width read after the resize call is the width
    // then in force.
    const Canvas& c = document.tile;
    const int n = (int)action;
    if (MENU_RADIO_LOSING_MARK(item)) return;
    // Both sides must match. A tile 64 wide and 32 high is still resized by action 64, though the
    // item for its width may already be marked.
    if (c.width == n && c.height == n) return;
    const unsigned changes = DOCUMENT_SET_TILE_SIZE(n);
    // Refused (a sheet smaller than the tile): the current size is marked again.
    if (!changes) MENU_MARK(size_item(c.width));
    CHANGE_NOTIFY(changes);
}

void EDITOR_SET_VIEW_MODE(gpointer, guint action, GtkWidget* item) {
    if (MENU_RADIO_LOSING_MARK(item)) return;
    if ((int)action == document.tile.view_mode) return;
    // The mode must be stored before the refresh, which renders from the tile. It alters how
    // pixels are shown, not the pixels, so no snapshot or change notice is made.
    DOCUMENT_TILE()->view_mode = (int)action;
    EDITOR_REFRESH();
    EDITOR_SET_TITLE();
}

void EDITOR_TOGGLE_GRID(gpointer, guint, GtkWidget*) {
    // Flips between 0 and 1, and relies on the field holding nothing else: 2 would become -1.
    editor.show_grid = 1 - editor.show_grid;
    EDITOR_REFRESH();
}

void EDITOR_MARK_MENUS() {
    MENU_APPLY_TOGGLE(&editor.show_grid, editor.menu_factory, "/View/Show Grid");
    // A tool whose entry has no menu path leaves the tool items as they are.
    if (const char* tool_item = TOOL_ENTRY(tools.tool).menu_path) MENU_ACTIVATE(editor.menu_factory, tool_item);
    MENU_MARK(size_item(document.tile.width));
    MENU_APPLY_VIEW_MODE(document.tile.view_mode, editor.menu_factory);
}

void EDITOR_PRIME_DIALOGS() {
    // Only the folder is given here. The save dialog gets a file's full name later, after an Open
    // or a history step that changes the tile's file.
    MENU_PRIME_DIALOGS(document.tile_file.folder, editor.save_dialog, editor.open_dialog);
}
