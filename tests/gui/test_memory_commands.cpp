// The Memory window at work: choosing the tile with real pointer and key events through the
// X server, and every menu command's effect on pixels, flags, title, undo stack and marks.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/quit.h"
#include "app/startup.h"
#include "canvas/alloc.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor_commands.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "formats/png.h"
#include "document/document.h"
#include "document/document_internal.h"
#include "app/change.h"
#include "gui/gui_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "memory/memory_commands.h"
#include "support/noise.h"
#include "support/test_canvas.h"

namespace {

// The other windows out of the way, the Memory window large enough to show a 128 x 128
// sheet at zoom 2 whole.
const char* const PLACES =
    "MemoryWindowOrigin 0 0\nMemoryWindowSize 420 420\nEditorWindowOrigin 700 0\n"
    "TiledViewWindow 0\nPaletteWindow 0\n";

// Runs the real start-up in a scratch folder whose pavimo.conf holds PLACES and `extra`.
std::string start_with(const std::string& extra = "") {
    return start_program((std::string(PLACES) + extra).c_str());
}

void show() { wait_visible(memory.window, memory.area); }

GtkWidget* item(const char* path) { return gtk_item_factory_get_widget(memory.item_factory, path); }
void activate(const char* path) { gtk_menu_item_activate(GTK_MENU_ITEM(item(path))); drain(); }
bool marked(const char* path) { return GTK_CHECK_MENU_ITEM(item(path))->active; }

std::string title() { return gtk_window_get_title(GTK_WINDOW(memory.window)); }
std::string editor_title() { return gtk_window_get_title(GTK_WINDOW(editor.window)); }

// A key pressed and released on the Memory window, through the X server.
void key(guint keyval, GdkModifierType mods = (GdkModifierType)0) {
    gdk_test_simulate_key(memory.window->window, -1, -1, keyval, mods, GDK_KEY_PRESS);
    gdk_test_simulate_key(memory.window->window, -1, -1, keyval, mods, GDK_KEY_RELEASE);
    drain();
}

// Real pointer events with XTEST, at view coordinates of the drawing area.
Display* display() { return GDK_WINDOW_XDISPLAY(memory.window->window); }
void pointer_to(int vx, int vy) {
    gint ox, oy;
    view_origin(memory.area, &ox, &oy);
    XTestFakeMotionEvent(display(), -1, ox + vx, oy + vy, 0);
    XSync(display(), False);
    drain();
}
void button(bool down) {
    XTestFakeButtonEvent(display(), 1, down ? True : False, 0);
    XSync(display(), False);
    drain();
}

struct Origin { int x, y; };
Origin origin() { return {document.tile.x, document.tile.y}; }

// The tile canvas holds exactly the sheet's pixels under the tile.
bool tile_matches_sheet() {
    const Canvas& s = document.sheet;
    const Canvas& t = document.tile;
    for (int j = 0; j < t.height; j++)
        if (memcmp(t.data + (size_t)j * t.width * 4, s.data + ((size_t)(t.y + j) * s.width + t.x) * 4,
                   (size_t)t.width * 4) != 0)
            return false;
    return true;
}

void noise_sheet(uint32_t seed) {
    Canvas& s = *DOCUMENT_SHEET();
    fill_noise(s.data, (size_t)s.width * s.height * 4, seed);
    MEMORY_REFRESH();
}

std::vector<uint8_t> sheet_pixels() {
    const Canvas& s = document.sheet;
    return {s.data, s.data + (size_t)s.width * s.height * 4};
}

// An RGBA image written with the program's own PNG writer.
std::vector<uint8_t> write_png(const std::string& path, int w, int h, uint32_t seed) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    fill_noise(px.data(), px.size(), seed);
    EXPECT_EQ(PNG_SAVE(path.c_str(), w, h, px.data()), 1);
    return px;
}

// A 24-bit BMP, bottom row first, rows padded to 4 bytes; every pixel (r, g, b).
void write_bmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const int row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> f(54 + (size_t)row * h, 0);
    auto u32 = [&](int at, uint32_t v) { for (int i = 0; i < 4; i++) f[at + i] = (uint8_t)(v >> (8 * i)); };
    f[0] = 'B'; f[1] = 'M';
    u32(2, (uint32_t)f.size()); u32(10, 54); u32(14, 40); u32(18, (uint32_t)w); u32(22, (uint32_t)h);
    f[26] = 1; f[28] = 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &f[54 + (size_t)y * row + x * 3];
            p[0] = b; p[1] = g; p[2] = r;
        }
    FILE* out = fopen(path.c_str(), "wb");
    fwrite(f.data(), 1, f.size(), out);
    fclose(out);
}

// Shows a file dialog through its menu command, names the file and presses OK.
void through_dialog(const char* menu_path, GtkWidget* dialog, const std::string& file) {
    activate(menu_path);
    ASSERT_TRUE(pump_until([&] { return GTK_WIDGET_MAPPED(dialog); }));
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), file.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(dialog)->ok_button));
    drain();
}

// ---- Selection by pointer ----

TEST(MemorySelection, SnappedDragMovesAcrossCellBorderOnlyAndEditorFollowsAtRelease) {
    start_with("MemorySnapToGrid 1\n");
    ASSERT_EQ(shared.snap_to_grid, 1);
    show();
    noise_sheet(3);
    const std::vector<uint8_t> before(document.tile.data, document.tile.data + 16 * 16 * 4);
    pointer_to(20, 20);
    button(true);
    EXPECT_EQ(memory.dragging, 1);
    EXPECT_EQ(origin().x, 0);
    for (int vx = 21; vx <= 31; vx++) {  // view 31 is sheet column 15: still cell 0
        pointer_to(vx, 20);
        EXPECT_EQ(origin().x, 0) << vx;
    }
    pointer_to(32, 20);  // sheet column 16: cell 1
    EXPECT_EQ(origin().x, 16);
    EXPECT_EQ(document.tile.tile_index, 1);
    // While the button is held the editor keeps the old tile; the outline is on screen.
    EXPECT_EQ(std::vector<uint8_t>(document.tile.data, document.tile.data + 16 * 16 * 4), before);
    gdk_flush();
    expect_screen_equals_view(memory.area, document.sheet);
    pointer_to(100, 70);  // sheet (50, 35): cell (3, 2)
    EXPECT_EQ(origin().x, 48);
    EXPECT_EQ(origin().y, 32);
    button(false);
    EXPECT_EQ(memory.dragging, 0);
    EXPECT_EQ(document.tile.tile_index, 19);
    EXPECT_TRUE(tile_matches_sheet());
    EXPECT_EQ(editor_title().rfind("TILE: 19 |", 0), 0u) << editor_title();
    expect_screen_equals_view(memory.area, document.sheet);
}

