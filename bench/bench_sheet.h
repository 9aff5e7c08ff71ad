// What the operation benchmarks share: a canvas that lives for the whole run, and a maze of
// one-pixel corridors for the flood fills.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "support/noise.h"

// A canvas that lives for the whole run.
struct Sheet {
    Canvas c{};
    // A view buffer is made only when a zoom is given.
    Sheet(int w, int h, int zoom = 0) {
        c.width = w;
        c.height = h;
        c.zoom = zoom > 0 ? zoom : 1;
        c.view_mode = RGBA;
        c.data = (uint8_t*)malloc((size_t)w * h * 4);
        if (zoom > 0) c.view = (uint8_t*)malloc(COMMON_VIEW_BYTES(w, h, zoom));
    }
    size_t bytes() const { return (size_t)c.width * c.height * 4; }
    uint32_t* words() { return (uint32_t*)c.data; }
    void noise(uint32_t seed) { fill_noise(c.data, bytes(), seed); }
    void fill(uint32_t word) {
        for (size_t i = 0; i < bytes() / 4; i++) words()[i] = word;
    }
};

const uint32_t WALL = 0xFF808080u, CORRIDOR = 0xFF000000u, PAINT = 0xFF0000FFu, OTHER = 0xFFFFFFFFu;

// A perfect maze: cells at odd coordinates joined by one-pixel corridors through the walls
// at even coordinates, carved by a depth-first walk (iterative, fixed pseudo-random order).
// Row 0 and column 0 are walls, so the region is the same with and without wrap-around.
inline void make_maze(Sheet& s) {
    const int n = s.c.width, cells = n / 2;
    s.fill(WALL);
    std::vector<uint8_t> seen((size_t)cells * cells, 0);
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = 1;
    s.words()[(size_t)1 * n + 1] = CORRIDOR;
    uint32_t r = 12345;
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        int options[4], count = 0;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; k++) {
            const int nx = cx + dx[k], ny = cy + dy[k];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[(size_t)ny * cells + nx]) options[count++] = k;
        }
        if (!count) {
            stack.pop_back();
            continue;
        }
        const int k = options[next_random(r) % count];
        const int nx = cx + dx[k], ny = cy + dy[k];
        seen[(size_t)ny * cells + nx] = 1;
        s.words()[(size_t)(2 * cy + 1 + dy[k]) * n + 2 * cx + 1 + dx[k]] = CORRIDOR;
        s.words()[(size_t)(2 * ny + 1) * n + 2 * nx + 1] = CORRIDOR;
        stack.push_back({nx, ny});
    }
}

// Two 1024 x 1024 canvases of one corridor colour, and two mazes: one for the subject and one
// for its reference (who 0 or 1), so neither fills the other's region.
inline Sheet& uniform_for(int who) {
    static Sheet sheets[2] = {Sheet(1024, 1024), Sheet(1024, 1024)};
    static bool ready = false;
    if (!ready) {
        sheets[0].fill(CORRIDOR);
        sheets[1].fill(CORRIDOR);
        ready = true;
    }
    return sheets[who];
}

inline Sheet& maze_for(int who) {
    static Sheet sheets[2] = {Sheet(1024, 1024), Sheet(1024, 1024)};
    static bool ready = false;
    if (!ready) {
        make_maze(sheets[0]);
        make_maze(sheets[1]);
        ready = true;
    }
    return sheets[who];
}
