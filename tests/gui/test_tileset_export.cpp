// /File/Export Tile Set... of the Memory window through real input: the menu opened by its
// key and by clicking, the dialog's fields typed and clicked through the X server, the PNG
// checked pixel by pixel, the Tiled and Godot metadata files read back with Python's own parsers
// and used to cut the PNG back into the sheet's cells, the Replace question, the cells unlike
// the background, and failures that leave the files there as they were.
// gtest (through the support header) before Xlib, whose macros clash with its names.
#include "gui/gui_support.h"

#include <gdk/gdkkeysyms.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dialogs.h"
#include "app/tileset_dialog.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "formats/png.h"
#include "memory/memory.h"
#include "memory/memory_export.h"
#include "memory/memory_state.h"
#include "support/noise.h"
#include "support/png_pixels.h"

namespace {

// The other windows out of the way and 32 x 32 tiles: the 128 x 128 sheet holds 4 x 4 cells.
const char* const CONFIG =
    "MemoryWindowOrigin 0 0\nMemoryWindowSize 420 420\nEditorWindowOrigin 700 0\nEditorSize 32 32\n"
    "TiledViewWindow 0\nPaletteWindow 0\n";
const int TILE = 32;

Display* x_display() { return GDK_WINDOW_XDISPLAY(memory.window->window); }

bool mapped(GtkWidget* w) { return w && GTK_WIDGET_MAPPED(w); }

// The pointer moved onto a widget (at x_in pixels from its left edge, or its middle for -1)
// and the first button pressed and released there, through XTEST.
void x_click(GtkWidget* w, int x_in = -1) {
    gint ox = 0, oy = 0;
    gdk_window_get_origin(w->window, &ox, &oy);
    // A widget without a window of its own is placed inside its parent's.
    if (GTK_WIDGET_NO_WINDOW(w)) {
        ox += w->allocation.x;
        oy += w->allocation.y;
    }
    const int x = x_in < 0 ? w->allocation.width / 2 : x_in;
    XTestFakeMotionEvent(x_display(), -1, ox + x, oy + w->allocation.height / 2, 0);
    XSync(x_display(), False);
    drain();
    XTestFakeButtonEvent(x_display(), 1, True, 0);
    XTestFakeButtonEvent(x_display(), 1, False, 0);
    XSync(x_display(), False);
    drain();
}

// A key pressed and released on a window through the X server.
void key_on(GtkWidget* window, guint keyval, GdkModifierType mods = (GdkModifierType)0) {
    gdk_test_simulate_key(window->window, -1, -1, keyval, mods, GDK_KEY_PRESS);
    gdk_test_simulate_key(window->window, -1, -1, keyval, mods, GDK_KEY_RELEASE);
    drain();
}

// Ctrl+E on the Memory window: the dialog comes up with the Editor's tile size.
void open_by_key() {
    key_on(memory.window, GDK_e, GDK_CONTROL_MASK);
    ASSERT_TRUE(pump_until([] { return mapped(tileset_dialog.dialog); })) << "Ctrl+E showed no dialog";
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(tileset_dialog.tile_w)), document.tile.width);
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(tileset_dialog.tile_h)), document.tile.height);
}

// A number typed into a spin button as a user does: a click into its text, Ctrl+A, the
// digits, Tab to enter them.
void type_number(GtkWidget* spin, int value) {
    x_click(spin, 8);
    ASSERT_TRUE(GTK_WIDGET_HAS_FOCUS(spin));
    key_on(tileset_dialog.dialog, GDK_a, GDK_CONTROL_MASK);
    for (const char c : std::to_string(value)) key_on(tileset_dialog.dialog, GDK_0 + (c - '0'));
    key_on(tileset_dialog.dialog, GDK_Tab);
    ASSERT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin)), value);
}

// A check or radio button clicked into the state `on`.
void set_button(GtkWidget* button, bool on) {
    if ((bool)gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) != on) x_click(button);
    ASSERT_EQ((bool)gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)), on);
}

struct Fields {
    int margin, spacing, extrude;
    bool differing, tsx, tsj, tres;
};

