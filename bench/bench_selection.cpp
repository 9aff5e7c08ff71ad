// Moving the tile outline one step across a 2048 x 2048 sheet at zoom 4, beside a full render
// of that sheet in the same run. One step is what a drag costs the Memory window per moved
// cell: the old rectangle re-rendered (hide), the new one re-rendered and its outline
// inverted (show), each with the grid drawn back inside it as the window does. The screen
// copy is GTK's and is left out. Grid modes: 0 none, 1 inside the two rectangles (what the
// window does), 2 every grid line of the view on each redraw (what drawing the whole grid
// there would cost, kept to show why it is not done).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvas/canvas.h"
#include "memory/memory_grid.h"
#include "ops/draw.h"
#include "support/noise.h"

namespace {

const int SIZE = 2048, ZOOM = 4, TILE = 16, GRID = 16;

struct Sheet {
    Canvas c{};
    Sheet() {
        c.width = c.height = SIZE;
        c.zoom = ZOOM;
        c.view_mode = RGBA;
        c.data = (uint8_t*)malloc((size_t)SIZE * SIZE * 4);
        c.view = (uint8_t*)malloc(COMMON_VIEW_BYTES(SIZE, SIZE, ZOOM));
        fill_noise(c.data, (size_t)SIZE * SIZE * 4, 1);
        COMMON_RENDER_VIEW(&c);
    }
};

Sheet& sheet() {
    static Sheet s;
    return s;
}

// The outline: the tile's border pixels, each inverting its zoom x zoom view block, in the
// order the Memory window plots them.
void outline(int tx, int ty, Canvas* c) {
    COMMON_SET_PLOT_MODE(PLOT_INVERT_VIEW_BLOCK);
    for (int i = 0; i < TILE; i++) COMMON_PLOT(tx + i, ty, nullptr, c);
    for (int i = 0; i < TILE; i++) COMMON_PLOT(tx + i, ty + TILE - 1, nullptr, c);
    for (int i = 1; i < TILE - 1; i++) COMMON_PLOT(tx, ty + i, nullptr, c);
    for (int i = 1; i < TILE - 1; i++) COMMON_PLOT(tx + TILE - 1, ty + i, nullptr, c);
}

void full_grid(Canvas* c) {
    for (int gx = GRID; gx < c->width; gx += GRID) COMMON_GRID_COLUMN(gx * c->zoom, c);
    for (int gy = GRID; gy < c->height; gy += GRID) COMMON_GRID_ROW(gy * c->zoom, c);
}

void BM_FullRender(benchmark::State& state) {
    Canvas& c = sheet().c;
    for (auto _ : state) {
        COMMON_RENDER_VIEW(&c);
        benchmark::ClobberMemory();
    }
}

// One step right along a row of cells, wrapping at the sheet's edge and moving down a row.
void grid(int mode, int x, int y, Canvas* c) {
    if (mode == 1) MEMORY_GRID_RECT(GRID, GRID, x, y, x + TILE, y + TILE, c);
    if (mode == 2) full_grid(c);
}

void step(int* x, int* y, int mode, Canvas* c) {
    const int ox = *x, oy = *y;
    *x += TILE;
    if (*x >= SIZE) {
        *x = 0;
        *y = (*y + TILE) % SIZE;
    }
    COMMON_RENDER_VIEW_RECT(ox, oy, TILE, TILE, c);  // hide
    grid(mode, ox, oy, c);
    COMMON_RENDER_VIEW_RECT(*x, *y, TILE, TILE, c);  // show
    outline(*x, *y, c);
    grid(mode, *x, *y, c);
}

void BM_OutlineStep(benchmark::State& state) {
    Canvas& c = sheet().c;
    const int mode = (int)state.range(0);
    int x = 0, y = 1024;
    outline(x, y, &c);
    for (auto _ : state) {
        step(&x, &y, mode, &c);
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Nine repetitions each, randomly interleaved so that both figures share the run's noise.
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_OutlineStep)->ArgName("grid")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return BENCH_RUN_INTERLEAVED(argc, argv); }
