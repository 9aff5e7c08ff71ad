// The Editor window's commands and tile files: one snapshot per whole-tile command, Copy /
// move / Paste / Undo through real keys, Size refusals, Zoom clamps, Undo after a size
// change, and Open / Save / Save As through the dialogs.
#include <gtest/gtest.h>
// Xlib after gtest: its macros clash with gtest's names.
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "canvas/shared.h"
#include "canvas/tile.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "editor/editor_commands.h"
#include "formats/png.h"
#include "gui/editor_tools_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "memory/memory_commands.h"
#include "support/png_pixels.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

const uint8_t WHITE[4] = {255, 255, 255, 255};

// A tile with detail, written into the sheet, so that every command changes something.
void noisy_tile(uint32_t seed) {
    OwnedCanvas n(document.tile.width, document.tile.height);
    n.noise(seed);
    memcpy(document.tile.data, n->data, n.pixels().size());
    COMMON_COPY_TILE_IN(DOCUMENT_TILE());
    EDITOR_REFRESH();
}

TEST(EditorCommands, EachWholeTileCommandAddsExactlyOneSnapshot) {
    start_editor();
    const char* paths[] = {
        "/Edit/Clear", "/Edit/Erosion", "/Edit/Flip/X-Axis", "/Edit/Flip/Y-Axis", "/Edit/Mirror/Left->Right",
        "/Edit/Mirror/Top->Bottom", "/Edit/Mirror & Blend/Left->Right (Lin)", "/Edit/Mirror & Blend/Left->Right (Sto)",
        "/Edit/Mirror & Blend/Top->Bottom (Lin)", "/Edit/Mirror & Blend/Top->Bottom (Sto)", "/Edit/Rotate/Left",
        "/Edit/Rotate/Right", "/Edit/Scale/50%", "/Edit/Scale/25%", "/Edit/Scale/12.5%", "/Edit/Shift/Left",
        "/Edit/Shift/Right", "/Edit/Shift/Up", "/Edit/Shift/Down", "/Filters/Blur/Gaussian", "/Filters/Blur/Normal",
        "/Filters/Build Alpha", "/Filters/Negate", "/Edit/Paste", "/Edit/Make Seamless",
    };
    activate_item("/Edit/Copy");
    EXPECT_EQ(document.tile_undo.count, 0) << "Copy takes no snapshot";
    int seed = 1;
    for (const char* path : paths) {
        noisy_tile(seed++);
        CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
        const std::vector<uint8_t> before = tile_pixels();
        const int count = document.tile_undo.count;
        activate_item(path);
        EXPECT_EQ(document.tile_undo.count, count + 1) << path;
        EXPECT_EQ(document.modified, 1) << path;
        EXPECT_EQ(sheet_tile_pixels(), tile_pixels()) << path << ": written back into the sheet";
        EXPECT_EQ(0, memcmp(document.tile_undo.head->pixels, before.data(), before.size())) << path;
        char expected[32];
        snprintf(expected, sizeof expected, "Undo: %d", document.tile_undo.count);
        wait_label();
        EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(editor.status_label))).find(expected), std::string::npos) << path;
    }
}

// Copy the tile, move it one tile right with the arrow key, Paste, Undo: all through real keys.
TEST(EditorCommands, CopyMoveRightPasteUndo) {
    start_editor();
    noisy_tile(7);
    const std::vector<uint8_t> first = tile_pixels();
    OwnedCanvas right(16, 16);
    for (int y = 0; y < 16; y++) memcpy(right.px(0, y), document.sheet.data + ((size_t)y * 128 + 16) * 4, 64);
    const std::vector<uint8_t> right_before = right.pixels();
    pointer_to(8, 8);
    key_tap(XK_c, XK_Control_L);
    key_tap(XK_Right);
    ASSERT_EQ(document.tile.x, 16);
    EXPECT_EQ(tile_pixels(), right_before);
    key_tap(XK_v, XK_Control_L);
    EXPECT_EQ(tile_pixels(), first);
    EXPECT_EQ(sheet_tile_pixels(), first);
    EXPECT_EQ(document.tile_undo.count, 1);
    key_tap(XK_z, XK_Control_L);
    EXPECT_EQ(tile_pixels(), right_before);
    EXPECT_EQ(sheet_tile_pixels(), right_before);
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_EQ(document.tile.x, 16);
}

