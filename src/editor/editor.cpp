// The Editor window: state record, construction, status text, drawing the tile's view with
// the sheet's grid, and reallocating the tile's buffers.
#include "editor/editor.h"

#include <cstdio>
#include <cstring>

#include "app/menu.h"
#include "app/quit.h"
#include "app/view_area.h"
#include "app/view_widget.h"
#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "tools/tools.h"
#include "ops/draw.h"

// Builds the Editor window and then keeps its title, its two-line label and its picture in step
// with the document's tile. Defaults come first, then EDITOR_CREATE, then EDITOR_CREATE_REST,
// which uses the menu factory and accelerator group stored by the step before. A picture passes
// through the tile's view buffer: pixels are rendered into it, the grid is drawn over them there,
// and a blit copies the result to the screen. Anything that renders again must therefore bring the
// grid back before the blit. The texts are composed on demand in static buffers from the document,
// the tools and this record.
EditorState editor;

// EDITOR_STATUS_TEXT returns this buffer itself, so its text lasts only until the next call,
// including the one made inside EDITOR_LABEL_TEXT.
static char status_text[512];
// Room for both lines at their longest: 511 characters of status, the newline, 255 of the pointer
// line and the terminator make 768.
static char label_text[768];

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
    MENU_ITEM("/Edit/Shift/Half Width", "h", EDITOR_SHIFT_HALF_WIDTH, 0, nullptr),
    MENU_ITEM("/Edit/Shift/Half Height", "v", EDITOR_SHIFT_HALF_HEIGHT, 0, nullptr),
    MENU_ITEM("/Edit/sep8", nullptr, nullptr, 0, "<Separator>"),
    MENU_ITEM("/Edit/Clear", "<control>K", EDITOR_CLEAR, 0, nullptr),
    MENU_ITEM("/Edit/Make Seamless", "<control>M", EDITOR_MAKE_SEAMLESS, 0, nullptr),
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
// Adding or removing an entry stops the build until this count is changed with it.
static_assert(sizeof menu_entries / sizeof menu_entries[0] == 81, "the Editor menu has 81 entries");

static void fix_label_size();

// Must run before the window is built, since it wipes the widget pointers. The nulls it leaves are
// what the functions below test to find out whether a widget exists yet.
void EDITOR_DEFAULTS() {
    memset(&editor, 0, sizeof editor);
    editor.show_grid = 1;
    editor.origin[0] = editor.origin[1] = 70;
    // No pixel has a negative coordinate, so this stands for a pointer outside the tile; zero
    // would name the top-left pixel.
    editor.pointer = TilePoint{-1, -1};
}

static void follow_shown_part();