// The dialog filled in and Export clicked; then the PNG's name given in the file dialog and
// its OK button clicked.
void export_through_dialogs(const Fields& f, const std::string& png) {
    open_by_key();
    type_number(tileset_dialog.margin, f.margin);
    type_number(tileset_dialog.spacing, f.spacing);
    type_number(tileset_dialog.extrude, f.extrude);
    set_button(f.differing ? tileset_dialog.differing_cells : tileset_dialog.all_cells, true);
    set_button(tileset_dialog.tsx, f.tsx);
    set_button(tileset_dialog.tsj, f.tsj);
    set_button(tileset_dialog.tres, f.tres);
    x_click(tileset_dialog.export_button);
    ASSERT_TRUE(pump_until([] { return !mapped(tileset_dialog.dialog); }));
    ASSERT_TRUE(pump_until([] { return mapped(MEMORY_TILESET_FILE_DIALOG()); })) << "no file dialog";
    GtkFileSelection* files = GTK_FILE_SELECTION(MEMORY_TILESET_FILE_DIALOG());
    gtk_file_selection_set_filename(files, png.c_str());
    x_click(files->ok_button);
    ASSERT_TRUE(pump_until([] { return !mapped(MEMORY_TILESET_FILE_DIALOG()); }));
}

// The sheet filled with noise, as an unsaved change: every cell unlike every other and unlike
// the background.
void noise_sheet(uint32_t seed) {
    Canvas* sheet = DOCUMENT_SHEET();
    fill_noise(sheet->data, (size_t)sheet->width * sheet->height * 4, seed);
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    MEMORY_REFRESH();
}

const uint8_t* sheet_pixel(int x, int y) { return document.sheet.data + ((size_t)y * document.sheet.width + x) * 4; }

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[((size_t)y * w + x) * 4]; }
};

Image read_png(const std::string& path) {
    Image image;
    image.px = png_pixels(path, &image.w, &image.h);
    return image;
}

// Sheet cells (row-major indices) laid out in the PNG with margin m, spacing s and extrusion e:
// each cell's own pixels at m + e + column * (tile + 2e + s) (rows alike), the ring of e pixels
// around them repeating the nearest edge pixel, every pixel outside those squares transparent.
void expect_laid_out(const Image& png, const std::vector<int>& cells, int columns, int m, int s, int e) {
    const int pitch = TILE + 2 * e + s;
    const int rows = ((int)cells.size() + columns - 1) / columns;
    ASSERT_EQ(png.w, 2 * m + columns * (TILE + 2 * e) + (columns - 1) * s);
    ASSERT_EQ(png.h, 2 * m + rows * (TILE + 2 * e) + (rows - 1) * s);
    std::vector<bool> covered((size_t)png.w * png.h, false);
    const int sheet_columns = document.sheet.width / TILE;
    int wrong = 0;
    for (size_t i = 0; i < cells.size(); i++) {
        const int left = m + e + (int)(i % columns) * pitch, top = m + e + (int)(i / columns) * pitch;
        const int cx = cells[i] % sheet_columns * TILE, cy = cells[i] / sheet_columns * TILE;
        for (int y = -e; y < TILE + e; y++)
            for (int x = -e; x < TILE + e; x++) {
                covered[(size_t)(top + y) * png.w + left + x] = true;
                const bool own = x >= 0 && x < TILE && y >= 0 && y < TILE;
                // Own pixels come from the sheet; the ring repeats the PNG's own edge pixel.
                const uint8_t* want = own ? sheet_pixel(cx + x, cy + y)
                                          : png.at(left + std::min(std::max(x, 0), TILE - 1),
                                                   top + std::min(std::max(y, 0), TILE - 1));
                if (memcmp(png.at(left + x, top + y), want, 4) != 0 && wrong++ < 5)
                    ADD_FAILURE() << "tile " << i << (own ? " own" : " ring") << " pixel " << x << "," << y;
            }
    }
    const uint8_t clear[4] = {0, 0, 0, 0};
    for (int y = 0; y < png.h; y++)
        for (int x = 0; x < png.w; x++)
            if (!covered[(size_t)y * png.w + x] && memcmp(png.at(x, y), clear, 4) != 0 && wrong++ < 5)
                ADD_FAILURE() << "margin or spacing pixel " << x << "," << y << " is not transparent";
    EXPECT_EQ(wrong, 0);
}