TEST(EditorCommands, PasteByViewModeAndNotAcrossSizes) {
    start_editor("MemorySize 256 256\n");
    noisy_tile(3);
    const std::vector<uint8_t> copied = tile_pixels();
    activate_item("/Edit/Copy");
    struct Case { const char* view; int first, end; };
    const Case cases[] = {{"/View/RGB", 0, 3}, {"/View/Alpha", 3, 4}, {"/View/RGBA", 0, 4}};
    for (const auto& k : cases) {
        noisy_tile(11);
        const std::vector<uint8_t> before = tile_pixels();
        activate_item(k.view);
        activate_item("/Edit/Paste");
        const std::vector<uint8_t> after = tile_pixels();
        for (size_t i = 0; i < after.size(); i++) {
            const int channel = (int)(i % 4);
            const bool pasted = channel >= k.first && channel < k.end;
            ASSERT_EQ(after[i], pasted ? copied[i] : before[i]) << k.view << " byte " << i;
        }
    }
    // A 16x16 clipboard does not paste onto a 32x32 tile, and takes no snapshot.
    activate_item("/View/RGBA");
    activate_item("/Size/32x32");
    const int count = document.tile_undo.count;
    const std::vector<uint8_t> before = tile_pixels();
    activate_item("/Edit/Paste");
    EXPECT_EQ(document.tile_undo.count, count);
    EXPECT_EQ(tile_pixels(), before);
}

TEST(EditorCommands, SizeRefusedAboveTheSheetAndKeptInsideIt) {
    start_editor();
    // 256 on a 128 sheet: refused, the radio shows 16x16 again.
    activate_item("/Size/256x256");
    EXPECT_EQ(document.tile.width, 16);
    EXPECT_TRUE(item_marked(editor.menu_factory, "/Size/16x16"));
    EXPECT_FALSE(item_marked(editor.menu_factory, "/Size/256x256"));

    // 32 at x = 112: pulled back to 96, the pixels taken from the sheet.
    OwnedCanvas pattern(128, 128);
    pattern.noise(9);
    memcpy(document.sheet.data, pattern->data, 128 * 128 * 4);
    DOCUMENT_TILE()->x = 112;
    activate_item("/Size/32x32");
    EXPECT_EQ(document.tile.width, 32);
    EXPECT_EQ(document.tile.x, 96);
    EXPECT_EQ(tile_pixels(), sheet_tile_pixels());
    EXPECT_EQ(document.tile_undo.count, 0) << "a size change takes no snapshot";
    GtkRequisition r;
    gtk_widget_size_request(editor.drawing_area, &r);
    EXPECT_EQ(r.width, 320);
}

TEST(EditorCommands, UndoAfterSizeChangeRestoresSizeAndPlace) {
    start_editor();
    DOCUMENT_TILE()->x = 48;
    DOCUMENT_TILE()->y = 16;
    COMMON_COPY_TILE_OUT(DOCUMENT_TILE());
    noisy_tile(5);
    activate_item("/Filters/Negate");
    const std::vector<uint8_t> negated = tile_pixels();
    activate_item("/Size/64x64");
    ASSERT_EQ(document.tile.width, 64);
    activate_item("/Edit/Undo");
    EXPECT_EQ(document.tile.width, 16);
    EXPECT_EQ(document.tile.height, 16);
    EXPECT_EQ(document.tile.x, 48);
    EXPECT_EQ(document.tile.y, 16);
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_TRUE(item_marked(editor.menu_factory, "/Size/64x64")) << "the radio keeps the size chosen last";
    GtkRequisition r;
    gtk_widget_size_request(editor.drawing_area, &r);
    EXPECT_EQ(r.width, 160);
    EXPECT_EQ(r.height, 160);
    // The snapshot (taken before Negate) is the tile, at its old place in the sheet.
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels());
    EXPECT_NE(tile_pixels(), negated);
}