int EDITOR_CREATE() {
    editor.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The label does not exist yet, so this call sets the title alone.
    EDITOR_SET_TITLE();

    // Each window's menu has its own accelerator path prefix: the same item paths recur in
    // the three windows (/View/RGBA, /Zoom/...), and GTK's accelerator map is global, so a
    // shared prefix would hand the Memory window's Alt+6 (/View/RGBA) to this window's
    // /View/RGBA too, where Alt+6 already chooses the Line tool.
    editor.menu_bar = MENU_BUILD(editor.window, "<editor>", menu_entries, G_N_ELEMENTS(menu_entries),
                                 &editor.accel_group, &editor.menu_factory);

    editor.drawing_area = VIEW_AREA_NEW(true, follow_shown_part);
    // The scrolled window is still null here, so this gives the area its view size; fitting the
    // window waits for the second call below.
    EDITOR_REQUEST_SIZE();
    // The area reports its first shown part at once: from the start the view buffer holds
    // no more than the screen shows.
    gtk_widget_add_events(editor.drawing_area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                                   GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK |
                                                   GDK_KEY_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK);

    editor.vbox_outer = VIEW_BOX(true);
    // The view scrolls inside the window, centred while the window is larger.
    editor.scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    // Scrollbars appear just when the view is larger than the space left for it.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(editor.scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(editor.window), editor.vbox_outer);
    gtk_box_pack_start(GTK_BOX(editor.vbox_outer), editor.menu_bar, FALSE, FALSE, 0);
    // The scrolled view is the one child packed to expand: extra window height goes to it, while
    // the menu and the label keep their own.
    gtk_box_pack_start(GTK_BOX(editor.vbox_outer), editor.scrolled, TRUE, TRUE, 0);
    // Added without a viewport in between, so the area deals with the scroll position itself. That
    // is why an expose has to convert its coordinates with VIEW_AREA_TO_VIEW.
    gtk_container_add(GTK_CONTAINER(editor.scrolled), editor.drawing_area);
    editor.status_label = gtk_label_new(EDITOR_LABEL_TEXT());
    // Needs the label to exist, because the texts are measured with that widget's font.
    fix_label_size();
    gtk_box_pack_start(GTK_BOX(editor.vbox_outer), editor.status_label, FALSE, FALSE, 0);

    // The handlers are matched by position, so their order here must stay that of the structure
    // they fill.
    VIEW_CONNECT_INPUT(editor.drawing_area, editor.window,
                       {G_CALLBACK(EDITOR_EXPOSE), G_CALLBACK(EDITOR_BUTTON_PRESS), G_CALLBACK(EDITOR_BUTTON_RELEASE),
                        G_CALLBACK(EDITOR_MOTION), G_CALLBACK(EDITOR_LEAVE), G_CALLBACK(EDITOR_KEY_PRESS),
                        G_CALLBACK(EDITOR_KEY_RELEASE)});
    VIEW_CONNECT(editor.window, "delete_event", G_CALLBACK(COMMON_QUIT_ON_DELETE));
    // Addresses of the record's fields, not the widgets themselves, so that the stored pointers
    // can be reset when a widget is destroyed and the null tests elsewhere keep working.
    GtkWidget** widgets[] = {&editor.window,       &editor.vbox_outer,   &editor.menu_bar,
                             &editor.drawing_area, &editor.status_label, &editor.scrolled};
    for (GtkWidget** w : widgets) MENU_FORGET_ON_DESTROY(w);
    VIEW_CONNECT(editor.window, "destroy", G_CALLBACK(COMMON_QUIT_ON_DESTROY));

    gtk_window_set_resizable(GTK_WINDOW(editor.window), TRUE);
    // The contents are visible from now on (the window itself only when shown), so that the
    // window's size can be computed from them.
    gtk_widget_show_all(editor.vbox_outer);
    EDITOR_REQUEST_SIZE();
    return 1;
}

// Call once, after EDITOR_CREATE. Until then the two dialog pointers are null.
void EDITOR_CREATE_REST() {
    MENU_BUILD_REST(editor.menu_factory);
    MENU_ADD_REDO_SECOND_KEY(editor.menu_factory, editor.accel_group);
    editor.save_dialog = VIEW_FILE_DIALOG("Save PNG Image", G_CALLBACK(EDITOR_SAVE_OK), G_CALLBACK(EDITOR_SAVE_CANCEL));
    editor.open_dialog = VIEW_FILE_DIALOG("Open BMP/JPG/PCX/PNG/TGA Image", G_CALLBACK(EDITOR_OPEN_OK),
                                            G_CALLBACK(EDITOR_OPEN_CANCEL));
}

// " | " and the tool's name in the status text; nothing for a number that is no tool.
static const char* tool_part(int tool, bool shift) {
    // Static because its address is returned. Each call overwrites it, so one format call can use
    // only one result.
    static char part[64];
    const ToolEntry& entry = TOOL_ENTRY(tool);
    // A tool without a name for Shift keeps its ordinary one while the key is held.
    const char* name = shift && entry.shift_name ? entry.shift_name : entry.name;
    snprintf(part, sizeof part, "%s%s", name[0] ? " | " : "", name);
    return part;
}

