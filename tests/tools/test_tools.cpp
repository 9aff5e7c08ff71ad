// The painting tools driven without any window: a target of the test's own, whose notices are
// recorded and carried out on the document as the change notice does, shows which pixels a
// stroke paints and what each step and the release report.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas/shared.h"
#include "document/change_plan.h"
#include "document/document.h"
#include "ops/draw.h"
#include "ops/flood.h"
#include "tools/tools.h"

namespace {

struct Notice {
    unsigned changes;
    bool has_damage;
    TileRect damage;
};
std::vector<Notice> notices;

// Records the notice and lets the document settle, the sheet following every step.
void record(unsigned changes, const TileRect* damage) {
    notices.push_back(Notice{changes, damage != nullptr, damage ? *damage : TileRect{0, 0, 0, 0}});
    const Canvas& t = document.tile;
    DOCUMENT_SETTLE(CHANGE_PLAN(changes, damage, t.width, t.height, 1, 1));
}

// The notices that changed pixels (the marks in the view left out).
std::vector<Notice> pixel_notices() {
    std::vector<Notice> out;
    for (const Notice& n : notices)
        if (n.changes & (CHANGE_TILE_STROKE | CHANGE_TILE_PIXELS)) out.push_back(n);
    return out;
}

bool same_rect(TileRect a, TileRect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        SHARED_DEFAULTS();
        DOCUMENT_DEFAULTS();  // 128 x 128 sheet, 16 x 16 tile at (0, 0)
        DOCUMENT_INIT_HISTORY();
        DOCUMENT_ALLOCATE();
        TOOL_DEFAULTS();
        notices.clear();
    }
    void TearDown() override { DOCUMENT_FREE(); }

    // The Editor's kind of target (points inside the tile only) or the Tiled View's (the plane).
    ToolTarget target(bool wraps) {
        return ToolTarget{DOCUMENT_TILE(), wraps ? COMMON_PLOT_WRAP : COMMON_PLOT,
                          wraps ? COMMON_FLOOD_FILL_WRAP : COMMON_FLOOD_FILL, wraps ? 1 : 0, 0, 0, &stroke, record};
    }
    bool painted(int x, int y) {
        return memcmp(document.tile.data + ((size_t)y * document.tile.width + x) * 4, shared.foreground, 4) == 0;
    }
    bool in_sheet(int x, int y) {
        return memcmp(document.sheet.data + ((size_t)y * document.sheet.width + x) * 4, shared.foreground, 4) == 0;
    }
    Stroke stroke = {};
};

// One notice per drag step with the pixels of that step, one snapshot for the stroke, and the
// release reports everything the stroke changed.
TEST_F(Tools, PenStrokeReportsEachStepsPixelsAndTheWholeStrokeAtTheRelease) {
    const ToolTarget t = target(false);
    TOOL_PRESS(TilePoint{2, 2}, t);
    TOOL_DRAG(TilePoint{6, 2}, t);
    TOOL_DRAG(TilePoint{6, 5}, t);
    TOOL_RELEASE(TilePoint{6, 5}, t);
    const std::vector<Notice> n = pixel_notices();
    ASSERT_EQ(n.size(), 4u);
    EXPECT_TRUE(same_rect(n[0].damage, TileRect{2, 2, 1, 1}));
    EXPECT_TRUE(same_rect(n[1].damage, TileRect{3, 2, 4, 1}));
    EXPECT_TRUE(same_rect(n[2].damage, TileRect{6, 3, 1, 3}));
    EXPECT_EQ(n[3].changes & CHANGE_TILE_PIXELS, (unsigned)CHANGE_TILE_PIXELS);
    EXPECT_TRUE(same_rect(n[3].damage, TileRect{2, 2, 5, 4}));
    for (int i = 0; i < 3; i++) EXPECT_EQ(n[i].changes & (CHANGE_TILE_STROKE | CHANGE_MODIFIED), CHANGE_TILE_STROKE | CHANGE_MODIFIED);
    EXPECT_EQ(document.tile_undo.count, 1);
    for (int x = 2; x <= 6; x++) EXPECT_TRUE(painted(x, 2) && in_sheet(x, 2)) << x;
    for (int y = 3; y <= 5; y++) EXPECT_TRUE(painted(6, y) && in_sheet(6, y)) << y;
    EXPECT_FALSE(painted(7, 2));
    EXPECT_EQ(tools.anchor.x, 6);
    EXPECT_EQ(tools.anchor.y, 5);
}

