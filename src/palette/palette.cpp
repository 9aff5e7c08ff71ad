// The Palette window: state record, construction, and the two-way link between the colour
// selection widget and the paint colour it edits. The palette strip, its menu and its files
// are in palette_files.cpp.
#include "palette/palette.h"

#include <cstring>

#include "app/menu.h"
#include "app/change.h"
#include "app/view_widget.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "palette/palette_state.h"
#include "palette/palette_strip.h"
#include "palette/palette_swatch.h"

PaletteState palette;

// The menu: the palette's files and the tile's colours.
static GtkItemFactoryEntry menu_entries[] = {
    MENU_ITEM("/_Palette", nullptr, nullptr, 0, "<Branch>"),
    MENU_ITEM("/Palette/Open...", "<control>O", PALETTE_FILE_OPEN, 0, nullptr),
    MENU_ITEM("/Palette/Save As...", "<shift><control>S", PALETTE_FILE_SAVE_AS, 0, nullptr),
    MENU_ITEM("/Palette/From Tile", "<control>T", PALETTE_FILE_FROM_TILE, 0, nullptr),
};

// The colour the widget edits.
static const uint8_t* edited_colour() {
    return palette.editing_background ? shared.background : shared.foreground;
}

// A colour byte in the widget's 16-bit range: the byte in both halves (byte x 257), so that
// 255 is 0xFFFF and the widget shows 255 (#FF, full opacity), not 254. widget_to_byte takes
// the high half back, which makes the round trip exact for every byte.
static guint16 byte_to_widget(uint8_t byte) { return (guint16)(byte * 257); }
static uint8_t widget_to_byte(guint16 value) { return (uint8_t)(value >> 8); }

// ---- The swatches: both paint colours side by side; a click on one edits it.

static void draw_swatches() {
    GtkWidget* area = palette.swatches;
    if (!area || !area->window) return;
    uint8_t rgb[SWATCHES_WIDTH * SWATCHES_HEIGHT * 3];
    const GdkColor& bg = area->style->bg[GTK_STATE_NORMAL];
    const uint8_t gap[3] = {(uint8_t)(bg.red >> 8), (uint8_t)(bg.green >> 8), (uint8_t)(bg.blue >> 8)};
    SWATCH_RENDER(shared.foreground, shared.background, palette.editing_background, gap, rgb);
    gdk_draw_rgb_image(area->window, area->style->fg_gc[GTK_STATE_NORMAL], 0, 0, SWATCHES_WIDTH, SWATCHES_HEIGHT,
                       GDK_RGB_DITHER_MAX, rgb, SWATCHES_WIDTH * 3);
}

static void queue_swatches() {
    if (palette.swatches) gtk_widget_queue_draw(palette.swatches);
}

gboolean PALETTE_SWATCHES_EXPOSE(GtkWidget*, GdkEventExpose*) {
    draw_swatches();
    return FALSE;
}

gboolean PALETTE_SWATCHES_PRESS(GtkWidget*, GdkEventButton* event) {
    if (!event || event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
    const int which = SWATCH_AT((int)event->x);
    if (which < 0 || event->y < 0 || event->y >= SWATCHES_HEIGHT) return FALSE;
    // Through the radio button, so that the swatch does exactly what a click on it does.
    GtkWidget* radio = which ? palette.background_radio : palette.foreground_radio;
    if (radio) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
    return TRUE;
}

// ---- The picker's icon: a stand-in until the windows are on their way.

// The first image inside widget that shows a stock icon, or null.
static GtkWidget* find_stock_image(GtkWidget* widget) {
    if (GTK_IS_IMAGE(widget))
        return gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_STOCK ? widget : nullptr;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    struct Search {
        GtkWidget* found = nullptr;
        static void visit(GtkWidget* child, gpointer data) {
            Search* search = static_cast<Search*>(data);
            if (!search->found) search->found = find_stock_image(child);
        }
    } search;
    gtk_container_forall(GTK_CONTAINER(widget), Search::visit, &search);
    return search.found;
}

// Shows a transparent image of the icon's size in place of the selection's stock icon, so
// that the window gets its final size without the icon theme being loaded.
static void stand_in_for_picker_icon() {
    GtkWidget* image = find_stock_image(palette.colour_selection);
    if (!image) return;
    gchar* stock_id = nullptr;
    GtkIconSize size;
    gtk_image_get_stock(GTK_IMAGE(image), &stock_id, &size);
    gint width, height;
    if (!stock_id || !gtk_icon_size_lookup_for_settings(gtk_widget_get_settings(image), size, &width, &height))
        return;
    GdkPixbuf* blank = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!blank) return;
    gdk_pixbuf_fill(blank, 0);
    palette.picker_stock_id = g_strdup(stock_id);  // the image frees its own copy below
    palette.picker_icon_size = size;
    palette.picker_image = image;
    MENU_FORGET_ON_DESTROY(&palette.picker_image);
    gtk_image_set_from_pixbuf(GTK_IMAGE(image), blank);
    g_object_unref(blank);
}

