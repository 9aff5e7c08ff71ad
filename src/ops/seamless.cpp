// Make Seamless, in three steps per seam: the band of replacement material for each line
// across the seam (the sheet beyond the tile, or the tile's own middle), the cuts through the
// band found by dynamic programming over the lines, and the colour shift of what is put in.
// The seam between the last and the first column is done on a work image; the other seam is
// the same step on the work image transposed.
#include "ops/seamless.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "canvas/report.h"
#include "ops/heal_check.h"
#include "ops/seams.h"

namespace {

// A work image of 4 floats a pixel, with the tile in its top-left w x h and any material
// beyond the tile's right and bottom edges after it.
struct Work {
    int width = 0, height = 0;
    std::vector<float> px;
    float* at(int x, int y) { return &px[((size_t)y * width + x) * 4]; }
};

// The work image with rows and columns exchanged.
void transpose(Work& work) {
    Work t;
    t.width = work.height;
    t.height = work.width;
    t.px.resize(work.px.size());
    for (int y = 0; y < work.height; y++)
        for (int x = 0; x < work.width; x++) memcpy(t.at(y, x), work.at(x, y), 4 * sizeof(float));
    work = std::move(t);
}

// The band's width for a tile w wide: a twelfth up to 120 pixels, then 4 + w / 20 (10 at
// 128, 16 at 256, 29 at 512), at least 2: room for a cut to go around most texture
// features, while what is replaced between the cuts (on average about a band across each
// seam) stays a small share of the tile. On the photographs of bench/photos (with the
// colour steps smoothed over a quarter band, below) this met every target on 53 of 60 rows,
// a twelfth at every size on 51, a sixteenth at every size on 54 but its bands of 8 at 128
// pixels and narrower left cut lines above 1.5 on the seamless noise of the core tests; an
// eighth changed a third more pixels than a twelfth for no better seams.
int band_of(int w) { return std::max(2, std::min(w / 12, 4 + w / 20)); }

// The steepest colour ramp put into the tile, as a share of its mean step per pixel.
constexpr float RAMP_SLOPE = 0.5f;

// The largest share of a step that what is put in between two cuts takes itself. On the
// photographs of bench/photos half moved a fifth fewer pixels than none (13% against 16% on
// average) for as many rows meeting the targets; with the narrower bands at 256 and 512
// and the steps smoothed over a quarter band, 0.65 moves 12.9% for the same 53 of 60 rows
// (half 13.3%), 0.7 and three quarters meet them on one row fewer, 0.35 moves 13.9%.
constexpr float INSIDE_SHARE = 0.65f;

// The squared difference of two pixels in the channels [first, end).
float error(const float* a, const float* b, int first, int end) {
    float e = 0;
    for (int c = first; c < end; c++) e += (a[c] - b[c]) * (a[c] - b[c]);
    return e;
}

// The path of least total cost down the rows of cost (rows x n), moving at most one column a
// row: path[y] in 0 .. n - 1. With `start` >= 0 the path begins there and ends within one
// column of it, so that a path over rows that wrap around closes on itself.
std::vector<int> cheapest_path(const std::vector<float>& cost, int rows, int n, int start = -1) {
    const float far = std::numeric_limits<float>::max() / 4;
    std::vector<float> total(cost);
    if (start >= 0)
        for (int k = 0; k < n; k++)
            if (k != start) total[(size_t)k] = far;
    for (int y = 1; y < rows; y++)
        for (int k = 0; k < n; k++) {
            float best = total[(size_t)(y - 1) * n + k];
            if (k > 0) best = std::min(best, total[(size_t)(y - 1) * n + k - 1]);
            if (k + 1 < n) best = std::min(best, total[(size_t)(y - 1) * n + k + 1]);
            total[(size_t)y * n + k] = std::min(far, total[(size_t)y * n + k] + best);
        }
    std::vector<int> path((size_t)rows);
    float* last = &total[(size_t)(rows - 1) * n];
    if (start >= 0 && rows > 1)
        for (int k = 0; k < n; k++)
            if (std::abs(k - start) > 1) last[k] = far;
    path[(size_t)rows - 1] = (int)(std::min_element(last, last + n) - last);
    for (int y = rows - 2; y >= 0; y--) {
        const int k = path[(size_t)y + 1];
        int best = k;
        for (int j = std::max(0, k - 1); j <= std::min(n - 1, k + 1); j++)
            if (total[(size_t)y * n + j] < total[(size_t)y * n + best]) best = j;
        path[(size_t)y] = best;
    }
    return path;
}

// The cheapest path over rows that wrap: a first free path gives where to start, and the
// path from there must come back to it.
std::vector<int> cheapest_cycle(const std::vector<float>& cost, int rows, int n) {
    const std::vector<int> free_path = cheapest_path(cost, rows, n);
    return cheapest_path(cost, rows, n, free_path.back());
}

// Smooths the offsets (rows x 4) along the rows with a box of radius r, repeated twice (close
// to a Gaussian): only their slow part is kept, as the fast part is the texture itself. The
// first `period` rows (none when 0) wrap around, so that the first and the last row get
// offsets that agree; any others are smoothed without wrapping.
void smooth_rows(std::vector<float>& v, int rows, int period, int r) {
    std::vector<float> out(v.size());
    if (period > 0) r = std::min(r, (period - 1) / 2);
    for (int pass = 0; pass < 2; pass++) {
        for (int c = 0; c < 4; c++) {
            if (period == rows) {
                // All rows wrap: a running sum over the window, which never holds a row twice.
                double sum = 0;
                for (int j = -r; j <= r; j++) sum += v[(size_t)((j % rows + rows) % rows) * 4 + c];
                for (int y = 0; y < rows; y++) {
                    out[(size_t)y * 4 + c] = (float)(sum / (2 * r + 1));
                    sum += v[(size_t)((y + r + 1) % rows) * 4 + c] - v[(size_t)(((y - r) % rows + rows) % rows) * 4 + c];
                }
            } else if (period == 0) {
                // None wrap: the window is cut at the ends.
                double sum = 0;
                for (int j = 0; j <= std::min(r, rows - 1); j++) sum += v[(size_t)j * 4 + c];
                for (int y = 0; y < rows; y++) {
                    const int low = std::max(0, y - r), high = std::min(rows - 1, y + r);
                    out[(size_t)y * 4 + c] = (float)(sum / (high - low + 1));
                    if (y + r + 1 < rows) sum += v[(size_t)(y + r + 1) * 4 + c];
                    if (y - r >= 0) sum -= v[(size_t)(y - r) * 4 + c];
                }
            } else {
                for (int y = 0; y < rows; y++) {
                    float sum = 0;
                    int count = 0;
                    for (int j = y - r; j <= y + r; j++) {
                        int k = j;
                        if (y < period) k = (j % period + period) % period;
                        else if (k < 0 || k >= rows) continue;
                        sum += v[(size_t)k * 4 + c];
                        count++;
                    }
                    out[(size_t)y * 4 + c] = sum / (float)count;
                }
            }
        }
        v.swap(out);
    }
}

// How far a wrap line of mean difference `line` lies from what the seam meter reads as a
// seam that does not show: under 1 when it is within 0.8 .. 1.25 of the mean step inside
// and within a factor 1.5 of the median line either way, the more typical the smaller.
double wrap_distance(double line, double mean, double median) {
    if (mean <= 0 || median <= 0) return line > 0 ? 1e9 : 0;
    if (line <= 0) return 1e9;
    return std::max(std::fabs(std::log(line / mean)) / std::log(1.25), std::fabs(std::log(line / median)) / std::log(1.5));
}

// The line (after work column x) that becomes the wrap, its band's source starting at
// x - b + 1. Candidates: with material the photograph's own lines within half a band inside
// the tile's far edge, so that what wraps around is the photograph's continuation; the
// tile's middle, within w / 8 of it, only when none of those reads typical
// (wrap_distance under TYPICAL). Of the candidates that read typical, the one whose band
// agrees best with the tile where the cuts may go (over each row, the least difference
// of source and tile at any place a cut may take) is taken, as in patch-based texture
// synthesis: its cuts then show least; a band with much less fine detail than what it
// replaces is passed over. With none left, the most typical line. That first choice leads
// the list; the other candidates that read typical follow, by their agreement (best first),
// up to MAX_CANDIDATES in all: they are tried in turn when a heal falls short (heal_seam).
std::vector<int> wrap_source_lines(Work& work, int w, int h, int b, bool material, bool rank_middle, int first, int end) {
    constexpr double TYPICAL = 0.6, DETAIL_KEPT = 0.9;
    // The most lines listed: on the photographs of bench/photos 4 met every target on 56 of
    // 60 rows, 8 on 58 (before steeper ramps were tried too).
    constexpr int MAX_CANDIDATES = 8;
    // Every other row is enough to rank the candidates: on the photographs of bench/photos
    // as many rows meet the targets (49 of 60, three of them others, by a hair either way),
    // in half the time.
    constexpr int ROW_STEP = 2;
    // The mean difference across each line of work columns, over the tile's rows.
    std::vector<double> lines((size_t)work.width - 1, 0.0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x + 1 < work.width; x++) {
            const float* p = work.at(x, y);
            const float* q = p + 4;
            double d = 0;
            for (int c = first; c < end; c++) d += std::fabs(q[c] - p[c]);
            lines[(size_t)x] += d;
        }
    double mean = 0;
    for (int x = 0; x + 1 < w; x++) mean += lines[(size_t)x];
    mean /= std::max(1, w - 1);
    std::vector<double> inside(lines.begin(), lines.begin() + (w - 1));
    std::nth_element(inside.begin(), inside.begin() + (ptrdiff_t)(inside.size() / 2), inside.end());
    const double median = inside[inside.size() / 2];
    auto column = [&](int i) { return ((w - b + i) % w + w) % w; };
    // The agreement of the band from `from` with the tile where its cuts may lie (the
    // ranges heal_columns gives them).
    auto cut_error = [&](int from) {
        const bool edge = from == w - b;
        double sum = 0;
        for (int y = 0; y < h; y += ROW_STEP) {
            float least_l = 0, least_r = std::numeric_limits<float>::max();
            if (!edge) {
                least_l = std::numeric_limits<float>::max();
                for (int i = b / 2; i < b; i++) least_l = std::min(least_l, error(work.at(from + i, y), work.at(column(i), y), first, end));
            }
            const int r_end = edge ? 2 * b : b + 1 + std::max(1, b / 2);
            for (int i = b + 1; i < r_end; i++) least_r = std::min(least_r, error(work.at(from + i, y), work.at(column(i), y), first, end));
            sum += least_l + least_r;
        }
        return sum;
    };
    // The fine detail of work columns [x0, x1): the energy of the second difference along
    // the rows.
    auto detail = [&](int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < h; y += ROW_STEP)
            for (int x = std::max(1, x0); x < std::min(x1, work.width - 1); x++) {
                const float* p = work.at(x, y);
                for (int c = first; c < end; c++) {
                    const float d = 2 * p[c] - p[c - 4] - p[c + 4];
                    sum += d * d;
                }
            }
        return sum;
    };
    // What the band replaces at most: the half band either side of the wrap, or at the
    // tile's edge the band after it.
    const double replaced = detail(w - b / 2, w) + detail(0, b / 2), replaced_after = detail(0, b);
    // The typical candidates of each range with their agreement, for the list's tail.
    std::vector<std::pair<double, int>> ranked;
    auto best_of = [&](int from, int to, double* distance) {
        int best = -1, most_typical = to;
        double least = std::numeric_limits<double>::max();
        *distance = std::numeric_limits<double>::max();
        for (int x = from; x <= to; x++) {
            const double d = wrap_distance(lines[(size_t)x], mean, median);
            if (d < *distance) {
                *distance = d;
                most_typical = x;
            }
            if (d >= TYPICAL) continue;
            // A band much smoother than what it replaces would show as a soft stripe (a
            // smooth band also agrees with anything more easily).
            const int source = x - b + 1;
            if (source == w - b ? detail(w, w + b) < DETAIL_KEPT * replaced_after
                                : detail(source + b / 2, source + b + b / 2) < DETAIL_KEPT * replaced)
                continue;
            const double e = cut_error(source);
            ranked.emplace_back(e, x);
            if (e < least) {
                least = e;
                best = x;
            }
        }
        return best >= 0 ? best : most_typical;
    };
    double middle_distance = std::numeric_limits<double>::max(), edge_distance = std::numeric_limits<double>::max();
    const int edge = material ? best_of(w - 1 - b / 2, w - 1, &edge_distance) : -1;
    // The middle is ranked when the edge does not read typical, or when asked (`rank_middle`):
    // its lines then follow the edge's.
    int chosen = edge;
    if (edge_distance >= TYPICAL || rank_middle) {
        const int middle = best_of(w / 2 - w / 8 - 1, w / 2 + w / 8 - 1, &middle_distance);
        if (edge_distance >= TYPICAL && middle_distance < edge_distance) chosen = middle;
    }
    // The photograph's continuation first, when any of it reads typical: the candidates are
    // ranked within each range, the edge's before the middle's.
    std::stable_sort(ranked.begin(), ranked.end(), [&](const std::pair<double, int>& a, const std::pair<double, int>& c) {
        const bool a_edge = a.second >= w - 1 - b / 2, c_edge = c.second >= w - 1 - b / 2;
        return a_edge != c_edge ? a_edge : a.first < c.first;
    });
    std::vector<int> lines_to_try{chosen};
    for (const auto& candidate : ranked)
        if ((int)lines_to_try.size() < MAX_CANDIDATES && candidate.second != chosen) lines_to_try.push_back(candidate.second);
    return lines_to_try;
}