// A stroke of the plane crosses the tile's edge and comes back in on the other side; a target
// that does not wrap drops the points outside the tile and reports nothing for them.
TEST_F(Tools, APlaneStrokeWrapsAroundAndABoundedOneStopsAtTheEdge) {
    {
        const ToolTarget t = target(true);
        TOOL_PRESS(TilePoint{14, 5}, t);
        TOOL_DRAG(TilePoint{17, 5}, t);
        TOOL_RELEASE(TilePoint{17, 5}, t);
        for (int x : {14, 15, 0, 1}) EXPECT_TRUE(painted(x, 5)) << x;
        EXPECT_FALSE(painted(2, 5));
        EXPECT_TRUE(same_rect(pixel_notices().back().damage, TileRect{0, 5, 16, 1}));
    }
    notices.clear();
    {
        const ToolTarget t = target(false);
        TOOL_PRESS(TilePoint{14, 9}, t);
        TOOL_DRAG(TilePoint{17, 9}, t);
        TOOL_DRAG(TilePoint{19, 9}, t);  // wholly outside: no step to report
        TOOL_RELEASE(TilePoint{19, 9}, t);
        const std::vector<Notice> n = pixel_notices();
        ASSERT_EQ(n.size(), 3u);
        EXPECT_TRUE(same_rect(n[1].damage, TileRect{15, 9, 1, 1}));
        for (int x : {14, 15}) EXPECT_TRUE(painted(x, 9)) << x;
        for (int x : {0, 1, 2, 3}) EXPECT_FALSE(painted(x, 9)) << x;
    }
}

// The marker and the rubber band are drawn into the tile's view only, and announced as marks.
TEST_F(Tools, MarksGoIntoTheViewAndAreAnnouncedButNeverIntoThePixels) {
    const ToolTarget t = target(false);
    TOOL_CHOOSE(LINE);
    TOOL_RELEASE(TilePoint{1, 1}, t);  // the anchor the band starts from
    notices.clear();
    const std::vector<uint8_t> before(document.tile.data, document.tile.data + 16 * 16 * 4);
    TOOL_HOVER(TilePoint{9, 1}, t);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().changes, (unsigned)CHANGE_TILE_MARKS);
    EXPECT_TRUE(pixel_notices().empty());
    EXPECT_EQ(std::vector<uint8_t>(document.tile.data, document.tile.data + 16 * 16 * 4), before);
    EXPECT_EQ(TOOL_BAND_ACTIVE(0), 1);
}

// ---- Shapes by dragging and by clicking

// The tile's pixels with the shape drawn into a copy, as the tools draw it.
std::vector<uint8_t> with_shape(int tool, TilePoint from, TilePoint to, int control) {
    Canvas copy = document.tile;
    std::vector<uint8_t> pixels(copy.data, copy.data + (size_t)copy.width * copy.height * 4);
    copy.data = pixels.data();
    copy.view = nullptr;
    copy.parent = copy.child = nullptr;
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    const uint8_t* c = shared.foreground;
    if (tool == RECTANGLE) {
        COMMON_DRAW_RECT(from.x, from.y, to.x, to.y, c, &copy, control);
    } else if (tool == CIRCLE) {
        const int rx = from.x > to.x ? from.x - to.x : to.x - from.x, ry = from.y > to.y ? from.y - to.y : to.y - from.y;
        COMMON_DRAW_ELLIPSE(from.x, from.y, rx, ry, c, &copy, control);
    } else {
        // With Control a line keeps to the axis of its larger extent.
        const int dx = to.x > from.x ? to.x - from.x : from.x - to.x, dy = to.y > from.y ? to.y - from.y : from.y - to.y;
        const TilePoint end = !control ? to : dx > dy ? TilePoint{to.x, from.y} : TilePoint{from.x, to.y};
        COMMON_DRAW_LINE(from.x, from.y, end.x, end.y, c, &copy);
    }
    return pixels;
}

std::vector<uint8_t> tile_now() {
    return {document.tile.data, document.tile.data + (size_t)document.tile.width * document.tile.height * 4};
}

struct DragCase {
    const char* name;
    int tool, shift, control;
};

