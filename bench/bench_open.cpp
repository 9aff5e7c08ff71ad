// Opening a 2048 x 2048 PNG into the sheet at zoom 4: the steps of the Memory window's open
// operation (MEMORY_LOAD) that do the work, without its window bookkeeping: read the file and
// convert it to the sheet's RGBA, allocate the view for the sheet's zoom, render it. Timed from
// the call to the view rendered, beside its parts alone in the same run: the PNG decode, one
// render into a view already touched, and one first touch of a fresh view (allocate, fill,
// release). The open and the first touch also run with a view from plain malloc, which gets
// small pages, to show what ALLOC_VIEW saves (huge pages, faulted in by the kernel when made).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "canvas/alloc.h"
#include "canvas/canvas.h"
#include "formats/image.h"
#include "formats/png.h"
#include "support/noise.h"

namespace {

const int SIZE = 2048, ZOOM = 4;

// A noisy RGBA PNG of the sheet's size in a private folder, removed at exit.
struct SheetFile {
    std::string folder, path;
    SheetFile() {
        char pattern[] = "/tmp/pavimo-bench-XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/sheet.png";
        std::vector<uint8_t> pixels((size_t)SIZE * SIZE * 4);
        fill_noise(pixels.data(), pixels.size(), 1);
        if (!PNG_SAVE(path.c_str(), SIZE, SIZE, pixels.data())) abort();
    }
    ~SheetFile() {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
};

const char* sheet_path() {
    static SheetFile file;
    return file.path.c_str();
}

const size_t VIEW_BYTES = COMMON_VIEW_BYTES(SIZE, SIZE, ZOOM);

typedef void* (*ViewAllocator)(size_t size);
void* plain_malloc(size_t size) { return malloc(size); }

// Reads and converts the sheet file as the open operation does; the pixels, or null.
uint8_t* read_sheet(int* width, int* height) {
    int channels, readers;
    uint8_t* pixels = nullptr;
    if (!COMMON_LOAD_IMAGE(sheet_path(), width, height, &channels, &pixels, &readers)) return nullptr;
    if (!COMMON_REFORMAT_IMAGE(width, height, &channels, &pixels)) return nullptr;
    return pixels;
}

void open_sheet(benchmark::State& state, ViewAllocator allocate) {
    sheet_path();
    for (auto _ : state) {
        Canvas c{};
        c.zoom = ZOOM;
        c.view_mode = RGBA;
        c.data = read_sheet(&c.width, &c.height);
        c.view = (uint8_t*)allocate(COMMON_VIEW_BYTES(c.width, c.height, c.zoom));
        if (!c.data || !c.view) {
            state.SkipWithError("open failed");
            break;
        }
        COMMON_RENDER_VIEW(&c);
        benchmark::ClobberMemory();
        state.PauseTiming();  // the previous sheet's buffers go in the program too, but later
        free(c.data);
        free(c.view);
        state.ResumeTiming();
    }
}

void BM_OpenSheet(benchmark::State& state) { open_sheet(state, ALLOC_VIEW); }
void BM_OpenSheetSmallPages(benchmark::State& state) { open_sheet(state, plain_malloc); }

void BM_DecodePng(benchmark::State& state) {
    sheet_path();
    for (auto _ : state) {
        int width, height;
        uint8_t* pixels = read_sheet(&width, &height);
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
}

void BM_RenderTouchedView(benchmark::State& state) {
    static Canvas c{};
    if (!c.view) {
        c.width = c.height = SIZE;
        c.zoom = ZOOM;
        c.view_mode = RGBA;
        int width, height;
        sheet_path();
        c.data = read_sheet(&width, &height);
        c.view = (uint8_t*)ALLOC_VIEW(VIEW_BYTES);
        memset(c.view, 0, VIEW_BYTES);
    }
    for (auto _ : state) {
        COMMON_RENDER_VIEW(&c);
        benchmark::ClobberMemory();
    }
}

void first_touch(benchmark::State& state, ViewAllocator allocate) {
    for (auto _ : state) {
        void* view = allocate(VIEW_BYTES);
        memset(view, 1, VIEW_BYTES);
        benchmark::ClobberMemory();
        free(view);
    }
}

void BM_FirstTouch(benchmark::State& state) { first_touch(state, ALLOC_VIEW); }
void BM_FirstTouchSmallPages(benchmark::State& state) { first_touch(state, plain_malloc); }

}  // namespace

#define SHEET_BENCHMARK(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)
SHEET_BENCHMARK(BM_OpenSheet);
SHEET_BENCHMARK(BM_OpenSheetSmallPages);
SHEET_BENCHMARK(BM_DecodePng);
SHEET_BENCHMARK(BM_RenderTouchedView);
SHEET_BENCHMARK(BM_FirstTouch);
SHEET_BENCHMARK(BM_FirstTouchSmallPages);

int main(int argc, char** argv) { return BENCH_RUN_INTERLEAVED(argc, argv); }