// Heals the seam between columns w - 1 and 0 of the tile in work (w x h), in the channels
// [first, end). With material (work wider than w by at least the band) the band after the
// wrap takes the material beyond column w - 1 up to a cut; without it the band across the
// wrap takes the tile's middle band between two cuts. With `below` every row of work is
// treated, those of material below the tile too, so that the other seam finds them
// matched; otherwise only the tile's rows, which then wrap around: the other seam, healed
// before, has to stay as it was where the two meet.
void heal_columns(Work& work, int w, int h, int first, int end, bool below, int wrap_line, float ramp_slope) {
    const int b = band_of(w), rows = below ? work.height : h, n = 2 * b;
    // Band index i stands for column (w - b + i) mod w: the b columns before the wrap, then
    // the b after it. P is what may replace them, Q what they hold.
    auto column = [&](int i) { return ((w - b + i) % w + w) % w; };
    // P is a run of 2b work columns around the line chosen to become the wrap: the sheet's
    // continuation across the tile's far edge, or the tile's own middle, which runs on
    // unbroken.
    const int from = wrap_line - b + 1;
    auto source = [&](int i) { return from + i; };
    // Where P holds the tile's own columns before the wrap (the wrap line is the tile's
    // far edge, the material after it) nothing before the wrap is replaced.
    const bool edge = from == w - b;
    // Cuts: the replaced part of the band is [l, r), r from b + 1, so that the wrap is always
    // replaced on both sides. At the tile's edge l = b and r runs to n - 1; otherwise l
    // runs over b / 2 .. b - 1 and r over b + 1 .. b + b / 2: at most a band of the middle
    // is put in (on the photographs a third fewer pixels changed than with the whole band,
    // for seams as good). The cost of a cut at i is the difference of P and Q there: the
    // step across the cut is then like the step inside either.
    const int l0 = edge ? b : b / 2, nl = edge ? 1 : b - b / 2;
    const int r0 = b + 1, nr = edge ? n - r0 : std::max(1, b / 2);
    std::vector<float> left_cost((size_t)rows * nl), right_cost((size_t)rows * nr);
    for (int y = 0; y < rows; y++) {
        for (int k = 0; k < nl; k++)
            left_cost[(size_t)y * nl + k] = error(work.at(source(l0 + k), y), work.at(column(l0 + k), y), first, end);
        for (int k = 0; k < nr; k++)
            right_cost[(size_t)y * nr + k] = error(work.at(source(r0 + k), y), work.at(column(r0 + k), y), first, end);
    }
    // Along the seam the tile's rows wrap; with rows of material after them (which replace
    // the tile's first rows at the other seam) they run on into the material instead.
    const int period = rows > h ? 0 : h;
    const std::vector<int> lefts = period ? cheapest_cycle(left_cost, rows, nl) : cheapest_path(left_cost, rows, nl);
    const std::vector<int> rights = period ? cheapest_cycle(right_cost, rows, nr) : cheapest_path(right_cost, rows, nr);
    // The colour steps left at the cuts, P - Q, kept only in their slow part along the seam:
    // the tile is shifted toward what is put in, fully at the cut and linearly less further
    // away. What is put in keeps its own pixels, so the wrap, inside it, stays as its source
    // has it. The ramp is as short as the texture allows: its slope, added to every step
    // across it, stays within half the tile's mean step that way in each channel (the mean
    // absolute step of a texture grows by about a tenth then), so a small mismatch moves
    // few pixels and a large one is spread over at most an eighth of the tile. On the
    // photographs of bench/photos a third of the mean step met the targets on 4 rows fewer
    // (more pixels changed), the whole mean step on 2 fewer (cut lines stood out).
    const int reach = std::max(2, w / 8);
    std::vector<float> step_l((size_t)rows * 4, 0.0f), step_r((size_t)rows * 4, 0.0f);
    for (int y = 0; y < rows; y++) {
        const int l = l0 + lefts[(size_t)y], r = r0 + rights[(size_t)y];
        for (int c = first; c < end; c++) {
            if (!edge) step_l[(size_t)y * 4 + c] = work.at(source(l - 1), y)[c] - work.at(column(l - 1), y)[c];
            step_r[(size_t)y * 4 + c] = work.at(source(r), y)[c] - work.at(column(r), y)[c];
        }
    }
    // Over a quarter band either way: the steps follow the seam's colour closely enough that
    // the cut lines stay about as strong as the photograph's own. On the photographs of
    // bench/photos (with the band a sixteenth at every size) a third of a band met every
    // target on 2 rows fewer, a fifth, a sixth and an eighth on one fewer; with the band a
    // twelfth, half a band on 2 fewer than a quarter, by cut lines above the photograph's own.
    smooth_rows(step_l, rows, period, std::max(2, b / 4));
    smooth_rows(step_r, rows, period, std::max(2, b / 4));
    float mean_step[4] = {0, 0, 0, 0};
    for (int y = 0; y < h; y++)
        for (int x = 0; x + 1 < w; x++)
            for (int c = first; c < end; c++) mean_step[c] += std::fabs(work.at(x + 1, y)[c] - work.at(x, y)[c]);
    for (int c = first; c < end; c++) mean_step[c] = std::max(0.5f, mean_step[c] / (float)((size_t)(w - 1) * h));
    // Between two cuts what is put in takes part of each step itself, shifted linearly from
    // the one at the left cut to the one at the right (its pixels change anyway), as far as
    // the same slope allows: the ramps in the tile are shorter for it.
    std::vector<float> share((size_t)rows * 4, 0.0f), inside_l((size_t)rows * 4, 0.0f), inside_r((size_t)rows * 4, 0.0f);
    if (!edge) {
        for (int y = 0; y < rows; y++) {
            const int l = l0 + lefts[(size_t)y], r = r0 + rights[(size_t)y];
            float a = INSIDE_SHARE;
            for (int c = first; c < end; c++) {
                const float d = std::fabs(step_r[(size_t)y * 4 + c] - step_l[(size_t)y * 4 + c]);
                if (d > 0) a = std::min(a, ramp_slope * mean_step[c] * (float)(r - 1 - l) / d);
            }
            for (int c = 0; c < 4; c++) share[(size_t)y * 4 + c] = a;
        }
        smooth_rows(share, rows, period, std::max(2, b / 2));
        for (size_t i = 0; i < share.size(); i++) {
            const float a = share[i - i % 4];
            inside_l[i] = -a * step_l[i];
            inside_r[i] = -a * step_r[i];
            step_l[i] *= 1 - a;
            step_r[i] *= 1 - a;
        }
    }
    // The ramp's length on each row, smoothed along the seam like the steps, so that
    // neighbouring rows are shifted alike.
    std::vector<float> length_l((size_t)rows * 4, 0.0f), length_r((size_t)rows * 4, 0.0f);
    for (int y = 0; y < rows; y++) {
        float most_l = 0, most_r = 0;
        for (int c = first; c < end; c++) {
            most_l = std::max(most_l, std::fabs(step_l[(size_t)y * 4 + c]) / (ramp_slope * mean_step[c]));
            most_r = std::max(most_r, std::fabs(step_r[(size_t)y * 4 + c]) / (ramp_slope * mean_step[c]));
        }
        for (int c = 0; c < 4; c++) {
            length_l[(size_t)y * 4 + c] = std::min((float)reach, most_l);
            length_r[(size_t)y * 4 + c] = std::min((float)reach, most_r);
        }
    }
    smooth_rows(length_l, rows, period, std::max(2, b / 2));
    smooth_rows(length_r, rows, period, std::max(2, b / 2));
    std::vector<float> line((size_t)n * 4);
    for (int y = 0; y < rows; y++) {
        const int l = l0 + lefts[(size_t)y], r = r0 + rights[(size_t)y];
        // Read every source first: a run of the sheet's continuation that starts inside the
        // tile overlaps the columns it replaces (the middle band lies clear of them once
        // w >= 24).
        for (int i = l; i < r; i++) memcpy(&line[(size_t)i * 4], work.at(source(i), y), 4 * sizeof(float));
        for (int i = l; i < r; i++) {
            float* q = work.at(column(i), y);
            const float t = r - 1 > l ? (float)(i - l) / (float)(r - 1 - l) : 0.5f;
            for (int c = first; c < end; c++)
                q[c] = line[(size_t)i * 4 + c] + (1 - t) * inside_l[(size_t)y * 4 + c] + t * inside_r[(size_t)y * 4 + c];
        }
        // The ramps reach at most w / 8 + w / 12 from the wrap on either side: they never meet.
        const int reach_r = std::clamp((int)std::ceil(length_r[(size_t)y * 4]), 1, reach);
        const int reach_l = std::clamp((int)std::ceil(length_l[(size_t)y * 4]), 1, reach);
        for (int j = 0; j < reach_r; j++) {
            const float weight = 1.0f - ((float)j + 0.5f) / (float)reach_r;
            float* right = work.at(column(r + j), y);
            for (int c = first; c < end; c++) right[c] += weight * step_r[(size_t)y * 4 + c];
        }
        if (!edge)
            for (int j = 0; j < reach_l; j++) {
                const float weight = 1.0f - ((float)j + 0.5f) / (float)reach_l;
                float* left = work.at(column(l - 1 - j), y);
                for (int c = first; c < end; c++) left[c] += weight * step_l[(size_t)y * 4 + c];
            }
    }
}

