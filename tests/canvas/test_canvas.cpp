// Pixel access by view mode, the plot mode and the three renderers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "canvas/canvas.h"
#include "support/test_canvas.h"

namespace {

struct CompositeCase { int v, alpha, light, expected; };

TEST(Composite, WorkedValues) {
    const CompositeCase cases[] = {
        {200, 0, 0, 128}, {17, 0, 1, 192},   // A = 0 shows the bare checkerboard
        {200, 255, 0, 199}, {255, 255, 1, 254}, {0, 255, 0, 0},  // a is a hair above 1
        {200, 128, 0, 163}, {200, 128, 1, 195}, {0, 128, 0, 63}, {0, 128, 1, 95},
    };
    for (const auto& k : cases)
        EXPECT_EQ(COMMON_COMPOSITE_CHANNEL(k.v, k.alpha, k.light), k.expected)
            << "v=" << k.v << " a=" << k.alpha << " light=" << k.light;
}

TEST(Composite, SinglePrecisionFactorDiffersFromExactReciprocal) {
    // The prescribed factor is float(1/255); an exact-1/255 implementation would show 200.
    EXPECT_EQ(COMMON_COMPOSITE_CHANNEL(200, 255, 0), 199);
    int differing = 0;
    for (int a = 0; a < 256; a++)
        for (int v = 0; v < 256; v++)
            for (int light = 0; light < 2; light++) {
                double ea = a / 255.0;
                int exact = (int)(std::trunc(v * ea) + (float)((1 - ea) * (light ? 192 : 128)));
                differing += exact != COMMON_COMPOSITE_CHANNEL(v, a, light);
            }
    EXPECT_GT(differing, 100);
}

// The view pixel a straightforward per-pixel renderer would give.
static void reference_view_pixel(Canvas* c, int vx, int vy, uint8_t out[3]) {
    const uint8_t* p = c->data + ((size_t)(vy / c->zoom) * c->width + vx / c->zoom) * 4;
    for (int ch = 0; ch < 3; ch++) {
        if (c->view_mode == RGB) out[ch] = p[ch];
        else if (c->view_mode == ALPHA) out[ch] = p[3];
        else out[ch] = COMMON_COMPOSITE_CHANNEL(p[ch], p[3], ((vx >> 3) & 1) != ((vy >> 3) & 1));
    }
}

TEST(Render, WholeViewEqualsPerPixelReferenceInEveryModeAndZoom) {
    for (int mode : {RGB, ALPHA, RGBA})
        for (int zoom : {1, 2, 3, 4, 10, 17}) {
            OwnedCanvas c(13, 7, zoom, mode);
            c.noise(mode * 100 + zoom);
            COMMON_RENDER_VIEW(c.get());
            for (int vy = 0; vy < 7 * zoom; vy++)
                for (int vx = 0; vx < 13 * zoom; vx++) {
                    uint8_t want[3];
                    reference_view_pixel(c.get(), vx, vy, want);
                    ASSERT_EQ(0, memcmp(want, c.vpx(vx, vy), 3))
                        << "mode " << mode << " zoom " << zoom << " at " << vx << "," << vy;
                }
        }
}

TEST(Render, CheckerboardIsEightViewPixelsAtEveryZoom) {
    for (int zoom : {1, 10}) {
        OwnedCanvas c(16, 16, zoom, RGBA, 0);  // fully transparent
        COMMON_RENDER_VIEW(c.get());
        EXPECT_EQ(c.vpx(0, 0)[0], 128);
        EXPECT_EQ(c.vpx(7, 7)[1], 128);
        EXPECT_EQ(c.vpx(8, 0)[2], 192);
        EXPECT_EQ(c.vpx(0, 8)[0], 192);
        EXPECT_EQ(c.vpx(8, 8)[0], 128);
        if (zoom == 10) {  // one canvas pixel's block straddles two squares
            EXPECT_EQ(c.vpx(7, 0)[0], 128);
            EXPECT_EQ(c.vpx(9, 0)[0], 192);
        }
    }
}

TEST(Render, RectAndPixelTouchOnlyTheirBlocks) {
    OwnedCanvas c(8, 8, 3, RGB, 0xFF102030);
    memset(c->view, 7, 8 * 3 * 8 * 3 * 3);
    COMMON_RENDER_VIEW_RECT(2, 3, 2, 1, c.get());
    COMMON_RENDER_VIEW_PIXEL(7, 7, c.get());
    for (int vy = 0; vy < 24; vy++)
        for (int vx = 0; vx < 24; vx++) {
            int x = vx / 3, y = vy / 3;
            bool inside = (y == 3 && (x == 2 || x == 3)) || (x == 7 && y == 7);
            EXPECT_EQ(c.vpx(vx, vy)[0], inside ? 0x30 : 7) << vx << "," << vy;
        }
}

TEST(Render, UnknownModeWritesNothing) {
    OwnedCanvas c(2, 2, 2, 5, 0xFFFFFFFF);
    memset(c->view, 9, 4 * 4 * 3);
    COMMON_RENDER_VIEW(c.get());
    for (int i = 0; i < 48; i++) ASSERT_EQ(c->view[i], 9);
}

// Points a canvas at a view buffer that starts `offset` bytes past a 64-byte boundary and is
// fenced by guard bytes on both sides, and restores the canvas's own view and the stream
// threshold when it goes.
struct GuardedView {
    static constexpr size_t GUARD = 64;
    static constexpr uint8_t FENCE = 0xA5;
    Canvas* canvas;
    uint8_t* own_view;
    size_t bytes, offset;
    std::vector<uint8_t> storage;
    GuardedView(Canvas* c, size_t offset_from_line) : canvas(c), own_view(c->view), offset(offset_from_line) {
        bytes = COMMON_VIEW_BYTES(c->width, c->height, c->zoom);
        storage.assign(bytes + 2 * GUARD + 64 + offset, FENCE);
        uint8_t* line = storage.data() + (-(uintptr_t)storage.data() & 63);
        c->view = line + GUARD + offset;
    }
    ~GuardedView() {
        canvas->view = own_view;
        COMMON_SET_STREAM_THRESHOLD(0);
    }
    bool guards_intact() const {
        for (size_t i = 0; i < GUARD; i++)
            if (canvas->view[-1 - (ptrdiff_t)i] != FENCE || canvas->view[bytes + i] != FENCE) return false;
        return true;
    }
};

struct RectCase { int width, height, zoom, x, y, w, h; };

// Both ways of writing the view (through the cache, and with streaming stores that bypass it)
// give the per-pixel reference inside the rectangle and leave every other byte alone, at any
// alignment of the view buffer. The cases cover every zoom up to 17, blocks wider than the
// renderer's pieces (zoom 70), rows longer than a piece, odd sizes and a tile-size rectangle.
TEST(Render, CachedAndStreamedWritesEqualTheReferenceInsideTheRectOnly) {
    std::vector<RectCase> cases = {
        {40, 40, 4, 16, 16, 16, 16}, {37, 5, 3, 3, 1, 31, 3}, {300, 3, 1, 5, 0, 290, 3},
        {100, 4, 5, 1, 1, 97, 2}, {3, 2, 70, 0, 0, 3, 2}, {3, 2, 70, 1, 1, 1, 1},
        {50, 3, 4, 1, 0, 37, 3},  // at zoom 4: whole 16-pixel pieces and a remainder
        // at zoom 3: whole 16-pixel pieces, 16-byte aligned rows (streamed) or not, then a remainder
        {64, 4, 3, 16, 0, 45, 4}, {64, 4, 3, 5, 1, 40, 3},
    };
    for (int zoom = 1; zoom <= 17; zoom++) cases.push_back({13, 7, zoom, 0, 0, 13, 7});
    for (const RectCase& k : cases)
        for (int mode : {RGB, ALPHA, RGBA})
            for (size_t threshold : {(size_t)1, SIZE_MAX})
                for (size_t offset : {0, 3, 16, 40}) {
                    OwnedCanvas c(k.width, k.height, k.zoom, mode);
                    c.noise(k.width * 7 + k.zoom * 3 + mode);
                    GuardedView guarded(c.get(), offset);
                    COMMON_SET_STREAM_THRESHOLD(threshold);
                    COMMON_RENDER_VIEW_RECT(k.x, k.y, k.w, k.h, c.get());
                    SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " zoom " << k.zoom
                                                    << " rect " << k.x << "," << k.y << " " << k.w << "x"
                                                    << k.h << " mode " << mode << " threshold " << threshold
                                                    << " offset " << offset);
                    ASSERT_TRUE(guarded.guards_intact());
                    for (int vy = 0; vy < k.height * k.zoom; vy++)
                        for (int vx = 0; vx < k.width * k.zoom; vx++) {
                            const int x = vx / k.zoom, y = vy / k.zoom;
                            const bool inside = x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h;
                            uint8_t want[3] = {GuardedView::FENCE, GuardedView::FENCE, GuardedView::FENCE};
                            if (inside) reference_view_pixel(c.get(), vx, vy, want);
                            ASSERT_EQ(0, memcmp(want, c.vpx(vx, vy), 3)) << "at " << vx << "," << vy;
                        }
                }
}

