// The scrolling drawing area: a GtkDrawingArea that takes a scrolled window's adjustments
// itself (as GtkLayout and GtkViewport do), so that no X window ever has the view's size.
#include "app/view_area.h"

#include <algorithm>

#include "app/view_widget.h"

namespace {

struct ViewArea {
    GtkDrawingArea parent;
    GtkAdjustment* across;  // from the scrolled window; null until it gives them
    GtkAdjustment* down;
    int view_width, view_height;
    bool centred;
    bool allocated;  // the area has had a real allocation
    void (*moved)();
    int reported[4];  // the shown part last reported through moved
};

struct ViewAreaClass {
    GtkDrawingAreaClass parent_class;
    void (*set_scroll_adjustments)(ViewArea* area, GtkAdjustment* across, GtkAdjustment* down);
};

GType view_area_get_type();
ViewArea* as_area(GtkWidget* widget) { return G_TYPE_CHECK_INSTANCE_CAST(widget, view_area_get_type(), ViewArea); }

// The scroll position along one adjustment, kept where the view allows.
int position(GtkAdjustment* adjustment) { return adjustment ? (int)adjustment->value : 0; }

void report_if_moved(ViewArea* area) {
    int shown[4];
    VIEW_AREA_SHOWN(GTK_WIDGET(area), &shown[0], &shown[1], &shown[2], &shown[3]);
    if (std::equal(shown, shown + 4, area->reported)) return;
    std::copy(shown, shown + 4, area->reported);
    if (area->moved) area->moved();
}

void scrolled(GtkAdjustment*, gpointer data) {
    ViewArea* area = (ViewArea*)data;
    report_if_moved(area);
    gtk_widget_queue_draw(GTK_WIDGET(area));
}

// An adjustment over a view `length` long of which `page` shows, its value kept inside.
void configure(GtkAdjustment* adjustment, int length, int page) {
    if (!adjustment) return;
    page = std::max(page, 1);
    const double last = std::max(length - page, 0);
    adjustment->lower = 0;
    adjustment->upper = std::max(length, page);
    adjustment->page_size = page;
    adjustment->step_increment = std::max(page / 10, 1);
    adjustment->page_increment = std::max(page * 9 / 10, 1);
    const double value = std::min(std::max(adjustment->value, 0.0), last);
    gtk_adjustment_changed(adjustment);
    if (value != adjustment->value) gtk_adjustment_set_value(adjustment, value);
}

void configure_both(ViewArea* area) {
    GtkWidget* widget = GTK_WIDGET(area);
    configure(area->across, area->view_width, widget->allocation.width);
    configure(area->down, area->view_height, widget->allocation.height);
}

void keep_adjustment(ViewArea* area, GtkAdjustment** slot, GtkAdjustment* given) {
    if (*slot == given) return;
    if (*slot) {
        g_signal_handlers_disconnect_by_func(*slot, (gpointer)scrolled, area);
        g_object_unref(*slot);
    }
    *slot = given;
    if (given) {
        g_object_ref_sink(given);
        g_signal_connect(given, "value-changed", G_CALLBACK(scrolled), area);
    }
}

void set_scroll_adjustments(ViewArea* area, GtkAdjustment* across, GtkAdjustment* down) {
    keep_adjustment(area, &area->across, across);
    keep_adjustment(area, &area->down, down);
    configure_both(area);
}

// The area's own X window covers only the part of its allocation the view fills: centred
// or at the top-left, never larger than the view.
void size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
    ViewArea* area = as_area(widget);
    GtkAllocation own = *allocation;
    own.width = std::max(std::min(area->view_width, allocation->width), 1);
    own.height = std::max(std::min(area->view_height, allocation->height), 1);
    if (area->centred) {
        own.x += std::max(allocation->width - own.width, 0) / 2;
        own.y += std::max(allocation->height - own.height, 0) / 2;
    }
    widget->allocation = own;
    area->allocated = true;
    if (GTK_WIDGET_REALIZED(widget)) gdk_window_move_resize(widget->window, own.x, own.y, own.width, own.height);
    configure_both(area);
    report_if_moved(area);
}

void dispose(GObject* object) {
    ViewArea* area = (ViewArea*)object;
    keep_adjustment(area, &area->across, nullptr);
    keep_adjustment(area, &area->down, nullptr);
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->dispose(object);
}

