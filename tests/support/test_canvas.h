// Test helpers: canvases with owned buffers, and making allocations fail on purpose.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvas/alloc.h"
#include "canvas/canvas.h"
#include "support/noise.h"

// A canvas whose buffers are malloc'd like the program's and freed at scope end.
struct OwnedCanvas {
    Canvas c{};
    OwnedCanvas(int w, int h, int zoom = 1, int mode = RGBA, uint32_t fill = 0) {
        c.width = w; c.height = h; c.zoom = zoom; c.view_mode = mode;
        c.data = (uint8_t*)malloc((size_t)w * h * 4);
        c.view = (uint8_t*)malloc((size_t)w * zoom * h * zoom * 3 + 1);
        for (int i = 0; i < w * h; i++) memcpy(c.data + i * 4, &fill, 4);
    }
    ~OwnedCanvas() { free(c.data); free(c.view); }
    OwnedCanvas(const OwnedCanvas&) = delete;
    OwnedCanvas& operator=(const OwnedCanvas&) = delete;
    Canvas* operator->() { return &c; }
    Canvas* get() { return &c; }
    uint8_t* px(int x, int y) { return c.data + ((size_t)y * c.width + x) * 4; }
    uint8_t* vpx(int vx, int vy) { return c.view + ((size_t)vy * c.width * c.zoom + vx) * 3; }
    std::vector<uint8_t> pixels() const { return {c.data, c.data + (size_t)c.width * c.height * 4}; }
    // Fills the pixels with a repeatable pseudo-random pattern.
    void noise(uint32_t seed) { fill_noise(c.data, (size_t)c.width * c.height * 4, seed); }
};

// While alive, every allocation of at least min_bytes fails (min_bytes 0: every one).
struct FailAllocations {
    static inline size_t threshold = 0;
    static bool hook(size_t size) { return size >= threshold; }
    explicit FailAllocations(size_t min_bytes = 0) {
        threshold = min_bytes;
        ALLOC_SET_HOOK(&hook);
    }
    ~FailAllocations() { ALLOC_SET_HOOK(nullptr); }
};
