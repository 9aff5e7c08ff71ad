// The tile map's core against references measured in the same run:
// - the join meter on 9 x 9 cells of 64 x 64 tiles (every cell its own tile, the most work;
//   and four tiles arranged at random), against one full redraw of that map's plane (composing
//   the 576 x 576 plane from the sheet, then COMMON_RENDER_VIEW of it at zoom 2), and against
//   the frame time of 16.7 ms;
// - a pen dab painted through the map (the point onto its tile in the sheet, the Editor's tile
//   kept equal, the step's damage) against the plain Tiled View's dab (COMMON_PLOT_WRAP on the
//   tile and the damage rectangle), both on 32 x 32 tiles.
//
// Every benchmark runs 7 repetitions, randomly interleaved with the others, and the summary
// at the end gives each subject's median CPU time over its reference's.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_sheet.h"

#include <cstdio>
#include <cstring>

#include "canvas/shared.h"
#include "canvas/tile_map.h"
#include "document/document.h"
#include "document/map_paint.h"
#include "ops/draw.h"
#include "ops/map_joins.h"

namespace {

constexpr int TILE = 64, CELLS = 9, PLANE = TILE * CELLS;

// A 1024 x 1024 sheet of smooth texture with noise (256 tiles of 64 x 64).
Sheet& sheet() {
    static Sheet s(1024, 1024);
    static bool ready = false;
    if (!ready) {
        uint32_t seed = 5;
        for (int y = 0; y < 1024; y++)
            for (int x = 0; x < 1024; x++) {
                uint8_t* p = s.c.data + ((size_t)y * 1024 + x) * 4;
                for (int c = 0; c < 4; c++) p[c] = (uint8_t)(((x + 3 * y + 50 * c) & 255) / 2 + (next_random(seed) & 63));
            }
        ready = true;
    }
    return s;
}

TileMap distinct_map() {
    TileMap m;
    TILE_MAP_INIT(CELLS, CELLS, TILE, TILE, 0, &m);
    for (int i = 0; i < CELLS * CELLS; i++) m.cells[i] = i;
    return m;
}

TileMap four_tile_map() {
    TileMap m;
    TILE_MAP_INIT(CELLS, CELLS, TILE, TILE, 0, &m);
    m.cells[1] = 17;
    m.cells[2] = 40;
    m.cells[3] = 99;
    TILE_MAP_RANDOM(3, &m);
    return m;
}

void BM_MapRedraw(benchmark::State& state) {
    static Sheet plane(PLANE, PLANE, 2);
    const TileMap m = distinct_map();
    for (auto _ : state) {
        TILE_MAP_COMPOSE_RECT(0, 0, PLANE, PLANE, &m, &sheet().c, &plane.c);
        COMMON_RENDER_VIEW(&plane.c);
        benchmark::ClobberMemory();
    }
}

void joins(benchmark::State& state, const TileMap& m) {
    MapJoins j;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MAP_JOINS_MEASURE(&m, &sheet().c, RGBA, &j));
        benchmark::ClobberMemory();
    }
}
void BM_JoinsDistinct(benchmark::State& state) { joins(state, distinct_map()); }
void BM_JoinsFourTiles(benchmark::State& state) { joins(state, four_tile_map()); }

// ---- a dab through the map against the plain Tiled View's dab ------------------------------

// A 3 x 3 pen dab at plane point (x, y) with the given plot.
template <class Plot>
void dab(int x, int y, Plot plot) {
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) plot(x + dx, y + dy);
}

// The document with a 256 x 256 sheet and a 32 x 32 tile; a 9 x 9 map of 32 x 32 tiles.
void document_ready() {
    static bool ready = false;
    if (ready) return;
    SHARED_DEFAULTS();
    DOCUMENT_DEFAULTS();
    DOCUMENT_SHEET()->width = DOCUMENT_SHEET()->height = 256;
    DOCUMENT_TILE()->width = DOCUMENT_TILE()->height = 32;
    DOCUMENT_INIT_HISTORY();
    DOCUMENT_ALLOCATE();
    ready = true;
}

void BM_TiledDab(benchmark::State& state) {
    document_ready();
    Canvas* tile = DOCUMENT_TILE();
    const uint8_t colour[4] = {200, 10, 10, 255};
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    TileRect damage{};
    int x = 0;
    for (auto _ : state) {
        dab(x, 40, [&](int px, int py) {
            COMMON_PLOT_WRAP(px, py, colour, tile);
            damage = TILE_RECT_UNION(damage, TileRect{((px % 32) + 32) % 32, ((py % 32) + 32) % 32, 1, 1});
        });
        x = (x + 7) % 288;
        benchmark::DoNotOptimize(damage);
        damage = TileRect{};
    }
}

void BM_MapDab(benchmark::State& state) {
    document_ready();
    TileMap m;
    TILE_MAP_INIT(CELLS, CELLS, 32, 32, 0, &m);
    for (int i = 0; i < CELLS * CELLS; i++) m.cells[i] = i % 64;
    const uint8_t colour[4] = {200, 10, 10, 255};
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    static MapStroke stroke;
    DOCUMENT_MAP_BEGIN_STROKE(&stroke);
    DOCUMENT_MAP_PLOT(0, 0, colour, &m, &stroke);  // the stroke's snapshot, before the timing
    TileRect editor{};
    int x = 0;
    for (auto _ : state) {
        dab(x, 40, [&](int px, int py) { DOCUMENT_MAP_PLOT(px, py, colour, &m, &stroke); });
        benchmark::DoNotOptimize(DOCUMENT_MAP_STEP_CHANGES(&stroke, &editor));
        x = (x + 7) % 288;
    }
    DOCUMENT_MAP_END_STROKE(&stroke);
}

// Registration alternates reference and subject so that the interleaved rounds alternate too.
void register_all() {
    // The map's figures in milliseconds, the dabs' in microseconds.
    BENCH_REGISTER("Map/Redraw", BM_MapRedraw, benchmark::kMillisecond);
    BENCH_REGISTER("Map/JoinsDistinct", BM_JoinsDistinct, benchmark::kMillisecond);
    BENCH_REGISTER("Map/Redraw", BM_MapRedraw, benchmark::kMillisecond);
    BENCH_REGISTER("Map/JoinsFourTiles", BM_JoinsFourTiles, benchmark::kMillisecond);
    BENCH_REGISTER("Dab/Tiled", BM_TiledDab, benchmark::kMicrosecond);
    BENCH_REGISTER("Dab/Map", BM_MapDab, benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    RatioReporter reporter;
    BENCH_RUN_WITH_RATIOS(argc, argv, reporter, "Median CPU time, subject over reference:");
    reporter.ratio("Map/JoinsDistinct", "Map/Redraw", "");
    reporter.ratio("Map/JoinsFourTiles", "Map/Redraw", "");
    const double map_dab = reporter.median("Dab/Map"), tiled_dab = reporter.median("Dab/Tiled");
    if (map_dab > 0 && tiled_dab > 0)
        printf("%-20s %9.3f us  %-20s %9.3f us  ratio %5.3f  (the core's part of a dab; rendering comes on top)\n",
               "Dab/Map", map_dab, "Dab/Tiled", tiled_dab, map_dab / tiled_dab);
    // The frame: 16.7 ms at 60 frames a second.
    for (const char* name : {"Map/JoinsDistinct", "Map/JoinsFourTiles"})
        printf("%-20s %9.3f ms  against a frame of 16.7 ms  ratio %5.3f  (target <= 1)\n", name,
               reporter.median(name), reporter.median(name) / 16.7);
    benchmark::Shutdown();
    return 0;
}
