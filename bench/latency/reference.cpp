// The reference for the latency benchmark: a plain GTK 2 drawing area of the given size that
// draws only what is exposed, each exposed rectangle rendered from a small 16 x 16 tile
// magnified by ZOOM into a buffer of that rectangle's size (a line copied from the one above
// where both show the same tile row) and sent with gdk_draw_rgb_image.
// A press or motion with the first button paints the tile cell under the pointer and redraws
// that cell alone. Usage: reference WIDTH HEIGHT ZOOM
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <vector>

static const int TILE = 16;
static guchar tile[TILE * TILE * 3];
static int zoom = 1;
static std::vector<guchar> buffer;
static std::vector<int> column_offsets;  // per column of the rectangle: its tile pixel's offset in a row

static gboolean expose(GtkWidget* area, GdkEventExpose* event, gpointer) {
    GdkRectangle* rects = nullptr;
    gint count = 0;
    gdk_region_get_rectangles(event->region, &rects, &count);
    for (gint i = 0; i < count; i++) {
        const GdkRectangle& r = rects[i];
        buffer.resize((size_t)r.width * r.height * 3);
        column_offsets.resize((size_t)r.width);
        for (int x = 0; x < r.width; x++) column_offsets[(size_t)x] = ((r.x + x) / zoom) % TILE * 3;
        for (int y = 0; y < r.height; y++) {
            guchar* out = &buffer[(size_t)y * r.width * 3];
            if (y > 0 && (r.y + y) % zoom != 0) {  // the same tile row as the line above
                memcpy(out, out - (size_t)r.width * 3, (size_t)r.width * 3);
                continue;
            }
            const guchar* row = tile + ((size_t)(((r.y + y) / zoom) % TILE) * TILE) * 3;
            for (int x = 0; x < r.width; x++, out += 3) {
                const guchar* p = row + column_offsets[(size_t)x];
                out[0] = p[0]; out[1] = p[1]; out[2] = p[2];
            }
        }
        gdk_draw_rgb_image(area->window, area->style->fg_gc[GTK_STATE_NORMAL], r.x, r.y, r.width, r.height,
                           GDK_RGB_DITHER_NONE, buffer.data(), r.width * 3);
    }
    g_free(rects);
    return TRUE;
}

static void paint(GtkWidget* area, int x, int y) {
    if (x < 0 || y < 0) return;
    const int cx = x / zoom, cy = y / zoom;
    guchar* p = tile + ((size_t)(cy % TILE) * TILE + (size_t)(cx % TILE)) * 3;
    p[0] = (guchar)(p[0] ^ 0xFF);
    gtk_widget_queue_draw_area(area, cx * zoom, cy * zoom, zoom, zoom);
}

static gboolean press(GtkWidget* area, GdkEventButton* event, gpointer) {
    if (event->button == 1) paint(area, (int)event->x, (int)event->y);
    return TRUE;
}

static gboolean motion(GtkWidget* area, GdkEventMotion* event, gpointer) {
    if (event->state & GDK_BUTTON1_MASK) paint(area, (int)event->x, (int)event->y);
    return TRUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 4) return 2;
    const int width = atoi(argv[1]), height = atoi(argv[2]);
    zoom = atoi(argv[3]) > 0 ? atoi(argv[3]) : 1;
    for (int i = 0; i < TILE * TILE * 3; i++) tile[i] = (guchar)(i * 37 + i / 48 * 11);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Reference");
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, width, height);
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(area, "expose-event", G_CALLBACK(expose), nullptr);
    g_signal_connect(area, "button-press-event", G_CALLBACK(press), nullptr);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(motion), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