const char* EDITOR_STATUS_TEXT() {
    const Canvas& c = document.tile;
    // The tile's number is given only while snapping to the grid is on; otherwise a question mark
    // takes its place. A 32x32 tile with index 5 begins "TILE: 5 | 32x32".
    int n = shared.snap_to_grid == 1
                ? snprintf(status_text, sizeof status_text, "TILE: %d | %dx%d", c.tile_index, c.width, c.height)
                : snprintf(status_text, sizeof status_text, "TILE: ? | %dx%d", c.width, c.height);
    const char* mode = MENU_VIEW_MODE_WORD(c.view_mode);
    // Continues at n, the length of the first part, which is a few dozen characters at most and so
    // leaves room. The zoom is a whole factor: 4 is shown as 400%.
    snprintf(status_text + n, sizeof status_text - n, "%s%s%s | Zoom: %i%% | Undo: %i", mode[0] ? " | " : "", mode,
             tool_part(tools.tool, editor.shift_held), c.zoom * 100, document.tile_undo.count);
    return status_text;
}

// The label's second line: the pixel under the pointer and the tool's hint, either or both.
static void pointer_line(char* out, size_t size) {
    const Canvas& c = document.tile;
    const TilePoint p = editor.pointer;
    int n = 0;
    out[0] = '\0';
    // The stored pointer can be (-1, -1), or lie beyond the edge after the tile has become
    // smaller; either way the pixel part is left out.
    if (c.data && p.x >= 0 && p.y >= 0 && p.x < c.width && p.y < c.height) {
        // Rows follow one another without gaps, four bytes a pixel: (3, 2) in a tile 32 wide
        // starts at byte (2 * 32 + 3) * 4 = 268.
        const uint8_t* px = c.data + ((size_t)p.y * c.width + p.x) * 4;
        n = snprintf(out, size, "x %d y %d \u00B7 %d %d %d %d", p.x, p.y, px[0], px[1], px[2], px[3]);
    }
    const char* hint = TOOL_ENTRY(tools.tool).hint;
    // With no pixel part n is 0 and the hint stands without a separator. If the first part failed
    // or filled the buffer, the hint is dropped, because size - n would no longer be a valid
    // length.
    if (hint && n >= 0 && (size_t)n < size) snprintf(out + n, size - n, "%s%s", n ? " | " : "", hint);
}

// The result is the shared buffer, overwritten by the next call; copy it to keep it.
const char* EDITOR_LABEL_TEXT() {
    char line[256];
    pointer_line(line, sizeof line);
    snprintf(label_text, sizeof label_text, "%s\n%s", EDITOR_STATUS_TEXT(), line);
    return label_text;
}

// The label asks for the size of its longest text once, two lines high, so that changes of
// its text (tool, undo count, the pixel under the pointer) never resize the window and move
// the centred drawing area.
static void fix_label_size() {
    const char* hint = "";
    int width = 0, height = 0;
    // Hints are compared by their width in pixels, since in a proportional font the one with the
    // most characters need not be the widest.
    for (const ToolEntry& tool : TOOL_TABLE) {
        if (!tool.hint) continue;
        PangoLayout* layout = gtk_widget_create_pango_layout(editor.status_label, tool.hint);
        int w = 0;
        pango_layout_get_pixel_size(layout, &w, nullptr);
        // The layout was created for this measurement alone and belongs to this function, so each
        // pass releases its own.
        g_object_unref(layout);
        if (w > width) {
            width = w;
            hint = tool.hint;
        }
    }
    // A sample with wide values in every place: 1023 is the last coordinate of a 1024 tile and
    // 2000% the largest zoom in the menu. A longer tool name, mode word or size has to be
    // reflected here, or the label may grow when it appears.
    char longest[512];
    snprintf(longest, sizeof longest,
             "TILE: 99999 | 1024x1024 | Alpha | Blur (Gaussian) | Zoom: 2000%% | Undo: 99999\n"
             "x 1023 y 1023 \u00B7 255 255 255 255 | %s",
             hint);
    PangoLayout* layout = gtk_widget_create_pango_layout(editor.status_label, longest);
    // Replaces the hint's width, which served only for the comparison, with that of the whole
    // two-line text.
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    gtk_widget_set_size_request(editor.status_label, width, height);
}

