// GTK helpers shared by the windows.
#include "app/view_widget.h"

#include "app/quit.h"

void VIEW_DRAW_RECT(GtkWidget* widget, const Canvas* canvas, int vx, int vy, int vw, int vh) {
    if (!widget || !widget->window || !canvas->view || vw <= 0 || vh <= 0) return;
    const int stride = canvas->width * canvas->zoom * 3;
    gdk_draw_rgb_image(widget->window, widget->style->fg_gc[GTK_STATE_NORMAL], vx, vy, vw, vh, GDK_RGB_DITHER_MAX,
                       canvas->view + (size_t)vy * stride + (size_t)vx * 3, stride);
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
