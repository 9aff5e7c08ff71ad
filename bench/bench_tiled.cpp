// The operations of painting in the Tiled View against references measured in the same run:
// the wrap-around flood fill against the plain fill on the same region of a 1024 x 1024 tile,
// and the seam meter against the work of one Tiled View refresh of a 256 x 256 tile shown
// 3 x 3 at zoom 2 (building the 768 x 768 repeated canvas from the tile, then
// COMMON_RENDER_VIEW of it).
//
// Every benchmark runs 7 repetitions, randomly interleaved with the others, and the summary
// at the end gives each subject's median CPU time over its reference's.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_sheet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "ops/flood.h"
#include "ops/seams.h"

namespace {

// ---- wrap-around flood fill against the plain one ------------------------------------------

using FillFunction = void (*)(int, int, const uint8_t*, Canvas*);

// Fills the region back and forth between its two colours, so that every round fills it all.
void flood_rounds(benchmark::State& state, FillFunction fill, Sheet& s, int x, int y) {
    bool to_paint = true;
    for (auto _ : state) {
        const uint32_t word = to_paint ? PAINT : CORRIDOR;
        fill(x, y, (const uint8_t*)&word, &s.c);
        to_paint = !to_paint;
        benchmark::ClobberMemory();
    }
}

void BM_FloodUniform_Plain(benchmark::State& state) { flood_rounds(state, COMMON_FLOOD_FILL, uniform_for(0), 512, 512); }
void BM_FloodUniform_Wrap(benchmark::State& state) { flood_rounds(state, COMMON_FLOOD_FILL_WRAP, uniform_for(1), 512, 512); }
void BM_FloodMaze_Plain(benchmark::State& state) { flood_rounds(state, COMMON_FLOOD_FILL, maze_for(0), 1, 1); }
void BM_FloodMaze_Wrap(benchmark::State& state) { flood_rounds(state, COMMON_FLOOD_FILL_WRAP, maze_for(1), 1, 1); }

// ---- seam meter against a Tiled View refresh -----------------------------------------------

// A 256 x 256 tile of smooth periodic texture with noise, so that no sum is trivially 0.
Sheet& tile() {
    static Sheet s(256, 256);
    static bool ready = false;
    if (!ready) {
        uint32_t seed = 9;
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                uint8_t* p = s.c.data + ((size_t)y * 256 + x) * 4;
                for (int c = 0; c < 4; c++) {
                    seed = seed * 1103515245u + 12345u;
                    p[c] = (uint8_t)(((x + 2 * y + 40 * c) & 255) / 2 + ((seed >> 16) & 63));
                }
            }
        ready = true;
    }
    return s;
}

// The tiled canvas, 3 x 3 copies at zoom 2.
Sheet& tiled() {
    static Sheet s(768, 768, 2);
    return s;
}

// What a Tiled View refresh does with an unchanged size: one copy of the tile per cell, row
// by row, then the whole view rendered.
void refresh(Canvas* tiled_canvas, const Canvas* t) {
    const size_t tile_row = (size_t)t->width * 4;
    for (int y = 0; y < tiled_canvas->height; y++) {
        const uint8_t* src = t->data + (size_t)(y % t->height) * tile_row;
        uint8_t* dst = tiled_canvas->data + (size_t)y * tiled_canvas->width * 4;
        for (int x = 0; x < tiled_canvas->width; x += t->width) memcpy(dst + (size_t)x * 4, src, tile_row);
    }
    COMMON_RENDER_VIEW(tiled_canvas);
}

void BM_Refresh(benchmark::State& state) {
    for (auto _ : state) {
        refresh(&tiled().c, &tile().c);
        benchmark::ClobberMemory();
    }
}

void BM_SeamRatios(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(COMMON_SEAM_RATIOS(&tile().c, RGBA));
}

void BM_SeamMarks(benchmark::State& state) {
    static uint8_t vertical[256], horizontal[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(COMMON_SEAM_MARKS(&tile().c, RGBA, vertical, horizontal));
        benchmark::ClobberMemory();
    }
}

// Registration alternates reference and subject so that the interleaved rounds alternate too.
void register_all() {
    BENCH_REGISTER("FloodUniform/Plain", BM_FloodUniform_Plain);
    BENCH_REGISTER("FloodUniform/Wrap", BM_FloodUniform_Wrap);
    BENCH_REGISTER("FloodMaze/Plain", BM_FloodMaze_Plain);
    BENCH_REGISTER("FloodMaze/Wrap", BM_FloodMaze_Wrap);
    BENCH_REGISTER("Tiled/Refresh", BM_Refresh);
    BENCH_REGISTER("Tiled/SeamRatios", BM_SeamRatios);
    BENCH_REGISTER("Tiled/Refresh", BM_Refresh);
    BENCH_REGISTER("Tiled/SeamMarks", BM_SeamMarks);
}
}  // namespace

int main(int argc, char** argv) {
    register_all();
    RatioReporter reporter;
    BENCH_RUN_WITH_RATIOS(argc, argv, reporter, "Median CPU time, subject over reference:");
    reporter.ratio("FloodUniform/Wrap", "FloodUniform/Plain", "(target <= 1.5)");
    reporter.ratio("FloodMaze/Wrap", "FloodMaze/Plain", "(target <= 1.5)");
    reporter.ratio("Tiled/SeamRatios", "Tiled/Refresh", "(target <= 0.05)");
    reporter.ratio("Tiled/SeamMarks", "Tiled/Refresh", "");
    benchmark::Shutdown();
    return 0;
}
