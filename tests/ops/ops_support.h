// Helpers shared by the image-operation tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "support/test_canvas.h"

namespace ops_test {

// The three view modes, for tables that run a case in each.
inline const int MODES[] = {RGB, ALPHA, RGBA};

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

}  // namespace ops_test
