// The Palette window: construction, the byte <-> 16-bit conversions through the real widget,
// PALETTE_SYNC, the radio buttons clicked through the X server, and closing the window.
#include <gtest/gtest.h>

#include "document/document.h"
#include "gui/gui_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/shared.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "palette/palette.h"
#include "palette/palette_state.h"
#include "palette/palette_swatch.h"

namespace {

using Quad = std::array<int, 4>;  // R, G, B, A

// The Memory window (for its /Windows/Palette item), then the Palette window, as start-up
// builds them, without showing anything.
void build() {
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    MEMORY_CREATE();
    MEMORY_CREATE_REST();  // the /Windows/Palette item
    PALETTE_DEFAULTS();
    PALETTE_CREATE();
}

GtkColorSelection* selection() { return GTK_COLOR_SELECTION(palette.colour_selection); }

Quad widget_current() {
    GdkColor c;
    gtk_color_selection_get_current_color(selection(), &c);
    return {c.red, c.green, c.blue, gtk_color_selection_get_current_alpha(selection())};
}

Quad widget_previous() {
    GdkColor c;
    gtk_color_selection_get_previous_color(selection(), &c);
    return {c.red, c.green, c.blue, gtk_color_selection_get_previous_alpha(selection())};
}

// Sets the widget as the user would, through its own setters (each emits color_changed).
void set_widget(const Quad& q) {
    GdkColor c = {0, (guint16)q[0], (guint16)q[1], (guint16)q[2]};
    gtk_color_selection_set_current_color(selection(), &c);
    gtk_color_selection_set_current_alpha(selection(), (guint16)q[3]);
}

Quad bytes(const uint8_t* c) { return {c[0], c[1], c[2], c[3]}; }

void set_bytes(uint8_t* c, const Quad& q) {
    for (int i = 0; i < 4; i++) c[i] = (uint8_t)q[i];
}

GtkWidget* palette_item() { return gtk_item_factory_get_widget(memory.item_factory, "/Windows/Palette"); }

bool item_active() { return GTK_CHECK_MENU_ITEM(palette_item())->active; }

int activations = 0;
void count_activation(GtkWidget*, gpointer) { activations++; }

// Shows the Palette window at (x, y) and waits until the server shows it.
void show_palette_at(int x, int y) {
    gtk_window_move(GTK_WINDOW(palette.window), x, y);
    wait_visible(palette.window, palette.colour_selection);
}

// A real button-1 click at point (x, y) of a widget, through XTEST.
void click_at(GtkWidget* w, int wx, int wy) {
    Display* d = GDK_WINDOW_XDISPLAY(w->window);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(w->window, &ox, &oy);
    // A widget without a window of its own is placed by its allocation in its parent's.
    const bool own_window = !GTK_WIDGET_NO_WINDOW(w);
    const int x = ox + (own_window ? 0 : w->allocation.x) + wx;
    const int y = oy + (own_window ? 0 : w->allocation.y) + wy;
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XSync(d, False);
    drain();
    XTestFakeButtonEvent(d, 1, True, 0);
    XSync(d, False);
    drain();
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    drain();
}

// A real button-1 click in the middle of a widget.
void click(GtkWidget* w) { click_at(w, w->allocation.width / 2, w->allocation.height / 2); }


TEST(PaletteWindow, DefaultsAndConstruction) {
    memset(&palette, 0x5A, sizeof palette);
    PALETTE_DEFAULTS();
    EXPECT_EQ(palette.window, nullptr);
    EXPECT_EQ(palette.colour_selection, nullptr);
    EXPECT_EQ(palette.radio_group, nullptr);
    EXPECT_EQ(palette.shown, 1);
    EXPECT_EQ(palette.editing_background, 0);
    EXPECT_EQ(PALETTE_SYNC(), 1);  // no widget yet: nothing to do, nothing touched
    EXPECT_EQ(bytes(shared.foreground), (Quad{0, 0, 0, 255}));

    build();
    ASSERT_TRUE(GTK_IS_WINDOW(palette.window));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(palette.window)), "Color Selection");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(palette.window));
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(palette.window)));
    ASSERT_TRUE(GTK_IS_COLOR_SELECTION(palette.colour_selection));
    EXPECT_TRUE(gtk_color_selection_get_has_opacity_control(selection()));
    EXPECT_TRUE(gtk_color_selection_get_has_palette(selection()));

    // Layout: window > outer box (menu bar, then vbox); vbox > colour selection, the palette
    // strip (in its alignment) and its label, hbox; hbox > swatches, Foreground, Background.
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(palette.window)), palette.outer);
    GList* outer = gtk_container_get_children(GTK_CONTAINER(palette.outer));
    ASSERT_EQ(g_list_length(outer), 2u);
    EXPECT_EQ(g_list_nth_data(outer, 0), palette.menu_bar);
    EXPECT_EQ(g_list_nth_data(outer, 1), palette.vbox);
    g_list_free(outer);
    GList* rows = gtk_container_get_children(GTK_CONTAINER(palette.vbox));
    ASSERT_EQ(g_list_length(rows), 4u);
    EXPECT_EQ(g_list_nth_data(rows, 0), palette.colour_selection);
    EXPECT_EQ(g_list_nth_data(rows, 1), palette.strip_frame);
    EXPECT_EQ(g_list_nth_data(rows, 2), palette.strip_label);
    EXPECT_EQ(g_list_nth_data(rows, 3), palette.hbox);
    g_list_free(rows);
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(palette.strip_frame)), palette.strip);
    gboolean expand = TRUE, fill = TRUE;
    guint padding = 9;
    GtkPackType pack;
    gtk_box_query_child_packing(GTK_BOX(palette.vbox), palette.colour_selection, &expand, &fill, &padding, &pack);
    EXPECT_FALSE(expand);
    EXPECT_FALSE(fill);
    EXPECT_EQ(padding, 0u);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(palette.vbox)), 4u);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(palette.hbox)), 4u);
    GList* buttons = gtk_container_get_children(GTK_CONTAINER(palette.hbox));
    ASSERT_EQ(g_list_length(buttons), 3u);
    EXPECT_EQ(g_list_nth_data(buttons, 0), palette.swatches);
    EXPECT_EQ(g_list_nth_data(buttons, 1), palette.foreground_radio);
    EXPECT_EQ(g_list_nth_data(buttons, 2), palette.background_radio);
    g_list_free(buttons);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(palette.foreground_radio)), "Foreground");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(palette.background_radio)), "Background");
    EXPECT_EQ(gtk_radio_button_get_group(GTK_RADIO_BUTTON(palette.foreground_radio)),
              gtk_radio_button_get_group(GTK_RADIO_BUTTON(palette.background_radio)));
    EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(palette.background_radio))), 2u);

    // Foreground is edited first, and the widget shows it: opaque black, current and previous.
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.foreground_radio)));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.background_radio)));
    EXPECT_EQ(palette.editing_background, 0);
    EXPECT_EQ(widget_current(), (Quad{0, 0, 0, 0xFFFF}));
    EXPECT_EQ(widget_previous(), (Quad{0, 0, 0, 0xFFFF}));
    EXPECT_EQ(bytes(shared.foreground), (Quad{0, 0, 0, 255}));
    EXPECT_EQ(bytes(shared.background), (Quad{255, 255, 255, 255}));

    // Shown, the X server has the title too.
    show_palette_at(60, 60);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(palette.colour_selection));
    EXPECT_EQ(x_title(palette.window), "Color Selection");
}

