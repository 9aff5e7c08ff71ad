// Shapes through a plot function: every point plotted once, and COMMON_PLOT_WRAP folding a
// shape of the plane of repeated tiles into the tile.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "ops/draw.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

using Set = std::set<std::pair<int, int>>;
using Shape = std::function<void(PlotFunction, Canvas*)>;

const uint8_t WHITE[4] = {255, 255, 255, 255};

// The pixels of c whose red byte is set.
Set marked(OwnedCanvas& c) {
    Set out;
    for (int y = 0; y < c->height; y++)
        for (int x = 0; x < c->width; x++)
            if (c.px(x, y)[0]) out.insert({x, y});
    return out;
}

// The points the shape plots: it is drawn with COMMON_PLOT on a canvas large enough for every
// case, its coordinates offset by O so that negative ones land inside.
constexpr int N = 160, O = 60;
Set points_of(const Shape& shape) {
    OwnedCanvas plane(N, N, 1, RGBA, 0);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    shape([](int x, int y, const uint8_t* colour, Canvas* c) { COMMON_PLOT(x + O, y + O, colour, c); }, plane.get());
    Set out;
    for (auto [x, y] : marked(plane)) out.insert({x - O, y - O});
    return out;
}

struct ShapeCase { const char* name; Shape draw; };

// Shapes crossing each edge of a 7 x 5 tile, lying wholly outside it, and larger than it.
const ShapeCase SHAPES[] = {
    {"line across the right edge", [](PlotFunction p, Canvas* c) { COMMON_DRAW_LINE(p, 4, 1, 9, 3, WHITE, c); }},
    {"line across the top-left corner", [](PlotFunction p, Canvas* c) { COMMON_DRAW_LINE(p, 2, 2, -3, -2, WHITE, c); }},
    {"line three tiles long", [](PlotFunction p, Canvas* c) { COMMON_DRAW_LINE(p, -8, 0, 14, 4, WHITE, c); }},
    {"steep line down two tiles", [](PlotFunction p, Canvas* c) { COMMON_DRAW_LINE(p, 3, -2, 5, 9, WHITE, c); }},
    {"single point far away", [](PlotFunction p, Canvas* c) { COMMON_DRAW_LINE(p, -15, 23, -15, 23, WHITE, c); }},
    {"rectangle over the bottom edge", [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, 1, 3, 4, 6, WHITE, c, 0); }},
    {"rectangle wider than the tile", [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, -2, 1, 8, 2, WHITE, c, 0); }},
    {"rectangle larger both ways", [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, -3, -4, 9, 7, WHITE, c, 0); }},
    {"filled rectangle over a corner", [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, 5, 3, 8, 6, WHITE, c, 1); }},
    {"filled rectangle larger", [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, -1, -1, 9, 3, WHITE, c, 1); }},
    {"ellipse around the corner", [](PlotFunction p, Canvas* c) { COMMON_DRAW_ELLIPSE(p, 0, 0, 3, 2, WHITE, c, 0); }},
    {"ellipse larger than the tile",
     [](PlotFunction p, Canvas* c) { COMMON_DRAW_ELLIPSE_OUTLINE(p, 3, 2, 9, 6, WHITE, c); }},
    {"filled ellipse over the left edge",
     [](PlotFunction p, Canvas* c) { COMMON_DRAW_ELLIPSE(p, 1, 2, 3, 2, WHITE, c, 1); }},
    {"filled ellipse larger than the tile",
     [](PlotFunction p, Canvas* c) { COMMON_DRAW_ELLIPSE_FILLED(p, 3, 2, 8, 5, WHITE, c); }},
};

}  // namespace

TEST(DrawShapes, InvertModesShowEveryPointOnce) {
    // Under PLOT_INVERT_PIXEL a point plotted twice would turn back: the inverted set must be
    // the whole shape. Corners of rectangles, the axis points of ellipses and rectangles one
    // pixel wide or high are the places where a point can come twice.
    const Shape shapes[] = {
        [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, 2, 3, 8, 7, WHITE, c, 0); },
        [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, 4, 2, 4, 9, WHITE, c, 0); },
        [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, 1, 5, 9, 5, WHITE, c, 0); },
        [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, 3, 3, 3, 3, WHITE, c, 0); },
        [](PlotFunction p, Canvas* c) { COMMON_DRAW_RECT(p, 1, 1, 6, 4, WHITE, c, 1); },
    };
    for (size_t i = 0; i < sizeof shapes / sizeof shapes[0]; i++) {
        OwnedCanvas c(12, 12, 1, RGBA, 0);
        COMMON_SET_PLOT_MODE(PLOT_INVERT_PIXEL);
        shapes[i](COMMON_PLOT, c.get());
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        EXPECT_EQ(marked(c), points_of(shapes[i])) << "rectangle case " << i;
    }
    for (int filled : {0, 1})
        for (int rx = 0; rx <= 6; rx++)
            for (int ry = 0; ry <= 6; ry++) {
                OwnedCanvas c(16, 16, 1, RGBA, 0);
                COMMON_SET_PLOT_MODE(PLOT_INVERT_PIXEL);
                COMMON_DRAW_ELLIPSE(7, 7, rx, ry, nullptr, c.get(), filled);
                const Set want = points_of([&](PlotFunction p, Canvas* k) {
                    COMMON_DRAW_ELLIPSE(p, 7, 7, rx, ry, WHITE, k, filled);
                });
                EXPECT_EQ(marked(c), want) << "ellipse " << rx << "x" << ry << " filled " << filled;
            }
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
}

