// The join meter: each distinct tile of the map copied out of the sheet once, its median line
// each way measured once, then each distinct pair of neighbouring tiles and direction measured
// once and the result spread to every cell edge where that pair meets.
#include "ops/map_joins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "ops/channels.h"
#include "ops/seams.h"

namespace {

// The sum of the absolute differences of the selected channels of pixels a and b.
inline uint32_t difference(const uint8_t* a, const uint8_t* b, uint32_t mask) {
    const int d0 = std::abs(a[0] - b[0]), d1 = std::abs(a[1] - b[1]), d2 = std::abs(a[2] - b[2]),
              d3 = std::abs(a[3] - b[3]);
    return (uint32_t)(d0 & (int)(mask & 0xFF)) + (uint32_t)(d1 & (int)(mask >> 8 & 0xFF)) +
           (uint32_t)(d2 & (int)(mask >> 16 & 0xFF)) + (uint32_t)(d3 & (int)(mask >> 24));
}

// The median of the line sums, as the seam meter takes it: the middle one, or for an even
// count the mean of the two middle ones.
double median(std::vector<uint64_t> sums) {
    const size_t n = sums.size();
    std::nth_element(sums.begin(), sums.begin() + (ptrdiff_t)(n / 2), sums.end());
    double m = (double)sums[n / 2];
    if (n % 2 == 0) m = (m + (double)*std::max_element(sums.begin(), sums.begin() + (ptrdiff_t)(n / 2))) / 2;
    return m;
}

// One distinct tile of the map: its pixels (tile_w x tile_h RGBA) and its median lines.
struct TileLines {
    int tile;
    uint8_t* pixels;
    double column_median, row_median;
};

// The tile's pixels from the sheet, the background where it lies outside.
void copy_tile(int tile, const Canvas* sheet, int tw, int th, uint8_t* out) {
    int ox = 0, oy = 0;
    const bool known = TILE_MAP_TILE_ORIGIN(tile, sheet, tw, th, &ox, &oy);
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            const int sx = ox + x, sy = oy + y;
            const uint8_t* from = known && sx < sheet->width && sy < sheet->height
                                      ? sheet->data + ((size_t)sy * sheet->width + sx) * 4
                                      : shared.background;
            memcpy(out + ((size_t)y * tw + x) * 4, from, 4);
        }
}

// The medians of the column lines and of the row lines of a tw x th tile, each line (the wrap
// too) the sum of the differences of the pairs across it.
void measure_tile(TileLines* t, int tw, int th, uint32_t mask) {
    std::vector<uint64_t> columns((size_t)tw, 0), rows((size_t)th, 0);
    const size_t stride = (size_t)tw * 4;
    for (int y = 0; y < th; y++) {
        const uint8_t* row = t->pixels + (size_t)y * stride;
        const uint8_t* next = y + 1 < th ? row + stride : t->pixels;
        uint64_t down = 0;
        for (int x = 0; x + 1 < tw; x++) {
            columns[(size_t)x] += difference(row + x * 4, row + x * 4 + 4, mask);
            down += difference(row + x * 4, next + x * 4, mask);
        }
        columns[(size_t)tw - 1] += difference(row + stride - 4, row, mask);  // the wrap
        rows[(size_t)y] = down + difference(row + stride - 4, next + stride - 4, mask);
    }
    t->column_median = median(columns);
    t->row_median = median(rows);
}

// The edge's sum over the typical line of the two tiles, with the seam meter's rules for a
// typical line of 0 and its cap.
double edge_ratio(uint64_t sum, double typical) {
    if (typical <= 0) return sum ? SEAM_RATIO_MAX : 1.0;
    return std::min((double)sum / typical, SEAM_RATIO_MAX);
}

// The ratio of the edge between tiles a and b: across (a on the left) or down (a above).
double pair_ratio(const TileLines& a, const TileLines& b, bool across, int tw, int th, uint32_t mask) {
    uint64_t sum = 0;
    if (across) {
        for (int y = 0; y < th; y++)
            sum += difference(a.pixels + ((size_t)y * tw + tw - 1) * 4, b.pixels + (size_t)y * tw * 4, mask);
        return edge_ratio(sum, (a.column_median + b.column_median) / 2);
    }
    const uint8_t* last = a.pixels + (size_t)(th - 1) * tw * 4;
    for (int x = 0; x < tw; x++) sum += difference(last + x * 4, b.pixels + x * 4, mask);
    return edge_ratio(sum, (a.row_median + b.row_median) / 2);
}

struct Pair {
    int first, second, across;
    double ratio;
};

}  // namespace