// Every light, alpha and value the RGBA renderer can meet, through the vectorised code
// (whole rows, streamed and cached) and the per-pixel arithmetic (strips narrower than a
// vector). Pixel (x, y) has alpha y, red x, green x ^ 15 and blue 255 - x: at zooms 1, 2, 4
// and 8 bit 3, 2, 1 or 0 of x picks the square, so green shows every value on the opposite
// square from red; at zoom 3 some blocks straddle two squares.
TEST(Render, RgbaEqualsCompositeChannelForEveryLightAlphaAndValue) {
    struct Path { const char* name; size_t stream_threshold; int strip; };
    const Path paths[] = {{"streamed", 1, 256}, {"cached", SIZE_MAX, 256}, {"strips of 7", SIZE_MAX, 7}};
    for (int zoom : {1, 2, 3, 4, 8})
        for (const Path& path : paths) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", " << path.name);
            OwnedCanvas c(256, 256, zoom, RGBA);
            for (int y = 0; y < 256; y++)
                for (int x = 0; x < 256; x++) {
                    const uint8_t pixel[4] = {(uint8_t)x, (uint8_t)(x ^ 15), (uint8_t)(255 - x), (uint8_t)y};
                    memcpy(c.px(x, y), pixel, 4);
                }
            COMMON_SET_STREAM_THRESHOLD(path.stream_threshold);
            for (int x = 0; x < 256; x += path.strip) COMMON_RENDER_VIEW_RECT(x, 0, std::min(path.strip, 256 - x), 256, c.get());
            COMMON_SET_STREAM_THRESHOLD(0);
            std::vector<bool> seen(2 * 256 * 256);
            for (int vy = 0; vy < 256 * zoom; vy++)
                for (int vx = 0; vx < 256 * zoom; vx++) {
                    const uint8_t* p = c.px(vx / zoom, vy / zoom);
                    const int light = ((vx >> 3) & 1) != ((vy >> 3) & 1);
                    for (int ch = 0; ch < 3; ch++) {
                        ASSERT_EQ(c.vpx(vx, vy)[ch], COMMON_COMPOSITE_CHANNEL(p[ch], p[3], light))
                            << "v " << (int)p[ch] << " alpha " << (int)p[3] << " light " << light;
                        seen[(light * 256 + p[3]) * 256 + p[ch]] = true;
                    }
                }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 2 * 256 * 256);
        }
}

