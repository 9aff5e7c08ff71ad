// What a user is told when a file cannot be opened, through the real start-up, menus and
// dialogs: what is not a file is refused as such before any reader runs (a FIFO is never
// opened), a file no reader can read is named in one sentence while stderr keeps every
// reader's line, and a name whose bytes are not UTF-8 reaches titles and dialogs in its
// display form, with no GTK warning, while the file itself is read and written under its
// own bytes.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/dialogs.h"
#include "document/document.h"
#include "editor/editor_state.h"
#include "formats/png.h"
#include "gui/gui_support.h"
#include "memory/memory_state.h"
#include "support/noise.h"
#include "support/scratch_dir.h"

namespace {

// The other windows out of the way.
const char* const PLACES = "MemoryWindowOrigin 0 0\nEditorWindowOrigin 700 0\nTiledViewWindow 0\nPaletteWindow 0\n";

const char* const NOT_READABLE = " is not a PNG, JPEG, BMP, PCX or TGA image Pavimo can read.";

std::string memory_title() { return gtk_window_get_title(GTK_WINDOW(memory.window)); }

// A key with Control, pressed and released on a window through the X server.
void control_key(GtkWidget* window, guint keyval) {
    gdk_test_simulate_key(window->window, -1, -1, keyval, GDK_CONTROL_MASK, GDK_KEY_PRESS);
    gdk_test_simulate_key(window->window, -1, -1, keyval, GDK_CONTROL_MASK, GDK_KEY_RELEASE);
    drain();
}

// Ctrl+O on the window, then path (in the file system's bytes) named in its open dialog and OK.
void open_through_dialog(GtkWidget* window, GtkWidget* dialog, const std::string& path) {
    wait_visible(window, window == memory.window ? memory.area : editor.drawing_area);
    control_key(window, GDK_o);
    ASSERT_TRUE(pump_until([&] { return GTK_WIDGET_MAPPED(dialog); }));
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(dialog)->ok_button));
    drain();
}

enum Opener { COMMAND_LINE, MEMORY_OPEN_DIALOG, EDITOR_OPEN_DIALOG };

// Opens path as the user would through the opener; its result, where it has one.
void open_by(Opener how, const std::string& path) {
    if (how == COMMAND_LINE) APP_OPEN_FILE(path.c_str());
    else if (how == MEMORY_OPEN_DIALOG) open_through_dialog(memory.window, memory.open_dialog, path);
    else open_through_dialog(editor.window, editor.open_dialog, path);
}

std::vector<uint8_t> pixels_of(const Canvas& c) { return {c.data, c.data + (size_t)c.width * c.height * 4}; }

// What an open that fails must leave as it was.
struct Untouched {
    std::vector<uint8_t> sheet = pixels_of(document.sheet), tile = pixels_of(document.tile);
    std::string title = memory_title();
    int sheet_undo = document.sheet_undo.count, tile_undo = document.tile_undo.count;
    int modified = document.modified, sheet_named = document.sheet_file.named, tile_named = document.tile_file.named;
    void expect_same() const {
        EXPECT_EQ(pixels_of(document.sheet), sheet);
        EXPECT_EQ(pixels_of(document.tile), tile);
        EXPECT_EQ(memory_title(), title);
        EXPECT_EQ(document.sheet_undo.count, sheet_undo);
        EXPECT_EQ(document.tile_undo.count, tile_undo);
        EXPECT_EQ(document.modified, modified);
        EXPECT_EQ(document.sheet_file.named, sheet_named);
        EXPECT_EQ(document.tile_file.named, tile_named);
    }
};

// GTK's complaints about text that is not UTF-8 (or anything else it finds wrong).
void expect_no_gtk_warning(const std::string& err) {
    for (const char* warning : {"CRITICAL", "WARNING", "Invalid UTF-8"})
        EXPECT_EQ(err.find(warning), std::string::npos) << err;
}

void write_junk(const std::string& path) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU", f);
    fclose(f);
}

std::vector<uint8_t> write_png(const std::string& path, int w, int h, uint32_t seed) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    fill_noise(px.data(), px.size(), seed);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    EXPECT_EQ(PNG_SAVE(path.c_str(), w, h, px.data()), 1);
    return px;
}

// ---- What is not a file

enum Kind { FOLDER, FIFO, DEVICE };

struct NotAFileCase {
    const char* name;
    Opener how;
    Kind kind;
    const char* operation;
};
void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }
class NotAFile : public ::testing::TestWithParam<NotAFileCase> {};

