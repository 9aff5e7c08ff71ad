// GTK helpers shared by the windows.
#include "app/view_widget.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstring>

#include "app/quit.h"

// Room kept for a window manager's frame where the real one is not known: the borders on both
// sides, and the title bar with the bottom border.
static const int FRAME_WIDTH = 16, FRAME_HEIGHT = 40;

// What a window manager's frame adds to the window's width and height: measured on a mapped
// window; for one not mapped yet the allowance above while a window manager runs, and
// nothing without one.
static void frame_margins(GtkWidget* window, int* width, int* height) {
    *width = *height = 0;
    if (GTK_WIDGET_MAPPED(window) && window->window) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(window->window, &frame);
        gint w = 0, h = 0;
        gdk_drawable_get_size(window->window, &w, &h);
        *width = frame.width > w ? frame.width - w : 0;
        *height = frame.height > h ? frame.height - h : 0;
        return;
    }
    if (strcmp(gdk_x11_screen_get_window_manager_name(gtk_widget_get_screen(window)), "unknown") != 0) {
        *width = FRAME_WIDTH;
        *height = FRAME_HEIGHT;
    }
}

void VIEW_DRAW_RECT(GtkWidget* widget, const Canvas* canvas, int vx, int vy, int vw, int vh) {
    if (!widget || !widget->window || !canvas->view) return;
    // Only what the buffer holds, at its place in the shown part.
    const ViewPlace v = COMMON_VIEW_PLACE(canvas);
    const int left = std::max(vx, v.x0), top = std::max(vy, v.y0);
    const int right = std::min(vx + vw, v.x_end), bottom = std::min(vy + vh, v.y_end);
    if (right <= left || bottom <= top) return;
    const int dx = canvas->shown_w > 0 ? canvas->shown_x : 0, dy = canvas->shown_w > 0 ? canvas->shown_y : 0;
    gdk_draw_rgb_image(widget->window, widget->style->fg_gc[GTK_STATE_NORMAL], left - dx, top - dy, right - left,
                       bottom - top, GDK_RGB_DITHER_MAX,
                       v.view + (size_t)(top - v.y0) * v.stride + (size_t)(left - v.x0) * 3, (int)v.stride);
}

GtkWidget* VIEW_BOX(bool vertical) {
    GtkWidget* box = vertical ? gtk_vbox_new(FALSE, 0) : gtk_hbox_new(FALSE, 0);
    gtk_container_set_border_width(GTK_CONTAINER(box), 1);
    return box;
}

void VIEW_CONNECT(gpointer object, const char* signal, GCallback handler) {
    gtk_signal_connect_full(GTK_OBJECT(object), signal, GTK_SIGNAL_FUNC(handler), nullptr, nullptr, nullptr, FALSE,
                            FALSE);
}

void VIEW_CONNECT_INPUT(GtkWidget* area, GtkWidget* window, const ViewInput& input) {
    const struct { GtkWidget* widget; const char* signal; GCallback handler; } handlers[] = {
        {area, "expose_event", input.expose},         {area, "button_press_event", input.press},
        {area, "button_release_event", input.release}, {area, "motion_notify_event", input.motion},
        {area, "leave_notify_event", input.leave},     {window, "key_press_event", input.key_press},
        {window, "key_release_event", input.key_release},
    };
    for (const auto& h : handlers)
        if (h.handler) VIEW_CONNECT(h.widget, h.signal, h.handler);
}

GtkWidget* VIEW_FILE_DIALOG(const char* title, GCallback ok, GCallback cancel) {
    GtkWidget* dialog = gtk_file_selection_new(title);
    VIEW_CONNECT(dialog, "delete_event", G_CALLBACK(COMMON_HIDE_ON_DELETE));
    VIEW_CONNECT(GTK_FILE_SELECTION(dialog)->ok_button, "clicked", ok);
    VIEW_CONNECT(GTK_FILE_SELECTION(dialog)->cancel_button, "clicked", cancel);
    return dialog;
}

void VIEW_SET_WINDOW_SHOWN(GtkWidget* window, int32_t* shown, int32_t* origin, int show) {
    if (!window) return;
    if (!show) {
        if (*shown == 1) gtk_window_get_position(GTK_WINDOW(window), &origin[0], &origin[1]);
        *shown = 0;
        gtk_widget_hide(window);
        return;
    }
    *shown = 1;
    gtk_widget_show_all(window);
}

GdkRectangle VIEW_WORK_AREA() {
    GdkScreen* screen = gdk_screen_get_default();
    GdkRectangle area = {0, 0, gdk_screen_get_width(screen), gdk_screen_get_height(screen)};
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    // x, y, width and height of the current desktop's work area, when the window manager
    // publishes it: four 32-bit items asked for by their 16 bytes, which GDK hands over as
    // longs. One that does not lie on the screen is not believed.
    if (gdk_property_get(gdk_screen_get_root_window(screen), gdk_atom_intern("_NET_WORKAREA", FALSE),
                         gdk_atom_intern("CARDINAL", FALSE), 0, 4 * 4, FALSE, &type, &format, &length, &data) &&
        data && format == 32 && length >= (gint)(4 * sizeof(long))) {
        const long* a = (const long*)data;
        if (a[0] >= 0 && a[1] >= 0 && a[2] > 0 && a[3] > 0 && a[2] <= area.width - a[0] && a[3] <= area.height - a[1])
            area = GdkRectangle{(int)a[0], (int)a[1], (int)a[2], (int)a[3]};
    }
    g_free(data);
    return area;
}