struct PixelCase { int mode; uint8_t after_put[4]; uint8_t got[4]; };

TEST(PixelAccess, PutAndGetHonourTheViewMode) {
    const uint8_t start[4] = {10, 20, 30, 40};
    const uint8_t colour[4] = {1, 2, 3, 4};
    const PixelCase cases[] = {
        {RGBA, {1, 2, 3, 4}, {10, 20, 30, 40}},
        {RGB, {1, 2, 3, 40}, {10, 20, 30, 99}},
        {ALPHA, {10, 20, 30, 4}, {99, 99, 99, 40}},
        {7, {10, 20, 30, 40}, {99, 99, 99, 40}},
    };
    for (const auto& k : cases) {
        OwnedCanvas c(1, 1, 1, k.mode);
        memcpy(c.px(0, 0), start, 4);
        uint8_t got[4] = {99, 99, 99, 99};
        COMMON_GET_PIXEL(0, 0, got, c.get());
        EXPECT_EQ(0, memcmp(got, k.got, 4)) << "mode " << k.mode;
        COMMON_PUT_PIXEL(0, 0, colour, c.get());
        EXPECT_EQ(0, memcmp(c.px(0, 0), k.after_put, 4)) << "mode " << k.mode;
    }
}

TEST(PixelAccess, InvertTouchesModeChannelsAndTwiceRestores) {
    for (int mode : {RGB, ALPHA, RGBA}) {
        OwnedCanvas c(3, 3, 2, mode);
        c.noise(mode);
        auto before = c.pixels();
        COMMON_INVERT_PIXEL(1, 1, c.get());
        ChannelSpan span = COMMON_VIEW_CHANNELS(mode);
        for (int ch = 0; ch < 4; ch++) {
            uint8_t old = before[(1 + 3) * 4 + ch];
            bool selected = ch >= span.first && ch < span.end;
            EXPECT_EQ(c.px(1, 1)[ch], selected ? 255 - old : old);
        }
        COMMON_INVERT_PIXEL(1, 1, c.get());
        EXPECT_EQ(c.pixels(), before);

        COMMON_RENDER_VIEW(c.get());
        std::vector<uint8_t> view(c->view, c->view + 6 * 6 * 3);
        COMMON_INVERT_VIEW_BLOCK(2, 0, c.get());
        EXPECT_EQ(c.vpx(4, 0)[0], 255 - view[4 * 3]);
        COMMON_INVERT_VIEW_PIXEL(5, 5, c.get());
        COMMON_INVERT_VIEW_BLOCK(2, 0, c.get());
        COMMON_INVERT_VIEW_PIXEL(5, 5, c.get());
        EXPECT_EQ(std::vector<uint8_t>(c->view, c->view + 6 * 6 * 3), view);
    }
}

TEST(PixelAccess, FillViewBlockWritesOnlyThatBlock) {
    OwnedCanvas c(3, 2, 2, RGBA);
    memset(c->view, 0, 6 * 4 * 3);
    const uint8_t colour[4] = {5, 6, 7, 8};
    COMMON_FILL_VIEW_BLOCK(1, 1, colour, c.get());
    int painted = 0;
    for (int vy = 0; vy < 4; vy++)
        for (int vx = 0; vx < 6; vx++) {
            bool in = vx / 2 == 1 && vy / 2 == 1;
            painted += in;
            EXPECT_EQ(c.vpx(vx, vy)[2], in ? 7 : 0);
        }
    EXPECT_EQ(painted, 4);
}

}  // namespace
