// The Palette window's palette, worked through the real program: palette files opened through
// the /Palette/Open... dialog (its key through the X server) in each format, the strip read
// back from the screen, clicks on its swatches through XTEST setting the paint colours, From
// Tile on a constructed tile, Save As and Open again, files that are not palettes, and the
// remembered file in pavimo.conf at the next start.
#include <gtest/gtest.h>

#include "gui/gui_support.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkkeysyms.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/settings.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "formats/palette_file.h"
#include "palette/palette.h"
#include "palette/palette_state.h"
#include "palette/palette_strip.h"
#include "palette/palette_swatch.h"
#include "support/scratch_dir.h"

namespace {

using Quad = std::array<int, 4>;  // R, G, B, A

// The other windows out of the Palette's way, and the Palette where nothing covers it.
const std::string PLACES =
    "MemoryWindowOrigin 0 0\nEditorWindowOrigin 700 0\nTiledViewWindow 0\nPaletteWindowOrigin 600 420\n";

Quad bytes(const uint8_t* c) { return {c[0], c[1], c[2], c[3]}; }

// The palette the window holds now.
std::vector<Quad> shown_palette() {
    std::vector<Quad> out;
    for (int i = 0; i < PALETTE_COLOUR_COUNT(); i++) out.push_back(bytes(PALETTE_COLOUR(i)));
    return out;
}

// n distinct opaque colours.
std::vector<Quad> distinct_colours(int n) {
    std::vector<Quad> out;
    for (int i = 0; i < n; i++) out.push_back({(i * 37 + 11) & 255, (i * 91 + 7) & 255, (i * 53 + 200) & 255, 255});
    return out;
}

bool write_text(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

std::string gimp_text(const std::string& name, const std::vector<Quad>& colours) {
    std::string text = "GIMP Palette\nName: " + name + "\nColumns: 8\n#\n";
    char line[64];
    for (const Quad& c : colours) {
        snprintf(line, sizeof line, "%3d %3d %3d\tcolour\n", c[0], c[1], c[2]);
        text += line;
    }
    return text;
}

// Starts the program with the palette shown (config added to the places) and waits until
// the server shows its strip.
std::string start(const std::string& config = "") {
    const std::string dir = start_program((PLACES + config).c_str());
    wait_visible(palette.window, palette.strip);
    return dir;
}

// A key with modifiers, pressed and released on a window through the X server.
void key(GtkWidget* window, guint keyval, GdkModifierType mods) {
    gdk_test_simulate_key(window->window, -1, -1, keyval, mods, GDK_KEY_PRESS);
    gdk_test_simulate_key(window->window, -1, -1, keyval, mods, GDK_KEY_RELEASE);
    drain();
}

// Names path in a file dialog once it is on screen, and presses its OK button.
void choose_file(GtkWidget* dialog, const std::string& path) {
    ASSERT_TRUE(pump_until([&] { return dialog && GTK_WIDGET_MAPPED(dialog); })) << "no file dialog";
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(dialog)->ok_button));
    drain();
}

// Ctrl+O in the Palette window, then path in its open dialog.
void open_palette(const std::string& path) {
    key(palette.window, GDK_o, GDK_CONTROL_MASK);
    choose_file(palette.open_dialog, path);
}

