// The settings between the windows and pavimo.conf: the file's record is filled from the
// modules' fields before writing and copied back into them after reading, so that one key
// table (prefs_file) knows the file's format.
#include "prefs/prefs_apply.h"

#include <gtk/gtk.h>

#include <cstring>

#include "app/menu.h"
#include "app/quit.h"
#include "canvas/limits.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_tools.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"
#include "ops/scale.h"
#include "palette/palette.h"
#include "prefs/prefs_file.h"
#include "tiled/tiled.h"

// Where the windows go: read from the file, applied at start-up, updated when the Tiled
// View or Palette is hidden, and captured from the windows when the file is written.
struct WindowPlaces {
    int32_t memory_origin[2];
    int32_t memory_size[2];
    int32_t editor_origin[2];
    int32_t tiled_origin[2];
    int32_t palette_origin[2];
};

static WindowPlaces window_places = {{40, 40}, {256, 256}, {70, 70}, {100, 100}, {140, 140}};
static int32_t prefs_saved = 0;  // 1 once the file was written in this run

static void copy_pair(int32_t* to, const int32_t* from) {
    to[0] = from[0];
    to[1] = from[1];
}

// The modules' settings into the file's record.
static void collect(Preferences* p) {
    snprintf(p->memory_file_path, sizeof p->memory_file_path, "%s", memory.file_dir);
    p->memory_size[0] = memory.sheet.width;
    p->memory_size[1] = memory.sheet.height;
    p->memory_snap_to_grid = shared.snap_to_grid;
    p->memory_show_grid = memory.show_grid;
    p->memory_grid_size[0] = memory.grid_w;
    p->memory_grid_size[1] = memory.grid_h;
    p->memory_updated_in_real_time = memory.real_time;
    p->memory_view_mode = memory.sheet.view_mode;
    copy_pair(p->memory_window_origin, window_places.memory_origin);
    copy_pair(p->memory_window_size, window_places.memory_size);
    p->memory_zoom = memory.sheet.zoom;
    p->memory_undo_depth = memory.undo_depth;

    snprintf(p->editor_file_path, sizeof p->editor_file_path, "%s", editor.file_directory);
    p->editor_size[0] = editor.canvas.width;
    p->editor_size[1] = editor.canvas.height;
    p->editor_tool_mode = editor.tool;
    p->editor_view_mode = editor.canvas.view_mode;
    copy_pair(p->editor_window_origin, window_places.editor_origin);
    p->editor_zoom = editor.canvas.zoom;
    p->editor_show_grid = editor.show_grid;
    p->editor_undo_depth = editor.undo_depth;

    p->tiled_view_size[0] = tiled.copies_x;
    p->tiled_view_size[1] = tiled.copies_y;
    p->tiled_view_updated_in_real_time = tiled.real_time;
    p->tiled_view_view_mode = tiled.canvas.view_mode;
    p->tiled_view_window = tiled.shown;
    copy_pair(p->tiled_view_window_origin, window_places.tiled_origin);
    p->tiled_view_zoom = tiled.canvas.zoom;

    p->palette_window = palette.shown;
    memcpy(p->palette_bg_color, shared.background, 4);
    memcpy(p->palette_fg_color, shared.foreground, 4);
    copy_pair(p->palette_window_origin, window_places.palette_origin);
}

// The file's record back into the modules' settings.
static void distribute(const Preferences* p) {
    snprintf(memory.file_dir, sizeof memory.file_dir, "%s", p->memory_file_path);
    memory.sheet.width = p->memory_size[0];
    memory.sheet.height = p->memory_size[1];
    shared.snap_to_grid = p->memory_snap_to_grid;
    memory.show_grid = p->memory_show_grid;
    memory.grid_w = p->memory_grid_size[0];
    memory.grid_h = p->memory_grid_size[1];
    memory.real_time = p->memory_updated_in_real_time;
    memory.sheet.view_mode = p->memory_view_mode;
    copy_pair(window_places.memory_origin, p->memory_window_origin);
    copy_pair(window_places.memory_size, p->memory_window_size);
    memory.sheet.zoom = p->memory_zoom;
    memory.undo_depth = p->memory_undo_depth;

    snprintf(editor.file_directory, sizeof editor.file_directory, "%s", p->editor_file_path);
    editor.canvas.width = p->editor_size[0];
    editor.canvas.height = p->editor_size[1];
    editor.tool = p->editor_tool_mode;
    editor.canvas.view_mode = p->editor_view_mode;
    copy_pair(window_places.editor_origin, p->editor_window_origin);
    editor.canvas.zoom = p->editor_zoom;
    editor.show_grid = p->editor_show_grid;
    editor.undo_depth = p->editor_undo_depth;

    tiled.copies_x = p->tiled_view_size[0];
    tiled.copies_y = p->tiled_view_size[1];
    tiled.real_time = p->tiled_view_updated_in_real_time;
    tiled.canvas.view_mode = p->tiled_view_view_mode;
    tiled.shown = p->tiled_view_window;
    copy_pair(window_places.tiled_origin, p->tiled_view_window_origin);
    tiled.canvas.zoom = p->tiled_view_zoom;

    palette.shown = p->palette_window;
    memcpy(shared.background, p->palette_bg_color, 4);
    memcpy(shared.foreground, p->palette_fg_color, 4);
    copy_pair(window_places.palette_origin, p->palette_window_origin);
}