// Into the widget: the byte times 257, so 255 is the widget's full value 0xFFFF.
struct IntoCase { int byte; int widget; };

TEST(PaletteConversion, BytesIntoWidgetWorkedValues) {
    build();
    const IntoCase cases[] = {{0, 0}, {1, 257}, {127, 32639}, {128, 32896}, {254, 65278}, {255, 65535}};
    for (const auto& k : cases) {
        // Each channel in turn carries the value; the others hold distinct bytes.
        for (int ch = 0; ch < 4; ch++) {
            Quad q = {10, 20, 30, 40};
            q[ch] = k.byte;
            set_bytes(shared.foreground, q);
            ASSERT_EQ(PALETTE_SYNC(), 1);
            Quad expected = {10 * 257, 20 * 257, 30 * 257, 40 * 257};
            expected[ch] = k.widget;
            EXPECT_EQ(widget_current(), expected) << "byte " << k.byte << " channel " << ch;
            EXPECT_EQ(widget_previous(), expected) << "byte " << k.byte << " channel " << ch;
            EXPECT_EQ(bytes(shared.foreground), q);
        }
    }
}

// Out of the widget: the high byte of the 16-bit value, never rounded.
struct OutCase { Quad widget; Quad bytes; };

TEST(PaletteConversion, WidgetValuesOutToBytesWorkedValues) {
    build();
    const OutCase cases[] = {
        {{0xFFFF, 0x8080, 0x8000, 0x00FF}, {255, 128, 128, 0}},
        {{0x00FF, 0xFFFF, 0x7FFF, 0x8080}, {0, 255, 127, 128}},
        {{0xFF00, 0x0100, 0x01FF, 0xFFFF}, {255, 1, 1, 255}},
        {{0x80FF, 0xFEFF, 0x0000, 0x7FFF}, {128, 254, 0, 127}},
        {{0x0000, 0x0000, 0x0000, 0x0000}, {0, 0, 0, 0}},
        {{0x1234, 0x5678, 0x9ABC, 0xDEF0}, {0x12, 0x56, 0x9A, 0xDE}},
    };
    for (const auto& k : cases) {
        set_widget(k.widget);
        EXPECT_EQ(bytes(shared.foreground), k.bytes) << std::hex << k.widget[0] << " " << k.widget[1] << " "
                                                     << k.widget[2] << " " << k.widget[3];
        EXPECT_EQ(bytes(shared.background), (Quad{255, 255, 255, 255}));
    }
}

