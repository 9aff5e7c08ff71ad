// The Export Tile Set dialog: built once, on its first use, and hidden between uses so that
// its fields keep what was chosen last during the run.
#include "app/tileset_dialog.h"

#include <initializer_list>

// Gathers the options of a tile set export and hands them to a callback, since showing the window
// returns at once without an answer. TILESET_DIALOG_SHOW builds the widgets when there are none,
// sets the tile size, stores the caller's callback and shows the window. The buttons and the close
// request all end in dialog_response, which reads the fields for Export only, hides the window and
// then runs the callback. The widget pointers and the pending callback are the state these
// functions share.
TilesetDialog tileset_dialog;
static void (*chosen_pending)(const TilesetChoice&) = nullptr;  // what Export goes on with

// The update also brings a typed number into the button's range, so a typed 0 for the tile width,
// whose range starts at 1, is read as 1.
static int spin_value(GtkWidget* spin) {
    // A number typed but not yet entered is taken as the user sees it.
    gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
    return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
}

static int checked(GtkWidget* button) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) ? 1 : 0; }

// The pending callback is taken and cleared before anything else, so a second response to the same
// showing finds none and only hides the window. Cancel drops it in the same way.
static void dialog_response(GtkWidget* dialog, gint response) {
    void (*chosen)(const TilesetChoice&) = chosen_pending;
    chosen_pending = nullptr;
    TilesetChoice choice = {};
    if (response == TILESET_DIALOG_EXPORT) {
        choice.layout.tile_w = spin_value(tileset_dialog.tile_w);
        choice.layout.tile_h = spin_value(tileset_dialog.tile_h);
        choice.layout.margin = spin_value(tileset_dialog.margin);
        choice.layout.spacing = spin_value(tileset_dialog.spacing);
        choice.layout.extrude = spin_value(tileset_dialog.extrude);
        choice.layout.only_differing = checked(tileset_dialog.differing_cells);
        choice.tsx = checked(tileset_dialog.tsx);
        choice.tsj = checked(tileset_dialog.tsj);
        choice.tres = checked(tileset_dialog.tres);
    }
    // Hidden before the callback runs, so the modal window no longer blocks input to whatever the
    // callback opens, and a new TILESET_DIALOG_SHOW from there would show it afresh instead of
    // only raising it.
    gtk_widget_hide(dialog);
    if (response == TILESET_DIALOG_EXPORT && chosen) chosen(choice);
}

// A close request goes through the Cancel path, so the pending callback is dropped too.
static gboolean hide_on_delete(GtkWidget* dialog) {
    dialog_response(dialog, TILESET_DIALOG_CANCEL);
    return TRUE;  // kept for the next export
}

// With the pointers null again, the next TILESET_DIALOG_SHOW builds a new dialog, with its
// starting values, instead of touching destroyed widgets.
static void forget_widgets() { tileset_dialog = TilesetDialog{}; }

// A label and a spin button for low..high on row `row` of the table.
static GtkWidget* add_spin(GtkWidget* table, int row, const char* text, int low, int high, int value) {
    GtkWidget* label = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
    gtk_table_attach(GTK_TABLE(table), label, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 4, 2);
    GtkWidget* spin = gtk_spin_button_new_with_range(low, high, 1);
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
    gtk_entry_set_activates_default(GTK_ENTRY(spin), TRUE);  // Return exports
    gtk_table_attach(GTK_TABLE(table), spin, 1, 2, row, row + 1, (GtkAttachOptions)(GTK_EXPAND | GTK_FILL), GTK_FILL,
                     4, 2);
    return spin;
}

// A framed column of buttons.
static GtkWidget* add_frame(GtkWidget* box, const char* title) {
    GtkWidget* frame = gtk_frame_new(title);
    gtk_box_pack_start(GTK_BOX(box), frame, FALSE, FALSE, 0);
    GtkWidget* column = gtk_vbox_new(FALSE, 2);
    gtk_container_set_border_width(GTK_CONTAINER(column), 4);
    gtk_container_add(GTK_CONTAINER(frame), column);
    return column;
}

