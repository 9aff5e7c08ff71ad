// A user's files through real input: a file is saved back at its own size, an undone Open
// takes its file back with it, Redo brings back what Undo took wherever the tile went, and
// no Save As or Export replaces a file without asking.
// gtest (through the support headers) before Xlib, whose macros clash with its names.
#include "gui/editor_tools_support.h"

#include <gdk/gdkkeysyms.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dialogs.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "editor/editor_state.h"
#include "formats/png.h"
#include "memory/memory_state.h"
#include "support/noise.h"
#include "support/png_pixels.h"
#include "tiled/tiled_state.h"

namespace {

// The sheet at zoom 1, so that the Memory window's view points are sheet pixels.
const char* const SHEET_AT_ZOOM_1 = "MemoryZoom 1\nMemoryWindowSize 400 400\nMemorySnapToGrid 1\n";

Display* x_display() { return GDK_WINDOW_XDISPLAY(memory.window->window); }

// A press and release of the first button on sheet pixel (x, y) of the Memory window.
void memory_click(int x, int y) {
    gint ox = 0, oy = 0;
    view_origin(memory.area, &ox, &oy);
    XTestFakeMotionEvent(x_display(), -1, ox + x, oy + y, 0);
    XTestFakeButtonEvent(x_display(), 1, True, 0);
    XTestFakeButtonEvent(x_display(), 1, False, 0);
    XSync(x_display(), False);
    drain();
}

// A key with Control, pressed and released on a window through the X server.
void control_key(GtkWidget* window, guint keyval) {
    gdk_test_simulate_key(window->window, -1, -1, keyval, GDK_CONTROL_MASK, GDK_KEY_PRESS);
    gdk_test_simulate_key(window->window, -1, -1, keyval, GDK_CONTROL_MASK, GDK_KEY_RELEASE);
    drain();
}

// Text typed into a dialog through the X server, a key per character.
void type_into(GtkWidget* dialog, const char* text) {
    for (const char* c = text; *c; c++) {
        const guint k = gdk_unicode_to_keyval((guint32)*c);
        gdk_test_simulate_key(dialog->window, -1, -1, k, (GdkModifierType)0, GDK_KEY_PRESS);
        gdk_test_simulate_key(dialog->window, -1, -1, k, (GdkModifierType)0, GDK_KEY_RELEASE);
    }
    drain();
}

std::vector<uint8_t> noise_png(const std::string& path, int w, int h, uint32_t seed) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    fill_noise(px.data(), px.size(), seed);
    EXPECT_EQ(PNG_SAVE(path.c_str(), w, h, px.data()), 1);
    return px;
}

std::vector<uint8_t> sheet_pixels() {
    const Canvas& s = document.sheet;
    return {s.data, s.data + (size_t)s.width * s.height * 4};
}

uint8_t* sheet_at(int x, int y) { return document.sheet.data + ((size_t)y * document.sheet.width + x) * 4; }

std::string memory_title() { return gtk_window_get_title(GTK_WINDOW(memory.window)); }

bool mapped(GtkWidget* dialog) { return dialog && GTK_WIDGET_MAPPED(dialog); }

// Names the file in a file dialog on screen and presses its OK button.
void choose_file(GtkWidget* dialog, const std::string& path) {
    ASSERT_TRUE(pump_until([&] { return mapped(dialog); }));
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(dialog)->ok_button));
    drain();
}

// The sheet opened from a file as `pavimo FILE` opens it, then the Pen chosen in the Editor.
void open_and_take_the_pen(const std::string& path) {
    ASSERT_EQ(APP_OPEN_FILE(path.c_str()), 1);
    wait_visible(memory.window, memory.area);
    choose_tool("/Tools/Pen");
}

// ---- A file keeps its own size