void view_area_class_init(ViewAreaClass* klass, gpointer) {
    G_OBJECT_CLASS(klass)->dispose = dispose;
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->size_allocate = size_allocate;
    klass->set_scroll_adjustments = set_scroll_adjustments;
    // The signal a scrolled window looks for to hand its adjustments to its child; a null
    // marshaller is GLib's generic one.
    widget_class->set_scroll_adjustments_signal =
        g_signal_new("set-scroll-adjustments", G_OBJECT_CLASS_TYPE(klass), (GSignalFlags)(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
                     G_STRUCT_OFFSET(ViewAreaClass, set_scroll_adjustments), nullptr, nullptr, nullptr, G_TYPE_NONE, 2,
                     GTK_TYPE_ADJUSTMENT, GTK_TYPE_ADJUSTMENT);
}

void view_area_init(ViewArea* area, gpointer) {
    area->reported[0] = area->reported[1] = area->reported[2] = area->reported[3] = -1;
}

GType view_area_get_type() {
    static GType type = 0;
    if (!type) {
        const GTypeInfo info = {sizeof(ViewAreaClass), nullptr, nullptr, (GClassInitFunc)view_area_class_init,
                                nullptr, nullptr, sizeof(ViewArea), 0, (GInstanceInitFunc)view_area_init, nullptr};
        type = g_type_register_static(GTK_TYPE_DRAWING_AREA, "PavimoViewArea", &info, (GTypeFlags)0);
    }
    return type;
}

}  // namespace

GtkWidget* VIEW_AREA_NEW(bool centred, void (*moved)()) {
    GtkWidget* widget = GTK_WIDGET(g_object_new(view_area_get_type(), nullptr));
    ViewArea* area = as_area(widget);
    area->centred = centred;
    area->moved = moved;
    return widget;
}

void VIEW_AREA_SET_VIEW_SIZE(GtkWidget* widget, int width, int height) {
    if (!widget) return;
    ViewArea* area = as_area(widget);
    area->view_width = std::max(width, 0);
    area->view_height = std::max(height, 0);
    gtk_drawing_area_size(GTK_DRAWING_AREA(widget), area->view_width, area->view_height);
    // The bars follow at once, the shown part when the new allocation comes; an area not
    // allocated yet (its window hidden) shows as much of the new view as the screen could.
    if (area->allocated) configure_both(area);
    else report_if_moved(area);
}

void VIEW_AREA_SHOWN(GtkWidget* widget, int* x, int* y, int* w, int* h) {
    ViewArea* area = as_area(widget);
    *x = position(area->across);
    *y = position(area->down);
    if (area->allocated) {
        *w = widget->allocation.width;
        *h = widget->allocation.height;
    } else {
        const GdkRectangle work = VIEW_WORK_AREA();
        *w = std::max(std::min(area->view_width, work.width), 1);
        *h = std::max(std::min(area->view_height, work.height), 1);
    }
}

int VIEW_AREA_HOLD_SHOWN(GtkWidget* area, Canvas* canvas, const char* operation) {
    int x, y, w, h;
    VIEW_AREA_SHOWN(area, &x, &y, &w, &h);
    return COMMON_SHOW_VIEW_PART(canvas, x, y, w, h, operation);
}

void VIEW_AREA_TO_VIEW(GtkWidget* widget, double* x, double* y) {
    ViewArea* area = as_area(widget);
    *x += position(area->across);
    *y += position(area->down);
}

void VIEW_AREA_QUEUE(GtkWidget* widget, int x, int y, int w, int h) {
    if (!widget || !widget->window || w <= 0 || h <= 0) return;
    ViewArea* area = as_area(widget);
    GdkRectangle r = {x - position(area->across), y - position(area->down), w, h};
    gdk_window_invalidate_rect(widget->window, &r, FALSE);
}

CanvasRect VIEW_EXPOSED_PIXELS(GtkWidget* widget, const GdkEventExpose* event, int zoom) {
    if (!event || event->area.width <= 0 || event->area.height <= 0 || zoom < 1) return CanvasRect{0, 0, 0, 0};
    double x = event->area.x, y = event->area.y;
    VIEW_AREA_TO_VIEW(widget, &x, &y);
    const int x0 = std::max((int)x, 0) / zoom, y0 = std::max((int)y, 0) / zoom;
    const int x1 = ((int)x + event->area.width + zoom - 1) / zoom, y1 = ((int)y + event->area.height + zoom - 1) / zoom;
    return CanvasRect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}
