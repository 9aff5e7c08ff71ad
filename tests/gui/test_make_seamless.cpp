// /Edit/Make Seamless through real keys, in the Editor and in the Tiled View: the tile healed
// from the sheet around it, one step of history that Ctrl+Z takes back, the sheet and the
// Tiled View following, and the seam meter's line figures on the Tiled View's status line.
#include <gtest/gtest.h>
// Xlib after gtest: its macros clash with gtest's names.
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/change.h"
#include "editor/editor.h"
#include "gui/editor_tools_support.h"
#include "ops/filter.h"
#include "ops/geometry.h"
#include "ops/seamless.h"
#include "ops/seams.h"
#include "support/test_canvas.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

// A 64 x 64 tile at (0, 0) of a 256 x 256 sheet of blurred noise, which repeats only at the
// sheet's size: the tile has hard seams and sheet material right of it and below.
void start_on_texture() {
    start_editor("EditorSize 64 64\nMemorySize 256 256\nEditorZoom 2\nTiledViewZoom 1\n");
    wait_visible(tiled.window, tiled.drawing_area);
    OwnedCanvas texture(256, 256);
    texture.noise(17);
    for (int i = 0; i < 3; i++) ASSERT_EQ(COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_NORMAL, texture.get()), 1);
    ASSERT_EQ(document.sheet.width, 256);
    memcpy(document.sheet.data, texture->data, texture.pixels().size());
    CHANGE_NOTIFY(CHANGE_SHEET_PIXELS);
    drain();
    ASSERT_EQ(tile_pixels(), sheet_tile_pixels());
    ASSERT_GT(COMMON_SEAM_RATIOS(&document.tile, RGBA).vertical, 2.0);
}

// What Make Seamless gives the tile as it is now, with the sheet around it.
std::vector<uint8_t> expected_seamless() {
    OwnedCanvas ref(document.tile.width, document.tile.height, 1, document.tile.view_mode);
    memcpy(ref->data, document.tile.data, ref.pixels().size());
    ref->parent = DOCUMENT_TILE()->parent;
    ref->x = document.tile.x;
    ref->y = document.tile.y;
    EXPECT_EQ(COMMON_MAKE_SEAMLESS(ref.get()), 1);
    return ref.pixels();
}

std::string tiled_status() { return gtk_label_get_text(GTK_LABEL(tiled.status_label)); }

// The status line as the meter's figures for the tile in the Tiled View's mode make it.
std::string expected_status() {
    const SeamRatios r = COMMON_SEAM_RATIOS(&document.tile, tiled.canvas.view_mode);
    const SeamLines lines = COMMON_SEAM_LINES(&document.tile, tiled.canvas.view_mode, nullptr, nullptr);
    char text[256];
    snprintf(text, sizeof text,
             "Vertical seam: %.2f\nHorizontal seam: %.2f\nWorst line: %.2f, after %s %d\nSmoothest line: %.2f%s\n"
             "1.00 = as smooth as inside",
             r.vertical, r.horizontal, lines.worst, lines.worst_vertical ? "column" : "row", lines.worst_at,
             lines.smoothest, lines.over_smoothed ? ", over-smoothed (mirror or blur)" : "");
    return text;
}

void expect_views_follow_the_tile() {
    EXPECT_EQ(sheet_tile_pixels(), tile_pixels()) << "written into the sheet";
    for (int y = 0; y < tiled.canvas.height; y++)
        for (int x = 0; x < tiled.canvas.width; x++)
            ASSERT_TRUE(tiled_shows(x, y, tile_px(x % 64, y % 64))) << "tiled pixel " << x << "," << y;
}

}  // namespace