struct PressCase { const char* name; int vx, vy, x, y; };
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class FreePress : public ::testing::TestWithParam<PressCase> {};

TEST_P(FreePress, CentresTileOnPointerInsideSheet) {
    const PressCase& c = GetParam();
    start_with();
    ASSERT_EQ(shared.snap_to_grid, 0);
    show();
    noise_sheet(9);
    const int index = document.tile.tile_index;
    pointer_to(c.vx, c.vy);
    button(true);
    EXPECT_EQ(origin().x, c.x);
    EXPECT_EQ(origin().y, c.y);
    button(false);
    EXPECT_EQ(document.tile.tile_index, index);  // free placement keeps the last cell
    EXPECT_EQ(editor_title().rfind("TILE: ? |", 0), 0u) << editor_title();
    EXPECT_TRUE(tile_matches_sheet());
    expect_screen_equals_view(memory.area, document.sheet);
}

INSTANTIATE_TEST_SUITE_P(Table, FreePress,
                         ::testing::Values(PressCase{"Middle", 100, 40, 42, 12}, PressCase{"TopLeft", 0, 0, 0, 0},
                                           PressCase{"BottomRight", 255, 255, 112, 112},
                                           PressCase{"RightEdge", 250, 100, 112, 42}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OriginCase { int px, py, zoom, sw, sh, tw, th, x, y; };

TEST(MemorySelection, FreeOriginTable) {
    const OriginCase cases[] = {
        {100, 40, 2, 128, 128, 16, 16, 42, 12},
        {0, 0, 2, 128, 128, 16, 16, 0, 0},
        {255, 255, 2, 128, 128, 16, 16, 112, 112},
        {-50, -3, 2, 128, 128, 16, 16, 0, 0},       // pointer dragged left of and above the area
        {1000, 7, 1, 128, 128, 32, 32, 96, 0},
        {40, 40, 4, 64, 64, 128, 128, 0, 0},        // sheet smaller than the tile
        {300, 20, 3, 256, 256, 8, 8, 96, 2},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        DOCUMENT_FREE_ORIGIN(c.px, c.py, c.zoom, c.sw, c.sh, c.tw, c.th, &x, &y);
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    }
}

TEST(MemorySelection, OutlineStepsLeaveTheViewOfAFullRedraw) {
    // The window shows the whole 768 x 768 view, so exposes have drawn the grid everywhere.
    start_with("MemorySize 256 256\nMemoryZoom 3\nMemoryWindowSize 820 840\n");
    show();
    noise_sheet(30);
    activate("/View/Grid Size/32x32");
    for (int i = 0; i < 12; i++) MEMORY_MOVE_TILE_FREE(37 * i % 768, 53 * i % 768);
    MEMORY_MOVE_TILE_SNAPPED(700, 10);
    const Canvas& s = document.sheet;
    const size_t bytes = (size_t)768 * 768 * 3;
    const std::vector<uint8_t> stepped(s.view, s.view + bytes);
    MEMORY_REFRESH();
    MEMORY_DRAW_GRID();
    EXPECT_EQ(0, memcmp(stepped.data(), s.view, bytes));
}

// ---- Arrow keys ----

static int exposes = 0;
gboolean count_expose(GtkWidget*, GdkEventExpose*, gpointer) { exposes++; return FALSE; }

struct KeyCase { const char* name; int snap, x, y; guint key; int nx, ny; bool moves; };
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ArrowKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ArrowKey, StepsOneTileOntoACellOrIsRefusedAtTheEdge) {
    const KeyCase& c = GetParam();
    start_with(c.snap ? "MemorySnapToGrid 1\n" : "");
    show();
    noise_sheet(11);
    DOCUMENT_TILE()->x = c.x;
    DOCUMENT_TILE()->y = c.y;
    if (c.snap) DOCUMENT_TILE()->tile_index = (c.y / 16) * 8 + c.x / 16;
    COMMON_COPY_TILE_OUT(DOCUMENT_SHEET());
    MEMORY_REFRESH();
    drain();
    g_signal_connect(memory.area, "expose_event", G_CALLBACK(count_expose), nullptr);
    const std::vector<uint8_t> view(document.sheet.view, document.sheet.view + 256 * 256 * 3);
    exposes = 0;
    key(c.key);
    pump_until([] { return exposes > 0; }, c.moves ? 2000 : 100);
    EXPECT_EQ(origin().x, c.nx);
    EXPECT_EQ(origin().y, c.ny);
    if (c.moves) {
        // The editor and the view follow at once.
        EXPECT_EQ(document.tile.tile_index, (c.ny / 16) * 8 + c.nx / 16);
        EXPECT_TRUE(tile_matches_sheet());
        EXPECT_GT(exposes, 0);
        expect_screen_equals_view(memory.area, document.sheet);
    } else {
        EXPECT_EQ(exposes, 0);  // not even a redraw
        EXPECT_EQ(std::vector<uint8_t>(document.sheet.view, document.sheet.view + 256 * 256 * 3), view);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArrowKey,
    ::testing::Values(KeyCase{"RightInside", 1, 32, 48, GDK_Right, 48, 48, true},
                      KeyCase{"RightLastColumn", 1, 112, 48, GDK_Right, 112, 48, false},
                      KeyCase{"LeftFirstColumn", 1, 0, 48, GDK_Left, 0, 48, false},
                      KeyCase{"LeftInside", 1, 16, 0, GDK_Left, 0, 0, true},
                      KeyCase{"UpTopRow", 1, 16, 0, GDK_Up, 16, 0, false},
                      KeyCase{"UpInside", 1, 16, 112, GDK_Up, 16, 96, true},
                      KeyCase{"DownLastRow", 1, 16, 112, GDK_Down, 16, 112, false},
                      KeyCase{"DownInside", 1, 16, 96, GDK_Down, 16, 112, true},
                      KeyCase{"FreeRightLandsOnCell", 0, 50, 20, GDK_Right, 64, 16, true},
                      KeyCase{"FreeLeftLandsOnCell", 0, 50, 20, GDK_Left, 32, 16, true},
                      KeyCase{"FreeLeftRefused", 0, 15, 20, GDK_Left, 15, 20, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryKeys, OtherKeysReachTheirAcceleratorsCtrlSSaves) {
    std::string dir = start_with();
    show();
    noise_sheet(4);
    const std::string path = dir + "/sheet.png";
    write_png(path, 128, 128, 1);
    ASSERT_EQ(MEMORY_LOAD(path.c_str()), 1);
    noise_sheet(5);
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    key(GDK_s, GDK_CONTROL_MASK);
    EXPECT_EQ(document.modified, 0);
    int w, h, ch;
    uint8_t* px = nullptr;
    ASSERT_EQ(PNG_LOAD(path.c_str(), &w, &h, &ch, &px), 1);
    EXPECT_EQ(0, memcmp(px, document.sheet.data, 128 * 128 * 4));
    free(px);
    // An accelerator without a modifier too: minus lowers the zoom.
    key(GDK_minus);
    EXPECT_EQ(document.sheet.zoom, 1);
}

TEST(MemorySelection, SnapOnMovesFreeTileOntoItsCellAndUpdatesEditorAtOnce) {
    start_with();
    show();
    noise_sheet(21);
    pointer_to(100, 40);
    button(true);
    button(false);
    ASSERT_EQ(origin().x, 42);
    activate("/View/Snap to Grid");
    EXPECT_EQ(shared.snap_to_grid, 1);
    EXPECT_EQ(origin().x, 32);
    EXPECT_EQ(origin().y, 0);
    EXPECT_EQ(document.tile.tile_index, 2);
    EXPECT_TRUE(tile_matches_sheet());
    EXPECT_EQ(editor_title().rfind("TILE: 2 |", 0), 0u) << editor_title();
    activate("/View/Snap to Grid");
    EXPECT_EQ(shared.snap_to_grid, 0);
    EXPECT_EQ(editor_title().rfind("TILE: ? |", 0), 0u) << editor_title();
}

// ---- Commands ----

struct NewCase { const char* name; const char* view_path; int mode; };
void PrintTo(const NewCase& c, std::ostream* os) { *os << c.name; }
class FileNew : public ::testing::TestWithParam<NewCase> {};

TEST_P(FileNew, PaintsBackgroundInTheViewModesChannels) {
    const NewCase& c = GetParam();
    start_with();
    noise_sheet(7);
    activate(c.view_path);
    ASSERT_EQ(document.sheet.view_mode, c.mode);
    const std::vector<uint8_t> before = sheet_pixels();
    const uint8_t bg[4] = {10, 20, 30, 40};
    memcpy(shared.background, bg, 4);
    DOCUMENT_MUTABLE().sheet_file.named = 1;
    DOCUMENT_MUTABLE().sheet_file.save_direct = 1;
    activate("/File/New");
    const ChannelSpan span = COMMON_VIEW_CHANNELS(c.mode);
    for (size_t i = 0; i < before.size(); i++) {
        const int ch = (int)(i % 4);
        const uint8_t want = ch >= span.first && ch < span.end ? bg[ch] : before[i];
        ASSERT_EQ(document.sheet.data[i], want) << i;
    }
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(document.sheet_file.named, 0);
    EXPECT_EQ(document.sheet_file.save_direct, 0);
    EXPECT_EQ(document.sheet_undo.count, 1);
    EXPECT_EQ(title().find("Pavimo v2.1 | ? | 128x128 | "), 0u) << title();
    EXPECT_TRUE(tile_matches_sheet());
    activate("/Edit/Undo");
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_EQ(document.modified, 1);  // undo leaves the flag
}

INSTANTIATE_TEST_SUITE_P(Table, FileNew,
                         ::testing::Values(NewCase{"RGBA", "/View/RGBA", RGBA}, NewCase{"RGB", "/View/RGB", RGB},
                                           NewCase{"Alpha", "/View/Alpha", ALPHA}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryFiles, OpenThroughDialogThenSaveAsAndRevert) {
    std::string dir = start_with();
    show();
    const std::string path = dir + "/grass.PNG";
    std::vector<uint8_t> image = write_png(path, 300, 200, 42);
    through_dialog("/File/Open", memory.open_dialog, path);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(memory.open_dialog));
    EXPECT_EQ(document.sheet_undo.count, 1);
    ASSERT_EQ(document.sheet.width, 512);
    EXPECT_EQ(document.sheet.height, 512);
    EXPECT_TRUE(marked("/Size/512x512"));
    EXPECT_EQ(document.sheet_file.save_direct, 1);  // the extension test ignores case
    EXPECT_EQ(document.sheet_file.named, 1);
    EXPECT_EQ(std::string(document.sheet_file.folder), dir + "/");
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(title(), "Pavimo v2.1 | grass.PNG | 512x512 | RGBA");
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(memory.revert_item));
    EXPECT_EQ(0, memcmp(document.sheet.data + (512 * 7 + 5) * 4, &image[(300 * 7 + 5) * 4], 4));
    EXPECT_EQ(0, memcmp(document.sheet.data + (512 * 300 + 400) * 4, shared.background, 4));  // margin
    EXPECT_EQ(origin().x, 0);
    EXPECT_TRUE(tile_matches_sheet());
    GtkRequisition r;
    gtk_widget_size_request(memory.area, &r);
    EXPECT_EQ(r.width, 1024);
    EXPECT_STREQ(gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog)), path.c_str());

    // Scale marks the sheet changed; Revert reloads the file.
    activate("/Edit/Scale/50%");
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(title(), "Pavimo v2.1 | *grass.PNG | 512x512 | RGBA");
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(memory.revert_item));
    activate("/File/Revert");
    ASSERT_TRUE(answer_discard(true));  // the scaled sheet is unsaved
    EXPECT_EQ(document.sheet_undo.count, 3);
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(0, memcmp(document.sheet.data + (512 * 7 + 5) * 4, &image[(300 * 7 + 5) * 4], 4));

    // Save As a new name through the dialog: the written file holds the sheet.
    activate("/Edit/Scale/25%");
    const std::string copy = dir + "/copy.png";
    through_dialog("/File/Save As", memory.save_dialog, copy);
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(title(), "Pavimo v2.1 | copy.png | 512x512 | RGBA");
    EXPECT_STREQ(gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.open_dialog)), copy.c_str());
    int w, h, ch;
    uint8_t* px = nullptr;
    ASSERT_EQ(PNG_LOAD(copy.c_str(), &w, &h, &ch, &px), 1);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(ch, 4);
    EXPECT_EQ(0, memcmp(px, document.sheet.data, 512 * 512 * 4));
    free(px);

    // Undo goes back through the loads to the 128 x 128 start: area, mark, title and tile follow.
    for (int i = 0; i < 4; i++) activate("/Edit/Undo");
    EXPECT_EQ(document.sheet_undo.count, 0);
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_TRUE(marked("/Size/128x128"));
    EXPECT_NE(title().find("| 128x128 |"), std::string::npos) << title();
    gtk_widget_size_request(memory.area, &r);
    EXPECT_EQ(r.width, 256);
    EXPECT_LE(document.tile.x + document.tile.width, 128);
    EXPECT_TRUE(tile_matches_sheet());
}