int MAP_JOINS_MEASURE(const TileMap* map, const Canvas* sheet, int view_mode, MapJoins* joins) {
    const int tw = map->tile_w, th = map->tile_h, columns = map->columns, rows = map->rows, n = columns * rows;
    const uint32_t mask = COMMON_CHANNEL_MASK(view_mode);
    const size_t tile_bytes = ALLOC_PRODUCT((size_t)tw, (size_t)th, 4);

    // The distinct tiles, each copied and measured once.
    std::vector<TileLines> tiles;
    int slot[TILE_MAP_MAX_CELLS];  // the entry of tiles[] each cell shows
    bool ok = sheet->data != nullptr;
    for (int i = 0; ok && i < n; i++) {
        const int tile = map->cells[i];
        auto found = std::find_if(tiles.begin(), tiles.end(), [tile](const TileLines& t) { return t.tile == tile; });
        if (found != tiles.end()) {
            slot[i] = (int)(found - tiles.begin());
            continue;
        }
        uint8_t* pixels = (uint8_t*)ALLOC_MALLOC(tile_bytes);
        if (!pixels) {
            ok = false;
            break;
        }
        tiles.push_back(TileLines{tile, pixels, 0, 0});
        copy_tile(tile, sheet, tw, th, pixels);
        measure_tile(&tiles.back(), tw, th, mask);
        slot[i] = (int)tiles.size() - 1;
    }
    if (!ok) {
        for (TileLines& t : tiles) free(t.pixels);
        return COMMON_FAIL(sheet->data ? "MAP_JOINS_MEASURE: Out of memory error.\n"
                                       : "MAP_JOINS_MEASURE: The sheet has no pixels.\n");
    }

    // Each distinct pair once; every cell edge where it meets takes its ratio.
    std::vector<Pair> pairs;
    auto ratio_of = [&](int a, int b, bool across) {
        const int first = tiles[(size_t)a].tile, second = tiles[(size_t)b].tile;
        for (const Pair& p : pairs)
            if (p.first == first && p.second == second && p.across == (int)across) return p.ratio;
        const double r = pair_ratio(tiles[(size_t)a], tiles[(size_t)b], across, tw, th, mask);
        pairs.push_back(Pair{first, second, (int)across, r});
        return r;
    };
    MapJoins out;
    memset(&out, 0, sizeof out);
    out.worst = -1;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const int i = r * columns + c;
            const int right = r * columns + (c + 1) % columns, below = (r + 1) % rows * columns + c;
            out.right[i] = ratio_of(slot[i], slot[right], true);
            out.below[i] = ratio_of(slot[i], slot[below], false);
            out.right_stands_out[i] = out.right[i] > SEAM_LINE_STANDS_OUT;
            out.below_stands_out[i] = out.below[i] > SEAM_LINE_STANDS_OUT;
            const struct { double ratio; int second; int across; } edges[2] = {
                {out.right[i], map->cells[right], 1}, {out.below[i], map->cells[below], 0}};
            for (const auto& e : edges)
                if (e.ratio > out.worst) {
                    out.worst = e.ratio;
                    out.worst_first = map->cells[i];
                    out.worst_second = e.second;
                    out.worst_across = e.across;
                    out.worst_column = c;
                    out.worst_row = r;
                }
        }
    out.pairs = (int32_t)pairs.size();
    for (TileLines& t : tiles) free(t.pixels);
    *joins = out;
    return 1;
}

int MAP_JOINS_EDGE_MARKS(const TileMap* map, const Canvas* sheet, int view_mode, int column, int row, int across,
                         uint8_t* marks) {
    const int tw = map->tile_w, th = map->tile_h;
    const uint32_t mask = COMMON_CHANNEL_MASK(view_mode);
    const size_t tile_bytes = ALLOC_PRODUCT((size_t)tw, (size_t)th, 4);
    uint8_t* a = sheet->data ? (uint8_t*)ALLOC_MALLOC(tile_bytes) : nullptr;
    uint8_t* b = a ? (uint8_t*)ALLOC_MALLOC(tile_bytes) : nullptr;
    uint32_t* inside = b ? (uint32_t*)ALLOC_MALLOC(ALLOC_PRODUCT(tile_bytes / 4, 2, sizeof(uint32_t))) : nullptr;
    if (!inside) {
        free(a);
        free(b);
        return COMMON_FAIL(sheet->data ? "MAP_JOINS_EDGE_MARKS: Out of memory error.\n"
                                       : "MAP_JOINS_EDGE_MARKS: The sheet has no pixels.\n");
    }
    copy_tile(TILE_MAP_CELL(column, row, map), sheet, tw, th, a);
    copy_tile(across ? TILE_MAP_CELL(column + 1, row, map) : TILE_MAP_CELL(column, row + 1, map), sheet, tw, th, b);
    // Every pair of that direction inside both tiles, each pixel with its neighbour (wrapping).
    size_t n = 0;
    for (const uint8_t* t : {a, b})
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                const uint8_t* p = t + ((size_t)y * tw + x) * 4;
                const uint8_t* q = across ? t + ((size_t)y * tw + (x + 1) % tw) * 4 : t + ((size_t)((y + 1) % th) * tw + x) * 4;
                inside[n++] = difference(p, q, mask);
            }
    const size_t rank = (95 * n + 99) / 100;  // 1-based nearest rank
    std::nth_element(inside, inside + (rank - 1), inside + n);
    const uint32_t limit = inside[rank - 1];
    if (across)
        for (int y = 0; y < th; y++)
            marks[y] = difference(a + ((size_t)y * tw + tw - 1) * 4, b + (size_t)y * tw * 4, mask) > limit;
    else
        for (int x = 0; x < tw; x++)
            marks[x] = difference(a + ((size_t)(th - 1) * tw + x) * 4, b + (size_t)x * 4, mask) > limit;
    free(a);
    free(b);
    free(inside);
    return 1;
}

const char* MAP_JOINS_TEXT(const MapJoins* joins, char* text, size_t size) {
    if (!text || !size) return text;
    snprintf(text, size, "tile %d | tile %d %s: %.2f", joins->worst_first, joins->worst_second,
             joins->worst_across ? "across" : "down", joins->worst);
    return text;
}