void EDITOR_SET_LABEL() {
    // EDITOR_SET_TITLE runs once before the label is made, and then there is nothing to set.
    if (!editor.status_label) return;
    const char* text = EDITOR_LABEL_TEXT();
    // Setting the same text would still lay the label out again.
    if (strcmp(gtk_label_get_text(GTK_LABEL(editor.status_label)), text) != 0)
        gtk_label_set_text(GTK_LABEL(editor.status_label), text);
}

// Refreshes both texts: the title gets the status line alone, the label that line and the pointer
// line. Returns 0 when there is no window.
int EDITOR_SET_TITLE() {
    if (!editor.window) return 0;
    gtk_window_set_title(GTK_WINDOW(editor.window), EDITOR_STATUS_TEXT());
    EDITOR_SET_LABEL();
    return 1;
}

// The tile's view buffer holds what the area shows, rendered again after each scroll.
static void follow_shown_part() {
    // The buffer may now stand for another part of the tile, so its pixels are rendered again, not
    // just drawn again.
    if (VIEW_AREA_HOLD_SHOWN(editor.drawing_area, DOCUMENT_TILE(), "EDITOR_RESIZE_VIEW")) EDITOR_REFRESH();
}

// Renders the held part of the view but draws no grid: the expose that follows adds it before
// anything reaches the screen. Returns 0, with nothing done, while the tile lacks its pixels or
// its view.
int EDITOR_REFRESH() {
    if (!document.tile.data || !document.tile.view) return 0;
    COMMON_RENDER_VIEW(DOCUMENT_TILE());
    // Only queues the drawing, so several refreshes in a row end in one expose.
    if (editor.drawing_area) gtk_widget_queue_draw(editor.drawing_area);
    return 1;
}

void EDITOR_BLIT(int x, int y, int w, int h, GtkWidget* widget) {
    const Canvas& c = document.tile;
    // A width or height of zero or less means the tile's full one, which is how a whole redraw is
    // asked for with four zeros.
    if (w <= 0) w = c.width;
    if (h <= 0) h = c.height;
    const int z = c.zoom;
    // Tile pixels become view pixels by the zoom: at zoom 4, the pixel (2, 3) covers the 4x4
    // square at (8, 12).
    VIEW_DRAW_RECT(widget, &c, x * z, y * z, w * z, h * z);
}

// Tile pixels r of the view, re-rendered or not, with the grid over them, on the screen.
static void show_rect(TileRect r, bool render) {
    Canvas& c = *DOCUMENT_TILE();
    // Clipping first lets callers pass rectangles that hang over the tile's edge; one entirely
    // outside becomes empty and ends at the next test.
    r = TILE_RECT_CLIP(r, c.width, c.height);
    if (!c.data || !c.view || TILE_RECT_EMPTY(r)) return;
    // Has to precede the grid, since rendering overwrites the grid lines in this part of the
    // buffer.
    if (render) COMMON_RENDER_VIEW_RECT(r.x, r.y, r.w, r.h, &c);
    // Only this rectangle can have lost its grid.
    if (editor.show_grid)
        COMMON_GRID_RECT(document.grid_w, document.grid_h, c.x, c.y, r.x, r.y, r.x + r.w, r.y + r.h, &c);
    EDITOR_BLIT(r.x, r.y, r.w, r.h, editor.drawing_area);
}

// For tile pixels that have changed: the view is brought up to date from them before it is shown.
void EDITOR_REDRAW_RECT(TileRect r) { show_rect(r, true); }

