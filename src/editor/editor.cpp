// The Editor window: state record, construction, status text, drawing the tile's view with
// the sheet's grid, and reallocating the tile's buffers.
#include "editor/editor.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <cstring>

#include "app/menu.h"
#include "app/quit.h"
#include "app/view_widget.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "editor/editor_commands.h"
#include "editor/editor_tools.h"
#include "memory/memory.h"
#include "ops/draw.h"

EditorState editor;

static char status_text[512];

// The menu. Every tool entry shares EDITOR_SET_TOOL, every fixed zoom EDITOR_ZOOM_SET, and
// so on: the action value tells them apart (-1 is stored as its unsigned image).
static GtkItemFactoryEntry menu_entries[] = {
    MENU_ITEM("/_File", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/File/_Open", "<control>O", EDITOR_FILE_OPEN, 0, nullptr),
    MENU_ITEM("/File/_Save", "<control>S", EDITOR_FILE_SAVE, 0, nullptr),
    MENU_ITEM("/File/Save As", nullptr, EDITOR_FILE_SAVE_AS, 0, nullptr),
    MENU_ITEM("/_Tools", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Tools/Blur", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Tools/Blur/Gaussian", "<alt>1", EDITOR_SET_TOOL, BLUR_GAUSSIAN, "<RadioItem>"),
    MENU_ITEM("/Tools/Blur/Normal", "<alt>2", EDITOR_SET_TOOL, BLUR_NORMAL, "/Tools/Blur/Gaussian"),
    MENU_ITEM("/Tools/Fill", "<alt>3", EDITOR_SET_TOOL, FILL, "/Tools/Blur/Gaussian"),
    MENU_ITEM("/Tools/Pen", "<alt>4", EDITOR_SET_TOOL, PEN, "/Tools/Blur/Gaussian"),
    MENU_ITEM("/Tools/Pick", "<alt>5", EDITOR_SET_TOOL, PICK, "/Tools/Blur/Gaussian"),
    MENU_ITEM("/Tools/Line", "<alt>6", EDITOR_SET_TOOL, LINE, "/Tools/Blur/Gaussian"),
    MENU_ITEM("/Tools/Rectangle", "<alt>7", EDITOR_SET_TOOL, RECTANGLE, "/Tools/Blur/Gaussian"),
    MENU_ITEM("/Tools/Circle", "<alt>8", EDITOR_SET_TOOL, CIRCLE, "/Tools/Blur/Gaussian"),
    MENU_ITEM("/_Edit", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Undo", "<control>Z", EDITOR_UNDO, 0, nullptr),
    MENU_ITEM("/Edit/Redo", "<control>Y", EDITOR_REDO, 0, nullptr),
    MENU_ITEM("/Edit/sep1", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/Edit/_Copy", "<control>C", EDITOR_COPY, 0, nullptr),
    MENU_ITEM("/Edit/Paste", "<control>V", EDITOR_PASTE, 0, nullptr),
    MENU_ITEM("/Edit/sep2", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/Edit/Erosion", nullptr, EDITOR_EROSION, 0, nullptr),
    MENU_ITEM("/Edit/Flip", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Flip/X-Axis", "x", EDITOR_FLIP_X_AXIS, 0, nullptr),
    MENU_ITEM("/Edit/Flip/Y-Axis", "y", EDITOR_FLIP_Y_AXIS, 0, nullptr),
    MENU_ITEM("/Edit/Mirror", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Mirror/Left->Right", nullptr, EDITOR_MIRROR_LEFT_RIGHT, 0, nullptr),
    MENU_ITEM("/Edit/Mirror/Top->Bottom", nullptr, EDITOR_MIRROR_TOP_BOTTOM, 0, nullptr),
    MENU_ITEM("/Edit/Mirror & Blend", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Mirror & Blend/Left->Right (Lin)", nullptr, EDITOR_MIRROR_BLEND_LEFT_RIGHT_LIN, 0, nullptr),
    MENU_ITEM("/Edit/Mirror & Blend/Left->Right (Sto)", nullptr, EDITOR_MIRROR_BLEND_LEFT_RIGHT_STO, 0, nullptr),
    MENU_ITEM("/Edit/Mirror & Blend/Top->Bottom (Lin)", nullptr, EDITOR_MIRROR_BLEND_TOP_BOTTOM_LIN, 0, nullptr),
    MENU_ITEM("/Edit/Mirror & Blend/Top->Bottom (Sto)", nullptr, EDITOR_MIRROR_BLEND_TOP_BOTTOM_STO, 0, nullptr),
    MENU_ITEM("/Edit/Rotate", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Rotate/Left", "q", EDITOR_ROTATE_LEFT, 0, nullptr),
    MENU_ITEM("/Edit/Rotate/Right", "e", EDITOR_ROTATE_RIGHT, 0, nullptr),
    MENU_ITEM("/Edit/Scale", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Scale/50%", nullptr, EDITOR_SCALE, 2, nullptr),
    MENU_ITEM("/Edit/Scale/25%", nullptr, EDITOR_SCALE, 4, nullptr),
    MENU_ITEM("/Edit/Scale/12.5%", nullptr, EDITOR_SCALE, 8, nullptr),
    MENU_ITEM("/Edit/Shift", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Edit/Shift/Left", "a", EDITOR_SHIFT_LEFT, 0, nullptr),
    MENU_ITEM("/Edit/Shift/Right", "d", EDITOR_SHIFT_RIGHT, 0, nullptr),
    MENU_ITEM("/Edit/Shift/Up", "w", EDITOR_SHIFT_UP, 0, nullptr),
    MENU_ITEM("/Edit/Shift/Down", "s", EDITOR_SHIFT_DOWN, 0, nullptr),
    MENU_ITEM("/Edit/sep8", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/Edit/Clear", "<control>K", EDITOR_CLEAR, 0, nullptr),
    MENU_ITEM("/_Filters", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Filters/Blur", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Filters/Blur/Gaussian", nullptr, EDITOR_FILTER_GAUSSIAN, 0, nullptr),
    MENU_ITEM("/Filters/Blur/Normal", nullptr, EDITOR_FILTER_NORMAL, 0, nullptr),
    MENU_ITEM("/Filters/Build Alpha", nullptr, EDITOR_BUILD_ALPHA, 0, nullptr),
    MENU_ITEM("/Filters/Negate", nullptr, EDITOR_NEGATE, 0, nullptr),
    MENU_ITEM("/_Zoom", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Zoom/Decrease", "minus", EDITOR_ZOOM_STEP, 4294967295u, nullptr),
    MENU_ITEM("/Zoom/100%", "1", EDITOR_ZOOM_SET, 1, nullptr),
    MENU_ITEM("/Zoom/200%", nullptr, EDITOR_ZOOM_SET, 2, nullptr),
    MENU_ITEM("/Zoom/400%", nullptr, EDITOR_ZOOM_SET, 4, nullptr),
    MENU_ITEM("/Zoom/600%", nullptr, EDITOR_ZOOM_SET, 6, nullptr),
    MENU_ITEM("/Zoom/1000%", "0", EDITOR_ZOOM_SET, 10, nullptr),
    MENU_ITEM("/Zoom/1500%", nullptr, EDITOR_ZOOM_SET, 15, nullptr),
    MENU_ITEM("/Zoom/2000%", nullptr, EDITOR_ZOOM_SET, 20, nullptr),
    MENU_ITEM("/Zoom/Increase", "plus", EDITOR_ZOOM_STEP, 1, nullptr),
    MENU_ITEM("/_Size", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Size/8x8", nullptr, EDITOR_SET_SIZE, 8, "<RadioItem>"),
    MENU_ITEM("/Size/16x16", nullptr, EDITOR_SET_SIZE, 16, "/Size/8x8"),
    MENU_ITEM("/Size/32x32", nullptr, EDITOR_SET_SIZE, 32, "/Size/8x8"),
    MENU_ITEM("/Size/64x64", nullptr, EDITOR_SET_SIZE, 64, "/Size/8x8"),
    MENU_ITEM("/Size/128x128", nullptr, EDITOR_SET_SIZE, 128, "/Size/8x8"),
    MENU_ITEM("/Size/256x256", nullptr, EDITOR_SET_SIZE, 256, "/Size/8x8"),
    MENU_ITEM("/Size/512x512", nullptr, EDITOR_SET_SIZE, 512, "/Size/8x8"),
    MENU_ITEM("/Size/1024x1024", nullptr, EDITOR_SET_SIZE, 1024, "/Size/8x8"),
    MENU_ITEM("/_View", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/View/RGBA", nullptr, EDITOR_SET_VIEW_MODE, RGBA, "<RadioItem>"),
    MENU_ITEM("/View/RGB", nullptr, EDITOR_SET_VIEW_MODE, RGB, "/View/RGBA"),
    MENU_ITEM("/View/Alpha", nullptr, EDITOR_SET_VIEW_MODE, ALPHA, "/View/RGBA"),
    MENU_ITEM("/View/sep3", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/View/Show Grid", nullptr, EDITOR_TOGGLE_GRID, 0, "<ToggleItem>"),
};
static_assert(sizeof menu_entries / sizeof menu_entries[0] == 78, "the Editor menu has 78 entries");

void EDITOR_DEFAULTS() {
    memset(&editor, 0, sizeof editor);
    editor.canvas.width = 16;
    editor.canvas.height = 16;
    editor.canvas.zoom = 10;
    editor.canvas.view_mode = RGBA;
    editor.tool = PEN;
    editor.show_grid = 1;
    editor.undo_depth = 100;
    const TilePoint none = {-1, -1};
    editor.last_cell = editor.previous_anchor = editor.anchor = editor.pointer = none;
}

int EDITOR_CREATE() {
    editor.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    EDITOR_SET_TITLE();

    // Each window's menu has its own accelerator path prefix: the same item paths recur in
    // the three windows (/View/RGBA, /Zoom/...), and GTK's accelerator map is global, so a
    // shared prefix would hand the Memory window's Alt+6 (/View/RGBA) to this window's
    // /View/RGBA too, where Alt+6 already chooses the Line tool.
    editor.menu_bar = MENU_BUILD(editor.window, "<editor>", menu_entries, G_N_ELEMENTS(menu_entries),
                                 &editor.accel_group, &editor.menu_factory);

    MENU_ADD_ACCELERATOR(editor.menu_factory, editor.accel_group, "/Edit/Redo", GDK_z,
                         (GdkModifierType)(GDK_CONTROL_MASK | GDK_SHIFT_MASK));

    editor.drawing_area = gtk_drawing_area_new();
    EDITOR_REQUEST_SIZE();
    gtk_widget_add_events(editor.drawing_area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                                   GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK |
                                                   GDK_KEY_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK);

    editor.vbox_outer = COMMON_BOX(true);
    editor.vbox_inner = COMMON_BOX(true);
    editor.hbox = COMMON_BOX(false);
    gtk_container_add(GTK_CONTAINER(editor.window), editor.vbox_outer);
    gtk_box_pack_start(GTK_BOX(editor.vbox_outer), editor.menu_bar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(editor.vbox_outer), editor.hbox);
    gtk_box_pack_start(GTK_BOX(editor.hbox), editor.vbox_inner, TRUE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(editor.vbox_inner), editor.drawing_area, TRUE, FALSE, 0);
    editor.status_label = gtk_label_new(EDITOR_STATUS_TEXT());
    // The label asks for the width of the longest status text once, so that changes of its
    // text (tool, undo count) never resize the window and move the centred drawing area.
    PangoLayout* longest = gtk_widget_create_pango_layout(
        editor.status_label, "TILE: 99999 | 1024x1024 | Alpha | Blur (Gaussian) | Zoom: 2000% | Undo: 99999");
    int longest_width = 0;
    pango_layout_get_pixel_size(longest, &longest_width, nullptr);
    g_object_unref(longest);
    gtk_widget_set_size_request(editor.status_label, longest_width, -1);
    gtk_container_add(GTK_CONTAINER(editor.vbox_outer), editor.status_label);

    COMMON_CONNECT(editor.drawing_area, "expose_event", G_CALLBACK(EDITOR_EXPOSE));
    COMMON_CONNECT(editor.drawing_area, "button_press_event", G_CALLBACK(EDITOR_BUTTON_PRESS));
    COMMON_CONNECT(editor.drawing_area, "button_release_event", G_CALLBACK(EDITOR_BUTTON_RELEASE));
    COMMON_CONNECT(editor.drawing_area, "motion_notify_event", G_CALLBACK(EDITOR_MOTION));
    COMMON_CONNECT(editor.drawing_area, "leave_notify_event", G_CALLBACK(EDITOR_LEAVE));
    COMMON_CONNECT(editor.window, "key_press_event", G_CALLBACK(EDITOR_KEY_PRESS));
    COMMON_CONNECT(editor.window, "key_release_event", G_CALLBACK(EDITOR_KEY_RELEASE));
    COMMON_CONNECT(editor.window, "delete_event", G_CALLBACK(COMMON_QUIT_ON_DELETE));
    GtkWidget** widgets[] = {&editor.window,   &editor.vbox_outer,   &editor.vbox_inner, &editor.hbox,
                             &editor.menu_bar, &editor.drawing_area, &editor.status_label};
    for (GtkWidget** w : widgets) MENU_FORGET_ON_DESTROY(w);
    COMMON_CONNECT(editor.window, "destroy", G_CALLBACK(COMMON_QUIT_ON_DESTROY));

    gtk_window_set_resizable(GTK_WINDOW(editor.window), FALSE);
    editor.save_path[0] = '\0';
    UNDO_INIT(editor.undo_depth, &editor.undo);
    editor.canvas.parent = &memory.sheet;
    editor.canvas.child = nullptr;
    return 1;
}

void EDITOR_CREATE_DIALOGS() {
    editor.save_dialog = COMMON_FILE_DIALOG("Save PNG Image", G_CALLBACK(EDITOR_SAVE_OK), G_CALLBACK(EDITOR_SAVE_CANCEL));
    editor.open_dialog = COMMON_FILE_DIALOG("Open BMP/JPG/PCX/PNG/TGA Image", G_CALLBACK(EDITOR_OPEN_OK),
                                            G_CALLBACK(EDITOR_OPEN_CANCEL));
}

// " | " and the tool's name in the status text; nothing for a number that is no tool.
static const char* tool_part(int tool, bool shift) {
    static char part[64];
    const EditorTool& entry = EDITOR_TOOL(tool);
    const char* name = shift && entry.shift_name ? entry.shift_name : entry.name;
    snprintf(part, sizeof part, "%s%s", name[0] ? " | " : "", name);
    return part;
}

const char* EDITOR_STATUS_TEXT() {
    const Canvas& c = editor.canvas;
    int n = shared.snap_to_grid == 1
                ? snprintf(status_text, sizeof status_text, "TILE: %d | %dx%d", c.tile_index, c.width, c.height)
                : snprintf(status_text, sizeof status_text, "TILE: ? | %dx%d", c.width, c.height);
    const char* mode = MENU_VIEW_MODE_WORD(c.view_mode);
    snprintf(status_text + n, sizeof status_text - n, "%s%s%s | Zoom: %i%% | Undo: %i", mode[0] ? " | " : "", mode,
             tool_part(editor.tool, editor.shift_held), c.zoom * 100, editor.undo.count);
    return status_text;
}

int EDITOR_SET_TITLE() {
    if (!editor.window) return 0;
    gtk_window_set_title(GTK_WINDOW(editor.window), EDITOR_STATUS_TEXT());
    return 1;
}

int EDITOR_REFRESH() {
    if (!editor.canvas.data || !editor.canvas.view) return 0;
    COMMON_RENDER_VIEW(&editor.canvas);
    if (editor.drawing_area) gtk_widget_queue_draw(editor.drawing_area);
    return 1;
}

void EDITOR_BLIT(int x, int y, int w, int h, GtkWidget* widget) {
    const Canvas& c = editor.canvas;
    if (w <= 0) w = c.width;
    if (h <= 0) h = c.height;
    const int z = c.zoom;
    COMMON_DRAW_VIEW_RECT(widget, &c, x * z, y * z, w * z, h * z);
}

void EDITOR_DRAW_GRID() {
    Canvas& c = editor.canvas;
    const int gx = memory.grid_w, gy = memory.grid_h;
    // A grid size below 1 can only come from a hand-edited file; stepping by it never ends.
    if (!editor.show_grid || !c.view || gx < 1 || gy < 1) return;
    int ex = (c.width + c.x) % gx, ey = (c.height + c.y) % gy;
    if (ex < 1) ex = gx;
    if (ey < 1) ey = gy;
    for (; ex < c.width; ex += gx) COMMON_GRID_COLUMN((c.width - ex) * c.zoom, &c);
    for (; ey < c.height; ey += gy) COMMON_GRID_ROW((c.height - ey) * c.zoom, &c);
}

gboolean EDITOR_EXPOSE(GtkWidget* widget, GdkEventExpose*) {
    if (!editor.canvas.view) return FALSE;
    gtk_label_set_text(GTK_LABEL(editor.status_label), EDITOR_STATUS_TEXT());
    EDITOR_DRAW_GRID();
    EDITOR_BLIT(0, 0, 0, 0, widget);
    return FALSE;
}

int EDITOR_RESIZE_VIEW(int z) {
    Canvas& c = editor.canvas;
    void* view = ALLOC_VIEW_RESIZE(c.view, COMMON_VIEW_BYTES(c.width, c.height, z));
    if (!view) return COMMON_FAIL("EDITOR_RESIZE_VIEW: Out of memory error.\n");
    c.view = (uint8_t*)view;
    c.zoom = z;
    return 1;
}

int EDITOR_RESIZE_DATA(int w, int h) {
    Canvas& c = editor.canvas;
    const size_t bytes = w < 1 || h < 1 ? SIZE_MAX : ALLOC_PRODUCT((size_t)w, (size_t)h, 4);
    void* data = ALLOC_REALLOC(c.data, bytes);
    if (!data) return COMMON_FAIL("EDITOR_RESIZE_DATA: Out of memory error.\n");
    c.data = (uint8_t*)data;
    memset(c.data, 255, bytes);
    c.width = w;
    c.height = h;
    return 1;
}

void EDITOR_PUSH_UNDO() { UNDO_PUSH(&editor.canvas, &editor.undo); }

void EDITOR_REQUEST_SIZE() {
    const Canvas& c = editor.canvas;
    if (editor.drawing_area) gtk_drawing_area_size(GTK_DRAWING_AREA(editor.drawing_area), c.width * c.zoom, c.height * c.zoom);
}