// What a metadata file says, read by Python's standard library: the TSX with xml.etree, the
// JSON with json, the Godot .tres with a few regular expressions over its text format. The
// fields come out under the same names for all three (a Godot resource names no image size,
// so those are -1 there); a file a parser refuses fails the test.
std::map<std::string, std::string> described(const std::string& kind, const std::string& path) {
    static const char* const script = R"PY(
import json, re, sys
import xml.etree.ElementTree as ET
kind, path = sys.argv[1], sys.argv[2]
out = {}
if kind == 'tsx':
    root = ET.parse(path).getroot()
    assert root.tag == 'tileset'
    image = root.find('image')
    a = root.attrib
    out = dict(tilewidth=a['tilewidth'], tileheight=a['tileheight'], margin_x=a['margin'], margin_y=a['margin'],
               spacing_x=a['spacing'], spacing_y=a['spacing'], tilecount=a['tilecount'], columns=a['columns'],
               image=image.attrib['source'], imagewidth=image.attrib['width'], imageheight=image.attrib['height'])
elif kind == 'tsj':
    with open(path, encoding='utf-8') as f:
        d = json.load(f)
    assert d['type'] == 'tileset'
    out = dict(tilewidth=d['tilewidth'], tileheight=d['tileheight'], margin_x=d['margin'], margin_y=d['margin'],
               spacing_x=d['spacing'], spacing_y=d['spacing'], tilecount=d['tilecount'], columns=d['columns'],
               image=d['image'], imagewidth=d['imagewidth'], imageheight=d['imageheight'])
else:
    text = open(path, encoding='utf-8').read()
    assert text.startswith('[gd_resource type="TileSet"')
    def pair(key):
        m = re.search(r'^' + key + r' = Vector2i\((-?\d+), (-?\d+)\)$', text, re.M)
        return m.group(1), m.group(2)
    atlas = text.index('[sub_resource type="TileSetAtlasSource"')
    tiles = [(int(c), int(r)) for c, r in re.findall(r'^(\d+):(\d+)/0 = 0$', text[atlas:], re.M)]
    source = re.search(r'^\[ext_resource type="Texture2D" path="res://([^"]*)"', text, re.M).group(1)
    size, margins, separation = pair('texture_region_size'), pair('margins'), pair('separation')
    # The tiles are numbered row by row from 0 with no gap: their places give the columns.
    columns = max(c for c, r in tiles) + 1
    assert tiles == [(i % columns, i // columns) for i in range(len(tiles))], tiles
    out = dict(tilewidth=size[0], tileheight=size[1], margin_x=margins[0], margin_y=margins[1],
               spacing_x=separation[0], spacing_y=separation[1], tilecount=len(tiles), columns=columns,
               image=source, imagewidth=-1, imageheight=-1)
for k, v in sorted(out.items()):
    print('%s=%s' % (k, v))
)PY";
    const std::string script_path = "read_metadata.py";  // in the test's scratch folder
    if (FILE* f = fopen(script_path.c_str(), "wb")) {
        fputs(script, f);
        fclose(f);
    }
    std::map<std::string, std::string> fields;
    FILE* pipe = popen(("python3 " + script_path + " " + kind + " '" + path + "'").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "could not run python3";
        return fields;
    }
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t eq = text.find('=');
        if (eq != std::string::npos) fields[text.substr(0, eq)] = text.substr(eq + 1);
    }
    EXPECT_EQ(pclose(pipe), 0) << "Python refused " << path;
    return fields;
}

int field(const std::map<std::string, std::string>& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? -999 : atoi(it->second.c_str());
}

// A metadata file agrees with the PNG: cutting the PNG where it says (margin, then tile size plus
// spacing per step, as Tiled and Godot cut) gives back each sheet cell, in order.
void expect_metadata_cuts(const std::string& kind, const std::string& path, const Image& png,
                             const std::vector<int>& cells) {
    SCOPED_TRACE(kind);
    const std::map<std::string, std::string> d = described(kind, path);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.at("image"), "tiles.png");
    EXPECT_EQ(field(d, "tilewidth"), TILE);
    EXPECT_EQ(field(d, "tileheight"), TILE);
    EXPECT_EQ(field(d, "tilecount"), (int)cells.size());
    if (kind != "tres") {
        EXPECT_EQ(field(d, "imagewidth"), png.w);
        EXPECT_EQ(field(d, "imageheight"), png.h);
    }
    const int columns = field(d, "columns");
    const int mx = field(d, "margin_x"), my = field(d, "margin_y");
    const int sx = field(d, "spacing_x"), sy = field(d, "spacing_y");
    ASSERT_GE(columns, 1);
    const int sheet_columns = document.sheet.width / TILE;
    for (size_t i = 0; i < cells.size(); i++) {
        const int left = mx + (int)(i % columns) * (TILE + sx), top = my + (int)(i / columns) * (TILE + sy);
        ASSERT_LE(left + TILE, png.w) << "tile " << i;
        ASSERT_LE(top + TILE, png.h) << "tile " << i;
        const int cx = cells[i] % sheet_columns * TILE, cy = cells[i] / sheet_columns * TILE;
        for (int y = 0; y < TILE; y++)
            ASSERT_EQ(memcmp(png.at(left, top + y), sheet_pixel(cx, cy + y), TILE * 4), 0)
                << "tile " << i << " row " << y << " cut where the " << kind << " says";
    }
}

