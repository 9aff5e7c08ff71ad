// Allocations the system could only pretend to give are refused like failed ones: the
// operation prints its line and the window keeps its buffers, size and zoom.
#include <gtest/gtest.h>

#include "canvas/alloc.h"
#include "gui/gui_support.h"
#include "tiled/tiled.h"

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
