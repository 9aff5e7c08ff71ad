// The Palette window's palette: the strip that shows it and sets the paint colours from it,
// and the /Palette menu's commands, which read it from a palette file, write it as a GIMP
// palette, or take it from the Editor tile's own colours. The file last opened or saved is
// the window's "PaletteWindowFile" setting and is read again at the next start.
#include <cstring>
#include <string>
#include <vector>

#include "app/change.h"
#include "app/dialogs.h"
#include "app/menu.h"
#include "app/view_widget.h"
#include "canvas/report.h"
#include "document/document.h"
#include "formats/palette_file.h"
#include "palette/palette.h"
#include "palette/palette_state.h"
#include "palette/palette_strip.h"

static_assert(PALETTE_MAX_COLOURS == STRIP_MAX_COLOURS, "the strip holds every colour a palette file gives");
static_assert(sizeof palette.colours / sizeof palette.colours[0] == (size_t)PALETTE_MAX_COLOURS,
              "the record holds every colour a palette file gives");

// Copies text into a buffer of size bytes, cut at a character boundary when it is too long,
// so that a UTF-8 name stays valid for the label.
static void copy_name(char* buffer, size_t size, const std::string& text) {
    size_t length = text.size() < size ? text.size() : size - 1;
    if (length < text.size())
        while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80) length--;
    memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

// Whether the configuration file can hold path as it is: one that is too long, or holds a
// double quote or a line break, would be read back as another name (or a folder), so such a
// file is not remembered at all.
static bool rememberable(const char* path) {
    const size_t length = strlen(path);
    return length > 0 && length < sizeof palette.file && strcspn(path, "\"\r\n") == length;
}

// The palette's colours and name become the record's.
static void take_palette(const Palette& from) {
    const size_t count = from.colours.size() < (size_t)PALETTE_MAX_COLOURS ? from.colours.size() : PALETTE_MAX_COLOURS;
    for (size_t i = 0; i < count; i++) memcpy(palette.colours[i], from.colours[i].data(), 4);
    palette.colour_count = (int32_t)count;
    copy_name(palette.name, sizeof palette.name, from.name);
}

static Palette current_palette() {
    Palette out;
    out.name = palette.name;
    for (int i = 0; i < palette.colour_count; i++)
        out.colours.push_back({palette.colours[i][0], palette.colours[i][1], palette.colours[i][2], palette.colours[i][3]});
    return out;
}

// The Open and Save As dialogs, once made, start from the last palette file, when there is one.
static void dialogs_start_at_file() {
    if (!palette.file[0] || !palette.open_dialog || !palette.save_dialog) return;
    DIALOG_SET_FILE_NAME(palette.open_dialog, palette.file);
    DIALOG_SET_FILE_NAME(palette.save_dialog, palette.file);
}

// The file becomes the last palette file, and the dialogs start from it next time.
static void remember(const char* path) {
    if (rememberable(path)) snprintf(palette.file, sizeof palette.file, "%s", path);
    else palette.file[0] = 0;
    dialogs_start_at_file();
}

// The failure said twice: the line on stderr (given already) and the same in a message over
// the window.
static int refuse() {
    DIALOG_SHOW_FAILURE(palette.window);
    return 0;
}

// ---- The strip

void PALETTE_SHOW_STRIP() {
    if (palette.strip) {
        gtk_drawing_area_size(GTK_DRAWING_AREA(palette.strip), STRIP_WIDTH, STRIP_HEIGHT(palette.colour_count));
        gtk_widget_queue_draw(palette.strip);
    }
    if (palette.strip_label) {
        char text[320];
        if (palette.colour_count == 0) snprintf(text, sizeof text, "No palette");
        else
            snprintf(text, sizeof text, "%s: %d colour%s", palette.name[0] ? palette.name : "Unnamed",
                     palette.colour_count, palette.colour_count == 1 ? "" : "s");
        gtk_label_set_text(GTK_LABEL(palette.strip_label), text);
    }
}

gboolean PALETTE_STRIP_EXPOSE(GtkWidget*, GdkEventExpose*) {
    GtkWidget* area = palette.strip;
    if (!area || !area->window) return FALSE;
    const int height = STRIP_HEIGHT(palette.colour_count);
    std::vector<uint8_t> rgb((size_t)STRIP_WIDTH * height * 3);
    const GdkColor& bg = area->style->bg[GTK_STATE_NORMAL];
    const uint8_t gap[3] = {(uint8_t)(bg.red >> 8), (uint8_t)(bg.green >> 8), (uint8_t)(bg.blue >> 8)};
    STRIP_RENDER(palette.colours, palette.colour_count, gap, rgb.data());
    gdk_draw_rgb_image(area->window, area->style->fg_gc[GTK_STATE_NORMAL], 0, 0, STRIP_WIDTH, height,
                       GDK_RGB_DITHER_MAX, rgb.data(), STRIP_WIDTH * 3);
    return FALSE;
}