// Every byte, in every channel and in both colours, goes into the widget and comes back
// unchanged, and PALETTE_SYNC leaves the colour as it was.
TEST(PaletteConversion, EveryByteRoundTrips) {
    build();
    for (int editing_background = 0; editing_background <= 1; editing_background++) {
        palette.editing_background = editing_background;
        uint8_t* edited = editing_background ? shared.background : shared.foreground;
        uint8_t* other = editing_background ? shared.foreground : shared.background;
        const Quad untouched = {7, 77, 177, 217};
        set_bytes(other, untouched);
        for (int b = 0; b < 256; b++) {
            const Quad q = {b, 255 - b, (b * 37 + 11) & 255, b ^ 0xA5};
            set_bytes(edited, q);
            PALETTE_SYNC();
            ASSERT_EQ(widget_current(), (Quad{q[0] * 257, q[1] * 257, q[2] * 257, q[3] * 257})) << b;
            ASSERT_EQ(bytes(edited), q) << b;
            // The widget's values written back by its own signal give the same bytes.
            set_bytes(edited, Quad{0, 0, 0, 0});
            g_signal_emit_by_name(palette.colour_selection, "color_changed");
            ASSERT_EQ(bytes(edited), q) << b;
            ASSERT_EQ(bytes(other), untouched) << b;
        }
    }
}

int color_changes = 0;
void count_color_change(GtkWidget*, gpointer) { color_changes++; }

// The widget's old alpha is written into the colour for a moment during PALETTE_SYNC; the
// alpha must still end as it was, whichever way it moves.
struct AlphaCase { Quad before; Quad colour; };

TEST(PaletteSync, AlphaSurvivesTheWidgetsOwnSignal) {
    build();
    g_signal_connect(palette.colour_selection, "color_changed", G_CALLBACK(count_color_change), nullptr);
    const AlphaCase cases[] = {
        {{0, 0, 0, 255}, {10, 20, 30, 0}},
        {{10, 20, 30, 0}, {10, 20, 30, 255}},
        {{200, 100, 50, 128}, {200, 100, 50, 1}},
        {{1, 2, 3, 4}, {250, 251, 252, 4}},
    };
    for (const auto& k : cases) {
        set_bytes(shared.foreground, k.before);
        PALETTE_SYNC();
        set_bytes(shared.foreground, k.colour);
        color_changes = 0;
        PALETTE_SYNC();
        EXPECT_GE(color_changes, 1);  // the widget did call back while being set
        EXPECT_EQ(bytes(shared.foreground), k.colour);
        EXPECT_EQ(widget_current()[3], k.colour[3] * 257);
        EXPECT_EQ(widget_previous()[3], k.colour[3] * 257);
    }
}