TEST(PlotWrap, PointsOfThePlaneLandOnTheTile) {
    struct Case { int x, y, tx, ty; };
    const Case cases[] = {
        {0, 0, 0, 0}, {6, 4, 6, 4}, {7, 0, 0, 0}, {-1, 0, 6, 0}, {0, -1, 0, 4}, {-1, -1, 6, 4},
        {13, 9, 6, 4}, {-7, -5, 0, 0}, {-8, -6, 6, 4}, {22, -11, 1, 4}, {-2147483647, 0, 6, 0},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(7, 5, 1, RGBA, 0);
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_PLOT_WRAP(k.x, k.y, WHITE, c.get());
        EXPECT_EQ(marked(c), (Set{{k.tx, k.ty}})) << k.x << "," << k.y;
    }
}

TEST(PlotWrap, OutsideAShapeEveryCallPlots) {
    // A pen stroke plots point by point: the same pixel inverted twice is back as it was.
    OwnedCanvas c(7, 5, 1, RGBA, 0);
    COMMON_SET_PLOT_MODE(PLOT_INVERT_PIXEL);
    COMMON_PLOT_WRAP(2, 3, nullptr, c.get());
    EXPECT_EQ(marked(c), (Set{{2, 3}}));
    COMMON_PLOT_WRAP(9, -2, nullptr, c.get());
    EXPECT_TRUE(marked(c).empty());
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
}

TEST(PlotWrap, ShapesFoldIntoTheTile) {
    // In a painting mode the tile shows the shape's points taken modulo the tile's size; in an
    // invert mode it shows the same set, each pixel inverted once however often the shape
    // covers it.
    for (const auto& k : SHAPES) {
        Set want;
        for (auto [x, y] : points_of(k.draw)) want.insert({((x % 7) + 7) % 7, ((y % 5) + 5) % 5});
        for (int mode : {PLOT_PIXEL, PLOT_INVERT_PIXEL}) {
            OwnedCanvas c(7, 5, 1, RGBA, 0);
            COMMON_SET_PLOT_MODE(mode);
            k.draw(COMMON_PLOT_WRAP, c.get());
            EXPECT_EQ(marked(c), want) << k.name << " mode " << mode;
        }
    }
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
}

TEST(PlotWrap, InvertViewBlocksOncePerShape) {
    // A rectangle three times the tile's width covers each of its pixels three times; the
    // view must show each covered block inverted once.
    OwnedCanvas c(4, 3, 2, RGBA, 0);
    memset(c->view, 0, 8 * 6 * 3);
    COMMON_SET_PLOT_MODE(PLOT_INVERT_VIEW_BLOCK);
    COMMON_DRAW_RECT(COMMON_PLOT_WRAP, -4, 1, 7, 1, nullptr, c.get(), 1);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    for (int vy = 0; vy < 6; vy++)
        for (int vx = 0; vx < 8; vx++) EXPECT_EQ(c.vpx(vx, vy)[0], vy / 2 == 1 ? 255 : 0) << vx << "," << vy;
}

TEST(PlotWrap, OutOfMemoryForTheCoverRecord) {
    // Invert modes need the record: without memory the shape draws nothing, with one line.
    // Painting modes need none and draw as usual.
    struct Case { int mode; bool drawn; std::string err; };
    const Case cases[] = {
        {PLOT_INVERT_PIXEL, false, "COMMON_PLOT_WRAP: Out of memory error.\n"},
        {PLOT_PIXEL, true, ""},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(7, 5, 1, RGBA, 0);
        std::string err;
        COMMON_SET_PLOT_MODE(k.mode);
        {
            FailAllocations fail;
            err = stderr_of([&] { COMMON_DRAW_RECT(COMMON_PLOT_WRAP, -2, 1, 8, 3, WHITE, c.get(), 0); });
        }
        EXPECT_EQ(err, k.err) << k.mode;
        EXPECT_EQ(marked(c).empty(), !k.drawn) << k.mode;
        // The next shape, with memory, draws again: (0, 0) is outside the rectangle.
        COMMON_DRAW_LINE(COMMON_PLOT_WRAP, 0, 0, 0, 0, WHITE, c.get());
        EXPECT_NE(c.px(0, 0)[0], 0) << k.mode;
    }
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
}

TEST(PlotWrap, CanvasOfNoWidthOrHeightIsLeftAlone) {
    // There is no pixel to wrap onto: no division by zero, no write.
    for (auto [w, h] : {std::make_pair(0, 5), std::make_pair(5, 0)}) {
        uint8_t bytes[16] = {};
        Canvas c{};
        c.width = w;
        c.height = h;
        c.data = bytes;
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_PLOT_WRAP(3, 3, WHITE, &c);
        COMMON_DRAW_LINE(COMMON_PLOT_WRAP, 0, 0, 9, 9, WHITE, &c);
        for (uint8_t b : bytes) ASSERT_EQ(b, 0) << w << "x" << h;
    }
}