// For a view buffer that already holds what should be seen; rendering would replace it with the
// tile's own pixels.
void EDITOR_SHOW_RECT(TileRect r) { show_rect(r, false); }

// Changes the view buffer only; a blit must follow for the lines to be seen.
void EDITOR_DRAW_GRID() {
    Canvas& c = *DOCUMENT_TILE();
    // The sheet's grid lines that cross the tile, where they lie in the sheet.
    if (editor.show_grid) COMMON_GRID_RECT(document.grid_w, document.grid_h, c.x, c.y, 0, 0, c.width, c.height, &c);
}

gboolean EDITOR_EXPOSE(GtkWidget* widget, GdkEventExpose* event) {
    Canvas& c = *DOCUMENT_TILE();
    if (!c.view) return FALSE;
    // Cheap on repeated exposes, because an unchanged text is not set again and so causes no new
    // layout.
    EDITOR_SET_LABEL();
    // A direct call without an event redraws the whole tile.
    if (!event) {
        EDITOR_DRAW_GRID();
        EDITOR_BLIT(0, 0, 0, 0, widget);
        return FALSE;
    }
    // Only the exposed part: the grid over the tile pixels it shows, then exactly its view
    // pixels.
    const CanvasRect r = VIEW_EXPOSED_PIXELS(widget, event, c.zoom);
    // The rectangle counts tile pixels and is empty when only the margin around a centred view was
    // exposed.
    if (r.w < 1 || r.h < 1) return FALSE;
    if (editor.show_grid)
        COMMON_GRID_RECT(document.grid_w, document.grid_h, c.x, c.y, r.x, r.y, r.x + r.w, r.y + r.h, &c);
    // The event counts from the widget's corner, the blit from the view's, so the corner is
    // converted in place. Width and height go unchanged, since the two differ by an offset and not
    // by scale. The grid took whole tile pixels instead: at zoom 10, view columns 13 to 37 touch
    // tile columns 1 to 3.
    double vx = event->area.x, vy = event->area.y;
    VIEW_AREA_TO_VIEW(widget, &vx, &vy);
    VIEW_DRAW_RECT(widget, &c, (int)vx, (int)vy, event->area.width, event->area.height);
    return FALSE;
}

void EDITOR_REQUEST_SIZE() {
    const Canvas& c = document.tile;
    if (!editor.drawing_area) return;
    // The view's full size comes before the window is fitted to it: a 64x64 tile at zoom 4 asks
    // for 256x256. Call this after a change of the tile's size or zoom.
    VIEW_AREA_SET_VIEW_SIZE(editor.drawing_area, c.width * c.zoom, c.height * c.zoom);
    VIEW_FIT_WINDOW(editor.window, editor.scrolled);
}

const PrefsBinding* EDITOR_SETTINGS(size_t* count) {
    // Static, so the returned pointer stays valid. The entries are bound to fields of the live
    // record, so EDITOR_DEFAULTS has to run before stored values are read, or it would overwrite
    // them.
    static const PrefsBinding settings[] = {
        PREFS_BIND(editor_window_origin, editor.origin),
        PREFS_BIND(editor_show_grid, editor.show_grid),
    };
    *count = sizeof settings / sizeof settings[0];
    return settings;
}

void EDITOR_CAPTURE_PLACE() {
    // Fills the field that the settings bind, so it must run while the window still exists and
    // before they are written. Without a window the last known place is kept.
    if (editor.window) gtk_window_get_position(GTK_WINDOW(editor.window), &editor.origin[0], &editor.origin[1]);
}

void EDITOR_PLACE_AND_SHOW() {
    if (!editor.window) return;
    // Placed before it is shown, so that the window does not appear elsewhere first and then jump.
    VIEW_PLACE_WINDOW(editor.window, editor.origin);
    gtk_widget_show_all(editor.window);
}