TEST(MemoryFiles, UndoOfLoadMovesTileBackInsideSmallerSheet) {
    std::string dir = start_with();
    const std::string path = dir + "/big.png";
    write_png(path, 1024, 1024, 2);
    DOCUMENT_PUSH_SHEET_UNDO();
    ASSERT_EQ(MEMORY_LOAD(path.c_str()), 1);
    DOCUMENT_TILE()->x = 900;
    DOCUMENT_TILE()->y = 700;
    activate("/Edit/Undo");
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
    EXPECT_TRUE(tile_matches_sheet());
    EXPECT_TRUE(marked("/Size/128x128"));
}

TEST(MemoryFiles, BmpOpenLeavesSaveDirectClearAndCtrlSAsksOnItsFolder) {
    std::string dir = start_with();
    show();
    const std::string path = dir + "/tiles.bmp";
    write_bmp(path, 64, 64, 200, 100, 50);
    through_dialog("/File/Open", memory.open_dialog, path);
    EXPECT_EQ(document.sheet.width, 64);
    EXPECT_TRUE(marked("/Size/64x64"));
    EXPECT_EQ(document.sheet_file.save_direct, 0);
    const uint8_t want[4] = {200, 100, 50, 255};
    EXPECT_EQ(0, memcmp(document.sheet.data, want, 4));
    key(GDK_s, GDK_CONTROL_MASK);
    EXPECT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(memory.save_dialog); }));
    // Primed with the file's folder (the dialog shows it without the trailing '/').
    EXPECT_EQ(std::string(document.sheet_file.folder), dir + "/");
    EXPECT_STREQ(gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog)), dir.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(memory.save_dialog)->cancel_button));
    drain();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(memory.save_dialog));
}