// A 256 x 128 tile set: a dot in one tile, Ctrl+S, and the file is the user's file with that
// one pixel changed. Painted below the file's rows, Save asks which size to write.
TEST(UserFiles, ANonSquareTileSetIsSavedBackAtItsOwnSize) {
    const std::string dir = start_editor(SHEET_AT_ZOOM_1);
    const std::string path = dir + "/set.png";
    const std::vector<uint8_t> image = noise_png(path, 256, 128, 61);
    open_and_take_the_pen(path);
    ASSERT_EQ(document.sheet.height, 256);
    click(3, 4);  // tile 0's pixel (3, 4): sheet pixel (3, 4)
    ASSERT_EQ(document.modified, 1);
    control_key(memory.window, GDK_s);
    EXPECT_FALSE(mapped(memory.save_dialog)) << "a PNG that fits is saved directly";
    EXPECT_EQ(question_dialog, nullptr);
    EXPECT_EQ(document.modified, 0);
    std::vector<uint8_t> expected = image;
    memcpy(&expected[(4 * 256 + 3) * 4], shared.foreground, 4);
    int w = 0, h = 0;
    EXPECT_EQ(png_pixels(path, &w, &h), expected) << "every other pixel as it was, alpha too";
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);

    // A dot below the file's rows: Save names both sizes; Cancel writes nothing.
    memory_click(8, 136);  // the tile at (0, 128)
    ASSERT_EQ(document.tile.y, 128);
    click(5, 5);
    control_key(memory.window, GDK_s);
    const std::string asked = question_text();
    EXPECT_NE(asked.find("256x128"), std::string::npos) << asked;
    EXPECT_NE(asked.find("256x256"), std::string::npos) << asked;
    ASSERT_TRUE(answer_question(ANSWER_CANCEL));
    EXPECT_EQ(png_pixels(path, &w, &h), expected);
    EXPECT_EQ(document.modified, 1);
    // Keep the file's size: the dot outside is not saved.
    control_key(memory.window, GDK_s);
    ASSERT_TRUE(answer_question(ANSWER_FIRST));
    EXPECT_EQ(png_pixels(path, &w, &h), expected);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(document.modified, 0);
    // The whole sheet: the file becomes 256 x 256.
    click(6, 6);
    control_key(memory.window, GDK_s);
    ASSERT_TRUE(answer_question(ANSWER_SECOND));
    EXPECT_EQ(png_pixels(path, &w, &h), sheet_pixels());
    EXPECT_EQ(h, 256);
    EXPECT_EQ(document.sheet_file.height, 256);
}

// A file larger than any sheet is cropped when opened: Save never writes over it, and the
// Replace question of Save As says what would be lost.
TEST(UserFiles, AFileLargerThanTheSheetIsNeverSavedOverUnasked) {
    const std::string dir = start_editor(SHEET_AT_ZOOM_1);
    const std::string path = dir + "/wide.png";
    noise_png(path, 2100, 16, 62);
    const std::string bytes = read_file(path);
    open_and_take_the_pen(path);
    click(1, 1);
    control_key(memory.window, GDK_s);
    ASSERT_TRUE(pump_until([] { return mapped(memory.save_dialog); }));
    EXPECT_STREQ(gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog)), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(memory.save_dialog)->ok_button));
    const std::string asked = question_text();
    EXPECT_NE(asked.find("A file named \"wide.png\" already exists. Replace it?"), std::string::npos) << asked;
    EXPECT_NE(asked.find("The file is 2100x16; the sheet holds only its top-left 2048x16"), std::string::npos)
        << asked;
    ASSERT_TRUE(answer_question(ANSWER_CANCEL));
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(document.modified, 1);
}

// ---- The file travels with its pixels

// Edit A, open B (discarding), Ctrl+Z in the Memory window: the title names A again and
// Ctrl+S writes A's pixels into A; B stays as it was.
TEST(UserFiles, AnUndoneOpenSavesTheFirstFileNotTheSecond) {
    const std::string dir = start_editor(SHEET_AT_ZOOM_1);
    const std::string a = dir + "/a.png", b = dir + "/b.png";
    noise_png(a, 64, 64, 63);
    noise_png(b, 64, 64, 64);
    const std::string b_bytes = read_file(b);
    open_and_take_the_pen(a);
    click(2, 2);
    const std::vector<uint8_t> edited_a = sheet_pixels();
    control_key(memory.window, GDK_o);
    choose_file(memory.open_dialog, b);
    ASSERT_TRUE(answer_discard(true));
    ASSERT_EQ(memory_title(), "Pavimo v2.1 | b.png | 64x64 | RGBA");
    control_key(memory.window, GDK_z);
    EXPECT_EQ(sheet_pixels(), edited_a);
    EXPECT_EQ(memory_title(), "Pavimo v2.1 | *a.png | 64x64 | RGBA");
    control_key(memory.window, GDK_s);
    int w = 0, h = 0;
    EXPECT_EQ(png_pixels(a, &w, &h), edited_a);
    EXPECT_EQ(read_file(b), b_bytes);
    // Redo brings B back with its pixels and its name.
    control_key(memory.window, GDK_y);
    EXPECT_EQ(memory_title().find("Pavimo v2.1 | *b.png |"), 0u) << memory_title();
}

// ---- Redo brings back what Undo took

// A dot in tile 0, the tile moved to tile 1 (or made smaller than the dot's place), Ctrl+Z in
// the Editor (the dot goes), Ctrl+Y: the dot is back, in the sheet and in the Editor.
struct RedoCase {
    const char* name;
    void (*change)();
};