// One line on stderr naming the opener and the name as given, the same line in the message
// dialog, and nothing changed. The FIFO has no writer: opening it would wait for ever.
TEST_P(NotAFile, IsRefusedInOneLineShownOnScreen) {
    const NotAFileCase& c = GetParam();
    const std::string dir = start_program(PLACES);
    const std::string path = c.kind == FOLDER ? dir + "/tiles.png" : c.kind == FIFO ? dir + "/pipe" : "/dev/null";
    const int made = c.kind == FOLDER ? mkdir(path.c_str(), 0700) : c.kind == FIFO ? mkfifo(path.c_str(), 0600) : 0;
    ASSERT_EQ(made, 0);
    const Untouched before;
    testing::internal::CaptureStderr();
    open_by(c.how, path);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = std::string(c.operation) + ": \"" + path + "\" is not a file.";
    EXPECT_EQ(err, line + "\n");
    EXPECT_EQ(answer_message(), line);
    before.expect_same();
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotAFile,
    ::testing::Values(NotAFileCase{"CommandLineFolder", COMMAND_LINE, FOLDER, "MEMORY_LOAD"},
                      NotAFileCase{"CommandLineFifo", COMMAND_LINE, FIFO, "MEMORY_LOAD"},
                      NotAFileCase{"CommandLineDevice", COMMAND_LINE, DEVICE, "MEMORY_LOAD"},
                      NotAFileCase{"MemoryOpenFolder", MEMORY_OPEN_DIALOG, FOLDER, "MEMORY_LOAD"},
                      NotAFileCase{"MemoryOpenFifo", MEMORY_OPEN_DIALOG, FIFO, "MEMORY_LOAD"},
                      NotAFileCase{"EditorOpenFolder", EDITOR_OPEN_DIALOG, FOLDER, "EDITOR_OPEN_OK"},
                      NotAFileCase{"EditorOpenFifo", EDITOR_OPEN_DIALOG, FIFO, "EDITOR_OPEN_OK"},
                      NotAFileCase{"EditorOpenDevice", EDITOR_OPEN_DIALOG, DEVICE, "EDITOR_OPEN_OK"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A file no reader can read

struct UnreadableCase {
    const char* name;
    Opener how;
    const char* file;
    int lines;       // on stderr
    bool explained;  // the dialog shows the sentence; else the one reader's line
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
class Unreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(Unreadable, TheDialogSaysWhatTheUserCanActOn) {
    const UnreadableCase& c = GetParam();
    const std::string dir = start_program(PLACES);
    write_junk(dir + "/" + c.file);
    const Untouched before;
    testing::internal::CaptureStderr();
    open_by(c.how, dir + "/" + c.file);
    const std::string err = testing::internal::GetCapturedStderr();
    // stderr keeps what every reader tried said, one line each.
    ASSERT_EQ((int)std::count(err.begin(), err.end(), '\n'), c.lines) << err;
    if (c.lines == 5) {
        size_t at = 0;
        for (const char* reader : {"PNG_LOAD: ", "JPG_LOAD: ", "BMP_LOAD: ", "PCX_LOAD: ", "TGA_LOAD: "}) {
            EXPECT_EQ(err.compare(at, strlen(reader), reader), 0) << reader << " in " << err;
            at = err.find('\n', at) + 1;
        }
    }
    const std::string shown = answer_message();
    if (c.explained) EXPECT_EQ(shown, "\"" + std::string(c.file) + "\"" + NOT_READABLE);
    else EXPECT_EQ(shown + "\n", err);
    before.expect_same();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Unreadable,
    ::testing::Values(UnreadableCase{"CommandLineNoExtension", COMMAND_LINE, "tiles", 5, true},
                      UnreadableCase{"MemoryOpenOtherExtension", MEMORY_OPEN_DIALOG, "tiles.dat", 5, true},
                      UnreadableCase{"EditorOpenOtherExtension", EDITOR_OPEN_DIALOG, "tiles.gif", 5, true},
                      UnreadableCase{"MemoryOpenKnownExtension", MEMORY_OPEN_DIALOG, "tiles.bmp", 1, false},
                      UnreadableCase{"EditorOpenKnownExtension", EDITOR_OPEN_DIALOG, "tiles.pcx", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Names that are not UTF-8

const char* const CAFE = "caf\xe9";                // Latin-1 bytes: not UTF-8
const char* const CAFE_UTF8 = "caf\xc3\xa9";       // the same name read as Latin-1
const char* const CAFE_SHOWN = "caf\xef\xbf\xbd";  // U+FFFD for the byte UTF-8 cannot read

// Named on the command line with the file system's names taken as UTF-8: the title shows
// the name with U+FFFD for the byte, the file is read and written back under its own bytes,
// and nothing on the way (title, dialogs primed with its folder, the message of a file that
// cannot be read) makes GTK complain.
TEST(FileNames, NotUtf8FromTheCommandLine) {
    const std::string dir = start_program(PLACES);
    const std::string path = dir + "/" + CAFE + ".png";
    const std::vector<uint8_t> image = write_png(path, 64, 64, 7);
    testing::internal::CaptureStderr();
    ASSERT_EQ(APP_OPEN_FILE(path.c_str()), 1);
    wait_visible(memory.window, memory.area);
    EXPECT_EQ(memory_title(), std::string("Pavimo v2.1 | ") + CAFE_SHOWN + ".png | 64x64 | RGBA");
    EXPECT_EQ(std::string(document.sheet_file.path), path);
    // Ctrl+S writes the file under its own bytes, over the one it came from.
    document.sheet.data[0] ^= 0xFF;
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    control_key(memory.window, GDK_s);
    EXPECT_EQ(document.modified, 0);
    int w, h, ch;
    uint8_t* px = nullptr;
    ASSERT_EQ(PNG_LOAD(path.c_str(), &w, &h, &ch, &px), 1);
    EXPECT_EQ(px[0], image[0] ^ 0xFF);
    free(px);
    EXPECT_EQ(read_file(dir + "/" + CAFE_SHOWN + ".png"), "");
    // Save As opens in the file's folder, the one part of its name a file selection can hold.
    gtk_menu_item_activate(GTK_MENU_ITEM(gtk_item_factory_get_widget(memory.item_factory, "/File/Save As")));
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(memory.save_dialog); }));
    EXPECT_EQ(std::string(gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog))).rfind(dir, 0), 0u);
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(memory.save_dialog)->cancel_button));
    drain();
    // A file of that name that cannot be read is named the same way in the message.
    const std::string junk = dir + "/" + CAFE + ".dat";
    write_junk(junk);
    EXPECT_EQ(APP_OPEN_FILE(junk.c_str()), 0);
    EXPECT_EQ(answer_message(), std::string("\"") + CAFE_SHOWN + ".dat\"" + NOT_READABLE);
    expect_no_gtk_warning(testing::internal::GetCapturedStderr());
}