void PALETTE_SHOW_ICONS() {
    if (!palette.picker_image) return;
    gtk_image_set_from_stock(GTK_IMAGE(palette.picker_image), palette.picker_stock_id, palette.picker_icon_size);
    palette.picker_image = nullptr;
    g_free(palette.picker_stock_id);
    palette.picker_stock_id = nullptr;
}

void PALETTE_DEFAULTS() {
    memset(&palette, 0, sizeof palette);
    palette.shown = 1;
    palette.editing_background = 0;
    palette.origin[0] = palette.origin[1] = 140;
}

int PALETTE_CREATE() {
    palette.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(palette.window), "Color Selection");
    palette.menu_bar = MENU_BUILD(palette.window, "<palette>", menu_entries, G_N_ELEMENTS(menu_entries),
                                  &palette.accel_group, &palette.menu_factory);
    palette.outer = gtk_vbox_new(FALSE, 0);

    palette.vbox = gtk_vbox_new(FALSE, 0);
    gtk_container_set_border_width(GTK_CONTAINER(palette.vbox), 4);
    palette.hbox = gtk_hbox_new(FALSE, 0);
    gtk_container_set_border_width(GTK_CONTAINER(palette.hbox), 4);

    // Foreground is the group's first button, so it starts active.
    palette.foreground_radio = gtk_radio_button_new_with_label(nullptr, "Foreground");
    palette.radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(palette.foreground_radio));
    palette.background_radio = gtk_radio_button_new_with_label(palette.radio_group, "Background");

    palette.swatches = gtk_drawing_area_new();
    gtk_drawing_area_size(GTK_DRAWING_AREA(palette.swatches), SWATCHES_WIDTH, SWATCHES_HEIGHT);
    gtk_widget_add_events(palette.swatches, GDK_BUTTON_PRESS_MASK);

    palette.colour_selection = gtk_color_selection_new();
    GtkColorSelection* selection = GTK_COLOR_SELECTION(palette.colour_selection);
    gtk_color_selection_set_has_opacity_control(selection, TRUE);
    gtk_color_selection_set_has_palette(selection, TRUE);
    stand_in_for_picker_icon();

    // The strip keeps its own size in the middle of the window's width; its name below it
    // is cut short rather than widen the window.
    palette.strip_frame = gtk_alignment_new(0.5f, 0.0f, 0.0f, 0.0f);
    palette.strip = gtk_drawing_area_new();
    gtk_widget_add_events(palette.strip, GDK_BUTTON_PRESS_MASK);
    palette.strip_label = gtk_label_new(nullptr);
    gtk_label_set_ellipsize(GTK_LABEL(palette.strip_label), PANGO_ELLIPSIZE_END);
    gtk_misc_set_alignment(GTK_MISC(palette.strip_label), 0.5f, 0.5f);

    gtk_container_add(GTK_CONTAINER(palette.window), palette.outer);
    gtk_box_pack_start(GTK_BOX(palette.outer), palette.menu_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(palette.outer), palette.vbox, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(palette.vbox), palette.colour_selection, FALSE, FALSE, 0);
    // The strip goes between the colour selection and the row of the paint colours, which
    // stays the window's bottom row.
    gtk_box_pack_start(GTK_BOX(palette.vbox), palette.strip_frame, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(palette.strip_frame), palette.strip);
    gtk_box_pack_start(GTK_BOX(palette.vbox), palette.strip_label, FALSE, FALSE, 2);
    gtk_container_add(GTK_CONTAINER(palette.vbox), palette.hbox);
    gtk_box_pack_start(GTK_BOX(palette.hbox), palette.swatches, FALSE, FALSE, 4);
    gtk_box_pack_start(GTK_BOX(palette.hbox), palette.foreground_radio, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(palette.hbox), palette.background_radio);

    // No user data: the handlers work on the module's record.
    g_signal_connect(palette.window, "delete_event", G_CALLBACK(PALETTE_HIDE), nullptr);
    g_signal_connect(palette.window, "destroy", G_CALLBACK(PALETTE_HIDE), nullptr);
    g_signal_connect(palette.colour_selection, "color_changed", G_CALLBACK(PALETTE_COLOR_CHANGED), nullptr);
    g_signal_connect(palette.foreground_radio, "clicked", G_CALLBACK(PALETTE_SELECT_FOREGROUND), nullptr);
    g_signal_connect(palette.background_radio, "clicked", G_CALLBACK(PALETTE_SELECT_BACKGROUND), nullptr);
    g_signal_connect(palette.swatches, "expose_event", G_CALLBACK(PALETTE_SWATCHES_EXPOSE), nullptr);
    g_signal_connect(palette.swatches, "button_press_event", G_CALLBACK(PALETTE_SWATCHES_PRESS), nullptr);
    g_signal_connect(palette.strip, "expose_event", G_CALLBACK(PALETTE_STRIP_EXPOSE), nullptr);
    g_signal_connect(palette.strip, "button_press_event", G_CALLBACK(PALETTE_STRIP_PRESS), nullptr);
    // After PALETTE_HIDE, which still needs the window while it is being destroyed.
    GtkWidget** widgets[] = {&palette.window, &palette.vbox, &palette.hbox, &palette.colour_selection,
                             &palette.foreground_radio, &palette.background_radio, &palette.swatches,
                             &palette.outer, &palette.menu_bar, &palette.strip_frame, &palette.strip,
                             &palette.strip_label};
    for (GtkWidget** w : widgets) MENU_FORGET_ON_DESTROY(w);

    gtk_window_set_resizable(GTK_WINDOW(palette.window), FALSE);
    // The contents are made visible now, the window itself only by the /Windows/Palette item,
    // so that showing the window alone is enough. The remembered palette is in the strip
    // before then, so that the window has its size when it is first placed.
    PALETTE_LOAD_REMEMBERED();
    PALETTE_SHOW_STRIP();
    gtk_widget_show_all(palette.outer);

    PALETTE_SYNC();
    return 1;
}

