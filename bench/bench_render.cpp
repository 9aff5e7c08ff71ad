// Rendering the sheet's view: COMMON_RENDER_VIEW of a 2048 x 2048 sheet at zoom 4 in each
// view mode beside a memset of the same 201,326,592 bytes, interleaved round by round, and
// COMMON_RENDER_VIEW_RECT of one 16 x 16 tile (what every pen dab costs the Memory window);
// also RGBA and RGB at zoom 3 beside a memset of that view's bytes.
// memset runs the way it is fastest, on the same view buffer, already touched, again and
// again; the renderers write that same buffer, allocated as the program allocates views.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvas/alloc.h"
#include "canvas/canvas.h"
#include "support/noise.h"

namespace {

struct Sheet {
    Canvas c{};
    Sheet() {
        c.width = c.height = 2048;
        c.zoom = 4;
        c.view_mode = RGBA;
        c.data = (uint8_t*)malloc((size_t)2048 * 2048 * 4);
        c.view = (uint8_t*)ALLOC_VIEW(COMMON_VIEW_BYTES(2048, 2048, 4));
        fill_noise(c.data, (size_t)2048 * 2048 * 4, 1);
        memset(c.view, 1, COMMON_VIEW_BYTES(2048, 2048, 4));  // allocated and touched
    }
};

Sheet& sheet() {
    static Sheet s;
    return s;
}

void BM_Memset(benchmark::State& state) {
    Canvas& c = sheet().c;
    const size_t bytes = COMMON_VIEW_BYTES(c.width, c.height, c.zoom);
    int value = 0;
    for (auto _ : state) {
        memset(c.view, value++ & 0xFF, bytes);
        benchmark::ClobberMemory();
    }
}

void BM_RenderView(benchmark::State& state) {
    Canvas& c = sheet().c;
    c.view_mode = (int)state.range(0);
    for (auto _ : state) {
        COMMON_RENDER_VIEW(&c);
        benchmark::ClobberMemory();
    }
}

// The same sheet at zoom 3, whose 9-byte blocks do not make whole 64-byte lines, beside a
// memset of the zoom-3 view's bytes (the view buffer holds them, being sized for zoom 4).
void BM_MemsetZoom3(benchmark::State& state) {
    Canvas& c = sheet().c;
    const size_t bytes = COMMON_VIEW_BYTES(c.width, c.height, 3);
    int value = 0;
    for (auto _ : state) {
        memset(c.view, value++ & 0xFF, bytes);
        benchmark::ClobberMemory();
    }
}

void BM_RenderViewZoom3(benchmark::State& state) {
    Canvas& c = sheet().c;
    c.view_mode = (int)state.range(0);
    c.zoom = 3;
    for (auto _ : state) {
        COMMON_RENDER_VIEW(&c);
        benchmark::ClobberMemory();
    }
    c.zoom = 4;
}

void BM_RenderTileRect(benchmark::State& state) {
    Canvas& c = sheet().c;
    c.view_mode = RGBA;
    int x = 0;
    for (auto _ : state) {
        COMMON_RENDER_VIEW_RECT(x, 512, 16, 16, &c);
        x = (x + 16) & 2047;
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Nine repetitions each; main() turns on random interleaving, so the rounds of memset and
// of the renderers alternate through the run and share its noise.
BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderView)->Arg(RGBA)->Arg(RGB)->Arg(ALPHA)->Unit(benchmark::kMillisecond)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemsetZoom3)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderViewZoom3)->Arg(RGBA)->Arg(RGB)->Unit(benchmark::kMillisecond)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderTileRect)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return BENCH_RUN_INTERLEAVED(argc, argv); }