TEST(MemoryFiles, UnreadableFileChangesNothingAndIsShownOnScreen) {
    std::string dir = start_with();
    noise_sheet(8);
    const std::vector<uint8_t> before = sheet_pixels();
    const std::string t = title();
    testing::internal::CaptureStderr();
    through_dialog("/File/Open", memory.open_dialog, dir + "/missing.png");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PNG_LOAD:"), std::string::npos) << err;
    EXPECT_EQ(answer_message() + "\n", err);
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_EQ(title(), t);
    EXPECT_EQ(document.sheet_file.named, 0);
    EXPECT_EQ(document.sheet_undo.count, 0);
}

// The mended fault: a failed write does not count as saved.
TEST(MemoryFiles, FailedSaveKeepsModifiedAndTheNameForTheNextSave) {
    std::string dir = start_with();
    noise_sheet(12);
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    // A folder stands where the file should go, so the write fails (also for root).
    const std::string path = dir + "/sheet.png";
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    activate("/File/Save As");
    ASSERT_TRUE(pump_until([&] { return GTK_WIDGET_MAPPED(memory.save_dialog); }));
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(memory.save_dialog), (dir + "/").c_str());
    gtk_entry_set_text(GTK_ENTRY(GTK_FILE_SELECTION(memory.save_dialog)->selection_entry), "sheet.png");
    testing::internal::CaptureStderr();
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(memory.save_dialog)->ok_button));
    drain();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PNG_SAVE"), std::string::npos) << err;
    EXPECT_EQ(answer_message() + "\n", err);  // the same line, on screen
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(title(), "Pavimo v2.1 | *sheet.png | 128x128 | RGBA");
    EXPECT_EQ(std::string(document.sheet_file.path), path);
    EXPECT_EQ(document.sheet_file.save_direct, 1);
    // Direct Save fails the same way, then succeeds once the folder exists.
    testing::internal::CaptureStderr();
    activate("/File/Save");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer_message() + "\n", err);  // every failing Save says so
    EXPECT_EQ(document.modified, 1);
    ASSERT_EQ(rmdir(path.c_str()), 0);
    activate("/File/Save");
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(title(), "Pavimo v2.1 | sheet.png | 128x128 | RGBA");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
}