class RedoAfterTheTileWent : public ::testing::TestWithParam<RedoCase> {};

TEST_P(RedoAfterTheTileWent, BringsBackTheDot) {
    const std::string dir = start_editor(SHEET_AT_ZOOM_1);
    noise_png(dir + "/sheet.png", 128, 128, 65);
    open_and_take_the_pen(dir + "/sheet.png");
    const std::vector<uint8_t> before = sheet_pixels();
    click(10, 11);
    const std::vector<uint8_t> dotted = sheet_pixels();
    ASSERT_NE(dotted, before);
    GetParam().change();
    ASSERT_FALSE(document.tile.x == 0 && document.tile.width == 16);
    control_key(editor.window, GDK_z);
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_EQ(document.tile.x, 0);
    control_key(editor.window, GDK_y);
    EXPECT_EQ(sheet_pixels(), dotted) << "the dot is back in the sheet";
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels());
    EXPECT_EQ(memcmp(sheet_at(10, 11), shared.foreground, 4), 0);
    control_key(editor.window, GDK_z);  // and Undo takes it again
    EXPECT_EQ(sheet_pixels(), before);
}

INSTANTIATE_TEST_SUITE_P(UserFiles, RedoAfterTheTileWent,
                         ::testing::Values(RedoCase{"TileOneChosenInTheMemoryWindow", [] { memory_click(24, 8); }},
                                           RedoCase{"TileMadeEightByEight", [] { activate_item("/Size/8x8"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Replace?

struct ReplaceCase {
    const char* name;
    void (*show)();  // opens the window's save or export dialog
    GtkWidget* (*dialog)();
    int width, height;  // what it writes
};

// Save As in the Memory window and the Editor, and Export in the Tiled View, over a file that
// exists: Cancel leaves the file as it was; Replace writes it. A new name is written unasked.
class AskBeforeReplacing : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(AskBeforeReplacing, CancelKeepsTheFileReplaceWritesIt) {
    const ReplaceCase& k = GetParam();
    const std::string dir = start_editor("TiledViewSize 3 3\n");
    const std::string path = dir + "/there.png";
    noise_png(path, 5, 5, 66);
    const std::string bytes = read_file(path);
    for (const int answer : {ANSWER_CANCEL, ANSWER_FIRST}) {
        SCOPED_TRACE(answer == ANSWER_CANCEL ? "Cancel" : "Replace");
        k.show();
        choose_file(k.dialog(), path);
        EXPECT_EQ(question_text(), "A file named \"there.png\" already exists. Replace it?");
        ASSERT_TRUE(answer_question(answer));
        int w = 0, h = 0;
        if (answer == ANSWER_CANCEL) {
            EXPECT_EQ(read_file(path), bytes);
        } else {
            EXPECT_FALSE(png_pixels(path, &w, &h).empty());
            EXPECT_EQ(w, k.width);
            EXPECT_EQ(h, k.height);
        }
    }
    k.show();
    choose_file(k.dialog(), dir + "/new.png");
    EXPECT_EQ(question_dialog, nullptr);
    EXPECT_FALSE(read_file(dir + "/new.png").empty());
}

INSTANTIATE_TEST_SUITE_P(
    UserFiles, AskBeforeReplacing,
    ::testing::Values(
        ReplaceCase{"SheetSaveAs",
                    [] {
                        gtk_menu_item_activate(
                            GTK_MENU_ITEM(gtk_item_factory_get_widget(memory.item_factory, "/File/Save As")));
                    },
                    [] { return memory.save_dialog; }, 128, 128},
        ReplaceCase{"TileSaveAs", [] { activate_item("/File/Save As"); }, [] { return editor.save_dialog; }, 16, 16},
        ReplaceCase{"TiledExport", [] { control_key(tiled.window, GDK_e); }, [] { return tiled.export_dialog; },
                    16 * 3, 16 * 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A second Export starts with the first one's name selected: typing a name replaces it.
TEST(UserFiles, ExportPrimesItsNameSelected) {
    const std::string dir = start_editor();
    control_key(tiled.window, GDK_e);
    choose_file(tiled.export_dialog, dir + "/a.png");
    ASSERT_FALSE(read_file(dir + "/a.png").empty());
    control_key(tiled.window, GDK_e);
    ASSERT_TRUE(pump_until([] { return mapped(tiled.export_dialog); }));
    type_into(tiled.export_dialog, "b.png");
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(tiled.export_dialog)->ok_button));
    drain();
    EXPECT_FALSE(read_file(dir + "/b.png").empty());
    EXPECT_TRUE(read_file(dir + "/a.pngb.png").empty());
}

}  // namespace