int PREFS_LOAD() {
    char name[256];
    PREFS_FILENAME(name);
    Preferences p;
    collect(&p);  // the modules' defaults stand for every key the file lacks
    int result = PREFS_READ_FILE(name, &p);
    distribute(&p);
    return result;
}

// The windows' places as they are now, for the file.
static void capture_geometry() {
    if (memory.window && memory.window->window) {
        gint w, h;
        gdk_drawable_get_size(memory.window->window, &w, &h);
        window_places.memory_size[0] = w;
        window_places.memory_size[1] = h;
    }
    if (memory.window)
        gtk_window_get_position(GTK_WINDOW(memory.window), &window_places.memory_origin[0], &window_places.memory_origin[1]);
    if (editor.window)
        gtk_window_get_position(GTK_WINDOW(editor.window), &window_places.editor_origin[0], &window_places.editor_origin[1]);
    if (tiled.window && tiled.shown == 1)
        gtk_window_get_position(GTK_WINDOW(tiled.window), &window_places.tiled_origin[0], &window_places.tiled_origin[1]);
    if (palette.window && palette.shown == 1)
        gtk_window_get_position(GTK_WINDOW(palette.window), &window_places.palette_origin[0],
                                &window_places.palette_origin[1]);
}

int PREFS_SAVE() {
    if (prefs_saved == 1) return 0;
    capture_geometry();
    char name[256];
    PREFS_FILENAME(name);
    Preferences p;
    collect(&p);
    if (!PREFS_WRITE_FILE(name, &p)) return 0;
    prefs_saved = 1;
    return 1;
}

void PREFS_KEEP_ORIGIN(PlacedWindow which, int x, int y) {
    int32_t* origin = which == PLACE_TILED ? window_places.tiled_origin : window_places.palette_origin;
    origin[0] = x;
    origin[1] = y;
}

// A toggle stored as 1: cleared, then the item activated, so that its handler sets it back
// to 1 and does what switching it on does.
static void apply_toggle(int32_t* value, GtkItemFactory* factory, const char* path) {
    if (*value != 1) return;
    *value = 0;
    MENU_ACTIVATE(factory, path);
}

// The radio item whose value matches, if any.
struct RadioChoice { int value; const char* path; };
template <size_t N>
static void apply_radio(int value, GtkItemFactory* factory, const RadioChoice (&choices)[N]) {
    for (const RadioChoice& c : choices)
        if (c.value == value) MENU_ACTIVATE(factory, c.path);
}

// Marks a size item, when there is one, which runs its handler when it was not marked yet.
static void mark(GtkWidget* item) {
    if (item) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
}

static void prime_dialogs(const char* directory, GtkWidget* save_dialog, GtkWidget* open_dialog) {
    if (!directory[0] || !save_dialog || !open_dialog) return;
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(save_dialog), directory);
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(open_dialog), directory);
}

