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

namespace {

size_t failing_size = 0;
bool fail_that_size(size_t size) { return size == failing_size; }

TEST(OutOfMemory, OpeningAnImageWhoseViewCannotBeHadKeepsTheSheet) {
    std::string dir = start_program();
    const std::string path = dir + "/big.png";
    std::vector<uint8_t> pixels(256 * 256 * 4, 90);
    ASSERT_EQ(PNG_SAVE(path.c_str(), 256, 256, pixels.data()), 1);
    uint8_t* data = document.sheet.data;
    // The view buffer of a 256 x 256 sheet for what the window shows.
    failing_size = COMMON_HELD_VIEW_BYTES(&document.sheet, 256, 256, document.sheet.zoom);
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
