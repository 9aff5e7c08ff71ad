// A pen dab in the Tiled View's map mode against the same dab in the plain Tiled View, each
// with the view rendering it takes: 9 x 9 cells of 32 x 32 tiles at zoom 4 (a 1152 x 1152
// view, held whole).
// - Plain (the reference): a 3 x 3 dab wrapped into the tile, then the damaged rectangle
//   rendered in all 81 copies from the tile, as the window's redraw of a stroke step does.
// - Map: the same dab through the map into the sheet (DOCUMENT_MAP_PLOT), the step's changes
//   taken, and the damaged rectangle rendered in every cell that shows the changed tile,
//   each cell read from the sheet through the canvas's copy source. Two maps: four tiles
//   arranged at random (the usual case), and the map as entered, every cell the same tile
//   (the most cells to redraw).
// The target: a map dab at most 2x the plain one.
//
// Every benchmark runs 7 repetitions, randomly interleaved with the others, and the summary
// at the end gives each subject's median CPU time over its reference's.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/shared.h"
#include "canvas/tile_map.h"
#include "document/document.h"
#include "document/map_paint.h"
#include "ops/draw.h"

namespace {

constexpr int TILE = 32, CELLS = 9, PLANE = TILE * CELLS, ZOOM = 4;
const uint8_t COLOUR[4] = {200, 10, 10, 255};

// The document with a 256 x 256 sheet of noise and a 32 x 32 tile.
void document_ready() {
    static bool ready = false;
    if (ready) return;
    SHARED_DEFAULTS();
    DOCUMENT_DEFAULTS();
    DOCUMENT_SHEET()->width = DOCUMENT_SHEET()->height = 256;
    DOCUMENT_TILE()->width = DOCUMENT_TILE()->height = TILE;
    DOCUMENT_INIT_HISTORY();
    DOCUMENT_ALLOCATE();
    fill_noise(DOCUMENT_SHEET()->data, (size_t)256 * 256 * 4, 11);
    memcpy(DOCUMENT_TILE()->data, DOCUMENT_SHEET()->data, (size_t)TILE * 4);  // any pixels will do
    ready = true;
}

// A repeating canvas of the plane's size at zoom 4 with its whole view.
Canvas* view_canvas(const TileMap* map) {
    static Canvas c{};
    if (!c.view) {
        c.width = c.height = PLANE;
        c.zoom = ZOOM;
        c.view_mode = RGBA;
        c.view = (uint8_t*)malloc(COMMON_VIEW_BYTES(PLANE, PLANE, ZOOM));
    }
    c.repeats = DOCUMENT_TILE();
    c.copy_source = nullptr;
    c.copy_context = map;
    return &c;
}

// Each cell from its tile in the sheet, as the Tiled View reads it in map mode.
CopySource from_sheet(int column, int row, const void* context) {
    const TileMap* map = (const TileMap*)context;
    const Canvas& sheet = document.sheet;
    int ox, oy;
    if (!TILE_MAP_TILE_ORIGIN(TILE_MAP_CELL(column, row, map), &sheet, TILE, TILE, &ox, &oy))
        return CopySource{nullptr, 0, 0, 0, nullptr};
    return CopySource{sheet.data + ((size_t)oy * sheet.width + ox) * 4, sheet.width, std::min(TILE, sheet.width - ox),
                      std::min(TILE, sheet.height - oy), nullptr};
}

// A 3 x 3 dab at plane point (x, y) with the given plot.
template <class Plot>
void dab(int x, int y, Plot plot) {
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) plot(x + dx, y + dy);
}

