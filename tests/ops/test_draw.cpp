// The plot dispatcher, lines, rectangles, ellipses, fills and dotted grid lines.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "ops/draw.h"
#include "support/test_canvas.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// Records the points a shape plots, in order, by plotting on a canvas large enough to hold
// every point of the case around an offset origin, and reading back the marked pixels.
struct Recorder {
    // A point (x, y) is drawn at (O + x, O + y), so coordinates from -1050 to 1049 fit. The
    // largest shape here, a circle of radius 1000, spans 50 to 2050 and keeps clear of the edges.
    static constexpr int N = 2100, O = 1050;
    OwnedCanvas c{N, N, 1, RGBA, 0};
    // Scans the whole canvas and takes a nonzero red byte as plotted, so the canvas must be zeroed
    // before drawing and the colour needs a nonzero red. The offset is taken off again, and a set
    // keeps neither plotting order nor repeats.
    std::set<std::pair<int, int>> marked() {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < N; y++)
            for (int x = 0; x < N; x++)
                if (c.px(x, y)[0]) out.insert({x - O, y - O});
        return out;
    }
};

static const uint8_t WHITE[4] = {255, 255, 255, 255};

struct LineCase { int x0, y0, x1, y1; Points points; };

TEST(DrawLine, BresenhamPointsInOrder) {
    const LineCase cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {2, 2, 2, 2, {{2, 2}}},
    };
    for (const auto& k : cases) {
        // Inverting shows every point, and a point plotted twice would cancel itself.
        OwnedCanvas c(8, 8, 1, RGBA, 0);
        // The plot mode is shared state that outlives the call, so it is set before each draw. The
        // invert mode takes no colour, which is why the line is drawn with nullptr.
        COMMON_SET_PLOT_MODE(PLOT_INVERT_PIXEL);
        COMMON_DRAW_LINE(k.x0, k.y0, k.x1, k.y1, nullptr, c.get());
        std::set<std::pair<int, int>> got;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (c.px(x, y)[0]) got.insert({x, y});
        std::set<std::pair<int, int>> want(k.points.begin(), k.points.end());
        EXPECT_EQ(got, want)
            << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1;
        EXPECT_EQ(got.size(), k.points.size());  // no point plotted twice (invert would undo it)
    }
}

TEST(Plot, PointsOutsideTheCanvasAreDropped) {
    OwnedCanvas c(4, 4, 1, RGBA, 0);
    auto before = c.pixels();
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    // Valid coordinates are 0 to 3, so each of the four points lies one step beyond a different
    // edge.
    for (auto p : Points{{4, 0}, {0, 4}, {-1, 0}, {0, -1}}) COMMON_PLOT(p.first, p.second, WHITE, c.get());
    EXPECT_EQ(c.pixels(), before);
}