std::vector<int> every_cell() {
    std::vector<int> cells;
    for (int i = 0; i < 16; i++) cells.push_back(i);
    return cells;
}

// Margin 2, spacing 1, extrusion 1, every cell, all three metadata files: the PNG pixel by pixel,
// and each metadata file cuts it back into the sheet's cells.
TEST(TilesetExport, MarginSpacingAndExtrusionInThePngAndEveryMetadataFile) {
    const std::string dir = start_program(CONFIG);
    wait_visible(memory.window, memory.area);
    ASSERT_EQ(document.tile.width, TILE);
    noise_sheet(71);
    export_through_dialogs({2, 1, 1, false, true, true, true}, dir + "/tiles.png");
    EXPECT_EQ(message_dialog, nullptr) << "a failure was shown";
    const Image png = read_png(dir + "/tiles.png");
    ASSERT_FALSE(png.px.empty());
    expect_laid_out(png, every_cell(), 4, 2, 1, 1);
    for (const char* kind : {"tsx", "tsj", "tres"}) {
        expect_metadata_cuts(kind, dir + "/tiles." + kind, png, every_cell());
        // The engines' margin and spacing include the extruded ring on each side.
        const std::map<std::string, std::string> d = described(kind, dir + "/tiles." + kind);
        EXPECT_EQ(field(d, "margin_x"), 2 + 1) << kind;
        EXPECT_EQ(field(d, "spacing_x"), 1 + 2 * 1) << kind;
        EXPECT_EQ(field(d, "columns"), 4) << kind;
    }
    EXPECT_EQ(document.modified, 1) << "an export is no save of the sheet";
}

// "Only cells unlike the background": the painted cells, in order, on the white sheet; the
// last row is short and its empty places transparent.
TEST(TilesetExport, OnlyTheCellsUnlikeTheBackground) {
    const std::string dir = start_program(CONFIG);
    wait_visible(memory.window, memory.area);
    ASSERT_EQ(memcmp(shared.background, "\xff\xff\xff\xff", 4), 0);
    Canvas* sheet = DOCUMENT_SHEET();
    const std::vector<int> painted = {1, 6, 11, 12};
    for (const int cell : painted)
        for (int y = 0; y < TILE; y++)
            fill_noise(sheet->data + ((size_t)(cell / 4 * TILE + y) * sheet->width + cell % 4 * TILE) * 4, TILE * 4,
                       (uint32_t)(cell * 100 + y));
    // One pixel of cell 9 differs in its alpha alone: a cell unlike the background too.
    sheet->data[((size_t)(2 * TILE + 5) * sheet->width + 1 * TILE + 7) * 4 + 3] = 254;
    MEMORY_REFRESH();
    export_through_dialogs({0, 2, 2, true, true, false, false}, dir + "/tiles.png");
    const Image png = read_png(dir + "/tiles.png");
    ASSERT_FALSE(png.px.empty());
    const std::vector<int> kept = {1, 6, 9, 11, 12};
    expect_laid_out(png, kept, 4, 0, 2, 2);
    expect_metadata_cuts("tsx", dir + "/tiles.tsx", png, kept);
    EXPECT_TRUE(read_file(dir + "/tiles.tsj").empty()) << "a metadata file not chosen was written";
    EXPECT_TRUE(read_file(dir + "/tiles.tres").empty()) << "a metadata file not chosen was written";
}

