// One pen dab with both real-time flags on, as the Editor window performs it without the
// screen: the pixel plotted, its view block rendered, the tile written into the sheet, the
// sheet's tile rectangle rendered, the tiled canvas rebuilt from the tile (3 x 3 copies) and
// rendered. Beside it, in the same run, a full render of the same tiled canvas (the baseline:
// what the dab's last step costs on its own).
//   Small: 16 x 16 tile at zoom 10, sheet 128 x 128 at zoom 2, tiled view 3 x 3 at zoom 2.
//   Large: 256 x 256 tile at zoom 2, sheet 512 x 512 at zoom 2, tiled view 3 x 3 at zoom 1.
// The copy into the tiled canvas is the Tiled View's own (a GTK module): the same row copies
// are done here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "canvas/canvas.h"
#include "canvas/tile.h"
#include "ops/draw.h"
#include "support/noise.h"

namespace {

Canvas make_canvas(int w, int h, int zoom, uint32_t seed) {
    Canvas c{};
    c.width = w;
    c.height = h;
    c.zoom = zoom;
    c.view_mode = RGBA;
    c.data = (uint8_t*)malloc((size_t)w * h * 4);
    c.view = (uint8_t*)malloc(COMMON_VIEW_BYTES(w, h, zoom));
    fill_noise(c.data, (size_t)w * h * 4, seed);
    COMMON_RENDER_VIEW(&c);
    return c;
}

struct Setup {
    Canvas sheet, tile, tiled;
    Setup(int tile_size, int tile_zoom, int sheet_size, int tiled_zoom) {
        sheet = make_canvas(sheet_size, sheet_size, 2, 1);
        tile = make_canvas(tile_size, tile_size, tile_zoom, 2);
        tiled = make_canvas(tile_size * 3, tile_size * 3, tiled_zoom, 3);
        tile.parent = &sheet;
        sheet.child = &tile;
        tile.x = tile.y = tile_size;  // the middle of the sheet's second row of cells
        COMMON_COPY_TILE_OUT(&tile);
    }
};

Setup& small() {
    static Setup s(16, 10, 128, 2);
    return s;
}

Setup& large() {
    static Setup s(256, 2, 512, 1);
    return s;
}

// The tile into every cell of the tiled canvas.
void build_tiled(const Canvas& tile, Canvas* tiled) {
    const size_t row = (size_t)tile.width * 4;
    for (int cy = 0; cy < 3; cy++)
        for (int cx = 0; cx < 3; cx++)
            for (int y = 0; y < tile.height; y++)
                memcpy(tiled->data + (((size_t)(cy * tile.height + y)) * tiled->width + (size_t)cx * tile.width) * 4,
                       tile.data + (size_t)y * row, row);
}

void dab(Setup& s, benchmark::State& state) {
    const uint8_t colours[2][4] = {{0, 0, 0, 255}, {250, 20, 10, 255}};
    int i = 0;
    for (auto _ : state) {
        // Walk the tile so that every dab changes a pixel somewhere else.
        const int x = (i * 7) % s.tile.width, y = (i * 3) % s.tile.height;
        COMMON_SET_PLOT_MODE(PLOT_PIXEL);
        COMMON_PLOT(x, y, colours[i & 1], &s.tile);
        COMMON_RENDER_VIEW_PIXEL(x, y, &s.tile);
        // Tiled View first, then the sheet: the live update's order.
        build_tiled(s.tile, &s.tiled);
        COMMON_RENDER_VIEW(&s.tiled);
        COMMON_COPY_TILE_IN(&s.tile);
        COMMON_RENDER_VIEW_RECT(s.tile.x, s.tile.y, s.tile.width, s.tile.height, &s.sheet);
        benchmark::DoNotOptimize(s.sheet.view);
        benchmark::ClobberMemory();
        i++;
    }
}

void full_tiled_render(Setup& s, benchmark::State& state) {
    for (auto _ : state) {
        COMMON_RENDER_VIEW(&s.tiled);
        benchmark::DoNotOptimize(s.tiled.view);
        benchmark::ClobberMemory();
    }
}

void BM_PenDab_16_Zoom10(benchmark::State& state) { dab(small(), state); }
void BM_FullTiledRender_16(benchmark::State& state) { full_tiled_render(small(), state); }
void BM_PenDab_256_Zoom2(benchmark::State& state) { dab(large(), state); }
void BM_FullTiledRender_256(benchmark::State& state) { full_tiled_render(large(), state); }

BENCHMARK(BM_PenDab_16_Zoom10);
BENCHMARK(BM_FullTiledRender_16);
BENCHMARK(BM_PenDab_256_Zoom2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullTiledRender_256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
