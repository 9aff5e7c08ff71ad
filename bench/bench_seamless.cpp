// Make Seamless and the seam meter on real photographs (bench/photos, see its README): for
// each photograph and tile size the figures of a tile cut from the middle, healed with the
// photograph around it and from itself alone, against the targets; then the times of Make
// Seamless at 512 x 512 and of the whole meter at 1024 x 1024, each beside a copy of the
// same pixels measured in the same run. With --compare ORIGINAL RESULT (PNG files) it gives
// the same figures for another program's result instead; with --repetition PHOTO SIZE OUT it
// writes the README's picture (a 3 x 3 repetition before and after) instead; with
// --over-smoothed it prints only the table of the over-smoothed mark.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_main.h"
#include "formats/jpg.h"
#include "formats/png.h"
#include "ops/geometry.h"
#include "ops/seamless.h"
#include "ops/seams.h"
#include "support/test_canvas.h"

namespace {

const char* const PHOTOS[] = {"wood", "meadow", "leaf", "raindrops", "grass", "leaves", "moss", "planks", "rocks", "trail"};
const int SIZES[] = {128, 256, 512};

// A photograph as an RGBA canvas; exits when it cannot be read.
void load_photo(const char* name, OwnedCanvas*& out) {
    const std::string path = std::string(PAVIMO_SOURCE_DIR) + "/bench/photos/" + name + ".jpg";
    int w = 0, h = 0, channels = 0;
    uint8_t* rgb = nullptr;
    if (!JPG_LOAD(path.c_str(), &w, &h, &channels, &rgb)) exit(1);
    out = new OwnedCanvas(w, h);
    for (int i = 0; i < w * h; i++) {
        memcpy((*out)->data + (size_t)i * 4, rgb + (size_t)i * channels, 3);
        (*out)->data[(size_t)i * 4 + 3] = 255;
    }
    free(rgb);
}

// Luminance of pixel i.
float luma(const uint8_t* data, size_t i) {
    return 0.299f * data[i * 4] + 0.587f * data[i * 4 + 1] + 0.114f * data[i * 4 + 2];
}

// The 5th percentile over 32 x 32 blocks of the variance of the Laplacian of `after` over
// that of `before`, inside the tile (no wrap, so the old seam does not count as detail).
double detail_kept(const Canvas* before, const Canvas* after) {
    const int w = before->width, h = before->height;
    std::vector<double> ratios;
    for (int by = 0; by + 32 <= h; by += 32)
        for (int bx = 0; bx + 32 <= w; bx += 32) {
            double var[2];
            for (int k = 0; k < 2; k++) {
                const uint8_t* d = (k ? after : before)->data;
                double sum = 0, sum2 = 0;
                int n = 0;
                for (int y = std::max(by, 1); y < std::min(by + 32, h - 1); y++)
                    for (int x = std::max(bx, 1); x < std::min(bx + 32, w - 1); x++) {
                        const size_t i = (size_t)y * w + x;
                        const double l = 4 * luma(d, i) - luma(d, i - 1) - luma(d, i + 1) - luma(d, i - w) - luma(d, i + w);
                        sum += l;
                        sum2 += l * l;
                        n++;
                    }
                var[k] = sum2 / n - (sum / n) * (sum / n);
            }
            if (var[0] > 1e-3) ratios.push_back(var[1] / var[0]);
        }
    if (ratios.empty()) return 1;
    std::sort(ratios.begin(), ratios.end());
    return ratios[(size_t)((ratios.size() - 1) * 0.05)];
}

// The share of pixels any channel of which moved by more than 8 levels.
double changed_share(const Canvas* before, const Canvas* after) {
    const size_t n = (size_t)before->width * before->height;
    size_t changed = 0;
    for (size_t i = 0; i < n; i++) {
        int most = 0;
        for (int c = 0; c < 4; c++) most = std::max(most, std::abs(before->data[i * 4 + c] - after->data[i * 4 + c]));
        changed += most > 8;
    }
    return (double)changed / (double)n;
}

// What the photograph itself has where the tile meets the material past its far edges: the
// mean difference across the line after the tile's last column (row), over the mean between
// neighbouring columns (rows) inside the tile, as COMMON_SEAM_RATIOS measures a seam. A seam
// healed with the photograph's own continuation reads about this.
SeamRatios natural_ratios(OwnedCanvas& photo, int x0, int y0, int size) {
    auto diff = [](const uint8_t* a, const uint8_t* b) {
        int d = 0;
        for (int c = 0; c < 4; c++) d += std::abs(a[c] - b[c]);
        return (double)d;
    };
    double across = 0, down = 0, edge_v = 0, edge_h = 0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            if (x + 1 < size) across += diff(photo.px(x0 + x, y0 + y), photo.px(x0 + x + 1, y0 + y));
            if (y + 1 < size) down += diff(photo.px(x0 + x, y0 + y), photo.px(x0 + x, y0 + y + 1));
        }
    for (int i = 0; i < size; i++) {
        edge_v += diff(photo.px(x0 + size - 1, y0 + i), photo.px(x0 + size, y0 + i));
        edge_h += diff(photo.px(x0 + i, y0 + size - 1), photo.px(x0 + i, y0 + size));
    }
    const double inside_pairs = (double)size * (size - 1);
    return SeamRatios{(edge_v / size) / (across / inside_pairs), (edge_h / size) / (down / inside_pairs)};
}