// The files there already are named in one Replace question, the PNG first. Cancel leaves each
// byte for byte; Replace writes them all; a new name is written without a question.
TEST(TilesetExport, TheReplaceQuestionCoversEveryFile) {
    const std::string dir = start_program(CONFIG);
    wait_visible(memory.window, memory.area);
    noise_sheet(72);
    const std::string png = dir + "/tiles.png", tsx = dir + "/tiles.tsx";
    std::vector<uint8_t> old(5 * 5 * 4);
    fill_noise(old.data(), old.size(), 9);
    ASSERT_EQ(PNG_SAVE(png.c_str(), 5, 5, old.data()), 1);
    const std::string png_bytes = read_file(png);
    if (FILE* f = fopen(tsx.c_str(), "wb")) {
        fputs("<tileset/>\n", f);
        fclose(f);
    }
    const Fields fields = {2, 1, 1, false, true, true, false};
    for (const int answer : {ANSWER_CANCEL, ANSWER_FIRST}) {
        SCOPED_TRACE(answer == ANSWER_CANCEL ? "Cancel" : "Replace");
        export_through_dialogs(fields, png);
        EXPECT_EQ(question_text(),
                  "A file named \"tiles.png\" already exists. Replace it?\n\nThe export also replaces \"tiles.tsx\".");
        ASSERT_TRUE(answer_question(answer));
        if (answer == ANSWER_CANCEL) {
            EXPECT_EQ(read_file(png), png_bytes);
            EXPECT_EQ(read_file(tsx), "<tileset/>\n");
            EXPECT_TRUE(read_file(dir + "/tiles.tsj").empty()) << "Cancel wrote the JSON metadata file";
        } else {
            const Image written = read_png(png);
            expect_laid_out(written, every_cell(), 4, 2, 1, 1);
            expect_metadata_cuts("tsx", tsx, written, every_cell());
            expect_metadata_cuts("tsj", dir + "/tiles.tsj", written, every_cell());
        }
    }
    export_through_dialogs(fields, dir + "/new.png");
    EXPECT_EQ(question_dialog, nullptr) << "asked about a name that is free";
    EXPECT_FALSE(read_png(dir + "/new.png").px.empty());
    EXPECT_FALSE(read_file(dir + "/new.tsx").empty());
}

struct FailureCase {
    const char* name;
    int tile_w;             // typed into the dialog
    const char* png;        // the name given, in the scratch folder ("" names the folder alone)
    const char* kept;       // a file there before, which the export would replace
    const char* folder;     // a folder made there before, or null
    bool asks;              // the Replace question comes, and is answered Replace
    const char* message;    // the line, %s the scratch folder
};

// The names in the folder, each with its bytes ("<folder>" for a folder).
std::map<std::string, std::string> folder_contents(const std::string& dir) {
    std::map<std::string, std::string> contents;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            const std::string path = dir + "/" + name;
            contents[name] = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? "<folder>" : read_file(path);
        }
        closedir(d);
    }
    return contents;
}

void PrintTo(const FailureCase& k, std::ostream* os) { *os << k.name; }