// Ctrl+M in the Editor: the tile becomes what the operation makes of it with the sheet
// around it, in one snapshot, the views follow; Ctrl+Z brings back the photograph's cut.
TEST(MakeSeamlessWindows, ByKeysInTheEditorUndoneByCtrlZ) {
    start_on_texture();
    const std::vector<uint8_t> before = tile_pixels(), want = expected_seamless();
    ASSERT_NE(want, before);
    const std::string status_before = tiled_status();
    const int count = document.tile_undo.count;
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
    pointer_to(32, 32);
    key_tap(XK_m, XK_Control_L);
    EXPECT_EQ(tile_pixels(), want);
    EXPECT_EQ(document.tile.width, 64);
    EXPECT_EQ(document.tile_undo.count, count + 1);
    EXPECT_EQ(document.modified, 1);
    expect_views_follow_the_tile();
    const SeamRatios r = COMMON_SEAM_RATIOS(&document.tile, RGBA);
    EXPECT_NEAR(r.vertical, 1.0, 0.25);
    EXPECT_NEAR(r.horizontal, 1.0, 0.25);
    EXPECT_EQ(tiled_status(), expected_status());
    EXPECT_NE(tiled_status(), status_before);
    key_tap(XK_z, XK_Control_L);
    EXPECT_EQ(tile_pixels(), before);
    EXPECT_EQ(document.tile_undo.count, count);
    expect_views_follow_the_tile();
    EXPECT_EQ(tiled_status(), status_before);
}

// Ctrl+M in the Tiled View does the same; a second time it leaves the tile, which now
// repeats; two Ctrl+Z in the Editor take both steps back.
TEST(MakeSeamlessWindows, ByKeysInTheTiledView) {
    start_on_texture();
    const std::vector<uint8_t> before = tile_pixels(), want = expected_seamless();
    const int count = document.tile_undo.count;
    tiled_pointer_to(32, 32);
    key_tap(XK_m, XK_Control_L);
    EXPECT_EQ(tile_pixels(), want);
    EXPECT_EQ(document.tile_undo.count, count + 1);
    expect_views_follow_the_tile();
    EXPECT_EQ(tiled_status(), expected_status());
    EXPECT_NE(tiled_status().find("Worst line: "), std::string::npos);
    // Twice is as once: the tile now repeats and is left alone (a snapshot all the same).
    key_tap(XK_m, XK_Control_L);
    EXPECT_EQ(tile_pixels(), want);
    pointer_to(32, 32);
    key_tap(XK_z, XK_Control_L);
    key_tap(XK_z, XK_Control_L);
    EXPECT_EQ(tile_pixels(), before);
    expect_views_follow_the_tile();
}

// The status line on screen names an over-smoothed tile (a mirror) and a seam moved into the
// middle (a half shift), which the wrap ratios alone do not show.
TEST(MakeSeamlessWindows, StatusLineShowsLinesAnywhere) {
    start_on_texture();
    // Both seams moved into the middle: the wrap ratios read about 1 while the worst line,
    // after column or row 31, stands out.
    activate_item("/Edit/Shift/Half Width");
    activate_item("/Edit/Shift/Half Height");
    const SeamRatios r = COMMON_SEAM_RATIOS(&document.tile, RGBA);
    EXPECT_LT(r.vertical, 1.5);
    EXPECT_LT(r.horizontal, 1.5);
    const SeamLines lines = COMMON_SEAM_LINES(&document.tile, RGBA, nullptr, nullptr);
    EXPECT_EQ(lines.worst_at, 31);
    EXPECT_GT(lines.worst, 2.0);
    std::string status = tiled_status();
    EXPECT_EQ(status, expected_status());
    EXPECT_NE(status.find(lines.worst_vertical ? "after column 31" : "after row 31"), std::string::npos) << status;
    EXPECT_EQ(status.find("over-smoothed"), std::string::npos) << status;
    // A mirror reads over-smoothed.
    activate_item("/Edit/Mirror/Left->Right");
    status = tiled_status();
    EXPECT_EQ(status, expected_status());
    EXPECT_NE(status.find("Smoothest line: 0.00, over-smoothed (mirror or blur)"), std::string::npos) << status;
}