// The worst line of `after`, over the median of its direction (COMMON_SEAM_LINES), among the
// lines the heal made: those whose difference across (summed along the line) moved by more
// than a tenth from `before`. A plank's edge the heal leaves as it was is not one of them,
// however its ratio moves with the median.
double worst_made_line(const Canvas* before, const Canvas* after) {
    const int w = before->width, h = before->height;
    auto sums = [&](const Canvas* c, std::vector<double>& columns, std::vector<double>& rows) {
        columns.assign((size_t)w, 0);
        rows.assign((size_t)h, 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t* p = c->data + ((size_t)y * w + x) * 4;
                const uint8_t* right = c->data + ((size_t)y * w + (x + 1) % w) * 4;
                const uint8_t* down = c->data + ((size_t)((y + 1) % h) * w + x) * 4;
                for (int k = 0; k < 4; k++) {
                    columns[(size_t)x] += std::abs(p[k] - right[k]);
                    rows[(size_t)y] += std::abs(p[k] - down[k]);
                }
            }
    };
    std::vector<double> c0, r0, c1, r1, columns((size_t)w), rows((size_t)h);
    sums(before, c0, r0);
    sums(after, c1, r1);
    COMMON_SEAM_LINES(after, RGBA, columns.data(), rows.data());
    double worst = 0;
    for (int x = 0; x < w; x++)
        if (std::fabs(c1[(size_t)x] - c0[(size_t)x]) > 0.1 * c0[(size_t)x]) worst = std::max(worst, columns[(size_t)x]);
    for (int y = 0; y < h; y++)
        if (std::fabs(r1[(size_t)y] - r0[(size_t)y]) > 0.1 * r0[(size_t)y]) worst = std::max(worst, rows[(size_t)y]);
    return worst;
}

// Rows that meet every target with the line target at 1.5 even where the photograph's own
// worst line is higher; the range of those own worst lines, and the tiles as cut whose own
// lines are all at most 1.5.
int strict_rows = 0, plain_tiles = 0, made_rows = 0;
double own_least = 1e9, own_most = 0;