static void apply_buffers() {
    Canvas& sheet = memory.sheet;
    const int sheet_width = sheet.width, sheet_height = sheet.height;
    sheet.width = sheet.height = 0;  // no pixels yet: the whole sheet is new area
    COMMON_RESIZE_DATA(sheet_width, sheet_height, shared.background, &sheet);
    MEMORY_RESIZE_VIEW(sheet.zoom);
    COMMON_RENDER_VIEW(&sheet);

    Canvas& tile = editor.canvas;
    const int zoom = tile.zoom;
    const int tile_width = tile.width, tile_height = tile.height;
    tile.width = tile.height = 0;
    if (EDITOR_RESIZE_DATA(tile_width, tile_height)) EDITOR_RESIZE_VIEW(zoom);
    COMMON_COPY_TILE_OUT(&tile);
    if (tile.view) COMMON_RENDER_VIEW(&tile);

    Canvas& tiled_canvas = tiled.canvas;
    if (TILED_RESIZE_DATA(tiled_canvas.width, tiled_canvas.height) && TILED_RESIZE_VIEW(tiled_canvas.zoom)) {
        TILED_BUILD();
        COMMON_RENDER_VIEW(&tiled_canvas);
    }
}

void PREFS_PRIME_DIALOGS() {
    prime_dialogs(memory.file_dir, memory.save_dialog, memory.open_dialog);
    prime_dialogs(editor.file_directory, editor.save_dialog, editor.open_dialog);
}

// A window stored as shown is shown by the code its /Windows item runs. PREFS_MARK_MENUS
// marks the item later, which runs that code again and finds the window already shown.
static void show_if_stored_shown(int32_t* shown, guint action) {
    if (*shown != 1) return;
    *shown = 0;
    MEMORY_TOGGLE_WINDOW(nullptr, action, nullptr);
}

int PREFS_APPLY() {
    apply_buffers();

    gtk_window_move(GTK_WINDOW(memory.window), window_places.memory_origin[0], window_places.memory_origin[1]);
    gtk_window_resize(GTK_WINDOW(memory.window), window_places.memory_size[0], window_places.memory_size[1]);
    gtk_window_move(GTK_WINDOW(editor.window), window_places.editor_origin[0], window_places.editor_origin[1]);
    gtk_window_move(GTK_WINDOW(palette.window), window_places.palette_origin[0], window_places.palette_origin[1]);
    gtk_window_move(GTK_WINDOW(tiled.window), window_places.tiled_origin[0], window_places.tiled_origin[1]);

    gtk_widget_show_all(memory.window);
    gtk_widget_show_all(editor.window);
    show_if_stored_shown(&palette.shown, MEMORY_WINDOW_PALETTE);
    show_if_stored_shown(&tiled.shown, MEMORY_WINDOW_TILED);
    PALETTE_SYNC();
    return 1;
}

void PREFS_MARK_MENUS() {
    apply_toggle(&tiled.real_time, tiled.menu_factory, "/View/Updated in Real-Time");
    apply_toggle(&memory.real_time, memory.item_factory, "/View/Updated in Real-Time");
    apply_toggle(&shared.snap_to_grid, memory.item_factory, "/View/Snap to Grid");
    apply_toggle(&memory.show_grid, memory.item_factory, "/View/Show Grid");
    apply_toggle(&editor.show_grid, editor.menu_factory, "/View/Show Grid");

    static const RadioChoice copies[] = {{3, "/Size/3x3"}, {5, "/Size/5x5"}, {7, "/Size/7x7"}, {9, "/Size/9x9"}};
    static const RadioChoice modes[] = {{RGBA, "/View/RGBA"}, {RGB, "/View/RGB"}, {ALPHA, "/View/Alpha"}};
    if (const char* tool_item = EDITOR_TOOL(editor.tool).menu_path) MENU_ACTIVATE(editor.menu_factory, tool_item);
    mark(MENU_SIZE_ITEM(editor.menu_factory, editor.canvas.width, TILE_SIZES, G_N_ELEMENTS(TILE_SIZES)));
    // The size items set both counts; a hand-edited 3 5 must not become 3 3.
    if (tiled.copies_x == tiled.copies_y) apply_radio(tiled.copies_x, tiled.menu_factory, copies);
    mark(MENU_SIZE_ITEM(memory.item_factory, memory.sheet.width, SHEET_SIZES, G_N_ELEMENTS(SHEET_SIZES)));
    apply_radio(memory.sheet.view_mode, memory.item_factory, modes);
    MEMORY_MARK_GRID_SIZE();
    apply_radio(editor.canvas.view_mode, editor.menu_factory, modes);
    apply_radio(tiled.canvas.view_mode, tiled.menu_factory, modes);

    apply_toggle(&palette.shown, memory.item_factory, "/Windows/Palette");
    apply_toggle(&tiled.shown, memory.item_factory, "/Windows/Tiled View");
}