TEST(EditorCommands, ZoomClampsAndSetsTheAreasSize) {
    start_editor();
    struct Case { const char* path; int from, to; };
    const Case cases[] = {
        {"/Zoom/Increase", 20, 20}, {"/Zoom/Decrease", 1, 1}, {"/Zoom/Increase", 1, 2},
        {"/Zoom/Decrease", 20, 19}, {"/Zoom/1000%", 10, 10}, {"/Zoom/600%", 10, 6},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(DOCUMENT_RESIZE_VIEW(DOCUMENT_TILE(), k.from));
        activate_item(k.path);
        EXPECT_EQ(document.tile.zoom, k.to) << k.path << " from " << k.from;
        GtkRequisition r;
        gtk_widget_size_request(editor.drawing_area, &r);
        if (k.from != k.to) {
            EXPECT_EQ(r.width, 16 * k.to) << k.path;
        }
    }
}

// ---- Tile files ----

std::string write_png(const std::string& path, int w, int h, uint32_t seed, std::vector<uint8_t>* pixels) {
    OwnedCanvas c(w, h);
    c.noise(seed);
    *pixels = c.pixels();
    EXPECT_TRUE(PNG_SAVE(path.c_str(), w, h, c->data));
    return path;
}

void open_file(const std::string& path) {
    activate_item("/File/Open");
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.open_dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(editor.open_dialog)->ok_button));
    drain();
}

// Save As through the dialog, answering Replace when the file is there already.
void save_as(const std::string& path) {
    const bool there = !read_file(path).empty();
    activate_item("/File/Save As");
    gtk_file_selection_set_filename(GTK_FILE_SELECTION(editor.save_dialog), path.c_str());
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(editor.save_dialog)->ok_button));
    drain();
    if (there) {
        EXPECT_TRUE(answer_question(ANSWER_FIRST)) << "no Replace question for " << path;
    }
}

TEST(EditorFiles, OpenLargerAndSmallerImagesIntoTheTile) {
    const std::string dir = start_editor();
    std::vector<uint8_t> big, small;
    write_png(dir + "/big.png", 64, 64, 4, &big);
    write_png(dir + "/small.png", 8, 8, 6, &small);
    const uint8_t green[4] = {0, 255, 0, 255};
    memcpy(shared.background, green, 4);

    open_file(dir + "/big.png");
    EXPECT_EQ(document.tile_undo.count, 1);
    EXPECT_EQ(document.modified, 1);
    for (int y = 0; y < 16; y++)
        ASSERT_EQ(0, memcmp(tile_px(0, y), &big[(size_t)y * 64 * 4], 16 * 4)) << "row " << y;
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels());
    EXPECT_STREQ(document.tile_file.path, (dir + "/big.png").c_str());
    EXPECT_STREQ(document.tile_file.folder, (dir + "/").c_str());
    EXPECT_EQ(document.tile_file.save_direct, 1);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(editor.open_dialog));

    // The image's corner, the rest in the background colour; RGB view still replaces alpha.
    activate_item("/View/RGB");
    open_file(dir + "/small.png");
    EXPECT_EQ(document.tile_undo.count, 2);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const uint8_t* want = x < 8 && y < 8 ? &small[((size_t)y * 8 + x) * 4] : green;
            ASSERT_EQ(0, memcmp(tile_px(x, y), want, 4)) << x << "," << y;
        }
}

// A failed open changes nothing (no snapshot, no document.modified mark) and says why on screen with
// the stderr line's text.
TEST(EditorFiles, FailedOpenChangesNothingAndShowsTheFailure) {
    const std::string dir = start_editor();
    noisy_tile(2);
    const std::vector<uint8_t> before = tile_pixels();
    FILE* f = fopen((dir + "/broken.png").c_str(), "wb");
    fputs("not a png", f);
    fclose(f);
    testing::internal::CaptureStderr();
    open_file(dir + "/broken.png");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string shown = answer_message();
    EXPECT_EQ(shown.rfind("PNG_LOAD: ", 0), 0u) << shown;
    EXPECT_EQ(shown + "\n", err);
    EXPECT_EQ(tile_pixels(), before);
    EXPECT_EQ(document.tile_undo.count, 0);
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(document.tile_file.save_direct, 0);
}