// Prints one row of figures for a tile cut from the middle of the photograph, healed with
// or without the photograph around it. Returns 1 when every target holds.
int evaluate(const char* name, OwnedCanvas& photo, int size, bool material) {
    const int x0 = (photo->width - size) / 2, y0 = (photo->height - size) / 2;
    OwnedCanvas before(size, size), after(size, size);
    for (int y = 0; y < size; y++) memcpy(before.px(0, y), photo.px(x0, y0 + y), (size_t)size * 4);
    const SeamRatios r0 = COMMON_SEAM_RATIOS(before.get(), RGBA);
    std::vector<double> columns((size_t)size), rows((size_t)size);
    COMMON_SEAM_LINES(before.get(), RGBA, columns.data(), rows.data());
    // The photograph's own worst line inside the tile, the wrap lines left out: a plank's
    // edge or a blade of grass can stand out as much as a seam, and no healing of the seam
    // removes it.
    const double own_worst = std::max(*std::max_element(columns.begin(), columns.end() - 1),
                                      *std::max_element(rows.begin(), rows.end() - 1));
    if (material) {
        own_least = std::min(own_least, own_worst);
        own_most = std::max(own_most, own_worst);
        plain_tiles += own_worst <= 1.5;
    }
    std::vector<double> times;
    for (int run = 0; run < 5; run++) {
        memcpy(after->data, before->data, (size_t)size * size * 4);
        after->parent = material ? photo.get() : nullptr;
        after->x = x0;
        after->y = y0;
        const auto t0 = std::chrono::steady_clock::now();
        COMMON_MAKE_SEAMLESS(after.get());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    // A second application: the share of pixels it changes at all (the gate should leave a
    // healed tile alone).
    OwnedCanvas again(size, size);
    memcpy(again->data, after->data, (size_t)size * size * 4);
    again->parent = after->parent;
    again->x = x0;
    again->y = y0;
    COMMON_MAKE_SEAMLESS(again.get());
    size_t moved = 0;
    for (size_t i = 0; i < (size_t)size * size; i++) moved += memcmp(again->data + i * 4, after->data + i * 4, 4) != 0;
    const double again_share = (double)moved / ((double)size * size);
    const SeamRatios r = COMMON_SEAM_RATIOS(after.get(), RGBA);
    const SeamLines l = COMMON_SEAM_LINES(after.get(), RGBA, nullptr, nullptr);
    const double detail = detail_kept(before.get(), after.get()), changed = changed_share(before.get(), after.get());
    // Each target: wrap ratios, the worst line (1.5, or the photograph's own worst line
    // inside the tile where that is higher), detail, changed pixels, time.
    const SeamRatios nat = natural_ratios(photo, x0, y0, size);
    const char marks[6] = {
        r.vertical >= 0.8 && r.vertical <= 1.25 && r.horizontal >= 0.8 && r.horizontal <= 1.25 ? 'w' : '-',
        l.worst <= std::max(1.5, own_worst * 1.05) ? 'l' : '-', detail >= 0.85 ? 'd' : '-',
        changed <= 0.35 ? 'c' : '-', size < 512 || times[2] <= 100 ? 't' : '-', 0};
    const bool ok = !strchr(marks, '-');
    // The line target at 1.5 whatever the photograph's own lines; the lines the heal made
    // against 1.5 or the photograph's own worst line, without the twentieth.
    if (ok && l.worst <= 1.5) strict_rows++;
    const double made = worst_made_line(before.get(), after.get());
    made_rows += made <= std::max(1.5, own_worst);
    char where[16];
    snprintf(where, sizeof where, "%c%d", l.worst_vertical ? 'V' : 'H', l.worst_at);
    printf("%-10s %4d %-8s  %5.2f %5.2f %6.2f %4.2f %4.2f | %5.2f %5.2f %5.2f %-4s %5.2f %5.2f%s | %5.2f %5.1f%% %7.2f ms %5.1f%%  %s %s\n", name,
           size, material ? "sheet" : "itself", r0.vertical, r0.horizontal, own_worst, nat.vertical, nat.horizontal, r.vertical, r.horizontal,
           l.worst, where, made, l.smoothest, l.over_smoothed ? "!" : " ", detail, 100 * changed, times[2], 100 * again_share, marks,
           ok ? "ok" : "MISSED");
    return ok;
}

// An RGBA canvas from a PNG file (RGB filled up with opaque alpha); null when unreadable.
OwnedCanvas* load_png(const char* path) {
    int w = 0, h = 0, channels = 0;
    uint8_t* pixels = nullptr;
    if (!PNG_LOAD(path, &w, &h, &channels, &pixels)) return nullptr;
    OwnedCanvas* c = new OwnedCanvas(w, h);
    for (int i = 0; i < w * h; i++) {
        memcpy((*c)->data + (size_t)i * 4, pixels + (size_t)i * channels, 3);
        (*c)->data[(size_t)i * 4 + 3] = channels == 4 ? pixels[(size_t)i * channels + 3] : 255;
    }
    free(pixels);
    return c;
}

// The figures of another program's result against the tile it started from (both PNG, the
// same size), in the evaluation's form: for reference tools, run by bench/seamless_reference.sh.
int compare_files(const char* original_path, const char* result_path) {
    OwnedCanvas* original = load_png(original_path);
    OwnedCanvas* result = load_png(result_path);
    if (!original || !result || (*original)->width != (*result)->width || (*original)->height != (*result)->height) {
        fprintf(stderr, "bench_seamless: cannot compare %s with %s\n", original_path, result_path);
        return 1;
    }
    // Alpha as the photograph's: a reference tool may drop or add it.
    for (int i = 0; i < (*original)->width * (*original)->height; i++) (*result)->data[(size_t)i * 4 + 3] = 255;
    const SeamRatios r = COMMON_SEAM_RATIOS(result->get(), RGBA);
    const SeamLines l = COMMON_SEAM_LINES(result->get(), RGBA, nullptr, nullptr);
    printf("%-40s V %5.2f H %5.2f worst %5.2f smoothest %5.2f%s detail %5.2f changed %5.1f%%\n", result_path,
           r.vertical, r.horizontal, l.worst, l.smoothest, l.over_smoothed ? "!" : " ",
           detail_kept(original->get(), result->get()), 100 * changed_share(original->get(), result->get()));
    delete original;
    delete result;
    return 0;
}

void print_evaluation() {
    printf("Targets: wrap ratios 0.8 .. 1.25, worst line <= 1.5, detail (p5 of block Laplacian variance\n"
           "ratio) >= 0.85, changed by > 8 levels <= 35%%, 512 x 512 within 100 ms on one core.\n"
           "'own': the photograph's worst line inside the tile, wrap left out; the line target is\n"
           "1.5 or 1.05 times that, whichever is higher. 'natural': the photograph's own ratios across the lines\n"
           "just past the tile (what healing with the photograph's continuation can reach). Marks: w l d c t for each target met, - for one missed;\n"
           "'!' after the smoothest line: over-smoothed. 'at': where the worst line lies (V: after that\n"
           "column, H: after that row; the wrap is the last). 'made': the worst line among those the heal\n"
           "made (their difference across moved by more than a tenth). 'again': pixels a second application changes.\n\n");
    printf("%-10s %4s %-8s  %-18s | %-36s | %s\n", "photo", "size", "material", "before: V    H   own  natural",
           "after: V    H  worst  at   made  smooth", "detail changed  time  again");
    int held = 0, rows = 0;
    for (const char* name : PHOTOS) {
        OwnedCanvas* photo = nullptr;
        load_photo(name, photo);
        for (int size : SIZES)
            for (bool material : {true, false}) {
                held += evaluate(name, *photo, size, material);
                rows++;
            }
        delete photo;
    }
    printf("\n%d of %d rows meet every target; %d with the worst line at most 1.5 whatever the photograph's own.\n"
           "The tiles as cut, before any change: their own worst line inside reads %.2f .. %.2f; %d of %d have every line at most 1.5.\n"
           "In %d of %d rows no line the heal made reads above 1.5 or the photograph's own worst line.\n\n",
           held, rows, strict_rows, own_least, own_most, plain_tiles, rows / 2, made_rows, rows);
}

// ---- The over-smoothed mark

// Box-blurs columns [x0, x0 + width) of the canvas, all rows, `passes` times with a 3 x 3
// box (rows wrap): a band smoothed over as a blur brush or a blend along a seam leaves it.
void blur_band(OwnedCanvas& c, int x0, int width, int passes) {
    const int w = c->width, h = c->height;
    std::vector<uint8_t> from;
    for (int pass = 0; pass < passes; pass++) {
        from.assign(c->data, c->data + (size_t)w * h * 4);
        for (int y = 0; y < h; y++)
            for (int x = x0; x < x0 + width; x++)
                for (int k = 0; k < 4; k++) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++)
                            sum += from[(((size_t)((y + dy + h) % h) * w) + (size_t)((x + dx + w) % w)) * 4 + k];
                    c.px(x, y)[k] = (uint8_t)((sum + 4) / 9);
                }
    }
}