TEST(MemoryFiles, PathsLongerThanTheFieldsAreRefusedNotCut) {
    std::string dir = start_with();
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    const std::string longer = dir + "/" + std::string(300, 'a') + ".png";
    const std::string t = title();
    testing::internal::CaptureStderr();
    EXPECT_EQ(MEMORY_SAVE(longer.c_str()), 0);
    EXPECT_EQ(MEMORY_LOAD(longer.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("MEMORY_SAVE: Path too long"), std::string::npos) << err;
    EXPECT_NE(err.find("MEMORY_LOAD: Path too long"), std::string::npos) << err;
    EXPECT_EQ(document.sheet_file.named, 0);
    EXPECT_EQ(document.sheet_file.path[0], '\0');
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(title(), t);
    // 255 characters still fit whole.
    std::string fits = dir + "/";
    fits += std::string(255 - fits.size() - 4, 'b') + ".png";
    ASSERT_EQ(fits.size(), 255u);
    EXPECT_EQ(MEMORY_SAVE(fits.c_str()), 1);
    EXPECT_EQ(std::string(document.sheet_file.path), fits);
    EXPECT_EQ(document.modified, 0);
}

TEST(MemoryFiles, SheetSmallerThanTileStaysUsable) {
    std::string dir = start_with("EditorSize 128 128\nEditorZoom 1\nMemorySize 256 256\n");
    show();
    ASSERT_EQ(document.tile.width, 128);
    DOCUMENT_TILE()->x = 128;
    DOCUMENT_TILE()->y = 128;
    noise_sheet(3);  // what the replaced sheet held must not show in the tile
    COMMON_COPY_TILE_OUT(DOCUMENT_SHEET());
    const std::string path = dir + "/small.png";
    std::vector<uint8_t> image = write_png(path, 64, 64, 5);
    ASSERT_EQ(MEMORY_LOAD(path.c_str()), 1);
    EXPECT_EQ(document.sheet.width, 64);
    EXPECT_TRUE(marked("/Size/64x64"));
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
    // The tile's top-left 64 x 64 is the sheet; the rest, beyond the sheet, the background.
    for (int j = 0; j < 128; j++)
        for (int i = 0; i < 128; i++) {
            const uint8_t* want = i < 64 && j < 64 ? &image[((size_t)j * 64 + i) * 4] : shared.background;
            ASSERT_EQ(0, memcmp(document.tile.data + ((size_t)j * 128 + i) * 4, want, 4)) << i << "," << j;
        }
    for (guint k : {GDK_Right, GDK_Down, GDK_Left, GDK_Up}) key(k);
    EXPECT_EQ(origin().x, 0);
    pointer_to(100, 100);
    button(true);
    pointer_to(120, 5);
    button(false);
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
    expect_screen_equals_view(memory.area, document.sheet);
    // 128 x 128 holds the tile again: accepted, and the tile is all sheet.
    activate("/Size/128x128");
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_TRUE(marked("/Size/128x128"));
    EXPECT_TRUE(tile_matches_sheet());
}

TEST(MemoryCommands, SizeRefusedBelowTileAndRadioRestored) {
    start_with("EditorSize 128 128\nEditorZoom 1\n");
    noise_sheet(2);
    const std::vector<uint8_t> before = sheet_pixels();
    activate("/Size/64x64");
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_TRUE(marked("/Size/128x128"));
    EXPECT_FALSE(marked("/Size/64x64"));
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_EQ(document.modified, 0);
}

TEST(MemoryCommands, SizeGrowsKeepingImageTopLeftAfterAnUndoSnapshot) {
    start_with();
    noise_sheet(6);
    const std::vector<uint8_t> before = sheet_pixels();
    DOCUMENT_TILE()->x = 64;
    DOCUMENT_TILE()->y = 80;
    activate("/Size/256x256");
    ASSERT_EQ(document.sheet.width, 256);
    EXPECT_EQ(document.sheet.height, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            const uint8_t* want = x < 128 && y < 128 ? &before[((size_t)y * 128 + x) * 4] : shared.background;
            ASSERT_EQ(0, memcmp(document.sheet.data + ((size_t)y * 256 + x) * 4, want, 4)) << x << "," << y;
        }
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
    EXPECT_EQ(document.sheet_undo.count, 1);
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(title(), "Pavimo v2.1 | ? | 256x256 | RGBA");
    GtkRequisition r;
    gtk_widget_size_request(memory.area, &r);
    EXPECT_EQ(r.height, 512);
    EXPECT_TRUE(tile_matches_sheet());
    // Shrinking back keeps the top-left.
    activate("/Size/128x128");
    EXPECT_EQ(sheet_pixels(), before);
}

struct OomCase { const char* name; const char* zoom_path; size_t threshold; const char* error; };
void PrintTo(const OomCase& c, std::ostream* os) { *os << c.name; }
class SizeOutOfMemory : public ::testing::TestWithParam<OomCase> {};

// The view for 256 x 256 at zoom 2 fails in one row, the pixels (262,144 bytes) at zoom 1,
// whose view (196,608 bytes at most) is granted, in the other.
TEST_P(SizeOutOfMemory, SheetKeepsPixelsViewAndSizeTogether) {
    const OomCase& c = GetParam();
    start_with();
    show();
    activate(c.zoom_path);
    noise_sheet(14);
    const std::vector<uint8_t> before = sheet_pixels();
    const uint8_t* view = document.sheet.view;
    const int zoom = document.sheet.zoom;
    testing::internal::CaptureStderr();
    {
        // 0: the view the 256 x 256 sheet needs for what the window shows.
        FailAllocations fail(c.threshold ? c.threshold : COMMON_HELD_VIEW_BYTES(&document.sheet, 256, 256, zoom));
        activate("/Size/256x256");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_EQ(document.sheet.height, 128);
    EXPECT_EQ(document.sheet.view, view);
    EXPECT_EQ(document.sheet.zoom, zoom);
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_TRUE(marked("/Size/128x128"));
    EXPECT_EQ(document.modified, 0);
    MEMORY_REFRESH();  // the view still has the sheet's size: ASan would catch an overrun
    drain();
    expect_screen_equals_view(memory.area, document.sheet);
}

INSTANTIATE_TEST_SUITE_P(Table, SizeOutOfMemory,
                         ::testing::Values(OomCase{"ViewFails", "/Zoom/200%", 0,
                                                   "MEMORY_RESIZE_VIEW: Out of memory error.\n"},
                                           OomCase{"PixelsFail", "/Zoom/100%", 200000,
                                                   "COMMON_RESIZE_DATA: Out of memory error.\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryCommands, ScaleHalvesIntoTopLeftAndUndoRestores) {
    start_with();
    noise_sheet(15);
    const std::vector<uint8_t> before = sheet_pixels();
    activate("/Edit/Scale/50%");
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_EQ(document.sheet_undo.count, 1);
    EXPECT_EQ(document.modified, 1);
    // Pixel (3, 5) is the average of the 2 x 2 block at (6, 10), fraction dropped.
    for (int c = 0; c < 4; c++) {
        unsigned sum = 0;
        for (int b = 0; b < 2; b++)
            for (int a = 0; a < 2; a++) sum += before[((size_t)(10 + b) * 128 + 6 + a) * 4 + c];
        EXPECT_EQ(document.sheet.data[((size_t)5 * 128 + 3) * 4 + c], sum / 4) << c;
    }
    EXPECT_EQ(0, memcmp(document.sheet.data + ((size_t)100 * 128 + 100) * 4, shared.background, 4));
    EXPECT_TRUE(tile_matches_sheet());
    activate("/Edit/Undo");
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_EQ(document.sheet_undo.count, 0);
}

TEST(MemoryCommands, UndoOnEmptyStackRerendersAndChangesNothing) {
    start_with();
    noise_sheet(16);
    const std::vector<uint8_t> before = sheet_pixels();
    memset(document.sheet.view, 0, 256 * 256 * 3);  // stale view: Undo renders it again
    activate("/Edit/Undo");
    EXPECT_EQ(sheet_pixels(), before);
    OwnedCanvas copy(128, 128, 2);
    memcpy(copy->data, document.sheet.data, 128 * 128 * 4);
    COMMON_RENDER_VIEW(copy.get());
    // View pixel (10, 10): sheet pixel (5, 5), inside the tile, clear of outline and grid.
    EXPECT_EQ(0, memcmp(copy.vpx(10, 10), document.sheet.view + (10 * 256 + 10) * 3, 3));
    EXPECT_TRUE(tile_matches_sheet());
    EXPECT_EQ(document.modified, 0);
}

TEST(MemoryCommands, ZoomSetAndStepStayWithinOneToFour) {
    start_with();
    show();
    struct Step { const char* path; int zoom; } steps[] = {
        {"/Zoom/400%", 4}, {"/Zoom/Increase", 4}, {"/Zoom/300%", 3}, {"/Zoom/Decrease", 2},
        {"/Zoom/100%", 1}, {"/Zoom/Decrease", 1}, {"/Zoom/Increase", 2},
    };
    for (const auto& s : steps) {
        activate(s.path);
        EXPECT_EQ(document.sheet.zoom, s.zoom) << s.path;
        GtkRequisition r;
        gtk_widget_size_request(memory.area, &r);
        EXPECT_EQ(r.width, 128 * s.zoom) << s.path;
    }
    // Decrease at 1 renders anyway: a spoiled view comes back.
    activate("/Zoom/100%");
    memset(document.sheet.view, 7, 128 * 128 * 3);
    activate("/Zoom/Decrease");
    EXPECT_NE(document.sheet.view[0], 7);
    // A zoom whose view cannot be had keeps the old one.
    testing::internal::CaptureStderr();
    {
        FailAllocations fail(128 * 128 * 3 + 1);
        activate("/Zoom/400%");
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("MEMORY_RESIZE_VIEW"), std::string::npos);
    EXPECT_EQ(document.sheet.zoom, 1);
    drain();
    expect_screen_equals_view(memory.area, document.sheet);
}

TEST(MemoryCommands, ViewModeByAcceleratorAndGridSizeByMenu) {
    start_with();
    show();
    key(GDK_7, GDK_MOD1_MASK);
    EXPECT_EQ(document.sheet.view_mode, RGB);
    EXPECT_EQ(title(), "Pavimo v2.1 | ? | 128x128 | RGB");
    key(GDK_8, GDK_MOD1_MASK);
    EXPECT_EQ(title(), "Pavimo v2.1 | ? | 128x128 | Alpha");
    key(GDK_6, GDK_MOD1_MASK);
    EXPECT_EQ(document.sheet.view_mode, RGBA);

    activate("/View/Grid Size/32x32");
    EXPECT_EQ(document.grid_w, 32);
    EXPECT_EQ(document.grid_h, 32);
    EXPECT_TRUE(marked("/View/Grid Size/32x32"));
    MEMORY_EXPOSE(memory.area, nullptr);
    // View row 4 (sheet row 2, clear of the outline) has a black dot on the line at view
    // column 64 and the plain render at column 32.
    OwnedCanvas plain(128, 128, 2);
    memcpy(plain->data, document.sheet.data, 128 * 128 * 4);
    COMMON_RENDER_VIEW(plain.get());
    EXPECT_EQ(document.sheet.view[(4 * 256 + 64) * 3], 0);
    EXPECT_EQ(0, memcmp(document.sheet.view + (4 * 256 + 32) * 3, plain.vpx(32, 4), 3));
    activate("/View/Show Grid");
    EXPECT_EQ(memory.show_grid, 0);
    activate("/View/Updated in Real-Time");
    EXPECT_EQ(memory.real_time, 1);
}

// ---- History: Undo marks the sheet, Redo, the size change's snapshot ----

// A PNG opened through the dialog, then Ctrl+Z: the old sheet is back and it is the file's no
// more, so the title shows '*', Revert is offered and Ctrl+Q asks before quitting.
TEST(MemoryHistory, UndoAfterOpenMarksTheSheetModifiedAndQuitAsks) {
    std::string dir = start_with();
    show();
    noise_sheet(40);
    const std::vector<uint8_t> old_sheet = sheet_pixels();
    const std::string path = dir + "/grass.png";
    write_png(path, 128, 128, 41);
    through_dialog("/File/Open", memory.open_dialog, path);
    ASSERT_EQ(title(), "Pavimo v2.1 | grass.png | 128x128 | RGBA");
    key(GDK_z, GDK_CONTROL_MASK);
    EXPECT_EQ(sheet_pixels(), old_sheet);
    EXPECT_EQ(document.modified, 1);
    // The sheet before the Open had no file: neither does it now, so there is nothing to revert to.
    EXPECT_EQ(title(), "Pavimo v2.1 | ? | 128x128 | RGBA");
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(memory.revert_item));
    key(GDK_q, GDK_CONTROL_MASK);
    EXPECT_TRUE(pump_until([] { return quit_dialog && GTK_WIDGET_VISIBLE(quit_dialog); }));
    QUIT_DIALOG_RESPONSE(nullptr, GTK_RESPONSE_REJECT);
    // Redo (Ctrl+Y) brings the file's pixels back, still document.modified as far as anyone knows.
    const std::vector<uint8_t> undone = sheet_pixels();
    key(GDK_y, GDK_CONTROL_MASK);
    EXPECT_NE(sheet_pixels(), undone);
    EXPECT_EQ(document.modified, 1);
}

// Shrinking from the Size menu is undone whole; Redo (Ctrl+Y, or Shift+Ctrl+Z) crops again.
// Size, /Size mark, title and drawing area follow each step.
TEST(MemoryHistory, SizeChangeIsUndoneAndRedone) {
    start_with("MemorySize 256 256\n");
    show();
    noise_sheet(42);
    const std::vector<uint8_t> large = sheet_pixels();
    activate("/Size/128x128");
    ASSERT_EQ(document.sheet.width, 128);
    const std::vector<uint8_t> cropped = sheet_pixels();
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
    struct Step { guint key; GdkModifierType mods; int size; const std::vector<uint8_t>* pixels; };
    const GdkModifierType ctrl = GDK_CONTROL_MASK;
    const GdkModifierType shift_ctrl = (GdkModifierType)(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    const Step steps[] = {{GDK_z, ctrl, 256, &large}, {GDK_y, ctrl, 128, &cropped},
                          {GDK_z, ctrl, 256, &large}, {GDK_z, shift_ctrl, 128, &cropped}};
    for (const Step& st : steps) {
        key(st.key, st.mods);
        ASSERT_EQ(document.sheet.width, st.size) << gdk_keyval_name(st.key) << " " << st.mods;
        EXPECT_EQ(document.sheet.height, st.size);
        EXPECT_EQ(sheet_pixels(), *st.pixels);
        const std::string mark = "/Size/" + std::to_string(st.size) + "x" + std::to_string(st.size);
        EXPECT_TRUE(marked(mark.c_str())) << mark;
        EXPECT_EQ(title(), "Pavimo v2.1 | ? | " + std::to_string(st.size) + "x" + std::to_string(st.size) + " | RGBA");
        EXPECT_EQ(document.modified, 1);
        GtkRequisition r;
        gtk_widget_size_request(memory.area, &r);
        EXPECT_EQ(r.width, st.size * 2);
        EXPECT_TRUE(tile_matches_sheet());
    }
    drain();
    expect_screen_equals_view(memory.area, document.sheet);
}

// A size whose snapshot cannot be kept is refused: a crop could not be undone.
TEST(MemoryHistory, SizeChangeWithoutMemoryForItsSnapshotIsRefused) {
    start_with("MemorySize 256 256\n");
    noise_sheet(43);
    const std::vector<uint8_t> before = sheet_pixels();
    testing::internal::CaptureStderr();
    {
        FailAllocations fail(256 * 256 * 4);  // the snapshot's pixels
        activate("/Size/128x128");
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UNDO_PUSH: Out of memory"), std::string::npos);
    EXPECT_EQ(document.sheet.width, 256);
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_TRUE(marked("/Size/256x256"));
    EXPECT_EQ(document.sheet_undo.count, 0);
    EXPECT_EQ(document.modified, 0);
}

// Redo reapplies the Undo's step; any new change, here the Editor's, forgets it.
TEST(MemoryHistory, RedoAfterUndoAndANewChangeForgetsIt) {
    start_with();
    show();
    noise_sheet(44);
    activate("/Edit/Scale/50%");
    const std::vector<uint8_t> scaled = sheet_pixels();
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
    activate("/Edit/Undo");
    EXPECT_EQ(document.sheet_undo.redo_count, 1);
    activate("/Edit/Redo");
    EXPECT_EQ(sheet_pixels(), scaled);
    EXPECT_EQ(document.sheet_undo.count, 1);
    EXPECT_TRUE(tile_matches_sheet());
    activate("/Edit/Undo");
    EDITOR_NEGATE(nullptr, 0, nullptr);  // a new change to the sheet, through the Editor
    EXPECT_EQ(document.sheet_undo.redo_count, 0);
    const std::vector<uint8_t> after = sheet_pixels();
    key(GDK_y, GDK_CONTROL_MASK);
    EXPECT_EQ(sheet_pixels(), after);
}

// ---- Files: the discard question, sizes of files, the primed name ----

// A document.modified sheet is not replaced unasked: Cancel keeps everything, OK opens.
TEST(MemoryFiles, OpenNewAndRevertAskBeforeDiscardingChanges) {
    std::string dir = start_with();
    show();
    const std::string path = dir + "/sheet.png";
    const std::vector<uint8_t> image = write_png(path, 128, 128, 45);
    noise_sheet(46);
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    const std::vector<uint8_t> before = sheet_pixels();
    const std::string t = title();
    through_dialog("/File/Open", memory.open_dialog, path);
    ASSERT_TRUE(answer_discard(false));
    EXPECT_EQ(sheet_pixels(), before);
    EXPECT_EQ(title(), t);
    EXPECT_EQ(document.sheet_undo.count, 0);
    EXPECT_EQ(document.sheet_file.named, 0);
    through_dialog("/File/Open", memory.open_dialog, path);
    ASSERT_TRUE(answer_discard(true));
    EXPECT_EQ(sheet_pixels(), image);
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(document.sheet_undo.count, 1);
    // Revert of a changed sheet asks too; OK reads the file again.
    activate("/Edit/Scale/50%");
    activate("/File/Revert");
    ASSERT_TRUE(answer_discard(true));
    EXPECT_EQ(sheet_pixels(), image);
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(document.sheet_undo.count, 3);

    // Unmodified: New asks nothing.
    activate("/File/New");
    EXPECT_FALSE(discard_dialog && GTK_WIDGET_VISIBLE(discard_dialog));
    EXPECT_EQ(document.sheet_undo.count, 4);
    EXPECT_EQ(document.modified, 1);
    // Modified: New asks; Cancel keeps the sheet.
    activate("/Edit/Undo");  // the file's pixels again, document.modified
    ASSERT_EQ(sheet_pixels(), image);
    activate("/File/New");
    ASSERT_TRUE(answer_discard(false));
    EXPECT_EQ(sheet_pixels(), image);
    EXPECT_EQ(document.sheet_undo.count, 3);
}

// A 256 x 128 file shows as a 256 x 256 sheet. Save As opens with the file's name selected,
// so that typing a name replaces it; the new file holds the whole sheet, and Ctrl+S then
// writes it directly.
TEST(MemoryFiles, SaveAsOfAPaddedFileRetypesTheNameAndWritesTheWholeSheet) {
    std::string dir = start_with();
    show();
    const std::string path = dir + "/wide.png";
    write_png(path, 256, 128, 47);
    const std::string bytes = read_file(path);
    through_dialog("/File/Open", memory.open_dialog, path);
    ASSERT_EQ(document.sheet.height, 256);
    noise_sheet(48);
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    activate("/File/Save As");
    ASSERT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(memory.save_dialog); }));
    EXPECT_STREQ(gtk_file_selection_get_filename(GTK_FILE_SELECTION(memory.save_dialog)), path.c_str());
    GtkWidget* entry = GTK_FILE_SELECTION(memory.save_dialog)->selection_entry;
    gint start = -1, end = -1;
    ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end));
    EXPECT_EQ(gtk_editable_get_chars(GTK_EDITABLE(entry), start, end), std::string("wide.png"));
    for (const char* c = "grass.png"; *c; c++) {
        const guint k = gdk_unicode_to_keyval((guint32)*c);
        gdk_test_simulate_key(memory.save_dialog->window, -1, -1, k, (GdkModifierType)0, GDK_KEY_PRESS);
        gdk_test_simulate_key(memory.save_dialog->window, -1, -1, k, (GdkModifierType)0, GDK_KEY_RELEASE);
    }
    drain();
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(memory.save_dialog)->ok_button));
    drain();
    EXPECT_EQ(std::string(document.sheet_file.path), dir + "/grass.png");
    EXPECT_EQ(document.modified, 0);
    int w = 0, h = 0, ch = 0;
    uint8_t* px = nullptr;
    ASSERT_EQ(PNG_LOAD((dir + "/grass.png").c_str(), &w, &h, &ch, &px), 1);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    free(px);
    EXPECT_EQ(read_file(path), bytes);
    // The new file has the sheet's size: Ctrl+S writes it directly now.
    noise_sheet(49);
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(1));
    key(GDK_s, GDK_CONTROL_MASK);
    EXPECT_EQ(document.modified, 0);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(memory.save_dialog));
}