TEST(Plot, ModeSelectsTheOperation) {
    struct Case { int mode; bool pixel_changed; bool view_changed; int view_pixels; };
    // Values 256 and 257 must act like the block and inverted block modes, while the unknown 42
    // must fall back to plotting the pixel. At zoom 3 a block covers 3 x 3 = 9 view pixels.
    const Case cases[] = {
        {PLOT_PIXEL, true, false, 0}, {PLOT_INVERT_PIXEL, true, false, 0},
        {PLOT_VIEW_PIXEL, false, true, 1}, {PLOT_INVERT_VIEW_PIXEL, false, true, 1},
        {PLOT_VIEW_BLOCK, false, true, 9}, {256, false, true, 9},
        {PLOT_INVERT_VIEW_BLOCK, false, true, 9}, {257, false, true, 9}, {42, true, false, 0},
    };
    const uint8_t colour[4] = {255, 255, 255, 255};
    for (const auto& k : cases) {
        OwnedCanvas c(3, 3, 3, RGBA, 0);
        memset(c->view, 0, 9 * 9 * 3);
        COMMON_SET_PLOT_MODE(k.mode);
        COMMON_PLOT(1, 1, colour, c.get());
        EXPECT_EQ(c.px(1, 1)[0] != 0, k.pixel_changed) << k.mode;
        int changed = 0;
        // The view holds three bytes per pixel, so i * 3 is the first byte of each of its 9 x 9
        // pixels.
        for (int i = 0; i < 81; i++) changed += c->view[i * 3] != 0;
        EXPECT_EQ(changed, k.view_pixels) << k.mode;
    }
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. The large
// canvas is built once and reused by later calls.
static std::set<std::pair<int, int>> plotted(void (*draw)(Canvas*)) {
    static Recorder* rec = nullptr;
    if (!rec) rec = new Recorder();
    // Without this clearing, points of the previous shape would show up in the next result.
    memset(rec->c->data, 0, (size_t)Recorder::N * Recorder::N * 4);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    draw(rec->c.get());
    return rec->marked();
}

using Set = std::set<std::pair<int, int>>;
constexpr int O = Recorder::O;

TEST(DrawRect, CornerOrderDoesNotMatterAndFilledCoversArea) {
    Set a = plotted([](Canvas* c) { COMMON_DRAW_RECT(O + 1, O + 2, O + 5, O + 4, WHITE, c, 0); });
    Set b = plotted([](Canvas* c) { COMMON_DRAW_RECT(O + 5, O + 4, O + 1, O + 2, WHITE, c, 0); });
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 5u * 3 - 3);  // the border of a 5 x 3 rectangle
    // Here only x runs backwards, so each axis has to be ordered by itself.
    Set filled = plotted([](Canvas* c) { COMMON_DRAW_RECT(O + 5, O + 2, O + 1, O + 4, WHITE, c, 1); });
    EXPECT_EQ(filled.size(), 15u);
    Set line = plotted([](Canvas* c) { COMMON_DRAW_RECT(O, O, O + 4, O, WHITE, c, 0); });
    EXPECT_EQ(line, (Set{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
}

struct EllipseCase { int rx, ry, filled; Set points; };

// A filled ellipse is not its outline plus the inside: with radii 1, 1 the fill is the centre
// alone, without the four outline points. Zero radii are uneven too: the outline of 3, 0 is a row
// of seven points, that of 0, 3 just the centre, and both fills are empty.
TEST(DrawEllipse, WorkedShapes) {
    const EllipseCase cases[] = {
        {1, 1, 0, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
        {2, 1, 0, {{2, 0}, {-2, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, -1}}},
        {3, 0, 0, {{-3, 0}, {-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {0, 3, 0, {{0, 0}}},
        {0, 0, 0, {{0, 0}}},
        {1, 1, 1, {{0, 0}}},
        {2, 1, 1, {{-1, 0}, {0, 0}, {1, 0}}},
        {3, 2, 1, {{-3, 0}, {-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0},
                   {-1, 1}, {0, 1}, {1, 1}, {-1, -1}, {0, -1}, {1, -1}}},
        {0, 3, 1, {}},
        {3, 0, 1, {}},
    };
    // Static, because the lambda below must stay free of captures to convert to a function
    // pointer.
    static const EllipseCase* current;
    for (const auto& k : cases) {
        current = &k;
        Set got = plotted([](Canvas* c) {
            COMMON_DRAW_ELLIPSE(O, O, current->rx, current->ry, WHITE, c, current->filled);
        });
        EXPECT_EQ(got, k.points) << "rx " << k.rx << " ry " << k.ry << " filled " << k.filled;
    }
}

TEST(DrawEllipse, LargeRadiiDoNotOverflowAndCloseTheCurve) {
    // The product of both squared radii is 10^12 here, far beyond 32 bits.
    Set got = plotted([](Canvas* c) { COMMON_DRAW_ELLIPSE(O, O, 1000, 1000, WHITE, c, 0); });
    for (auto p : Points{{1000, 0}, {-1000, 0}, {0, 1000}, {0, -1000}}) EXPECT_TRUE(got.count(p));
    // Closed: every plotted point has an 8-neighbour that is plotted too, and the curve
    // stays within one pixel of the circle.
    for (auto p : got) {
        double r = std::sqrt(double(p.first) * p.first + double(p.second) * p.second);
        ASSERT_NEAR(r, 1000, 1.5);
        int neighbours = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if ((dx || dy) && got.count({p.first + dx, p.second + dy})) neighbours++;
        // Two neighbours are required because a point with just one would be a loose end of the
        // curve.
        ASSERT_GE(neighbours, 2) << p.first << "," << p.second;
    }
}

TEST(Fill, WritesOnlyTheModeChannels) {
    for (int mode : {RGB, ALPHA, RGBA}) {
        OwnedCanvas c(5, 3, 1, mode, 0x04030201);
        const uint8_t colour[4] = {9, 9, 9, 9};
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_FILL(colour, c.get());
        ChannelSpan span = COMMON_VIEW_CHANNELS(mode);
        // The fill value leaves bytes 1, 2, 3, 4 in each pixel, so an untouched channel ch still
        // reads ch + 1. The span is half open: end itself is not written.
        for (int i = 0; i < 15; i++)
            for (int ch = 0; ch < 4; ch++)
                ASSERT_EQ(c->data[i * 4 + ch], ch >= span.first && ch < span.end ? 9 : ch + 1);
    }
}

TEST(Grid, DottedRowAndColumnLeaveTheLastPixel) {
    OwnedCanvas c(16, 16, 10, RGB);
    // The value 77 is neither of the dot values 0 and 255, so it marks view pixels the grid never
    // wrote. Dots are 0 at even offsets and 255 at odd ones, up to offset 158 of 159.
    memset(c->view, 77, 160 * 160 * 3);
    COMMON_GRID_ROW(5, c.get());
    COMMON_GRID_COLUMN(9, c.get());
    EXPECT_EQ(c.vpx(0, 5)[0], 0);
    EXPECT_EQ(c.vpx(1, 5)[1], 255);
    EXPECT_EQ(c.vpx(158, 5)[2], 0);
    EXPECT_EQ(c.vpx(159, 5)[0], 77);
    EXPECT_EQ(c.vpx(9, 0)[0], 0);
    EXPECT_EQ(c.vpx(9, 1)[0], 255);
    EXPECT_EQ(c.vpx(9, 159)[0], 77);
    EXPECT_EQ(c.vpx(10, 6)[0], 77);
    // In a view one pixel wide the first pixel is also the last, so the row writes nothing.
    OwnedCanvas one(1, 1, 1, RGB);
    one->view[0] = 77;
    COMMON_GRID_ROW(0, one.get());
    EXPECT_EQ(one->view[0], 77);
}

// The grid drawn rectangle by rectangle (as a redraw of damaged parts does) gives the same
// view as every line drawn whole, for grids placed at any offset (the Editor shows the
// sheet's grid where its lines cross the tile) and sizes that do or do not divide the canvas.
TEST(Grid, RectanglesTogetherEqualWholeLines) {
    struct Case { int w, h, zoom, grid_w, grid_h, offset_x, offset_y, step; };
    const Case cases[] = {
        {16, 16, 4, 8, 8, 0, 0, 5},  {20, 12, 3, 6, 4, 5, 7, 3}, {17, 9, 1, 16, 16, 15, 1, 4},
        {8, 8, 2, 1, 1, 0, 0, 3},    {12, 12, 5, 5, 3, 13, 2, 12},
    };
    for (const Case& k : cases) {
        OwnedCanvas whole(k.w, k.h, k.zoom, RGB), parts(k.w, k.h, k.zoom, RGB);
        const size_t bytes = (size_t)k.w * k.zoom * k.h * k.zoom * 3;
        memset(whole->view, 77, bytes);
        memset(parts->view, 77, bytes);
        // Whole lines at every column u > 0 with (u + offset) a multiple of the grid, rows alike.
        for (int u = 1; u < k.w; u++)
            if ((u + k.offset_x) % k.grid_w == 0) COMMON_GRID_COLUMN(u * k.zoom, whole.get());
        for (int v = 1; v < k.h; v++)
            if ((v + k.offset_y) % k.grid_h == 0) COMMON_GRID_ROW(v * k.zoom, whole.get());
        // Rows of rectangles; within each rectangle the columns come before the rows, so the
        // crossings take the row's dot as in the whole drawing.
        for (int y = 0; y < k.h; y += k.step)
            for (int x = 0; x < k.w; x += k.step)
                COMMON_GRID_RECT(k.grid_w, k.grid_h, k.offset_x, k.offset_y, x, y, x + k.step, y + k.step,
                                 parts.get());
        EXPECT_EQ(0, memcmp(whole->view, parts->view, bytes)) << k.w << "x" << k.h << " grid " << k.grid_w << "x"
                                                              << k.grid_h << " offset " << k.offset_x << ","
                                                              << k.offset_y << " step " << k.step;
    }
}

}  // namespace