// The smoothest run of `run` neighbouring lines, either direction, wrapping: the least, over
// every such run, of the largest ratio in it.
double smoothest_run(const std::vector<double>& columns, const std::vector<double>& rows, int run) {
    double least = SEAM_RATIO_MAX;
    for (const std::vector<double>* lines : {&columns, &rows}) {
        const size_t n = lines->size();
        for (size_t i = 0; i < n; i++) {
            double most = 0;
            for (int k = 0; k < run; k++) most = std::max(most, (*lines)[(i + (size_t)k) % n]);
            least = std::min(least, most);
        }
    }
    return least;
}

// The deepest local dip: over every run of `run` neighbouring lines, either direction,
// wrapping, the largest line in it over the median of the lines within a quarter of the
// tile either side of it.
double deepest_dip(const std::vector<double>& columns, const std::vector<double>& rows, int run) {
    double least = SEAM_RATIO_MAX;
    for (const std::vector<double>* lines : {&columns, &rows}) {
        const int n = (int)lines->size(), reach = std::max(4, n / 4);
        std::vector<double> around;
        for (int i = 0; i < n; i++) {
            double most = 0;
            for (int k = 0; k < run; k++) most = std::max(most, (*lines)[(size_t)((i + k) % n)]);
            around.clear();
            for (int k = 1; k <= reach; k++) {
                around.push_back((*lines)[(size_t)(((i - k) % n + n) % n)]);
                around.push_back((*lines)[(size_t)((i + run - 1 + k) % n)]);
            }
            std::nth_element(around.begin(), around.begin() + (ptrdiff_t)(around.size() / 2), around.end());
            const double median = around[around.size() / 2];
            if (median > 0) least = std::min(least, most / median);
        }
    }
    return least;
}