// The Editor's undo states belong to the sheet they were taken on: Open, and a Memory Undo
// back across it, drop them, and the Editor's title says so at once.
TEST(MemoryFiles, ReplacingTheSheetClearsTheEditorsHistory) {
    std::string dir = start_with();
    show();
    const std::string path = dir + "/other.png";
    const std::vector<uint8_t> image = write_png(path, 128, 128, 50);
    EDITOR_NEGATE(nullptr, 0, nullptr);
    EDITOR_NEGATE(nullptr, 0, nullptr);
    ASSERT_EQ(document.tile_undo.count, 2);
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
    through_dialog("/File/Open", memory.open_dialog, path);
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_NE(editor_title().find("| Undo: 0"), std::string::npos) << editor_title();
    gdk_test_simulate_key(editor.window->window, -1, -1, GDK_z, GDK_CONTROL_MASK, GDK_KEY_PRESS);
    drain();
    EXPECT_EQ(sheet_pixels(), image) << "no tile of the old sheet pasted into the new one";
    EXPECT_EQ(document.modified, 0);
    // An edit on the new sheet, then a Memory Undo back to the old sheet: dropped again.
    EDITOR_NEGATE(nullptr, 0, nullptr);
    activate("/Edit/Undo");  // the sheet before the Open
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_NE(editor_title().find("| Undo: 0"), std::string::npos) << editor_title();
}