// What Pick with button 3 does while Foreground is edited: the background changes, and the
// widget goes on showing the foreground.
TEST(PaletteSync, OtherColourChangedShowsEditedOne) {
    build();
    set_bytes(shared.foreground, {40, 50, 60, 70});
    PALETTE_SYNC();
    set_bytes(shared.background, {1, 2, 3, 4});
    PALETTE_SYNC();
    EXPECT_EQ(widget_current(), (Quad{40 * 257, 50 * 257, 60 * 257, 70 * 257}));
    EXPECT_EQ(bytes(shared.foreground), (Quad{40, 50, 60, 70}));
    EXPECT_EQ(bytes(shared.background), (Quad{1, 2, 3, 4}));
}

// A user's change of the widget moves the current colour only; previous stays as synced.
TEST(PaletteSync, WidgetChangeKeepsPrevious) {
    build();
    set_widget({0x4000, 0x5000, 0x6000, 0x7000});
    EXPECT_EQ(bytes(shared.foreground), (Quad{0x40, 0x50, 0x60, 0x70}));
    EXPECT_EQ(widget_previous(), (Quad{0, 0, 0, 0xFFFF}));
    PALETTE_SYNC();
    EXPECT_EQ(widget_previous(), (Quad{0x4040, 0x5050, 0x6060, 0x7070}));
}

TEST(PaletteRadio, ClicksChooseTheEditedColour) {
    build();
    show_palette_at(80, 80);
    set_bytes(shared.foreground, {11, 22, 33, 44});
    PALETTE_SYNC();

    // Background: the widget shows opaque white, and its changes go to the background only.
    click(palette.background_radio);
    ASSERT_TRUE(pump_until([] { return palette.editing_background == 1; }, 2000));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.background_radio)));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.foreground_radio)));
    EXPECT_EQ(widget_current(), (Quad{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(widget_previous(), (Quad{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    set_widget({0x1000, 0x2000, 0x3000, 0x4000});
    EXPECT_EQ(bytes(shared.background), (Quad{0x10, 0x20, 0x30, 0x40}));
    EXPECT_EQ(bytes(shared.foreground), (Quad{11, 22, 33, 44}));

    // Background again, already active: still the background, shown as it now is.
    click(palette.background_radio);
    drain();
    EXPECT_EQ(palette.editing_background, 1);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.background_radio)));
    EXPECT_EQ(widget_current(), (Quad{0x1010, 0x2020, 0x3030, 0x4040}));

    // Foreground: the widget shows it again, and changes go to the foreground only.
    click(palette.foreground_radio);
    ASSERT_TRUE(pump_until([] { return palette.editing_background == 0; }, 2000));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.foreground_radio)));
    EXPECT_EQ(widget_current(), (Quad{11 * 257, 22 * 257, 33 * 257, 44 * 257}));
    set_widget({0xAB00, 0xCD00, 0xEF00, 0x0100});
    EXPECT_EQ(bytes(shared.foreground), (Quad{0xAB, 0xCD, 0xEF, 0x01}));
    EXPECT_EQ(bytes(shared.background), (Quad{0x10, 0x20, 0x30, 0x40}));
}

// Closing with the item checked: the close unchecks /Windows/Palette (whose handler does the
// hiding), and the window is kept, not destroyed.
TEST(PaletteClose, CloseRequestUnchecksPaletteItemAndKeepsWindow) {
    build();
    palette.shown = 0;  // as start-up does before checking the item, which shows the window
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(palette_item()), TRUE);
    ASSERT_TRUE(item_active());
    show_palette_at(100, 100);
    GtkWidget* window = palette.window;
    g_signal_connect(palette_item(), "activate", G_CALLBACK(count_activation), nullptr);
    activations = 0;

    x_close_request(palette.window);
    ASSERT_TRUE(pump_until([] { return !item_active(); }, 2000));
    drain();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(palette.window, window);  // cleared only if it had been destroyed
    EXPECT_TRUE(GTK_IS_WINDOW(window));
    EXPECT_TRUE(GTK_WIDGET_REALIZED(window));
    EXPECT_EQ(PALETTE_SYNC(), 1);
}