gboolean PALETTE_STRIP_PRESS(GtkWidget*, GdkEventButton* event) {
    if (!event || event->type != GDK_BUTTON_PRESS || (event->button != 1 && event->button != 3)) return FALSE;
    const int index = STRIP_AT((int)event->x, (int)event->y, palette.colour_count);
    if (index < 0) return FALSE;
    // The notice puts the colour into the widget when it is the one being edited, redraws
    // the paint colours' swatches, and lets every other view follow.
    CHANGE_NOTIFY(DOCUMENT_SET_COLOUR(event->button == 3, palette.colours[index]));
    return TRUE;
}

// ---- The palette's commands

int PALETTE_COLOUR_COUNT() { return palette.colour_count; }

const uint8_t* PALETTE_COLOUR(int index) {
    return index >= 0 && index < palette.colour_count ? palette.colours[index] : nullptr;
}

int PALETTE_OPEN(const char* path) {
    COMMON_FORGET_FAIL();
    if (!path || !path[0]) {
        COMMON_FAIL("PALETTE_OPEN: No file name given.\n");
        return refuse();
    }
    Palette read;
    if (!PALETTE_READ(path, &read)) return refuse();
    take_palette(read);
    remember(path);
    PALETTE_SHOW_STRIP();
    return 1;
}

int PALETTE_SAVE(const char* path) {
    COMMON_FORGET_FAIL();
    if (!path || !path[0]) {
        COMMON_FAIL("PALETTE_SAVE: No file name given.\n");
        return refuse();
    }
    if (!PALETTE_WRITE_GPL(path, current_palette())) return refuse();
    remember(path);
    return 1;
}

int PALETTE_FROM_TILE() {
    const Canvas& tile = document.tile;
    if (!tile.data || tile.width < 1 || tile.height < 1) return 1;
    Palette taken;
    taken.name = "Tile";
    PALETTE_FROM_PIXELS(tile.data, (size_t)tile.width * (size_t)tile.height, &taken);
    take_palette(taken);
    PALETTE_SHOW_STRIP();
    return 1;
}

void PALETTE_LOAD_REMEMBERED() {
    if (!palette.file[0]) return;
    Palette read;
    if (PALETTE_READ(palette.file, &read)) {
        take_palette(read);
    } else {
        // The strip then shows no palette, and the file written at quit says so.
        palette.colour_count = 0;
        palette.name[0] = 0;
        palette.file[0] = 0;
    }
}

// ---- The menu and its dialogs

void PALETTE_CREATE_REST() {
    if (!palette.menu_factory) return;
    MENU_BUILD_REST(palette.menu_factory);
    if (palette.open_dialog) return;
    palette.open_dialog =
        VIEW_FILE_DIALOG("Open Palette", G_CALLBACK(PALETTE_OPEN_OK), G_CALLBACK(PALETTE_OPEN_CANCEL));
    palette.save_dialog =
        VIEW_FILE_DIALOG("Save Palette As", G_CALLBACK(PALETTE_SAVE_OK), G_CALLBACK(PALETTE_SAVE_CANCEL));
    MENU_FORGET_ON_DESTROY(&palette.open_dialog);
    MENU_FORGET_ON_DESTROY(&palette.save_dialog);
    dialogs_start_at_file();
}

void PALETTE_FILE_OPEN(gpointer, guint, GtkWidget*) {
    if (palette.open_dialog) gtk_widget_show(palette.open_dialog);
}

void PALETTE_FILE_SAVE_AS(gpointer, guint, GtkWidget*) {
    // Nothing to save: said at once, before a file is chosen for it.
    if (palette.colour_count == 0) {
        COMMON_FORGET_FAIL();
        COMMON_FAIL("PALETTE_SAVE: The palette has no colours to save.\n");
        refuse();
        return;
    }
    if (palette.save_dialog) DIALOG_SHOW_FILE(palette.save_dialog);
}

void PALETTE_FILE_FROM_TILE(gpointer, guint, GtkWidget*) { PALETTE_FROM_TILE(); }

void PALETTE_OPEN_OK(GtkWidget*) {
    // Copied: the dialog's text is only valid until it changes.
    const std::string path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(palette.open_dialog));
    gtk_widget_hide(palette.open_dialog);
    PALETTE_OPEN(path.c_str());
}

void PALETTE_OPEN_CANCEL(GtkWidget*) { gtk_widget_hide(palette.open_dialog); }

// The name Save As was given, while the Replace question is asked.
static std::string save_path;

static void save_chosen() { PALETTE_SAVE(save_path.c_str()); }

void PALETTE_SAVE_OK(GtkWidget*) {
    save_path = gtk_file_selection_get_filename(GTK_FILE_SELECTION(palette.save_dialog));
    gtk_widget_hide(palette.save_dialog);
    DIALOG_ASK_REPLACE(palette.window, save_path.c_str(), nullptr, save_chosen);
}

void PALETTE_SAVE_CANCEL(GtkWidget*) { gtk_widget_hide(palette.save_dialog); }