void BM_PlainDab(benchmark::State& state) {
    document_ready();
    Canvas* tile = DOCUMENT_TILE();
    Canvas* view = view_canvas(nullptr);
    COMMON_RENDER_VIEW(view);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    int x = 0;
    for (auto _ : state) {
        TileRect damage{};
        dab(x, 40, [&](int px, int py) {
            COMMON_PLOT_WRAP(px, py, COLOUR, tile);
            damage = TILE_RECT_UNION(damage, TileRect{((px % TILE) + TILE) % TILE, ((py % TILE) + TILE) % TILE, 1, 1});
        });
        for (int top = 0; top < PLANE; top += TILE)
            for (int left = 0; left < PLANE; left += TILE)
                COMMON_RENDER_VIEW_RECT(left + damage.x, top + damage.y, damage.w, damage.h, view);
        x = (x + 7) % PLANE;
        benchmark::ClobberMemory();
    }
}

void map_dab(benchmark::State& state, const TileMap& m) {
    document_ready();
    Canvas* view = view_canvas(&m);
    view->copy_source = from_sheet;
    COMMON_RENDER_VIEW(view);
    COMMON_SET_PLOT_MODE(PLOT_PIXEL);
    static MapStroke stroke;
    DOCUMENT_MAP_BEGIN_STROKE(&stroke);
    DOCUMENT_MAP_PLOT(0, 0, COLOUR, &m, &stroke);  // the stroke's snapshot, before the timing
    TileRect editor{};
    TileRect rects[TILE_MAP_MAX_CELLS];
    int x = 0;
    for (auto _ : state) {
        dab(x, 40, [&](int px, int py) { DOCUMENT_MAP_PLOT(px, py, COLOUR, &m, &stroke); });
        MapDamage step[TILE_MAP_MAX_CELLS];
        const int count = stroke.step_count;
        memcpy(step, stroke.step, sizeof step[0] * (size_t)count);
        benchmark::DoNotOptimize(DOCUMENT_MAP_STEP_CHANGES(&stroke, &editor));
        for (int i = 0; i < count; i++) {
            const int n = MAP_DAMAGE_PLANE_RECTS(&m, step[i], rects);
            for (int k = 0; k < n; k++) COMMON_RENDER_VIEW_RECT(rects[k].x, rects[k].y, rects[k].w, rects[k].h, view);
        }
        x = (x + 7) % PLANE;
        benchmark::ClobberMemory();
    }
    DOCUMENT_MAP_END_STROKE(&stroke);
}

void BM_MapDabFourTiles(benchmark::State& state) {
    static TileMap m;
    TILE_MAP_INIT(CELLS, CELLS, TILE, TILE, 0, &m);
    m.cells[1] = 9;
    m.cells[2] = 18;
    m.cells[3] = 27;
    TILE_MAP_RANDOM(3, &m);
    map_dab(state, m);
}

void BM_MapDabOneTile(benchmark::State& state) {
    static TileMap m;
    TILE_MAP_INIT(CELLS, CELLS, TILE, TILE, 0, &m);
    map_dab(state, m);
}

// Registration alternates reference and subject so that the interleaved rounds alternate too.
void register_all() {
    BENCH_REGISTER("Dab/Plain", BM_PlainDab, benchmark::kMicrosecond);
    BENCH_REGISTER("Dab/MapFourTiles", BM_MapDabFourTiles, benchmark::kMicrosecond);
    BENCH_REGISTER("Dab/Plain", BM_PlainDab, benchmark::kMicrosecond);
    BENCH_REGISTER("Dab/MapOneTile", BM_MapDabOneTile, benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    RatioReporter reporter;
    BENCH_RUN_WITH_RATIOS(argc, argv, reporter, "Median CPU time, subject over reference (target <= 2):");
    const double plain = reporter.median("Dab/Plain");
    for (const char* name : {"Dab/MapFourTiles", "Dab/MapOneTile"}) {
        const double map = reporter.median(name);
        if (map > 0 && plain > 0)
            printf("%-20s %9.3f us  %-20s %9.3f us  ratio %5.3f\n", name, map, "Dab/Plain", plain, map / plain);
    }
    benchmark::Shutdown();
    return 0;
}
