// Rendering the sheet's view: COMMON_RENDER_VIEW of a 2048 x 2048 sheet at zoom 4 in each
// view mode beside a memset of the same 201,326,592 bytes, interleaved round by round, and
// COMMON_RENDER_VIEW_RECT of one 16 x 16 tile (what every pen dab costs the Memory window);
// also RGBA and RGB at zoom 3 beside a memset of that view's bytes.
// The references fill the same view buffer, already touched, again and again, two ways:
// memset, and a loop of SSE2 non-temporal stores, which is the faster on machines where the
// C library's memset keeps to ordinary stores at this size (it decides from the cache size
// the processor reports). The renderers write that same buffer, allocated as the program
// allocates views, and the summary gives each beside the faster fill.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Fills n bytes at p (64-byte aligned) with non-temporal stores, or with memset where SSE2
// is missing.
void stream_fill(uint8_t* p, size_t n, int value) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi8((char)value);
    for (; i + 64 <= n; i += 64) {
        _mm_stream_si128((__m128i*)(p + i), v);
        _mm_stream_si128((__m128i*)(p + i + 16), v);
        _mm_stream_si128((__m128i*)(p + i + 32), v);
        _mm_stream_si128((__m128i*)(p + i + 48), v);
    }
    _mm_sfence();
#endif
    memset(p + i, value, n - i);
}

// The view's bytes at the given zoom filled by memset (stream false) or stream_fill.
void BM_Fill(benchmark::State& state, int zoom, bool stream) {
    Canvas& c = sheet().c;
    const size_t bytes = COMMON_VIEW_BYTES(c.width, c.height, zoom);
    int value = 0;
    for (auto _ : state) {
        if (stream) stream_fill(c.view, bytes, value++ & 0xFF);
        else memset(c.view, value++ & 0xFF, bytes);
        benchmark::ClobberMemory();
    }
}

void BM_RenderView(benchmark::State& state, int mode) {
    Canvas& c = sheet().c;
    c.view_mode = mode;
    for (auto _ : state) {
        COMMON_RENDER_VIEW(&c);
        benchmark::ClobberMemory();
    }
}

// The same sheet at zoom 3, whose 9-byte blocks do not make whole 64-byte lines (the view
// buffer holds the zoom-3 view, being sized for zoom 4).
void BM_RenderViewZoom3(benchmark::State& state, int mode) {
    Canvas& c = sheet().c;
    c.view_mode = mode;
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

// Nine repetitions each, randomly interleaved, so that the rounds of the fills and of the
// renderers alternate through the run and share its noise.
#define RENDER_BENCH(...) \
    BENCHMARK_CAPTURE(__VA_ARGS__)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)
RENDER_BENCH(BM_Fill, memset, 4, false);
RENDER_BENCH(BM_Fill, stream, 4, true);
RENDER_BENCH(BM_RenderView, RGBA, RGBA);
RENDER_BENCH(BM_RenderView, RGB, RGB);
RENDER_BENCH(BM_RenderView, ALPHA, ALPHA);
RENDER_BENCH(BM_Fill, memset_zoom3, 3, false);
RENDER_BENCH(BM_Fill, stream_zoom3, 3, true);
RENDER_BENCH(BM_RenderViewZoom3, RGBA, RGBA);
RENDER_BENCH(BM_RenderViewZoom3, RGB, RGB);
BENCHMARK(BM_RenderTileRect)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Each view render beside the faster of the two fills of its bytes.
static void report_beside_fastest_fill(RatioReporter& reporter, const char* subject, const char* memset_fill,
                                       const char* stream_fill, const char* target) {
    const double by_memset = reporter.median(memset_fill), by_stream = reporter.median(stream_fill);
    const bool stream_faster = by_stream > 0 && (by_memset <= 0 || by_stream < by_memset);
    reporter.ratio(subject, stream_faster ? stream_fill : memset_fill, target);
}

int main(int argc, char** argv) {
    BENCH_INITIALIZE(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report_beside_fastest_fill(reporter, "BM_RenderView/RGBA", "BM_Fill/memset", "BM_Fill/stream", "(target <= 1.5)");
    report_beside_fastest_fill(reporter, "BM_RenderView/RGB", "BM_Fill/memset", "BM_Fill/stream", "(target <= 1.2)");
    report_beside_fastest_fill(reporter, "BM_RenderView/ALPHA", "BM_Fill/memset", "BM_Fill/stream", "(target <= 1.2)");
    report_beside_fastest_fill(reporter, "BM_RenderViewZoom3/RGBA", "BM_Fill/memset_zoom3", "BM_Fill/stream_zoom3", "");
    report_beside_fastest_fill(reporter, "BM_RenderViewZoom3/RGB", "BM_Fill/memset_zoom3", "BM_Fill/stream_zoom3", "");
    benchmark::Shutdown();
    return 0;
}