// Shift+Ctrl+S in the Palette window, then path in its save dialog.
void save_palette_as(const std::string& path) {
    key(palette.window, GDK_S, (GdkModifierType)(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
    choose_file(palette.save_dialog, path);
}

std::string label_text() { return gtk_label_get_text(GTK_LABEL(palette.strip_label)); }

// The strip as the X server shows it, RGB, once its size is the palette's.
std::vector<uint8_t> strip_screen() {
    const int height = STRIP_HEIGHT(PALETTE_COLOUR_COUNT());
    pump_until([&] { return palette.strip->allocation.height == height; }, 2000);
    drain();
    return read_screen(palette.strip, STRIP_WIDTH, height);
}

Quad pixel(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const uint8_t* p = &rgb[((size_t)y * width + x) * 3];
    return {p[0], p[1], p[2], 255};
}

// A point inside swatch i's first (light) checker square: a cell's swatch starts one pixel in.
int swatch_x(int i) { return (i % STRIP_COLUMNS) * STRIP_CELL + 1 + 2; }
int swatch_y(int i) { return (i / STRIP_COLUMNS) * STRIP_CELL + 1 + 2; }

// The colour over the light checker square by its alpha, worked out by hand.
Quad over_light(const Quad& c) {
    Quad out = {0, 0, 0, 255};
    for (int i = 0; i < 3; i++) out[i] = (c[i] * c[3] + 204 * (255 - c[3]) + 127) / 255;
    return out;
}

// The window's background, which the strip's margins and empty cells show.
Quad gap_colour() {
    const GdkColor& bg = palette.strip->style->bg[GTK_STATE_NORMAL];
    return {bg.red >> 8, bg.green >> 8, bg.blue >> 8, 255};
}

// Every colour of the palette is on the screen in its own swatch, the cells after the last
// one are empty, and the margins show the window's background.
void expect_strip_shows(const std::vector<Quad>& colours) {
    const std::vector<uint8_t> s = strip_screen();
    ASSERT_EQ(s.size(), (size_t)STRIP_WIDTH * STRIP_HEIGHT((int)colours.size()) * 3);
    for (size_t i = 0; i < colours.size(); i++) {
        EXPECT_EQ(pixel(s, STRIP_WIDTH, swatch_x((int)i), swatch_y((int)i)), over_light(colours[i])) << "swatch " << i;
        // The swatch's far corner, and the margin beside it.
        const int x1 = (int)(i % STRIP_COLUMNS) * STRIP_CELL + STRIP_CELL - 2, y1 = (int)(i / STRIP_COLUMNS) * STRIP_CELL + STRIP_CELL - 2;
        if (colours[i][3] == 255) {
            EXPECT_EQ(pixel(s, STRIP_WIDTH, x1, y1), colours[i]) << "swatch " << i;
        }
        EXPECT_EQ(pixel(s, STRIP_WIDTH, x1 + 1, y1), gap_colour()) << "margin of swatch " << i;
    }
    const int rows_end = STRIP_HEIGHT((int)colours.size()) / STRIP_CELL * STRIP_COLUMNS;
    if ((int)colours.size() < rows_end) {
        EXPECT_EQ(pixel(s, STRIP_WIDTH, swatch_x((int)colours.size()), swatch_y((int)colours.size())), gap_colour())
            << "the cell after the last colour is empty";
    }
}

// A real click with button at point (x, y) of a widget with a window of its own, through XTEST.
void click_at(GtkWidget* w, int x, int y, int button) {
    Display* d = GDK_WINDOW_XDISPLAY(w->window);
    gint ox = 0, oy = 0;
    gdk_window_get_origin(w->window, &ox, &oy);
    XTestFakeMotionEvent(d, -1, ox + x, oy + y, 0);
    XSync(d, False);
    drain();
    XTestFakeButtonEvent(d, button, True, 0);
    XSync(d, False);
    drain();
    XTestFakeButtonEvent(d, button, False, 0);
    XSync(d, False);
    drain();
}

// What the stderr of a step held.
template <typename Step>
std::string stderr_of(Step step) {
    testing::internal::CaptureStderr();
    step();
    drain();
    return testing::internal::GetCapturedStderr();
}

std::string conf_line(const std::string& dir) {
    const std::string conf = read_file(dir + "/pavimo.conf");
    const size_t at = conf.find("\nPaletteWindowFile ");
    if (at == std::string::npos) return "<none>";
    return conf.substr(at + 1, conf.find('\n', at + 1) - at - 1);
}

// ---- Each format, opened through the dialog

struct FormatCase {
    const char* name;
    const char* file;
    std::string text;
    std::string palette_name;
    std::vector<Quad> colours;
};

void PrintTo(const FormatCase& k, std::ostream* os) { *os << k.name; }

std::vector<FormatCase> format_cases() {
    std::vector<FormatCase> cases;
    // GIMP: 40 colours, so that the strip wraps onto a second row.
    const std::vector<Quad> forty = distinct_colours(40);
    cases.push_back({"Gimp", "forty.gpl", gimp_text("Forty", forty), "Forty", forty});
    // JASC, as Paint Shop Pro writes it: CRLF line ends.
    const std::vector<Quad> five = distinct_colours(5);
    std::string jasc = "JASC-PAL\r\n0100\r\n5\r\n";
    for (const Quad& c : five) jasc += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\r\n";
    cases.push_back({"Jasc", "five.pal", jasc, "five", five});
    // Paint.NET: AARRGGBB, one colour half transparent.
    cases.push_back({"PaintNet", "alpha.txt", "; paint.net Palette File\n; Colors: 3\nFFFF0000\n8000FF00\nFF1020F0\n",
                     "alpha", {{255, 0, 0, 255}, {0, 255, 0, 128}, {16, 32, 240, 255}}});
    // Plain hex, either case.
    cases.push_back({"Hex", "pico.hex", "000000\n1d2b53\n7E2553\nfff1e8\n", "pico",
                     {{0, 0, 0, 255}, {29, 43, 83, 255}, {126, 37, 83, 255}, {255, 241, 232, 255}}});
    return cases;
}

class PaletteFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(PaletteFormats, OpenedThroughTheDialogTheStripShowsItsColoursAndTheFileIsRemembered) {
    const FormatCase& k = GetParam();
    const std::string dir = start();
    EXPECT_EQ(PALETTE_COLOUR_COUNT(), 0);
    EXPECT_EQ(label_text(), "No palette");
    const std::string path = dir + "/" + k.file;
    ASSERT_TRUE(write_text(path, k.text));

    const std::string err = stderr_of([&] { open_palette(path); });
    EXPECT_EQ(err, "");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(palette.open_dialog));
    EXPECT_EQ(shown_palette(), k.colours);
    EXPECT_EQ(label_text(), k.palette_name + ": " + std::to_string(k.colours.size()) + " colours");
    expect_strip_shows(k.colours);
    EXPECT_EQ(palette.strip->allocation.width, STRIP_WIDTH);
    EXPECT_EQ(palette.strip->allocation.height, STRIP_HEIGHT((int)k.colours.size()));

    // The file is the one remembered: written at quit.
    ASSERT_EQ(SETTINGS_SAVE(), 1);
    EXPECT_EQ(conf_line(dir), "PaletteWindowFile \"" + path + "\"");
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteFormats, testing::ValuesIn(format_cases()),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// ---- The strip sets the paint colours

Quad widget_current() {
    GdkColor c;
    GtkColorSelection* selection = GTK_COLOR_SELECTION(palette.colour_selection);
    gtk_color_selection_get_current_color(selection, &c);
    return {c.red >> 8, c.green >> 8, c.blue >> 8, gtk_color_selection_get_current_alpha(selection) >> 8};
}

// The paint colours' swatches as the server shows them: each one's colour at its first checker square.
Quad paint_swatch_on_screen(int which) {
    const std::vector<uint8_t> s = read_screen(palette.swatches, SWATCHES_WIDTH, SWATCHES_HEIGHT);
    return pixel(s, SWATCHES_WIDTH, which ? SWATCH_WIDTH + SWATCH_GAP + 3 : 3, 3);
}

TEST(PaletteStrip, AClickSetsTheForegroundAndARightClickTheBackground) {
    const std::string dir = start();
    const std::vector<Quad> colours = {{200, 10, 20, 255}, {30, 180, 40, 255}, {50, 60, 250, 255}};
    ASSERT_TRUE(write_text(dir + "/three.gpl", gimp_text("Three", colours)));
    open_palette(dir + "/three.gpl");
    ASSERT_EQ(shown_palette(), colours);
    wait_visible(palette.window, palette.strip);
    const Quad white = {255, 255, 255, 255};

    // Button 1 on the second swatch (on its margin, which belongs to it): the foreground,
    // which the widget edits and shows; the swatch of the foreground follows on the screen.
    click_at(palette.strip, STRIP_CELL + 0, 5, 1);
    ASSERT_TRUE(pump_until([&] { return bytes(shared.foreground) == colours[1]; }, 2000));
    EXPECT_EQ(bytes(shared.background), white);
    EXPECT_EQ(widget_current(), colours[1]);
    EXPECT_TRUE(pump_until([&] { return paint_swatch_on_screen(0) == colours[1]; }, 2000));

    // Button 3 on the third: the background; the widget goes on showing the foreground.
    click_at(palette.strip, 2 * STRIP_CELL + 8, 8, 3);
    ASSERT_TRUE(pump_until([&] { return bytes(shared.background) == colours[2]; }, 2000));
    EXPECT_EQ(bytes(shared.foreground), colours[1]);
    EXPECT_EQ(widget_current(), colours[1]);
    EXPECT_TRUE(pump_until([&] { return paint_swatch_on_screen(1) == colours[2]; }, 2000));

    // While the widget edits the background, button 1 still sets the foreground only.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(palette.background_radio), TRUE);
    click_at(palette.strip, 8, 8, 1);
    ASSERT_TRUE(pump_until([&] { return bytes(shared.foreground) == colours[0]; }, 2000));
    EXPECT_EQ(bytes(shared.background), colours[2]);
    EXPECT_EQ(widget_current(), colours[2]);

    // An empty cell, and button 2, change nothing.
    click_at(palette.strip, 3 * STRIP_CELL + 8, 8, 1);
    click_at(palette.strip, 3 * STRIP_CELL + 8, 8, 3);
    click_at(palette.strip, 8, 8, 2);
    drain();
    EXPECT_EQ(bytes(shared.foreground), colours[0]);
    EXPECT_EQ(bytes(shared.background), colours[2]);
}

// ---- From Tile

// Fills the tile with colours in runs: each (colour, count) in turn, row by row.
void fill_tile(const std::vector<std::pair<Quad, int>>& runs) {
    Canvas& tile = *DOCUMENT_TILE();
    size_t at = 0;
    for (const auto& run : runs)
        for (int n = 0; n < run.second; n++, at++)
            for (int c = 0; c < 4; c++) tile.data[at * 4 + c] = (uint8_t)run.first[c];
    ASSERT_EQ(at, (size_t)tile.width * tile.height) << "the runs fill the tile";
}

TEST(PaletteFromTile, TheTilesColoursMostFrequentFirst) {
    const std::string dir = start();
    ASSERT_EQ(document.tile.width * document.tile.height, 256);
    // First seen in the order D, C, B, A; A most frequent; B and C as frequent, C seen first.
    const Quad a = {10, 20, 30, 255}, b = {40, 50, 60, 255}, c = {70, 80, 90, 255}, d = {250, 0, 0, 100};
    fill_tile({{d, 20}, {c, 60}, {a, 50}, {b, 60}, {a, 66}});
    key(palette.window, GDK_t, GDK_CONTROL_MASK);
    const std::vector<Quad> expected = {a, c, b, d};
    EXPECT_EQ(shown_palette(), expected);
    EXPECT_EQ(label_text(), "Tile: 4 colours");
    expect_strip_shows(expected);
    // The tile is left as it was, and no file is remembered for a palette from no file.
    EXPECT_EQ(bytes(document.tile.data), d);
    EXPECT_EQ(bytes(document.tile.data + 255 * 4), a);
    ASSERT_EQ(SETTINGS_SAVE(), 1);
    EXPECT_EQ(conf_line(dir), "PaletteWindowFile \"\"");
}

TEST(PaletteFromTile, OneColourTileGivesOneColour) {
    start();
    fill_tile({{{1, 2, 3, 0}, 256}});
    key(palette.window, GDK_t, GDK_CONTROL_MASK);
    EXPECT_EQ(shown_palette(), (std::vector<Quad>{{1, 2, 3, 0}}));
    EXPECT_EQ(label_text(), "Tile: 1 colour");
    expect_strip_shows({{1, 2, 3, 0}});
}

// ---- Save As, then Open

TEST(PaletteSaveAs, SavedThenOpenedGivesTheSamePalette) {
    const std::string dir = start();
    const Quad a = {1, 2, 3, 255}, b = {200, 100, 0, 255}, c = {9, 250, 9, 255};
    fill_tile({{b, 100}, {a, 120}, {c, 36}});
    key(palette.window, GDK_t, GDK_CONTROL_MASK);
    const std::vector<Quad> taken = {a, b, c};
    ASSERT_EQ(shown_palette(), taken);

    const std::string saved = dir + "/taken.gpl";
    EXPECT_EQ(stderr_of([&] { save_palette_as(saved); }), "");
    EXPECT_EQ(question_dialog, nullptr) << "a new file is written without a question";
    struct stat st;
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    EXPECT_EQ(read_file(saved).rfind("GIMP Palette\nName: Tile\n", 0), 0u);

    // Another palette, then the saved one again.
    ASSERT_TRUE(write_text(dir + "/other.hex", "abcdef\n"));
    open_palette(dir + "/other.hex");
    ASSERT_EQ(shown_palette(), (std::vector<Quad>{{0xAB, 0xCD, 0xEF, 255}}));
    open_palette(saved);
    EXPECT_EQ(shown_palette(), taken);
    EXPECT_EQ(label_text(), "Tile: 3 colours");
    ASSERT_EQ(SETTINGS_SAVE(), 1);
    EXPECT_EQ(conf_line(dir), "PaletteWindowFile \"" + saved + "\"");
}

// Over an existing file, Save As asks first: Cancel keeps the file, Replace writes it.
TEST(PaletteSaveAs, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    const std::string dir = start();
    const std::string path = dir + "/old.gpl";
    const std::string old_text = gimp_text("Old", distinct_colours(2));
    ASSERT_TRUE(write_text(path, old_text));
    fill_tile({{{5, 6, 7, 255}, 256}});
    key(palette.window, GDK_t, GDK_CONTROL_MASK);

    save_palette_as(path);
    EXPECT_EQ(question_text(), "A file named \"old.gpl\" already exists. Replace it?");
    ASSERT_TRUE(answer_question(ANSWER_CANCEL));
    EXPECT_EQ(read_file(path), old_text);

    save_palette_as(path);
    ASSERT_NE(question_text(), "");
    ASSERT_TRUE(answer_question(ANSWER_FIRST));
    Palette back;
    ASSERT_EQ(PALETTE_READ(path.c_str(), &back), 1);
    EXPECT_EQ(back.name, "Tile");
    ASSERT_EQ(back.colours.size(), 1u);
    EXPECT_EQ(bytes(back.colours[0].data()), (Quad{5, 6, 7, 255}));
}

// A write that fails: the writer's one line, the same over the window, the old file whole
// and the remembered file as it was.
TEST(PaletteSaveAs, AFailedWriteKeepsTheRememberedFile) {
    const std::string dir = start();
    const std::string good = dir + "/good.hex";
    ASSERT_TRUE(write_text(good, "010203\n"));
    open_palette(good);
    ASSERT_EQ(PALETTE_COLOUR_COUNT(), 1);
    const std::string path = dir + "/no/such/folder/p.gpl";
    const std::string err = stderr_of([&] { save_palette_as(path); });
    EXPECT_EQ(err.rfind("PALETTE_SAVE: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(answer_message() + "\n", err);
    EXPECT_STREQ(palette.file, good.c_str());
    EXPECT_EQ(read_file(good), "010203\n");
}

// A palette without colours is not saved: one line and its message, and no file dialog.
TEST(PaletteSaveAs, AnEmptyPaletteIsRefusedAtOnce) {
    start();
    std::string err = stderr_of([] {
        key(palette.window, GDK_S, (GdkModifierType)(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
    });
    EXPECT_EQ(err, "PALETTE_SAVE: The palette has no colours to save.\n");
    EXPECT_EQ(answer_message(), "PALETTE_SAVE: The palette has no colours to save.");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(palette.save_dialog));
}

// ---- Files that are not palettes

TEST(PaletteOpen, AFileThatIsNotAPaletteChangesNothing) {
    const std::string dir = start();
    const std::vector<Quad> colours = distinct_colours(7);
    const std::string good = dir + "/good.gpl";
    ASSERT_TRUE(write_text(good, gimp_text("Good", colours)));
    open_palette(good);
    ASSERT_EQ(shown_palette(), colours);
    const std::vector<uint8_t> screen_before = strip_screen();

    ASSERT_TRUE(write_text(dir + "/image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    ASSERT_TRUE(write_text(dir + "/words.txt", "these are not colours\n"));
    ASSERT_TRUE(write_text(dir + "/headless.gpl", "255 0 0 red\n"));
    ASSERT_TRUE(write_text(dir + "/short.pal", "JASC-PAL\n0100\n3\n1 2 3\n"));
    ASSERT_EQ(mkdir((dir + "/folder.gpl").c_str(), 0700), 0);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"image.png", "is not a palette file (neither a GIMP or JASC header nor a .txt or .hex name)"},
        {"words.txt", "is not a palette file (line 1 is not a colour)"},
        {"headless.gpl", "is not a palette file (no \"GIMP Palette\" header)"},
        {"short.pal", "is not a palette file (the count is 3 but 1 colours follow)"},
        {"folder.gpl", "is not a palette file (not a regular file)"},
        {"missing.hex", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        const std::string path = dir + "/" + k.file;
        const std::string err = stderr_of([&] { open_palette(path); });
        const std::string expected = k.reason ? "PALETTE_OPEN: \"" + path + "\" " + k.reason + ".\n"
                                              : "PALETTE_OPEN: Could not open file \"" + path + "\" for reading.\n";
        EXPECT_EQ(err, expected);
        EXPECT_EQ(answer_message(), expected.substr(0, expected.size() - 1)) << "the same shown over the window";
        EXPECT_EQ(shown_palette(), colours);
        EXPECT_EQ(label_text(), "Good: 7 colours");
        EXPECT_EQ(strip_screen(), screen_before);
        EXPECT_EQ(std::string(palette.file), good);
    }
    ASSERT_EQ(SETTINGS_SAVE(), 1);
    EXPECT_EQ(conf_line(dir), "PaletteWindowFile \"" + good + "\"");
}

// A name pavimo.conf could not give back as it is (too long for its 255 characters, or with a
// double quote, which would end it) is opened but not remembered: the file named at the next
// start would be another one.
TEST(PaletteOpen, ANameTheConfigurationCannotHoldIsOpenedButNotRemembered) {
    const std::string dir = start();
    std::string deep = dir;
    while (deep.size() < 300) {
        deep += "/" + std::string(40, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    const std::string plain = dir + "/plain.hex";
    ASSERT_TRUE(write_text(plain, "aabbcc\n"));
    const struct {
        std::string path;
        const char* text;
        Quad colour;
    } cases[] = {
        {deep + "/long.hex", "102030\n", {0x10, 0x20, 0x30, 255}},
        {dir + "/say \"hi\".hex", "405060\n", {0x40, 0x50, 0x60, 255}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        open_palette(plain);
        ASSERT_EQ(std::string(palette.file), plain);
        ASSERT_TRUE(write_text(k.path, k.text));
        EXPECT_EQ(stderr_of([&] { open_palette(k.path); }), "");
        EXPECT_EQ(shown_palette(), (std::vector<Quad>{k.colour}));
        EXPECT_STREQ(palette.file, "") << "the plain file is not the one shown either";
    }
    ASSERT_EQ(SETTINGS_SAVE(), 1);
    EXPECT_EQ(conf_line(dir), "PaletteWindowFile \"\"");
}

// ---- The remembered file at the next start

TEST(PaletteRemembered, TheFileComesBackAtTheNextStart) {
    ScratchDir files("pavimo-palettes");
    const std::string path = files.file("kept.hex");
    ASSERT_TRUE(write_text(path, "102030\n405060\n"));
    std::string err = stderr_of([&] { start("PaletteWindowFile \"" + path + "\"\n"); });
    EXPECT_EQ(err, "");
    const std::vector<Quad> expected = {{0x10, 0x20, 0x30, 255}, {0x40, 0x50, 0x60, 255}};
    EXPECT_EQ(shown_palette(), expected);
    EXPECT_EQ(label_text(), "kept: 2 colours");
    expect_strip_shows(expected);
    // The open dialog starts at it.
    EXPECT_EQ(std::string(gtk_file_selection_get_filename(GTK_FILE_SELECTION(palette.open_dialog))), path);
}

// A remembered file that is no longer a readable palette: one line at the start, an empty
// strip, and nothing remembered at quit.
struct UnreadableCase {
    const char* name;
    const char* file;
    const char* text;  // null: no file there
    const char* line;  // after "PALETTE_OPEN: " and the quoted path
};

void PrintTo(const UnreadableCase& k, std::ostream* os) { *os << k.name; }

class PaletteUnreadable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(PaletteUnreadable, GivesOneLineAndAnEmptyStrip) {
    const UnreadableCase& k = GetParam();
    ScratchDir files("pavimo-palettes");
    const std::string path = files.file(k.file);
    if (k.text) {
        ASSERT_TRUE(write_text(path, k.text));
    }
    std::string dir;
    const std::string err = stderr_of([&] { dir = start("PaletteWindowFile \"" + path + "\"\n"); });
    const std::string expected = k.text ? "PALETTE_OPEN: \"" + path + "\" " + k.line + "\n"
                                        : "PALETTE_OPEN: Could not open file \"" + path + "\" for reading.\n";
    EXPECT_EQ(err, expected);
    EXPECT_EQ(PALETTE_COLOUR_COUNT(), 0);
    EXPECT_EQ(label_text(), "No palette");
    expect_strip_shows({});
    EXPECT_EQ(message_dialog, nullptr) << "nothing asked at the start";
    ASSERT_EQ(SETTINGS_SAVE(), 1);
    EXPECT_EQ(conf_line(dir), "PaletteWindowFile \"\"");
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteUnreadable,
                         testing::Values(UnreadableCase{"Gone", "gone.gpl", nullptr, nullptr},
                                         UnreadableCase{"NotAColour", "broken.gpl", "GIMP Palette\n1 2 three\n",
                                                        "is not a palette file (line 2 is not a colour)."},
                                         UnreadableCase{"Empty", "empty.hex", "",
                                                        "is not a palette file (no colours)."}),
                         [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

TEST(PaletteRemembered, AFileWithoutTheKeyStartsWithNoPalette) {
    const std::string dir = start();
    EXPECT_EQ(PALETTE_COLOUR_COUNT(), 0);
    expect_strip_shows({});
    ASSERT_EQ(SETTINGS_SAVE(), 1);
    EXPECT_EQ(conf_line(dir), "PaletteWindowFile \"\"");
}

// ---- The strip's geometry, point by point

TEST(PaletteStripGeometry, PointsToEntries) {
    const struct {
        int x, y, count, entry;
    } cases[] = {
        {0, 0, 1, 0},          {15, 15, 1, 0},        {16, 0, 1, -1},       {16, 0, 2, 1},
        {511, 0, 32, 31},      {512, 0, 256, -1},     {0, 16, 32, -1},      {0, 16, 33, 32},
        {511, 127, 256, 255},  {0, 128, 256, -1},     {-1, 0, 5, -1},       {0, -1, 5, -1},
        {40, 20, 0, -1},       {0, 0, 300, 0},        {511, 127, 300, 255}, {8, 8, -4, -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(STRIP_AT(k.x, k.y, k.count), k.entry) << k.x << "," << k.y << " of " << k.count;
    const struct {
        int count, height;
    } heights[] = {{0, 16}, {1, 16}, {32, 16}, {33, 32}, {255, 128}, {256, 128}, {1000, 128}, {-3, 16}};
    for (const auto& k : heights) EXPECT_EQ(STRIP_HEIGHT(k.count), k.height) << k.count;
}

}  // namespace
