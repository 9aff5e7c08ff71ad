// The Editor's tool table seen from outside: every entry is reachable from its menu item, and
// a caller other than the Editor's pointer handlers drives a tool on a plot target of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "app/change.h"
#include "canvas/shared.h"
#include "editor/editor.h"
#include "editor/editor_state.h"
#include "tools/tools.h"
#include "gui/editor_tools_support.h"
#include "memory/memory.h"
#include "memory/memory_state.h"

// Each entry's /Tools item chooses that entry's tool, and the status text names it.
TEST(EditorToolTable, EveryEntrysMenuItemChoosesItAndTheStatusNamesIt) {
    start_editor();
    for (int tool = 0; tool <= CIRCLE; tool++) {
        const ToolEntry& entry = TOOL_TABLE[tool];
        choose_tool(entry.menu_path);
        EXPECT_EQ(tools.tool, tool) << entry.menu_path;
        const std::string status = EDITOR_STATUS_TEXT();
        EXPECT_NE(status.find(std::string(" | ") + entry.name + " | "), std::string::npos) << status;
    }
    EXPECT_STREQ(TOOL_ENTRY(-1).name, "");
    EXPECT_STREQ(TOOL_ENTRY(CIRCLE + 1).name, "");
}

static std::vector<std::pair<int, int>> plotted;

// A plot target of another window: records each point and plots it into the tile.
static void recording_plot(int x, int y, const uint8_t* colour, Canvas* canvas) {
    plotted.emplace_back(x, y);
    COMMON_PLOT(x, y, colour, canvas);
}

// The pen's pixels go through the target's plot, and the edit reaches the sheet through the
// change notice as a press from the Editor's own handler does.
TEST(EditorToolTable, PenPaintsThroughTheCallersPlotTarget) {
    start_editor();
    choose_tool("/Tools/Pen");
    Stroke stroke = {};
    const ToolTarget target = {DOCUMENT_TILE(), recording_plot, nullptr, 0, 0, 0, &stroke, CHANGE_NOTIFY};
    plotted.clear();
    editor.button_down = 1;
    TOOL_PRESS(TilePoint{5, 4}, target);
    TOOL_DRAG(TilePoint{6, 4}, target);
    TOOL_DRAG(TilePoint{6, 4}, target);  // already black: nothing plotted
    editor.button_down = 0;
    TOOL_RELEASE(TilePoint{6, 4}, target);
    EXPECT_EQ(plotted, (std::vector<std::pair<int, int>>{{5, 4}, {6, 4}}));
    EXPECT_EQ(0, memcmp(tile_px(5, 4), shared.foreground, 4));
    EXPECT_EQ(0, memcmp(tile_px(6, 4), shared.foreground, 4));
    EXPECT_EQ(document.tile_undo.count, 1);
    EXPECT_EQ(document.modified, 1);
    EXPECT_EQ(tile_pixels(), sheet_tile_pixels());
}