TEST(EditorFiles, SaveWritesTheTileAloneWithItsColoursInAlphaView) {
    const std::string dir = start_editor();
    noisy_tile(8);
    activate_item("/View/Alpha");
    // No name yet: Save opens the dialog instead of writing.
    activate_item("/File/Save");
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(editor.save_dialog));
    gtk_widget_hide(editor.save_dialog);
    save_as(dir + "/tile");  // no extension is added
    int w = 0, h = 0;
    EXPECT_EQ(png_pixels(dir + "/tile", &w, &h), tile_pixels());
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(document.tile_file.save_direct, 1);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(editor.save_dialog));
    EXPECT_STREQ(document.sheet_file.path, "") << "the sheet's own file is not touched";

    // Control+S now writes the same file without a dialog.
    paint_tile(0, 0, WHITE);
    pointer_to(8, 8);
    key_tap(XK_s, XK_Control_L);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(editor.save_dialog));
    EXPECT_EQ(png_pixels(dir + "/tile", &w, &h), tile_pixels());
}

// Writing the tile, or the Tiled View's repetition of it, over the sheet's own file leaves
// the sheet unsaved: that file no longer holds it, so the title shows the mark, Quit would
// ask, and the Memory window's Save puts the sheet back.
TEST(EditorFiles, WritingOverTheSheetsOwnFileLeavesTheSheetUnsaved) {
    const std::string dir = start_editor();
    std::vector<uint8_t> sheet;
    const std::string sheet_path = write_png(dir + "/sheet.png", 128, 128, 4, &sheet);
    ASSERT_EQ(MEMORY_LOAD(sheet_path.c_str()), 1);
    ASSERT_EQ(document.modified, 0);
    save_as(dir + "/elsewhere.png");
    EXPECT_EQ(document.modified, 0) << "another file: the sheet's own is untouched";

    const struct {
        const char* writer;
        std::string path;  // the sheet's file, named another way
        void (*write)(const std::string& path);
    } cases[] = {{"Editor Save As", sheet_path, [](const std::string& path) { save_as(path); }},
                 {"Tiled View export", dir + "/./sheet.png",
                  [](const std::string& path) { EXPECT_EQ(TILED_EXPORT(path.c_str()), 1); }}};
    for (const auto& c : cases) {
        CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
        c.write(c.path);
        EXPECT_EQ(document.modified, 1) << c.writer;
        EXPECT_NE(x_title(memory.window).find("*sheet.png"), std::string::npos) << c.writer;
    }
    MEMORY_FILE_SAVE(nullptr, 0, nullptr);
    EXPECT_EQ(document.modified, 0);
    int w = 0, h = 0;
    EXPECT_EQ(png_pixels(sheet_path, &w, &h), sheet);
    EXPECT_EQ(w, 128);
}

TEST(EditorFiles, OpenedPngIsSavedOverOtherFormatsAskFirst) {
    const std::string dir = start_editor();
    std::vector<uint8_t> pixels;
    write_png(dir + "/tile.png", 16, 16, 12, &pixels);
    open_file(dir + "/tile.png");
    noisy_tile(13);
    pointer_to(8, 8);
    key_tap(XK_s, XK_Control_L);
    int w = 0, h = 0;
    EXPECT_EQ(png_pixels(dir + "/tile.png", &w, &h), tile_pixels());

    // A TGA: opened, but Save asks for a name, starting in its directory.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0};
    FILE* f = fopen((dir + "/tile.tga").c_str(), "wb");
    fwrite(header, 1, sizeof header, f);
    for (int i = 0; i < 16; i++) fwrite("\x10\x20\x30", 1, 3, f);
    fclose(f);
    open_file(dir + "/tile.tga");
    EXPECT_EQ(document.tile_file.save_direct, 0);
    const uint8_t want[4] = {0x30, 0x20, 0x10, 255};
    EXPECT_EQ(0, memcmp(tile_px(3, 3), want, 4));
    const std::string tga_bytes = read_file(dir + "/tile.tga");
    key_tap(XK_s, XK_Control_L);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(editor.save_dialog));
    // The dialog shows the directory with no file name in it.
    std::string shown = gtk_file_selection_get_filename(GTK_FILE_SELECTION(editor.save_dialog));
    if (!shown.empty() && shown.back() == '/') shown.pop_back();
    EXPECT_EQ(shown, dir);
    EXPECT_EQ(read_file(dir + "/tile.tga"), tga_bytes) << "no PNG data over the TGA file";
    activate_item("/File/Save As");
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(editor.save_dialog)->cancel_button));
    drain();
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(editor.save_dialog));
}