// For each photograph and size: the tile as cut, mirrored (its right half the left one
// mirrored), and with a band of an eighth of its width in the middle blurred twice with a
// 3 x 3 box; for each the smoothest line, the smoothest run of 3 lines, the deepest local
// dip of 3 lines, and whether the meter marks it over-smoothed. The counts of marked tiles
// close the table: the mark should be on every mirrored tile, on blurred bands, and on no
// photograph as cut.
void print_over_smoothed() {
    printf("The over-smoothed mark (a line below %.2f of its median, or a band softer than %.2f): smoothest\n"
           "line, smoothest run of 3 lines (the largest in the run), deepest dip of 3 lines (against the\n"
           "median of the lines within a quarter of the tile either side), the meter's softest band, and\n"
           "the mark (!)\n", SEAM_OVER_SMOOTHED, SEAM_SOFT_BAND);
    printf("%-10s %4s  %-25s  %-25s  %-25s\n", "photo", "size", "as cut", "mirrored", "band blurred");
    int marked[3] = {0, 0, 0}, tiles = 0;
    for (const char* name : PHOTOS) {
        OwnedCanvas* photo = nullptr;
        load_photo(name, photo);
        for (int size : SIZES) {
            const int x0 = ((*photo)->width - size) / 2, y0 = ((*photo)->height - size) / 2;
            printf("%-10s %4d", name, size);
            for (int variant = 0; variant < 3; variant++) {
                OwnedCanvas tile(size, size);
                for (int y = 0; y < size; y++) memcpy(tile.px(0, y), photo->px(x0, y0 + y), (size_t)size * 4);
                if (variant == 1) COMMON_MIRROR_LEFT_RIGHT(tile.get());
                if (variant == 2) blur_band(tile, size / 2 - size / 16, size / 8, 2);
                std::vector<double> columns((size_t)size), rows((size_t)size);
                const SeamLines l = COMMON_SEAM_LINES(tile.get(), RGBA, columns.data(), rows.data());
                printf("  %5.2f %5.2f %5.2f %5.2f %s", l.smoothest, smoothest_run(columns, rows, 3), deepest_dip(columns, rows, 3),
                       l.softest_band, l.over_smoothed ? "!" : " ");
                marked[variant] += l.over_smoothed;
            }
            printf("\n");
            tiles++;
        }
        delete photo;
    }
    printf("\nMarked over-smoothed: %d of %d as cut, %d of %d mirrored, %d of %d with a band blurred.\n\n", marked[0], tiles,
           marked[1], tiles, marked[2], tiles);
}

// ---- The README's picture

// Writes to `path` (PNG) a 3 x 3 repetition of a size x size tile cut from the middle of the
// photograph `name`, as cut (left) and after Make Seamless with the photograph around it
// (right), 8 white pixels apart. 0 when it cannot be written.
int write_repetition(const char* name, int size, const char* path) {
    OwnedCanvas* photo = nullptr;
    load_photo(name, photo);
    if (size < 8 || size > std::min((*photo)->width, (*photo)->height)) {
        fprintf(stderr, "bench_seamless: a tile of %d pixels does not fit photograph %s\n", size, name);
        delete photo;
        return 0;
    }
    const int x0 = ((*photo)->width - size) / 2, y0 = ((*photo)->height - size) / 2;
    OwnedCanvas before(size, size), after(size, size);
    for (int y = 0; y < size; y++) memcpy(before.px(0, y), photo->px(x0, y0 + y), (size_t)size * 4);
    memcpy(after->data, before->data, (size_t)size * size * 4);
    after->parent = photo->get();
    after->x = x0;
    after->y = y0;
    COMMON_MAKE_SEAMLESS(after.get());
    const int gap = 8, side = 3 * size, width = 2 * side + gap;
    std::vector<uint8_t> picture((size_t)width * side * 4, 255);
    for (int half = 0; half < 2; half++) {
        OwnedCanvas& tile = half ? after : before;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++)
                memcpy(&picture[((size_t)y * width + half * (side + gap) + x) * 4], tile.px(x % size, y % size), 4);
    }
    delete photo;
    return PNG_SAVE(path, width, side, picture.data());
}