// Closing a window whose item already says hidden (shown by other means): it hides itself,
// so the close button always works and window and item agree again.
TEST(PaletteClose, CloseWithItemUncheckedHidesDirectly) {
    build();
    ASSERT_FALSE(item_active());
    show_palette_at(120, 120);
    g_signal_connect(palette_item(), "activate", G_CALLBACK(count_activation), nullptr);
    activations = 0;

    x_close_request(palette.window);
    ASSERT_TRUE(pump_until([] { return !GTK_WIDGET_VISIBLE(palette.window); }, 2000));
    EXPECT_EQ(palette.shown, 0);
    EXPECT_FALSE(item_active());
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(GTK_IS_WINDOW(palette.window));
    // Still editing, while hidden.
    set_widget({0x2200, 0x3300, 0x4400, 0x5500});
    EXPECT_EQ(bytes(shared.foreground), (Quad{0x22, 0x33, 0x44, 0x55}));
}

// Without a Memory window there is no item to uncheck: closing still hides.
TEST(PaletteClose, CloseWithoutMemoryWindowHides) {
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    PALETTE_DEFAULTS();
    PALETTE_CREATE();
    show_palette_at(140, 140);
    x_close_request(palette.window);
    ASSERT_TRUE(pump_until([] { return !GTK_WIDGET_VISIBLE(palette.window); }, 2000));
    EXPECT_EQ(palette.shown, 0);
}

// If the window is ever destroyed, the item is unchecked as for a close, and the module
// forgets its widgets instead of touching freed ones.
TEST(PaletteClose, DestroyedWindowIsForgotten) {
    build();
    palette.shown = 0;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(palette_item()), TRUE);
    show_palette_at(160, 160);
    set_bytes(shared.foreground, {5, 6, 7, 8});
    gtk_widget_destroy(palette.window);
    drain();
    EXPECT_FALSE(item_active());
    EXPECT_EQ(palette.window, nullptr);
    EXPECT_EQ(palette.colour_selection, nullptr);
    EXPECT_EQ(palette.foreground_radio, nullptr);
    EXPECT_EQ(palette.background_radio, nullptr);
    EXPECT_EQ(PALETTE_SYNC(), 1);
    PALETTE_COLOR_CHANGED(nullptr);
    PALETTE_SELECT_BACKGROUND(nullptr);
    EXPECT_EQ(bytes(shared.foreground), (Quad{5, 6, 7, 8}));
    EXPECT_EQ(bytes(shared.background), (Quad{255, 255, 255, 255}));
}

// The whole round: close hides through the /Windows/Palette item's handler, which records the
// place; the item shows the window again there, still editing the same colour. Needs the
// Memory window's MEMORY_TOGGLE_WINDOW; run with --gtest_also_run_disabled_tests until then.
TEST(PaletteClose, CloseThenMenuShowsItAgainWhereItWas) {
    build();
    gtk_window_move(GTK_WINDOW(palette.window), 300, 200);
    palette.shown = 0;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(palette_item()), TRUE);
    ASSERT_EQ(palette.shown, 1);
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(palette.window); }, 2000));
    wait_visible(palette.window, palette.colour_selection);
    click(palette.background_radio);
    ASSERT_TRUE(pump_until([] { return palette.editing_background == 1; }, 2000));

    x_close_request(palette.window);
    ASSERT_TRUE(pump_until([] { return !GTK_WIDGET_VISIBLE(palette.window); }, 2000));
    EXPECT_EQ(palette.shown, 0);
    EXPECT_FALSE(item_active());
    EXPECT_TRUE(GTK_IS_WINDOW(palette.window));

    gtk_menu_item_activate(GTK_MENU_ITEM(palette_item()));
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(palette.window); }, 2000));
    EXPECT_TRUE(item_active());
    EXPECT_EQ(palette.shown, 1);
    gint x = -1, y = -1;
    gtk_window_get_position(GTK_WINDOW(palette.window), &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(palette.editing_background, 1);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.background_radio)));
    set_widget({0x0100, 0x0200, 0x0300, 0x0400});
    EXPECT_EQ(bytes(shared.background), (Quad{1, 2, 3, 4}));
    EXPECT_EQ(bytes(shared.foreground), (Quad{0, 0, 0, 255}));
}