// A failure is one line on stderr and the same line in a message over the window; the files
// there keep their bytes and no file appears.
class TilesetExportFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TilesetExportFailure, IsShownAndLeavesTheFilesThere) {
    const FailureCase& k = GetParam();
    const std::string dir = start_program(CONFIG);
    wait_visible(memory.window, memory.area);
    noise_sheet(73);
    if (FILE* f = fopen((dir + "/" + k.kept).c_str(), "wb")) {
        fputs("kept\n", f);
        fclose(f);
    }
    if (k.folder) {
        ASSERT_EQ(mkdir((dir + "/" + k.folder).c_str(), 0755), 0);
    }
    const std::map<std::string, std::string> before = folder_contents(dir);
    open_by_key();
    type_number(tileset_dialog.tile_w, k.tile_w);
    set_button(tileset_dialog.tsx, true);
    x_click(tileset_dialog.export_button);
    ASSERT_TRUE(pump_until([] { return mapped(MEMORY_TILESET_FILE_DIALOG()); }));
    GtkFileSelection* files = GTK_FILE_SELECTION(MEMORY_TILESET_FILE_DIALOG());
    gtk_file_selection_set_filename(files, (dir + "/" + k.png).c_str());
    testing::internal::CaptureStderr();
    x_click(files->ok_button);
    // Even after Replace, a refused export leaves the metadata file there as it was.
    if (k.asks) {
        ASSERT_TRUE(answer_question(ANSWER_FIRST));
    }
    const std::string shown = answer_message();
    const std::string err = testing::internal::GetCapturedStderr();
    char line[512];
    snprintf(line, sizeof line, k.message, dir.c_str());
    EXPECT_EQ(err, std::string(line) + "\n");
    EXPECT_EQ(shown, line);
    EXPECT_EQ(folder_contents(dir), before) << "a file there changed or a new one appeared";
    EXPECT_TRUE(read_file(dir + ".tsx").empty()) << "a metadata file was written beside the folder";
    EXPECT_EQ(read_file(dir + "/" + k.kept), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, TilesetExportFailure,
    ::testing::Values(FailureCase{"TileLargerThanTheSheet", 256, "tiles.png", "tiles.tsx", nullptr, true,
                                  "TILESET_EXPORT: No 256x32 tile fits in the 128x128 sheet."},
                      FailureCase{"MetadataFileNamedLikeAFolder", 32, "tiles.png", "tiles.png", "tiles.tsx", true,
                                  "TILESET_EXPORT: Could not open file \"%s/tiles.tsx\" for writing."},
                      FailureCase{"NoFileNamed", 32, "", "tiles.tsx", nullptr, false,
                                  "TILESET_EXPORT: \"%s\" is a folder; no file name given."}),
    [](const auto& info) { return std::string(info.param.name); });

// The item sits after the save items, the existing ones keep their order, and clicking the
// menu bar and then the item opens the dialog.
TEST(TilesetExport, TheMenuItemAfterTheSaveItemsOpensTheDialog) {
    start_program(CONFIG);
    wait_visible(memory.window, memory.area);
    GtkWidget* menu = gtk_item_factory_get_widget(memory.item_factory, "/File");
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* c = children; c; c = c->next) {
        GtkWidget* child = GTK_BIN(c->data)->child;
        labels.push_back(child && GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "-");
    }
    g_list_free(children);
    EXPECT_EQ(labels, (std::vector<std::string>{"New", "-", "Open", "Save", "Save As", "Revert", "-",
                                                "Export Tile Set...", "-", "Quit"}));

    GtkWidget* file_item = gtk_item_factory_get_item(memory.item_factory, "/File");
    x_click(file_item);
    ASSERT_TRUE(pump_until([&] { return mapped(menu); })) << "the File menu did not open";
    GtkWidget* export_item = gtk_item_factory_get_item(memory.item_factory, "/File/Export Tile Set...");
    ASSERT_TRUE(pump_until([&] { return export_item->allocation.height > 1; }));
    x_click(export_item);
    ASSERT_TRUE(pump_until([] { return mapped(tileset_dialog.dialog); })) << "the item opened no dialog";
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(tileset_dialog.dialog)), "Export Tile Set");
    // Cancel closes it and nothing is asked for a file.
    x_click(tileset_dialog.cancel_button);
    EXPECT_TRUE(pump_until([] { return !mapped(tileset_dialog.dialog); }));
    EXPECT_FALSE(mapped(MEMORY_TILESET_FILE_DIALOG()));
}

// A 256 x 128 file opened into the 256 x 256 sheet gives its own 8 x 4 cells, not the empty
// rows below it; once painted below, the whole sheet is cut.
TEST(TilesetExport, AFileOfItsOwnSizeGivesItsOwnCells) {
    const std::string dir = start_program(CONFIG);
    wait_visible(memory.window, memory.area);
    std::vector<uint8_t> image(256 * 128 * 4);
    fill_noise(image.data(), image.size(), 5);
    const std::string set = dir + "/set.png";
    ASSERT_EQ(PNG_SAVE(set.c_str(), 256, 128, image.data()), 1);
    ASSERT_EQ(APP_OPEN_FILE(set.c_str()), 1);
    ASSERT_EQ(document.sheet.height, 256);
    export_through_dialogs({0, 0, 0, false, false, false, false}, dir + "/cut.png");
    Image png = read_png(dir + "/cut.png");
    EXPECT_EQ(png.w, 256);
    EXPECT_EQ(png.h, 128);
    EXPECT_EQ(png.px, image);

    DOCUMENT_SHEET()->data[((size_t)200 * 256 + 10) * 4] ^= 0xFF;  // below the file's rows
    export_through_dialogs({0, 0, 0, false, false, false, false}, dir + "/whole.png");
    png = read_png(dir + "/whole.png");
    EXPECT_EQ(png.w, 256);
    EXPECT_EQ(png.h, 256);
}

}  // namespace