// ---- Times

OwnedCanvas* wood_512() {
    static OwnedCanvas* tile = [] {
        OwnedCanvas* photo = nullptr;
        load_photo("wood", photo);
        OwnedCanvas* t = new OwnedCanvas(512, 512);
        for (int y = 0; y < 512; y++) memcpy(t->px(0, y), photo->px(128, 128 + y), 512 * 4);
        delete photo;
        return t;
    }();
    return tile;
}

// Make Seamless of a 512 x 512 photograph tile from itself, the tile restored before each run.
void BM_MakeSeamless512(benchmark::State& state) {
    OwnedCanvas* source = wood_512();
    OwnedCanvas work(512, 512);
    for (auto _ : state) {
        memcpy(work->data, (*source)->data, 512 * 512 * 4);
        COMMON_MAKE_SEAMLESS(work.get());
        benchmark::DoNotOptimize(work->data);
    }
}
BENCHMARK(BM_MakeSeamless512)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The restore alone: the copy each run of the above includes.
void BM_Copy512(benchmark::State& state) {
    OwnedCanvas* source = wood_512();
    OwnedCanvas work(512, 512);
    for (auto _ : state) {
        memcpy(work->data, (*source)->data, 512 * 512 * 4);
        benchmark::DoNotOptimize(work->data);
    }
}
BENCHMARK(BM_Copy512)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the Tiled View measures after every change of a 1024 x 1024 tile: the wrap ratios and
// every line (Show Seams off).
void BM_Meter1024(benchmark::State& state) {
    OwnedCanvas tile(1024, 1024);
    tile.noise(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(COMMON_SEAM_RATIOS(tile.get(), RGBA));
        benchmark::DoNotOptimize(COMMON_SEAM_LINES(tile.get(), RGBA, nullptr, nullptr));
    }
}
BENCHMARK(BM_Meter1024)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with Show Seams on: the marks along the lines that stand out too.
void BM_MeterWithMarks1024(benchmark::State& state) {
    OwnedCanvas tile(1024, 1024);
    tile.noise(5);
    std::vector<uint8_t> across(1024 * 1024), down(1024 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(COMMON_SEAM_RATIOS(tile.get(), RGBA));
        benchmark::DoNotOptimize(COMMON_SEAM_LINES(tile.get(), RGBA, nullptr, nullptr));
        COMMON_SEAM_LINE_MARKS(tile.get(), RGBA, across.data(), down.data());
        benchmark::DoNotOptimize(across.data());
    }
}
BENCHMARK(BM_MeterWithMarks1024)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: one copy of the 1024 x 1024 tile's bytes.
void BM_Copy1024(benchmark::State& state) {
    OwnedCanvas tile(1024, 1024), to(1024, 1024);
    tile.noise(5);
    for (auto _ : state) {
        memcpy(to->data, tile->data, 1024 * 1024 * 4);
        benchmark::DoNotOptimize(to->data);
    }
}
BENCHMARK(BM_Copy1024)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "--compare")) return compare_files(argv[2], argv[3]);
    if (argc == 2 && !strcmp(argv[1], "--over-smoothed")) {
        print_over_smoothed();
        return 0;
    }
    if (argc == 5 && !strcmp(argv[1], "--repetition")) return write_repetition(argv[2], atoi(argv[3]), argv[4]) ? 0 : 1;
    print_evaluation();
    print_over_smoothed();
    BENCH_INITIALIZE(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printf("\n");
    reporter.ratio("BM_MakeSeamless512", "BM_Copy512", "target: within 100 ms");
    reporter.ratio("BM_Meter1024", "BM_Copy1024", "target: within a frame (16.7 ms)");
    reporter.ratio("BM_MeterWithMarks1024", "BM_Copy1024", "target: within a frame (16.7 ms)");
    return 0;
}