// Folders remembered in pavimo.conf that are not UTF-8 prime the dialogs with the nearest
// folder above them that a file selection can hold, without a GTK warning at start-up.
TEST(FileNames, NotUtf8FoldersFromTheConfigurationFile) {
    ScratchDir base{"pavimo-folders"};
    const std::string folder = base.path + "/" + CAFE + "/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string config =
        std::string(PLACES) + "MemoryFilePath \"" + folder + "\"\nEditorFilePath \"" + folder + "\"\n";
    testing::internal::CaptureStderr();
    start_program(config.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    expect_no_gtk_warning(err);
    for (GtkWidget* dialog : {memory.open_dialog, memory.save_dialog, editor.open_dialog, editor.save_dialog}) {
        const std::string given = gtk_file_selection_get_filename(GTK_FILE_SELECTION(dialog));
        EXPECT_EQ(given.rfind(base.path, 0), 0u) << given;
    }
}

// With the file system's names in Latin-1 (G_FILENAME_ENCODING), the dialogs give the bytes
// of what the user picked: the title, the Replace and Save Size questions and the message
// of a file that cannot be read show the name as the user typed it, while the file is read
// and written under its bytes.
TEST(FileNames, NotUtf8ThroughTheDialogs) {
    setenv("G_FILENAME_ENCODING", "ISO-8859-1", 1);  // read at GLib's first file name conversion
    const std::string dir = start_program(PLACES);
    const std::string path = dir + "/" + CAFE + ".png";
    write_png(path, 64, 32, 9);
    testing::internal::CaptureStderr();
    open_through_dialog(memory.window, memory.open_dialog, path);
    EXPECT_EQ(memory_title(), std::string("Pavimo v2.1 | ") + CAFE_UTF8 + ".png | 64x64 | RGBA");
    EXPECT_EQ(std::string(document.sheet_file.path), path);
    // A change below the file's 32 rows: Save asks which size to write.
    document.sheet.data[(size_t)64 * 40 * 4] ^= 0xFF;
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    control_key(memory.window, GDK_s);
    EXPECT_EQ(question_text().rfind(std::string("\"") + CAFE_UTF8 + ".png\" is 64x32, and the sheet (64x64)", 0), 0u)
        << question_text();
    ASSERT_TRUE(answer_question(ANSWER_CANCEL));
    // Save As onto the file itself asks before replacing it, naming it.
    gtk_menu_item_activate(GTK_MENU_ITEM(gtk_item_factory_get_widget(memory.item_factory, "/File/Save As")));
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(memory.save_dialog); }));
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(memory.save_dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(memory.save_dialog)->ok_button));
    drain();
    EXPECT_EQ(question_text(), std::string("A file named \"") + CAFE_UTF8 + ".png\" already exists. Replace it?");
    ASSERT_TRUE(answer_question(ANSWER_FIRST));
    int w, h, ch;
    uint8_t* px = nullptr;
    ASSERT_EQ(PNG_LOAD(path.c_str(), &w, &h, &ch, &px), 1);
    EXPECT_EQ(h, 64);  // the whole sheet, under the file's own bytes
    free(px);
    EXPECT_EQ(read_file(dir + "/" + CAFE_UTF8 + ".png"), "");
    // The Editor's open of such a name that no reader can read.
    const std::string junk = dir + "/" + CAFE + ".dat";
    write_junk(junk);
    open_through_dialog(editor.window, editor.open_dialog, junk);
    EXPECT_EQ(answer_message(), std::string("\"") + CAFE_UTF8 + ".dat\"" + NOT_READABLE);
    expect_no_gtk_warning(testing::internal::GetCapturedStderr());
}

}  // namespace
