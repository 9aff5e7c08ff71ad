// Allocations the system could only pretend to give are refused like failed ones: the
// operation prints its line and the window keeps its buffers, size and zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/alloc.h"
#include "formats/png.h"
#include "document/document.h"
#include "gui/gui_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"
#include "memory/memory_commands.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

namespace {

TEST(OutOfMemory, HugeTiledViewIsRefusedAndTheWindowGoesOn) {
    // A 1024 x 1024 tile shown 9 x 9 at zoom 10 would need a view of 9216 x 10 squared x 3
    // bytes, about 25 GB: more than half of any machine this runs on.
    ASSERT_LT(ALLOC_LIMIT(), (size_t)9216 * 10 * 9216 * 10 * 3);
    start_program("MemorySize 1024 1024 MemoryZoom 1 EditorSize 1024 1024 EditorZoom 1\n"
                  "TiledViewSize 9 9 TiledViewZoom 1\n");
    ASSERT_EQ(tiled.canvas.width, 9216);
    uint8_t* view = tiled.canvas.view;
    ASSERT_NE(view, nullptr);
    testing::internal::CaptureStderr();
    gtk_menu_item_activate(GTK_MENU_ITEM(gtk_item_factory_get_widget(tiled.menu_factory, "/Zoom/1000%")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TILED_RESIZE_VIEW: Out of tiled error.\n");
    EXPECT_EQ(tiled.canvas.zoom, 1);
    EXPECT_EQ(tiled.canvas.view, view);
    EXPECT_EQ(TILED_REFRESH(), 1);  // still renders into the view it kept
    gtk_menu_item_activate(GTK_MENU_ITEM(gtk_item_factory_get_widget(tiled.menu_factory, "/Size/1x1")));
    EXPECT_EQ(tiled.canvas.width, 1024);
}

}  // namespace

namespace {

size_t failing_size = 0;
bool fail_that_size(size_t size) { return size == failing_size; }

TEST(OutOfMemory, OpeningAnImageWhoseViewCannotBeHadKeepsTheSheet) {
    std::string dir = start_program();
    const std::string path = dir + "/big.png";
    std::vector<uint8_t> pixels(256 * 256 * 4, 90);
    ASSERT_EQ(PNG_SAVE(path.c_str(), 256, 256, pixels.data()), 1);
    uint8_t* data = document.sheet.data;
    failing_size = (size_t)256 * 2 * 256 * 2 * 3;  // the 256 x 256 sheet's view at zoom 2
    ALLOC_SET_HOOK(fail_that_size);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MEMORY_LOAD(path.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    ALLOC_SET_HOOK(nullptr);
    EXPECT_EQ(err, "MEMORY_RESIZE_VIEW: Out of memory error.\n");
    EXPECT_EQ(document.sheet.width, 128);
    EXPECT_EQ(document.sheet.data, data);
    EXPECT_EQ(document.sheet_file.named, 0);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(memory.window)), "Pavimo v2.1 | ? | 128x128 | RGBA");
    // The program goes on: the same file opens once the memory is there.
    EXPECT_EQ(MEMORY_LOAD(path.c_str()), 1);
    EXPECT_EQ(document.sheet.width, 256);
    EXPECT_EQ(document.sheet.data[0], 90);
}

}  // namespace