// A work value as the canvas stores it: rounded to the nearest level (a half up), clamped.
inline uint8_t stored_value(float v) { return (uint8_t)(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// The tile in work (its top-left w x h) as it will be stored: 8 bits a channel.
struct StoredTile {
    std::vector<uint8_t> px;
    Canvas canvas{};
};

void store_tile(Work& work, int w, int h, int view_mode, StoredTile& tile) {
    tile.px.resize((size_t)w * h * 4);
    for (int y = 0; y < h; y++) {
        const float* q = work.at(0, y);
        uint8_t* p = &tile.px[(size_t)y * w * 4];
        for (int i = 0; i < w * 4; i++) p[i] = stored_value(q[i]);
    }
    tile.canvas.width = w;
    tile.canvas.height = h;
    tile.canvas.view_mode = view_mode;
    tile.canvas.data = tile.px.data();
}

// The stored tile with rows and columns exchanged.
void transpose_tile(StoredTile& tile) {
    const int w = tile.canvas.width, h = tile.canvas.height;
    std::vector<uint8_t> t(tile.px.size());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) memcpy(&t[((size_t)x * h + y) * 4], &tile.px[((size_t)y * w + x) * 4], 4);
    tile.px.swap(t);
    tile.canvas.width = h;
    tile.canvas.height = w;
    tile.canvas.data = tile.px.data();
}

// The tile as cut, stored, in the work's orientation, with its worst line inside.
struct HealStart {
    StoredTile original;
    double own = 0;
};

// How far the tile in work falls short of what a heal may leave (HEAL_SHORTFALL): 0 when it
// does not.
double heal_shortfall(const HealStart& start, Work& work, int w, int h, bool judge_row_seam, double most_changed) {
    StoredTile tile;
    store_tile(work, w, h, start.original.canvas.view_mode, tile);
    const HealCheck check{&start.original.canvas, start.own, most_changed, judge_row_seam};
    return HEAL_SHORTFALL(&check, &tile.canvas);
}

// Heals the seam between columns w - 1 and 0 (heal_columns) from the first candidate wrap
// line (wrap_source_lines) whose result passes (heal_shortfall); when none does and the
// sheet is there, from lines of the tile's middle too; then the same lines with ramps twice
// as steep, which change fewer pixels on a smooth photograph (a blurred background) for
// steps a little stronger. When nothing passes, the try that falls least short is kept. On
// the photographs of bench/photos one try met every target on 53 of 60 rows, the other
// lines on 58, the steeper ramps on all 60. `judge_row_seam`: the seam between rows, healed before, is
// judged too (else it is yet to be healed, or left as it was).
// The tries are at most as many as take the time of 16 heals of a 256 x 256 tile, at least
// 2: a 512 x 512 tile then stays well within 100 ms however many fall short, and one of
// 2048 x 2048 takes a second or two at worst.
void heal_seam(Work& work, const HealStart& start, int w, int h, int first, int end, bool below, bool judge_row_seam,
               double most_changed) {
    const int b = band_of(w);
    const bool material = work.width >= w + b;
    const Work before = work;
    Work best;
    double least = std::numeric_limits<double>::max();
    int tries_left = std::max(2, (int)(16 * 256.0 * 256.0 / ((double)w * h)));
    // Heals from the line with the slope, keeping the result when it falls least short so
    // far; true when it passes or no try is left, `best` then holding the result to keep.
    auto done = [&](int line, float slope) {
        if (tries_left == 0) return true;
        tries_left--;
        work = before;
        heal_columns(work, w, h, first, end, below, line, slope);
        const double shortfall = heal_shortfall(start, work, w, h, judge_row_seam, most_changed);
        if (shortfall < least) {
            least = shortfall;
            best = work;
        }
        return shortfall == 0;
    };
    // With material the tile's middle is ranked only when the photograph's own lines do not
    // serve: ranking it takes about as long as a heal.
    std::vector<int> lines = wrap_source_lines(work, w, h, b, material, false, first, end);
    auto heal = [&]() {
        for (int line : lines)
            if (done(line, RAMP_SLOPE)) return;
        if (material) {
            work = before;
            for (int line : wrap_source_lines(work, w, h, b, material, true, first, end))
                if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
                    lines.push_back(line);
                    if (done(line, RAMP_SLOPE)) return;
                }
        }
        for (int line : lines)
            if (done(line, 2 * RAMP_SLOPE)) return;
    };
    heal();
    work = std::move(best);
}

