// Judging a healed tile: the seam meter's figures of the stored pixels, the pixels changed
// since the tile was cut, and the fine detail left block by block (only blocks that changed
// are measured).
#include "ops/heal_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ops/seams.h"

namespace {

bool has_pixels(const Canvas* tile) { return tile && tile->data && tile->width > 0 && tile->height > 0; }

// The seam meter's lines of a tile (COMMON_SEAM_LINE_RATIOS): the largest line over the
// median of its direction, its two wrap lines left out, and with them (the row wrap only
// when `judge_row_seam`).
struct WorstLines {
    double inside = 0, all = 0;
};

// The largest of the lines but the last (the wrap); 0 when there are no others.
double largest_inside(const std::vector<double>& lines) {
    return lines.size() < 2 ? 0.0 : *std::max_element(lines.begin(), lines.end() - 1);
}

WorstLines worst_lines(const Canvas* tile, bool judge_row_seam) {
    std::vector<double> columns((size_t)tile->width), rows((size_t)tile->height);
    COMMON_SEAM_LINE_RATIOS(tile, tile->view_mode, columns.data(), rows.data());
    WorstLines worst;
    worst.inside = std::max(largest_inside(columns), largest_inside(rows));
    worst.all = std::max({worst.inside, columns.back(), judge_row_seam ? rows.back() : 0.0});
    return worst;
}

// The share of the pixels of two tiles of one size that differ by more than 8 levels in any
// of the channels [first, end).
double changed_share(const Canvas* a, const Canvas* b, int first, int end) {
    const size_t n = (size_t)a->width * a->height;
    size_t changed = 0;
    for (size_t i = 0; i < n; i++) {
        bool moved = false;
        for (int c = first; c < end; c++) moved |= std::abs(a->data[i * 4 + c] - b->data[i * 4 + c]) > 8;
        changed += moved;
    }
    return (double)changed / (double)n;
}

// The variance of the Laplacian of the sum of channels [first, end) over the block of
// `side` pixels at (x0, y0), the tile's border pixels left out.
double laplacian_variance(const Canvas* tile, int x0, int y0, int side, int first, int end) {
    const int w = tile->width, h = tile->height;
    auto v = [&](int i, int j) {
        const uint8_t* p = tile->data + ((size_t)j * w + i) * 4;
        int t = 0;
        for (int c = first; c < end; c++) t += p[c];
        return t;
    };
    double sum = 0, sum2 = 0;
    int count = 0;
    for (int y = std::max(1, y0); y < std::min(h - 1, y0 + side); y++)
        for (int x = std::max(1, x0); x < std::min(w - 1, x0 + side); x++) {
            const double l = 4 * v(x, y) - v(x - 1, y) - v(x + 1, y) - v(x, y - 1) - v(x, y + 1);
            sum += l;
            sum2 += l * l;
            count++;
        }
    return count ? sum2 / count - (sum / count) * (sum / count) : 0.0;
}

// Whether the block of `side` pixels at (x0, y0) and the pixel around it (which its
// Laplacian reads) are the same in both tiles.
bool block_unchanged(const Canvas* a, const Canvas* b, int x0, int y0, int side) {
    const int w = a->width, h = a->height;
    for (int y = std::max(0, y0 - 1); y < std::min(h, y0 + side + 1); y++) {
        const size_t from = ((size_t)y * w + std::max(0, x0 - 1)) * 4, to = ((size_t)y * w + std::min(w, x0 + side + 1)) * 4;
        if (memcmp(a->data + from, b->data + from, to - from)) return false;
    }
    return true;
}

// The 5th percentile over the blocks of the fine detail left (HEAL_SHORTFALL); 1 when no
// block has any detail to lose.
double detail_left(const Canvas* before, const Canvas* after, int first, int end) {
    const int w = before->width, h = before->height;
    const int side = std::max(8, std::min(32, std::min(w, h) / 4));
    std::vector<double> ratios;
    for (int y0 = 0; y0 + side <= h; y0 += side)
        for (int x0 = 0; x0 + side <= w; x0 += side) {
            if (block_unchanged(before, after, x0, y0, side)) {
                ratios.push_back(1);
                continue;
            }
            const double was = laplacian_variance(before, x0, y0, side, first, end);
            if (was > 1e-3) ratios.push_back(laplacian_variance(after, x0, y0, side, first, end) / was);
        }
    if (ratios.empty()) return 1;
    std::sort(ratios.begin(), ratios.end());
    return ratios[(size_t)((double)(ratios.size() - 1) * 0.05)];
}

}  // namespace

double HEAL_OWN_WORST_LINE(const Canvas* tile) { return has_pixels(tile) ? worst_lines(tile, false).inside : 1.0; }

double HEAL_SHORTFALL(const HealCheck* check, const Canvas* healed) {
    if (!has_pixels(healed)) return 0;
    const ChannelSpan span = COMMON_VIEW_CHANNELS(check->original->view_mode);
    const WorstLines lines = worst_lines(healed, check->judge_row_seam);
    SeamRatios wraps = COMMON_SEAM_RATIOS(healed, healed->view_mode);
    if (!check->judge_row_seam) wraps.horizontal = 1;
    auto off_range = [](double ratio) { return std::max(ratio / 1.25, 0.8 / std::max(ratio, 1e-9)); };
    const double excess =
        std::max({lines.all / std::max(SEAM_LINE_STANDS_OUT, HEAL_OWN_LINE_SLACK * check->own), off_range(wraps.vertical),
                  off_range(wraps.horizontal), changed_share(check->original, healed, span.first, span.end) / check->most_changed,
                  HEAL_DETAIL_LEFT / std::max(detail_left(check->original, healed, span.first, span.end), 1e-9)});
    return excess > 1 ? excess - 1 : 0;
}