// ---- What the window shows: full values, and both colours as swatches ----

// The GtkEntry children of the colour selection whose text passes `keep`.
void collect_entries(GtkWidget* w, std::vector<GtkWidget*>* out) {
    if (GTK_IS_ENTRY(w)) out->push_back(w);
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* c = children; c; c = c->next) collect_entries(GTK_WIDGET(c->data), out);
        g_list_free(children);
    }
}

// The colour selection's "Color name" entry (#RRGGBB) and opacity entry, as the user reads them.
std::string shown_hex() {
    std::vector<GtkWidget*> entries;
    collect_entries(palette.colour_selection, &entries);
    for (GtkWidget* e : entries) {
        const char* text = gtk_entry_get_text(GTK_ENTRY(e));
        if (text[0] == '#') return text;
    }
    return "";
}

// The spin buttons hold hue to value, the opacity entry is the one plain entry left.
std::string shown_opacity() {
    std::vector<GtkWidget*> entries;
    collect_entries(palette.colour_selection, &entries);
    for (GtkWidget* e : entries) {
        const char* text = gtk_entry_get_text(GTK_ENTRY(e));
        if (!GTK_IS_SPIN_BUTTON(e) && text[0] != '#') return text;
    }
    return "";
}

// A real click on the background swatch shows white as #FFFFFF and full opacity as 255.
TEST(PaletteShows, TheValueTheUserChose) {
    build();
    set_bytes(shared.foreground, {255, 0, 128, 255});
    PALETTE_SYNC();
    show_palette_at(80, 80);
    EXPECT_EQ(shown_hex(), "#FF0080");
    EXPECT_EQ(shown_opacity(), "255");
    click_at(palette.swatches, SWATCH_WIDTH + SWATCH_GAP + SWATCH_WIDTH / 2, SWATCH_HEIGHT / 2);
    ASSERT_TRUE(pump_until([] { return palette.editing_background == 1; }, 2000));
    EXPECT_EQ(shown_hex(), "#FFFFFF");
    EXPECT_EQ(shown_opacity(), "255");
    EXPECT_EQ(bytes(shared.background), (Quad{255, 255, 255, 255}));
}

// The swatches' pixels as the X server shows them, RGB.
std::vector<uint8_t> swatch_screen() {
    return read_screen(palette.swatches, SWATCHES_WIDTH, SWATCHES_HEIGHT);
}

Quad screen_at(const std::vector<uint8_t>& s, int x, int y) {
    const uint8_t* p = &s[((size_t)y * SWATCHES_WIDTH + x) * 3];
    return {p[0], p[1], p[2], 255};
}

// The colour over the light checker square by its alpha, worked out by hand.
Quad over_light(const Quad& c) {
    Quad out = {0, 0, 0, 255};
    for (int i = 0; i < 3; i++) out[i] = (c[i] * c[3] + 204 * (255 - c[3]) + 127) / 255;
    return out;
}