// The mean difference in the channels [first, end) of the n pixel pairs of c from (x, y)
// and (x + dx, y + dy), stepping (sx, sy) from pair to pair.
double mean_step(const Canvas* c, int x, int y, int dx, int dy, int sx, int sy, int n, int first, int end) {
    double sum = 0;
    for (int i = 0; i < n; i++, x += sx, y += sy) {
        const uint8_t* a = c->data + ((size_t)y * c->width + x) * 4;
        const uint8_t* b = c->data + ((size_t)(y + dy) * c->width + x + dx) * 4;
        for (int k = first; k < end; k++) sum += std::abs(a[k] - b[k]);
    }
    return n > 0 ? sum / n : 0;
}

// Where material for a seam lies in the sheet: +1 beyond the far edge (right; below when
// `rows`), -1 before the near edge (left, above), 0 none. Where there is room both ways, the
// side whose own line at the tile's edge (the tile's last column against the sheet's next,
// or the sheet's column before against the tile's first) is most like a step inside the
// tile: that line becomes the wrap.
int material_side(const Canvas* sheet, const Canvas* tile, bool rows, int first, int end) {
    const int w = tile->width, h = tile->height, x0 = tile->x, y0 = tile->y;
    const int n = rows ? h : w, o = rows ? y0 : x0, size = rows ? sheet->height : sheet->width;
    const int b = band_of(n);
    const bool after = o + n + b <= size, before = o - b >= 0;
    if (!after || !before) return after ? 1 : before ? -1 : 0;
    // The mean step inside the tile that way, over every pair.
    double inside = 0;
    for (int i = 0; i + 1 < n; i++)
        inside += rows ? mean_step(sheet, x0, y0 + i, 0, 1, 1, 0, w, first, end)
                       : mean_step(sheet, x0 + i, y0, 1, 0, 0, 1, h, first, end);
    inside /= std::max(1, n - 1);
    const double far_line = rows ? mean_step(sheet, x0, y0 + h - 1, 0, 1, 1, 0, w, first, end)
                                 : mean_step(sheet, x0 + w - 1, y0, 1, 0, 0, 1, h, first, end);
    const double near_line = rows ? mean_step(sheet, x0, y0 - 1, 0, 1, 1, 0, w, first, end)
                                  : mean_step(sheet, x0 - 1, y0, 1, 0, 0, 1, h, first, end);
    // Distances as ratios, a small constant keeping flat tiles and lines finite.
    auto distance = [&](double line) { return std::fabs(std::log((line + 0.5) / (inside + 0.5))); };
    return distance(near_line) < distance(far_line) ? -1 : 1;
}