// Names longer than the 255-character fields are refused whole, never cut into another name.
TEST(EditorFiles, OverLongNamesAreRefused) {
    const std::string dir = start_editor();
    std::string long_dir = dir;
    while (long_dir.size() < 280) {
        long_dir += "/dddddddddddddddddddddddddddddddddddddddd";
        mkdir(long_dir.c_str(), 0700);
    }
    const std::string name = long_dir + "/tile.png";
    testing::internal::CaptureStderr();
    save_as(name);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("EDITOR_SAVE_OK: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(answer_message() + "\n", err);
    gtk_widget_hide(editor.save_dialog);  // left up for another name
    EXPECT_EQ(read_file(name), "");
    EXPECT_EQ(document.tile_file.save_direct, 0);
    EXPECT_STREQ(document.tile_file.path, "");
    // Nothing was written under the name cut at 255 characters either.
    EXPECT_EQ(read_file(name.substr(0, 255)), "");

    PNG_SAVE(name.c_str(), 16, 16, document.tile.data);
    const std::vector<uint8_t> before = tile_pixels();
    testing::internal::CaptureStderr();
    open_file(name);
    const std::string err2 = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err2.rfind("EDITOR_OPEN_OK: ", 0), 0u) << err2;
    EXPECT_EQ(answer_message() + "\n", err2);
    EXPECT_STREQ(document.tile_file.path, "");
    EXPECT_EQ(tile_pixels(), before);
}

// ---- Undo and Redo ----

// Ctrl+Z, Ctrl+Y and Shift+Ctrl+Z through real keys: Redo reapplies what Undo took back,
// each step writes into the sheet and marks it document.modified, and Ctrl+Y is not the plain Y's
// flip. A new change forgets what could be redone.
TEST(EditorHistory, UndoAndRedoByKeysMarkTheSheetModified) {
    start_editor();
    noisy_tile(20);
    const std::vector<uint8_t> before = tile_pixels();
    activate_item("/Filters/Negate");
    const std::vector<uint8_t> negated = tile_pixels();
    pointer_to(8, 8);
    struct Step { KeySym key; bool shift; const std::vector<uint8_t>* tile; int count; };
    const Step steps[] = {{XK_z, false, &before, 0}, {XK_y, false, &negated, 1},
                          {XK_z, false, &before, 0}, {XK_z, true, &negated, 1}};
    for (const Step& st : steps) {
        CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
        if (st.shift) key_down(XK_Shift_L);
        key_tap(st.key, XK_Control_L);
        if (st.shift) key_up(XK_Shift_L);
        EXPECT_EQ(tile_pixels(), *st.tile) << XKeysymToString(st.key) << st.shift;
        EXPECT_EQ(sheet_tile_pixels(), *st.tile);
        EXPECT_EQ(document.modified, 1);
        EXPECT_EQ(document.tile_undo.count, st.count);
        wait_label();
        const std::string status = gtk_label_get_text(GTK_LABEL(editor.status_label));
        EXPECT_NE(status.find("| Undo: " + std::to_string(st.count)), std::string::npos) << status;
    }
    // Nothing left to redo: Ctrl+Y changes nothing and marks nothing.
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
    key_tap(XK_y, XK_Control_L);
    EXPECT_EQ(tile_pixels(), negated);
    EXPECT_EQ(document.modified, 0);
    // Undo, then a new change: Redo has nothing to reapply.
    key_tap(XK_z, XK_Control_L);
    activate_item("/Edit/Flip/X-Axis");
    const std::vector<uint8_t> flipped = tile_pixels();
    EXPECT_EQ(document.tile_undo.redo_count, 0);
    key_tap(XK_y, XK_Control_L);
    EXPECT_EQ(tile_pixels(), flipped);
}