int PALETTE_SYNC() {
    if (!palette.colour_selection) return 1;
    GtkColorSelection* selection = GTK_COLOR_SELECTION(palette.colour_selection);
    const uint8_t* c = edited_colour();
    // Both values are taken before the widget is touched: setting the colour makes
    // PALETTE_COLOR_CHANGED write the widget's old alpha into c until the alpha is set too.
    GdkColor colour = {0, byte_to_widget(c[0]), byte_to_widget(c[1]), byte_to_widget(c[2])};
    const guint16 alpha = byte_to_widget(c[3]);
    gtk_color_selection_set_current_color(selection, &colour);
    gtk_color_selection_set_current_alpha(selection, alpha);
    gtk_color_selection_set_previous_color(selection, &colour);
    gtk_color_selection_set_previous_alpha(selection, alpha);
    // The other colour may have changed too (Pick with the other button).
    queue_swatches();
    return 1;
}

void PALETTE_SELECT_FOREGROUND(GtkWidget*) {
    palette.editing_background = 0;
    PALETTE_SYNC();
}

void PALETTE_SELECT_BACKGROUND(GtkWidget*) {
    palette.editing_background = 1;
    PALETTE_SYNC();
}

void PALETTE_COLOR_CHANGED(GtkWidget*) {
    if (!palette.colour_selection) return;
    GtkColorSelection* selection = GTK_COLOR_SELECTION(palette.colour_selection);
    GdkColor colour;
    gtk_color_selection_get_current_color(selection, &colour);
    const guint16 alpha = gtk_color_selection_get_current_alpha(selection);
    const uint8_t c[4] = {widget_to_byte(colour.red), widget_to_byte(colour.green), widget_to_byte(colour.blue),
                          widget_to_byte(alpha)};
    // The widget shows the colour already: no notice, which would put it back into the widget.
    DOCUMENT_SET_COLOUR(palette.editing_background, c);
    queue_swatches();
}

gboolean PALETTE_HIDE(GtkWidget*, GdkEvent*) {
    // Through the notice, so that the Memory window's item follows; closing always closes.
    if (palette.window) CHANGE_SHOW_WINDOW(PLACE_PALETTE, 0);
    return TRUE;
}

int PALETTE_SHOWN() { return palette.shown == 1; }

void PALETTE_SET_SHOWN(int shown) { VIEW_SET_WINDOW_SHOWN(palette.window, &palette.shown, palette.origin, shown); }

const PrefsBinding* PALETTE_SETTINGS(size_t* count) {
    static const PrefsBinding settings[] = {
        PREFS_BIND(palette_window, palette.shown),
        PREFS_BIND(palette_window_origin, palette.origin),
        PREFS_BIND(palette_window_file, palette.file),
    };
    *count = sizeof settings / sizeof settings[0];
    return settings;
}

void PALETTE_CAPTURE_PLACE() {
    if (palette.window && palette.shown == 1)
        gtk_window_get_position(GTK_WINDOW(palette.window), &palette.origin[0], &palette.origin[1]);
}

void PALETTE_PLACE() {
    VIEW_PLACE_WINDOW(palette.window, palette.origin);
}