static void create_dialog(GtkWidget* parent) {
    TilesetDialog& d = tileset_dialog;
    // Made without buttons, which are added one by one below because only gtk_dialog_add_button
    // returns the widget to keep.
    d.dialog = gtk_dialog_new_with_buttons("Export Tile Set", parent ? GTK_WINDOW(parent) : nullptr,
                                           GTK_DIALOG_MODAL, nullptr, nullptr);
    d.cancel_button = gtk_dialog_add_button(GTK_DIALOG(d.dialog), "gtk-cancel", TILESET_DIALOG_CANCEL);
    d.export_button = gtk_dialog_add_button(GTK_DIALOG(d.dialog), "_Export...", TILESET_DIALOG_EXPORT);
    // Return in a spin button activates this default, so it answers Export.
    gtk_dialog_set_default_response(GTK_DIALOG(d.dialog), TILESET_DIALOG_EXPORT);
    gtk_window_set_resizable(GTK_WINDOW(d.dialog), FALSE);

    GtkWidget* box = gtk_vbox_new(FALSE, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 6);
    gtk_box_pack_start(GTK_BOX(GTK_DIALOG(d.dialog)->vbox), box, TRUE, TRUE, 0);

    GtkWidget* table = gtk_table_new(5, 2, FALSE);
    gtk_box_pack_start(GTK_BOX(box), table, FALSE, FALSE, 0);
    // The 16s are never seen: TILESET_DIALOG_SHOW sets both sizes before showing. The zeros below
    // do stand at first.
    d.tile_w = add_spin(table, 0, "Tile width", 1, TILESET_MAX_TILE, 16);
    d.tile_h = add_spin(table, 1, "Tile height", 1, TILESET_MAX_TILE, 16);
    d.margin = add_spin(table, 2, "Margin", 0, TILESET_MAX_GAP, 0);
    d.spacing = add_spin(table, 3, "Spacing", 0, TILESET_MAX_GAP, 0);
    d.extrude = add_spin(table, 4, "Extrude", 0, TILESET_MAX_EXTRUDE, 0);

    GtkWidget* cells = add_frame(box, "Tiles");
    d.all_cells = gtk_radio_button_new_with_label(nullptr, "All cells");
    // Joining the group of all_cells makes the two exclusive, with the first one active at the
    // start, so reading differing_cells alone tells the choice.
    d.differing_cells =
        gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(d.all_cells), "Only cells unlike the background");
    gtk_box_pack_start(GTK_BOX(cells), d.all_cells, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cells), d.differing_cells, FALSE, FALSE, 0);

    GtkWidget* files = add_frame(box, "Metadata files beside the PNG");
    d.tsx = gtk_check_button_new_with_label("Tiled tile set (.tsx)");
    d.tsj = gtk_check_button_new_with_label("Tiled JSON tile set (.tsj)");
    d.tres = gtk_check_button_new_with_label("Godot 4 TileSet (.tres)");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.tsx), TRUE);
    for (GtkWidget* check : {d.tsx, d.tsj, d.tres}) gtk_box_pack_start(GTK_BOX(files), check, FALSE, FALSE, 0);

    g_signal_connect(d.dialog, "response", G_CALLBACK(dialog_response), nullptr);
    g_signal_connect(d.dialog, "delete_event", G_CALLBACK(hide_on_delete), nullptr);
    g_signal_connect(d.dialog, "destroy", G_CALLBACK(forget_widgets), nullptr);
}

void TILESET_DIALOG_SHOW(GtkWidget* parent, int tile_w, int tile_h, void (*chosen)(const TilesetChoice& choice)) {
    if (!tileset_dialog.dialog) create_dialog(parent);
    // While shown, the dialog keeps the fields being edited and the callback of the first call;
    // this call's size and callback are ignored.
    if (GTK_WIDGET_VISIBLE(tileset_dialog.dialog)) {
        gtk_window_present(GTK_WINDOW(tileset_dialog.dialog));
        return;
    }
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(tileset_dialog.tile_w), tile_w);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(tileset_dialog.tile_h), tile_h);
    chosen_pending = chosen;
    // create_dialog shows none of the widgets it makes, so the whole tree is shown here.
    gtk_widget_show_all(tileset_dialog.dialog);
    gtk_widget_grab_focus(tileset_dialog.tile_w);
}