// ---- Selection: snapping and cell numbers ----

// A tile placed freely inside cell 0, with the number 0 from start-up: Snap to Grid puts it
// on the cell and copies that cell out.
TEST(MemorySelection, SnapOnMovesATileInsideCellZeroOntoIt) {
    start_with();
    show();
    noise_sheet(51);
    pointer_to(26, 22);  // sheet (13, 11): the tile centred there, at (5, 3)
    button(true);
    button(false);
    ASSERT_EQ(origin().x, 5);
    ASSERT_EQ(origin().y, 3);
    ASSERT_EQ(document.tile.tile_index, 0);
    activate("/View/Snap to Grid");
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
    EXPECT_TRUE(tile_matches_sheet());
    drain();
    expect_screen_equals_view(memory.area, document.sheet);
    // The cell next to it is chosen by a click.
    pointer_to(40, 4);
    button(true);
    button(false);
    EXPECT_EQ(origin().x, 16);
    EXPECT_EQ(document.tile.tile_index, 1);
}

// 20 x 20 tiles on a 128 sheet: the row's last place (pulled back to 108) and the next row's
// first cell have numbers of their own, so a click moves the tile from one to the other.
TEST(MemorySelection, TilesThatDoNotDivideTheSheetGetANumberForEveryPlace) {
    start_with("MemorySnapToGrid 1\nEditorSize 20 20\n");
    show();
    noise_sheet(52);
    pointer_to(254, 4);  // sheet (127, 2)
    button(true);
    button(false);
    ASSERT_EQ(origin().x, 108);
    const int last = document.tile.tile_index;
    pointer_to(4, 50);  // sheet (2, 25)
    button(true);
    button(false);
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 20);
    EXPECT_NE(document.tile.tile_index, last);
    EXPECT_TRUE(tile_matches_sheet());
    EXPECT_EQ(editor_title().rfind("TILE: " + std::to_string(document.tile.tile_index) + " |", 0), 0u)
        << editor_title();
}

// The /View/Grid Size mark names the grid in use from start-up on, or no item for a size
// the menu does not list.
struct GridCase { const char* name; const char* config; const char* marked; };
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }
class GridSizeMark : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridSizeMark, NamesTheGridInUse) {
    const GridCase& c = GetParam();
    start_with(c.config);
    const char* items[] = {"/View/Grid Size/8x8", "/View/Grid Size/16x16", "/View/Grid Size/32x32",
                           "/View/Grid Size/64x64", "/View/Grid Size/128x128"};
    for (const char* path : items) EXPECT_EQ(marked(path), c.marked && std::string(path) == c.marked) << path;
    activate("/View/Grid Size/64x64");
    for (const char* path : items) EXPECT_EQ(marked(path), std::string(path) == "/View/Grid Size/64x64") << path;
    EXPECT_EQ(document.grid_w, 64);
}

INSTANTIATE_TEST_SUITE_P(Table, GridSizeMark,
                         ::testing::Values(GridCase{"Default", "", "/View/Grid Size/16x16"},
                                           GridCase{"Stored32", "MemoryGridSize 32 32\n", "/View/Grid Size/32x32"},
                                           GridCase{"Unlisted20", "MemoryGridSize 20 20\n", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
