// Flood fill, span by span from an explicit work list, so that a region of any size (a
// whole 1024 x 1024 tile) needs no call nesting per pixel.
//
// A popped seed grows into the widest run of matching pixels on its row, the run is filled,
// and one seed is pushed for each run of matching pixels directly above and below it. A
// filled pixel never matches again (the fill colour differs from the target in a compared
// channel), so every pixel is filled once and the result is exactly the 4-connected
// component of the seed, whatever the order of the work list.
#include "ops/flood.h"

#include <cstddef>
#include <cstdlib>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "ops/channels.h"

namespace {

struct Seed { int32_t x, y; };

struct Fill {
    uint8_t* data;
    int      width, height;
    uint32_t mask, target, colour;
    Seed*    work;
    size_t   top;

    bool matches(const uint8_t* row, int x) const {
        return (COMMON_LOAD_WORD(row + (size_t)x * 4) & mask) == target;
    }

    // Pushes the start of every run of matching pixels of row y between columns l and r.
    void push_runs(const uint8_t* row, int l, int r, int y) {
        bool in_run = false;
        for (int x = l; x <= r; x++) {
            const bool m = matches(row, x);
            if (m && !in_run) work[top++] = Seed{x, y};
            in_run = m;
        }
    }
};

}  // namespace

void COMMON_FLOOD_FILL(int x, int y, const uint8_t* colour, Canvas* canvas) {
    const int w = canvas->width, h = canvas->height;
    if (!canvas->data || x < 0 || y < 0 || x >= w || y >= h) {
        COMMON_FAIL("COMMON_FLOOD_FILL: Seed (%d, %d) outside the %d x %d canvas.\n", x, y, w, h);
        return;
    }
    const size_t stride = (size_t)w * 4;
    Fill f;
    f.data = canvas->data;
    f.width = w;
    f.height = h;
    f.mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    f.target = COMMON_LOAD_WORD(canvas->data + (size_t)y * stride + (size_t)x * 4) & f.mask;
    f.colour = COMMON_LOAD_WORD(colour) & f.mask;
    if (f.colour == f.target) return;  // also every unknown view mode: nothing is compared

    // Every push is the first pixel of a run that is still unfilled, and a pixel can be pushed
    // only from the filled span directly above it and from the one directly below it, each
    // filled once: at most 2 * w * h + 1 entries ever exist. Reserving that much before the
    // first write makes the fill all or nothing; the pages beyond what the work list really
    // uses are never touched, so the reservation costs address space, not memory.
    const size_t capacity = ALLOC_PRODUCT(ALLOC_PRODUCT((size_t)w, (size_t)h), 2) + 1;
    f.work = (Seed*)ALLOC_MALLOC(ALLOC_PRODUCT(capacity, sizeof(Seed)));
    if (!f.work) {
        COMMON_FAIL("COMMON_FLOOD_FILL: Out of memory error.\n");
        return;
    }
    f.top = 0;
    f.work[f.top++] = Seed{x, y};
    while (f.top) {
        const Seed s = f.work[--f.top];
        uint8_t* row = f.data + (size_t)s.y * stride;
        if (!f.matches(row, s.x)) continue;  // filled since it was pushed
        int l = s.x, r = s.x;
        while (l > 0 && f.matches(row, l - 1)) l--;
        while (r < w - 1 && f.matches(row, r + 1)) r++;
        for (int i = l; i <= r; i++) {
            uint8_t* p = row + (size_t)i * 4;
            COMMON_STORE_WORD(p, COMMON_MERGE_WORD(COMMON_LOAD_WORD(p), f.colour, f.mask));
        }
        if (s.y > 0) f.push_runs(row - stride, l, r, s.y - 1);
        if (s.y < h - 1) f.push_runs(row + stride, l, r, s.y + 1);
    }
    free(f.work);
}