// The wrap line's ratio to the median line across each seam: vertical (between the last and
// the first column), horizontal.
void wrap_lines(const Canvas* canvas, double* vertical, double* horizontal) {
    std::vector<double> columns((size_t)canvas->width), rows((size_t)canvas->height);
    COMMON_SEAM_LINE_RATIOS(canvas, canvas->view_mode, columns.data(), rows.data());
    *vertical = columns.back();
    *horizontal = rows.back();
}

}  // namespace

int COMMON_MAKE_SEAMLESS(Canvas* canvas) {
    if (!canvas || !canvas->data || canvas->width < 1 || canvas->height < 1) return 1;
    const ChannelSpan span = COMMON_VIEW_CHANNELS(canvas->view_mode);
    if (span.first >= span.end) return 1;
    const int w = canvas->width, h = canvas->height;
    double wrap_v, wrap_h;
    try {
        wrap_lines(canvas, &wrap_v, &wrap_h);
    } catch (const std::bad_alloc&) {
        return COMMON_FAIL("COMMON_MAKE_SEAMLESS: Out of memory error.\n");
    }
    // A seam is healed when it stands out both against the median line and against the mean
    // step inside (COMMON_SEAM_RATIOS): on a photograph whose steps are far from evenly
    // spread (a few strong edges), a healed wrap can read high by one measure alone.
    const SeamRatios ratios = COMMON_SEAM_RATIOS(canvas, canvas->view_mode);
    const bool do_v = w >= 8 && wrap_v > SEAMLESS_ALREADY_SMOOTH && ratios.vertical > SEAMLESS_ALREADY_SMOOTH;
    const bool do_h = h >= 8 && wrap_h > SEAMLESS_ALREADY_SMOOTH && ratios.horizontal > SEAMLESS_ALREADY_SMOOTH;
    if (!do_v && !do_h) return 1;
    // Material from the parent, when the tile lies inside it.
    const Canvas* sheet = canvas->parent;
    const bool inside = sheet && sheet->data && canvas->x >= 0 && canvas->y >= 0 &&
                        canvas->x + w <= sheet->width && canvas->y + h <= sheet->height;
    // The tile's own pixels are read from the sheet here: they are the same (the tile is
    // written into the sheet after every edit).
    const int side_x = inside && do_v ? material_side(sheet, canvas, false, span.first, span.end) : 0;
    const int side_y = inside && do_h ? material_side(sheet, canvas, true, span.first, span.end) : 0;
    const int bx = side_x ? band_of(w) : 0, by = side_y ? band_of(h) : 0;
    try {
        // The work image: material before the tile is brought after it by flipping the
        // work image that way; a flipped tile repeats as well as the tile, and flipping back
        // undoes it. Work pixel (i, j) is parent pixel (sx, sy).
        Work work;
        work.width = w + bx;
        work.height = h + by;
        work.px.assign((size_t)work.width * work.height * 4, 0.0f);
        for (int j = 0; j < work.height; j++)
            for (int i = 0; i < work.width; i++) {
                const int tx = side_x < 0 ? w - 1 - i : i, ty = side_y < 0 ? h - 1 - j : j;
                const uint8_t* p = tx >= 0 && ty >= 0 && tx < w && ty < h
                    ? canvas->data + ((size_t)ty * w + tx) * 4
                    : sheet->data + ((size_t)(canvas->y + ty) * sheet->width + canvas->x + tx) * 4;
                float* q = work.at(i, j);
                for (int c = 0; c < 4; c++) q[c] = p[c];
            }
        // The first of two seams may change half of the 35% of the pixels the two may.
        HealStart start;
        store_tile(work, w, h, canvas->view_mode, start.original);
        start.own = HEAL_OWN_WORST_LINE(&start.original.canvas);
        if (do_v) heal_seam(work, start, w, h, span.first, span.end, true, false, do_h ? 0.175 : 0.35);
        if (do_h) {
            transpose(work);
            transpose_tile(start.original);
            heal_seam(work, start, h, w, span.first, span.end, false, do_v, 0.35);
            transpose(work);
        }
        for (int ty = 0; ty < h; ty++)
            for (int tx = 0; tx < w; tx++) {
                const float* q = work.at(side_x < 0 ? w - 1 - tx : tx, side_y < 0 ? h - 1 - ty : ty);
                uint8_t* p = canvas->data + ((size_t)ty * w + tx) * 4;
                for (int c = span.first; c < span.end; c++) p[c] = stored_value(q[c]);
            }
    } catch (const std::bad_alloc&) {
        return COMMON_FAIL("COMMON_MAKE_SEAMLESS: Out of memory error.\n");
    }
    return 1;
}