// A press, a drag and a release elsewhere draw the shape from the press to the release as one
// undo step, with nothing in the pixels before the release; the release point is the anchor.
TEST_F(Tools, ADragDrawsItsShapeFromThePressToTheRelease) {
    const DragCase cases[] = {
        {"line", LINE, 0, 0},           {"straight line", LINE, 0, 1},   {"rectangle", RECTANGLE, 0, 0},
        {"filled rectangle", RECTANGLE, 0, 1}, {"ellipse", CIRCLE, 0, 0}, {"filled ellipse", CIRCLE, 1, 1},
        {"pen with Shift", PEN, 1, 0},
    };
    for (const DragCase& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        ToolTarget t = target(false);
        t.shift = k.shift;
        t.control = k.control;
        TOOL_CHOOSE(k.tool);
        const std::vector<uint8_t> before = tile_now();
        const TilePoint from{5, 6}, to{11, 9};
        const std::vector<uint8_t> want = with_shape(k.tool, from, to, k.control);
        TOOL_PRESS(from, t);
        TOOL_DRAG(TilePoint{8, 7}, t);
        TOOL_DRAG(to, t);
        EXPECT_EQ(tile_now(), before) << "the band is in the view only";
        EXPECT_EQ(notices.back().changes, (unsigned)CHANGE_TILE_MARKS);
        EXPECT_EQ(document.tile_undo.count, 0);
        TOOL_RELEASE(to, t);
        EXPECT_EQ(tile_now(), want);
        EXPECT_EQ(document.tile_undo.count, 1);
        EXPECT_TRUE(tools.anchor.x == to.x && tools.anchor.y == to.y);
        // The next click with the Line tool (or the Pen with Shift) goes on from the release.
        if (k.tool == LINE || k.tool == PEN) {
            const TilePoint next{11, 2};
            const std::vector<uint8_t> joined = with_shape(k.tool, to, next, k.control);
            TOOL_PRESS(next, t);
            TOOL_RELEASE(next, t);
            EXPECT_EQ(tile_now(), joined);
            EXPECT_EQ(document.tile_undo.count, 2);
        }
    }
}

// Clicks keep their meaning: the Line tool joins each click to the one before (the first only
// sets the anchor); Rectangle and Circle need Shift for that; a drag that comes back to its
// press pixel is a click; the Pen without Shift paints where it is pressed.
TEST_F(Tools, ClicksJoinThePreviousAnchorAsBefore) {
    ToolTarget t = target(false);
    auto click = [&](int x, int y) {
        TOOL_PRESS(TilePoint{x, y}, t);
        TOOL_RELEASE(TilePoint{x, y}, t);
    };
    TOOL_CHOOSE(LINE);
    const std::vector<uint8_t> white = tile_now();
    click(2, 2);
    EXPECT_EQ(tile_now(), white);
    std::vector<uint8_t> want = with_shape(LINE, TilePoint{2, 2}, TilePoint{10, 2}, 0);
    click(10, 2);
    EXPECT_EQ(tile_now(), want);
    want = with_shape(LINE, TilePoint{10, 2}, TilePoint{10, 8}, 0);
    click(10, 8);
    EXPECT_EQ(tile_now(), want);
    EXPECT_EQ(document.tile_undo.count, 2);

    TOOL_CHOOSE(RECTANGLE);
    const std::vector<uint8_t> lines = tile_now();
    click(3, 12);  // no Shift: the anchors move, nothing is drawn
    EXPECT_EQ(tile_now(), lines);
    t.shift = 1;
    want = with_shape(RECTANGLE, TilePoint{3, 12}, TilePoint{6, 14}, 0);
    TOOL_PRESS(TilePoint{6, 14}, t);
    TOOL_DRAG(TilePoint{9, 14}, t);  // away and back: still a click
    TOOL_DRAG(TilePoint{6, 14}, t);
    TOOL_RELEASE(TilePoint{6, 14}, t);
    EXPECT_EQ(tile_now(), want);
    EXPECT_EQ(document.tile_undo.count, 3);

    TOOL_CHOOSE(PEN);
    t.shift = 0;
    click(1, 14);
    EXPECT_TRUE(painted(1, 14));
    EXPECT_EQ(document.tile_undo.count, 4);
}

// Choosing another tool keeps the anchors: a Pen click, then the Line tool's first click,
// draws the line from the Pen's point.
TEST_F(Tools, AnchorsOutliveAChangeOfTool) {
    const ToolTarget t = target(false);
    TOOL_PRESS(TilePoint{2, 2}, t);
    TOOL_RELEASE(TilePoint{2, 2}, t);
    TOOL_CHOOSE(LINE);
    const std::vector<uint8_t> want = with_shape(LINE, TilePoint{2, 2}, TilePoint{10, 2}, 0);
    TOOL_PRESS(TilePoint{10, 2}, t);
    TOOL_RELEASE(TilePoint{10, 2}, t);
    EXPECT_EQ(tile_now(), want);
}

}  // namespace