// Snap to Grid on, paint in tile 0, Right (TILE: 1), Ctrl+Z: the tile is back in cell 0 with
// its number, and a click on cell 1 in the Memory window moves it there again.
TEST(EditorHistory, UndoAfterATileMoveRenumbersTheTile) {
    start_editor("MemorySnapToGrid 1\n");
    click(3, 3);
    ASSERT_EQ(document.tile_undo.count, 1);
    pointer_to(8, 8);
    key_tap(XK_Right);
    ASSERT_EQ(document.tile.x, 16);
    ASSERT_EQ(document.tile.tile_index, 1);
    key_tap(XK_z, XK_Control_L);
    EXPECT_EQ(document.tile.x, 0);
    EXPECT_EQ(document.tile.tile_index, 0);
    const std::string title = gtk_window_get_title(GTK_WINDOW(editor.window));
    EXPECT_EQ(title.rfind("TILE: 0 |", 0), 0u) << title;
    // A real click on cell 1 (view (40, 8) at zoom 2).
    Display* d = GDK_WINDOW_XDISPLAY(memory.area->window);
    gint ox, oy;
    view_origin(memory.area, &ox, &oy);
    XTestFakeMotionEvent(d, -1, ox + 40, oy + 8, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    drain();
    EXPECT_EQ(document.tile.x, 16);
    EXPECT_EQ(document.tile.tile_index, 1);
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels());
}

// ---- Tile files of another size ----

// Only the top-left 16 x 16 of a 64 x 64 file is in the tile: Ctrl+S does not replace the
// file but opens Save As with its name, and replacing it says what would be lost.
TEST(TileFileOfAnotherSize, ALargerFileIsNotOverwrittenBySave) {
    const std::string dir = start_editor();
    std::vector<uint8_t> pixels;
    const std::string path = write_png(dir + "/image.png", 64, 64, 21, &pixels);
    const std::string bytes = read_file(path);
    open_file(path);
    ASSERT_EQ(document.tile_file.save_direct, 1);
    click(4, 4);
    pointer_to(8, 8);
    key_tap(XK_s, XK_Control_L);
    EXPECT_TRUE(pump_until([] { return GTK_WIDGET_MAPPED(editor.save_dialog); }));
    EXPECT_STREQ(gtk_file_selection_get_filename(GTK_FILE_SELECTION(editor.save_dialog)), path.c_str());
    EXPECT_EQ(read_file(path), bytes) << "the file keeps its size and pixels";
    // Save As onto the same name is the user's choice, once the loss is named: the tile is
    // written, and from then on Ctrl+S writes it directly.
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(editor.save_dialog)->ok_button));
    const std::string asked = question_text();
    EXPECT_NE(asked.find("The file is 64x64; the tile holds only its top-left 16x16"), std::string::npos) << asked;
    ASSERT_TRUE(answer_question(ANSWER_FIRST));
    int w = 0, h = 0;
    EXPECT_EQ(png_pixels(path, &w, &h), tile_pixels());
    EXPECT_EQ(w, 16);
    click(5, 5);
    pointer_to(8, 8);
    key_tap(XK_s, XK_Control_L);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(editor.save_dialog));
    EXPECT_EQ(png_pixels(path, &w, &h), tile_pixels());
}

// An 8 x 8 file padded into the 16 x 16 tile: painted inside its area, Ctrl+S writes it back
// at 8 x 8; painted outside, Save asks which size to keep.
TEST(TileFileOfAnotherSize, ASmallerFileKeepsItsSize) {
    const std::string dir = start_editor();
    std::vector<uint8_t> pixels;
    const std::string path = write_png(dir + "/image.png", 8, 8, 21, &pixels);
    open_file(path);
    click(4, 4);
    pointer_to(8, 8);
    key_tap(XK_s, XK_Control_L);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(editor.save_dialog));
    std::vector<uint8_t> expected = pixels;
    memcpy(&expected[(4 * 8 + 4) * 4], tile_px(4, 4), 4);
    int w = 0, h = 0;
    EXPECT_EQ(png_pixels(path, &w, &h), expected);
    EXPECT_EQ(w, 8);
    click(12, 12);
    pointer_to(8, 8);
    key_tap(XK_s, XK_Control_L);
    const std::string asked = question_text();
    EXPECT_NE(asked.find("\"image.png\" is 8x8, and the tile (16x16) holds changes outside it."), std::string::npos)
        << asked;
    ASSERT_TRUE(answer_question(ANSWER_FIRST));
    EXPECT_EQ(png_pixels(path, &w, &h), expected);
    EXPECT_EQ(h, 8);
}

}  // namespace