TEST(PaletteSwatches, ShowBothColoursAndAClickChoosesTheEditedOne) {
    build();
    const Quad fg = {200, 30, 40, 128}, bg = {10, 220, 30, 255};
    set_bytes(shared.foreground, fg);
    set_bytes(shared.background, bg);
    PALETTE_SYNC();
    show_palette_at(80, 80);
    wait_visible(palette.window, palette.swatches);
    const int fg_x = 3, bg_x = SWATCH_WIDTH + SWATCH_GAP + 3, y = 3;  // in each first checker square
    std::vector<uint8_t> s = swatch_screen();
    ASSERT_EQ(s.size(), (size_t)SWATCHES_WIDTH * SWATCHES_HEIGHT * 3);
    EXPECT_EQ(screen_at(s, fg_x, y), over_light(fg));
    EXPECT_EQ(screen_at(s, fg_x, y), (Quad{202, 117, 122, 255}));
    EXPECT_EQ(screen_at(s, bg_x, y), bg) << "opaque: the colour itself";
    EXPECT_EQ(screen_at(s, 0, 0), (Quad{0, 0, 0, 255})) << "the edited swatch is framed in black";
    EXPECT_EQ(screen_at(s, SWATCH_WIDTH + SWATCH_GAP, 0), (Quad{128, 128, 128, 255}));

    // A real click on the background swatch: the radio button and the widget follow.
    click_at(palette.swatches, bg_x + 10, SWATCH_HEIGHT / 2);
    ASSERT_TRUE(pump_until([] { return palette.editing_background == 1; }, 2000));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.background_radio)));
    EXPECT_EQ(widget_current(), (Quad{bg[0] * 257, bg[1] * 257, bg[2] * 257, bg[3] * 257}));
    // Editing it changes its swatch; the foreground's stays.
    set_widget({0x0000, 0x0000, 0xFFFF, 0x0000});
    pump_until([&] { s = swatch_screen(); return screen_at(s, bg_x, y)[2] != bg[2]; }, 2000);
    EXPECT_EQ(screen_at(s, bg_x, y), over_light({0, 0, 255, 0}));
    EXPECT_EQ(screen_at(s, fg_x, y), over_light(fg));
    EXPECT_EQ(screen_at(s, SWATCH_WIDTH + SWATCH_GAP, 0), (Quad{0, 0, 0, 255}));
    EXPECT_EQ(screen_at(s, 0, 0), (Quad{128, 128, 128, 255}));
    // The foreground swatch back again; the gap between them takes no click.
    click_at(palette.swatches, SWATCH_WIDTH + SWATCH_GAP / 2, SWATCH_HEIGHT / 2);
    drain();
    EXPECT_EQ(palette.editing_background, 1);
    click_at(palette.swatches, fg_x + 5, SWATCH_HEIGHT / 2);
    ASSERT_TRUE(pump_until([] { return palette.editing_background == 0; }, 2000));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(palette.foreground_radio)));
}

// The picker button's icon area as the X server shows it, RGB row by row.
std::vector<uint8_t> icon_screen(GtkWidget* image) {
    const GtkAllocation& a = image->allocation;
    GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, image->window, nullptr, a.x, a.y, 0, 0, a.width, a.height);
    std::vector<uint8_t> out;
    if (!pb) return out;
    const int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
            out.insert(out.end(), gdk_pixbuf_get_pixels(pb) + y * stride + x * channels,
                       gdk_pixbuf_get_pixels(pb) + y * stride + x * channels + 3);
    g_object_unref(pb);
    return out;
}

bool all_one_colour(const std::vector<uint8_t>& rgb) {
    for (size_t i = 3; i < rgb.size(); i++)
        if (rgb[i] != rgb[i % 3]) return false;
    return true;
}

// Until the windows are mapped the picker shows a blank stand-in, so that the icon theme is
// not loaded first; its stock icon then arrives without changing the window's size.
TEST(PalettePicker, ItsIconArrivesWithoutChangingTheWindowsSize) {
    build();
    GtkWidget* image = palette.picker_image;
    ASSERT_NE(image, nullptr) << "the selection's picker icon was found and stood in for";
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_PIXBUF);
    show_palette_at(70, 70);
    const GtkAllocation before = palette.window->allocation;
    const std::vector<uint8_t> blank = icon_screen(image);
    ASSERT_FALSE(blank.empty());
    EXPECT_TRUE(all_one_colour(blank));

    PALETTE_SHOW_ICONS();
    EXPECT_EQ(palette.picker_image, nullptr);
    gchar* stock_id = nullptr;
    GtkIconSize size;
    ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_STOCK);
    gtk_image_get_stock(GTK_IMAGE(image), &stock_id, &size);
    EXPECT_STREQ(stock_id, GTK_STOCK_COLOR_PICKER);
    EXPECT_EQ(size, GTK_ICON_SIZE_BUTTON);
    std::vector<uint8_t> icon;
    EXPECT_TRUE(pump_until([&] { icon = icon_screen(image); return !all_one_colour(icon); }, 3000))
        << "the icon is painted";
    EXPECT_EQ(palette.window->allocation.width, before.width);
    EXPECT_EQ(palette.window->allocation.height, before.height);
    PALETTE_SHOW_ICONS();  // a second call changes nothing
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_STOCK);
}

}  // namespace