// Keeps *v, the start of something `size` long, within start .. start + length, or at start
// when it is longer.
static void keep_within(int32_t* v, int start, int length, int size) {
    const long long last = (long long)start + length - size;
    if (*v > last) *v = (int32_t)last;
    if (*v < start) *v = start;
}

void VIEW_KEEP_ON_AREA(const GdkRectangle& area, int width, int height, int32_t* x, int32_t* y) {
    keep_within(x, area.x, area.width, width);
    keep_within(y, area.y, area.height, height);
}

// Moves a mapped window of size width x height (its frame not included) as little as keeps
// it on the work area.
static void keep_on_work_area(GtkWidget* window, const GdkRectangle& area, int width, int height) {
    gint x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    int frame_width = 0, frame_height = 0;
    frame_margins(window, &frame_width, &frame_height);
    int32_t place[2] = {x, y};
    VIEW_KEEP_ON_AREA(area, width + frame_width, height + frame_height, &place[0], &place[1]);
    if (place[0] != x || place[1] != y) gtk_window_move(GTK_WINDOW(window), place[0], place[1]);
}

// "size-allocate" and "map-event" of a placed window: one on the screen whose contents grew
// after it was placed, or that is shown again at a size it did not have when hidden, is
// moved back onto the work area.
static void keep_placed(GtkWidget* window) {
    if (GTK_WIDGET_MAPPED(window))
        keep_on_work_area(window, VIEW_WORK_AREA(), window->allocation.width, window->allocation.height);
}
static void keep_placed_allocated(GtkWidget* window, GtkAllocation*, gpointer) { keep_placed(window); }
static gboolean keep_placed_mapped(GtkWidget* window, GdkEvent*, gpointer) {
    keep_placed(window);
    return FALSE;
}

void VIEW_PLACE_WINDOW(GtkWidget* window, int32_t* origin) {
    if (!window) return;
    static const char* const KEPT = "pavimo-kept-on-work-area";
    if (!g_object_get_data(G_OBJECT(window), KEPT)) {
        g_object_set_data(G_OBJECT(window), KEPT, window);
        g_signal_connect_after(window, "size-allocate", G_CALLBACK(keep_placed_allocated), nullptr);
        g_signal_connect_after(window, "map-event", G_CALLBACK(keep_placed_mapped), nullptr);
    }
    // A window not shown yet tells the size it will be given only from a current request of
    // its contents as they will show (showing the window shows them all).
    GtkWidget* contents = gtk_bin_get_child(GTK_BIN(window));
    if (contents) gtk_widget_show_all(contents);
    GtkRequisition request;
    gtk_widget_size_request(window, &request);
    gint width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    // The size asked for is never less than what the contents need.
    width = width > request.width ? width : request.width;
    height = height > request.height ? height : request.height;
    int frame_width = 0, frame_height = 0;
    frame_margins(window, &frame_width, &frame_height);
    VIEW_KEEP_ON_AREA(VIEW_WORK_AREA(), width + frame_width, height + frame_height, &origin[0], &origin[1]);
    gtk_window_move(GTK_WINDOW(window), origin[0], origin[1]);
}

void VIEW_FIT_WINDOW(GtkWidget* window, GtkWidget* scrolled) {
    if (!window || !scrolled) return;
    GtkScrolledWindow* view = GTK_SCROLLED_WINDOW(scrolled);
    // The viewport takes its child's size changes in on its own: the window's request is
    // asked again only once the scrolled window has been told its contents changed.
    gtk_widget_queue_resize(scrolled);
    gtk_scrolled_window_set_policy(view, GTK_POLICY_NEVER, GTK_POLICY_NEVER);
    GtkRequisition full;
    gtk_widget_size_request(window, &full);
    const GdkRectangle area = VIEW_WORK_AREA();
    const int room_width = area.width - FRAME_WIDTH, room_height = area.height - FRAME_HEIGHT;
    // A view cut one way gets a scroll bar, which takes room the other way: that room is
    // asked for too, so that the other way need not scroll while the screen has room.
    GtkRequisition vbar, hbar;
    gtk_widget_size_request(view->vscrollbar, &vbar);
    gtk_widget_size_request(view->hscrollbar, &hbar);
    gint spacing = 0;
    gtk_widget_style_get(scrolled, "scrollbar-spacing", &spacing, NULL);
    int width = full.width, height = full.height;
    bool cut_down = height > room_height;
    if (cut_down) width += vbar.width + spacing;
    const bool cut_across = width > room_width;
    if (cut_across) {
        height += hbar.height + spacing;
        if (!cut_down && height > room_height) {
            cut_down = true;
            width += vbar.width + spacing;
        }
    }
    width = width < room_width ? width : room_width;
    height = height < room_height ? height : room_height;
    width = width > 1 ? width : 1;
    height = height > 1 ? height : 1;
    // A scroll bar only where the view is cut. Left to itself, a scrolled window that was
    // briefly smaller while the window grew keeps both bars once it is large enough: each
    // bar's room makes the other one look needed.
    gtk_scrolled_window_set_policy(view, cut_across ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
                                   cut_down ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
    gtk_window_resize(GTK_WINDOW(window), width, height);
    // Moved with the resize, so that the window never shows partly off the work area; a
    // hidden window is put on it when it is shown again.
    if (GTK_WIDGET_VISIBLE(window)) keep_on_work_area(window, area, width, height);
}
