// Helpers shared by the image-operation tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "ops/filter.h"
#include "support/test_canvas.h"

namespace ops_test {

// The three view modes, for tables that run a case in each.
inline const int MODES[] = {RGB, ALPHA, RGBA};

// Noise blurred with wrap-around `blurs` times: a texture that repeats seamlessly at the
// canvas's size. Alpha is noise too, so that every channel has a seam once cut.
inline void periodic_texture(OwnedCanvas& c, uint32_t seed, int blurs = 3) {
    c.noise(seed);
    for (int i = 0; i < blurs; i++) ASSERT_EQ(COMMON_EDITOR_FILTER_3X3(COMMON_KERNEL_NORMAL, c.get()), 1);
}

// Gives every pixel one of `colours` RGBA values picked pseudo-randomly, so that regions of
// equal pixels (for fills and erosion) appear; the values differ in every channel.
inline void few_colours(OwnedCanvas& c, uint32_t seed, int colours) {
    for (int i = 0; i < c->width * c->height; i++) {
        const int k = (int)(next_random(seed) % (uint32_t)colours);
        uint8_t* p = c->data + (size_t)i * 4;
        p[0] = (uint8_t)(40 * k + 1);
        p[1] = (uint8_t)(40 * k + 2);
        p[2] = (uint8_t)(40 * k + 3);
        p[3] = (uint8_t)(40 * k + 4);
    }
}

// Carves a depth-first maze into c (walls of 0xFF808080 expected, corridors made black):
// cells at odd coordinates joined through walls at even ones, so every region is made of
// one-pixel corridors turning in every direction. cells x cells cells; on a torus the
// cells are neighbours across the edges too and corridors run through every edge.
inline void carve_maze(OwnedCanvas& c, int cells, bool torus, uint32_t seed) {
    const int n = c->width;
    std::vector<bool> seen((size_t)cells * cells, false);
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = true;
    memset(c.px(1, 1), 0, 4);
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    auto neighbour = [&](int cx, int cy, int k, int* nx, int* ny) {
        *nx = cx + dx[k];
        *ny = cy + dy[k];
        if (torus) {
            *nx = (*nx + cells) % cells;
            *ny = (*ny + cells) % cells;
        }
        return *nx >= 0 && *ny >= 0 && *nx < cells && *ny < cells && !seen[(size_t)*ny * cells + *nx];
    };
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        int options[4], count = 0, nx, ny;
        for (int k = 0; k < 4; k++)
            if (neighbour(cx, cy, k, &nx, &ny)) options[count++] = k;
        if (!count) { stack.pop_back(); continue; }
        const int k = options[next_random(seed) % count];
        neighbour(cx, cy, k, &nx, &ny);
        seen[(size_t)ny * cells + nx] = true;
        memset(c.px((2 * cx + 1 + dx[k] + n) % n, (2 * cy + 1 + dy[k] + n) % n), 0, 4);
        memset(c.px(2 * nx + 1, 2 * ny + 1), 0, 4);
        stack.push_back({nx, ny});
    }
}

// Channel c of pixel (x, y) of a saved pixel vector of a canvas w pixels wide.
inline uint8_t at(const std::vector<uint8_t>& pixels, int w, int x, int y, int c) {
    return pixels[((size_t)y * w + x) * 4 + c];
}

// Runs f with stderr captured and returns what it printed.
template <typename F>
std::string stderr_of(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// Whether channel c is among those the view mode selects.
inline bool selected(int mode, int c) {
    const ChannelSpan s = COMMON_VIEW_CHANNELS(mode);
    return c >= s.first && c < s.end;
}

// An operation on a w x h canvas written as letters, one per pixel in row order (each letter
// in all four channels), and the letters it must leave.
struct WorkedCase {
    void (*run)(Canvas*);
    int w, h;
    const char* before;
    const char* after;
};

inline void expect_worked_case(const WorkedCase& k) {
    OwnedCanvas c(k.w, k.h, 1, RGBA, 0);
    for (int i = 0; i < k.w * k.h; i++) memset(c->data + i * 4, k.before[i], 4);
    k.run(c.get());
    std::string got;
    for (int i = 0; i < k.w * k.h; i++) got += (char)c->data[i * 4];
    EXPECT_EQ(k.after, got) << k.before << " " << k.w << "x" << k.h;
}

// What a fill from (sx, sy) with colour must leave: the seed's 4-connected region, found by a
// plain breadth-first search over the pixels whose view-mode channels match the seed's as
// they were (neighbours taken across the edges when torus), takes the colour in those
// channels; everything else stays. Nothing changes when the seed already has the colour.
inline std::vector<uint8_t> expected_fill(const std::vector<uint8_t>& pixels, int w, int h, int mode, int sx, int sy,
                                          const uint8_t* colour, bool torus) {
    auto like_seed = [&](int x, int y) {
        for (int c = 0; c < 4; c++)
            if (selected(mode, c) && at(pixels, w, x, y, c) != at(pixels, w, sx, sy, c)) return false;
        return true;
    };
    std::vector<uint8_t> out = pixels;
    bool differs = false;
    for (int c = 0; c < 4; c++)
        if (selected(mode, c) && at(pixels, w, sx, sy, c) != colour[c]) differs = true;
    if (!differs) return out;
    std::vector<bool> in((size_t)w * h, false);
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    in[(size_t)sy * w + sx] = true;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; k++) {
            if (torus) {
                nx[k] = (nx[k] + w) % w;
                ny[k] = (ny[k] + h) % h;
            }
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
            if (in[(size_t)ny[k] * w + nx[k]] || !like_seed(nx[k], ny[k])) continue;
            in[(size_t)ny[k] * w + nx[k]] = true;
            queue.push_back({nx[k], ny[k]});
        }
    }
    for (size_t i = 0; i < in.size(); i++)
        if (in[i])
            for (int c = 0; c < 4; c++)
                if (selected(mode, c)) out[i * 4 + c] = colour[c];
    return out;
}

// Fills canvases of 2 and 3 colours in random regions (spirals, holes, one-pixel necks) of
// every size given, in every view mode, from pseudo-random seeds, and compares each result
// with expected_fill. fill(x, y, colour, canvas) is the fill under test.
template <typename Fill>
void expect_fills_match_reference(const std::vector<std::pair<int, int>>& sizes, uint32_t seed, bool torus, Fill fill) {
    const uint8_t colour[4] = {1, 2, 3, 4};  // the value of colour 0 in few_colours
    for (auto [w, h] : sizes)
        for (int mode : MODES)
            for (int colours : {2, 3})
                for (int round = 0; round < 4; round++) {
                    OwnedCanvas c(w, h, 1, mode, 0);
                    few_colours(c, seed++, colours);
                    const int sx = (int)(seed * 7919u % (uint32_t)w), sy = (int)(seed * 104729u % (uint32_t)h);
                    const auto want = expected_fill(c.pixels(), w, h, mode, sx, sy, colour, torus);
                    fill(sx, sy, colour, c.get());
                    ASSERT_EQ(c.pixels(), want) << w << "x" << h << " mode " << mode << " seed " << sx << "," << sy;
                }
}

}  // namespace ops_test
