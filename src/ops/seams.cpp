// The seam meter, in integer sums over the selected channels: the ratios take one pass of
// masked sums of absolute differences over the tile (16 bytes a step where SSE2 is there);
// the marks take one histogram of the inside differences per seam (four pixels a step),
// from which the percentile is read without sorting. The softest band adds one pass of
// second differences both ways (eight bytes a step in 16-bit lanes) and a sliding median
// over the column (row) scores.
#include "ops/seams.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "ops/channels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The largest difference of two pixels: four channels of 255.
constexpr int MAX_DIFFERENCE = 4 * 255;

// The sum of the absolute differences of the channels of pixels a and b that the mask word
// (COMMON_CHANNEL_MASK) selects.
inline int pixel_difference(const uint8_t* a, const uint8_t* b, uint32_t mask) {
    int sum = 0;
    for (int c = 0; c < 4; c++) sum += std::abs(a[c] - b[c]) & (int)((mask >> (8 * c)) & 0xFF);
    return sum;
}

// The sum of pixel_difference over the n pixels of a and b.
uint64_t difference_sum(const uint8_t* a, const uint8_t* b, size_t n, uint32_t mask) {
    uint64_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Unselected bytes are cleared in both pixels, so they add nothing.
    const __m128i m = _mm_set1_epi32((int)mask);
    __m128i acc = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i va = _mm_and_si128(_mm_loadu_si128((const __m128i*)(a + i * 4)), m);
        const __m128i vb = _mm_and_si128(_mm_loadu_si128((const __m128i*)(b + i * 4)), m);
        acc = _mm_add_epi64(acc, _mm_sad_epu8(va, vb));
    }
    uint64_t halves[2];
    _mm_storeu_si128((__m128i*)halves, acc);
    sum = halves[0] + halves[1];
#endif
    for (; i < n; i++) sum += (uint64_t)pixel_difference(a + i * 4, b + i * 4, mask);
    return sum;
}

// The ratio of the mean difference of the seam's pairs to the mean of the inside pairs.
double seam_ratio(uint64_t seam_sum, uint64_t seam_pairs, uint64_t inside_sum, uint64_t inside_pairs) {
    if (inside_sum == 0) return seam_sum == 0 ? 1.0 : SEAM_RATIO_MAX;
    const double ratio = ((double)seam_sum * (double)inside_pairs) / ((double)inside_sum * (double)seam_pairs);
    return ratio < SEAM_RATIO_MAX ? ratio : SEAM_RATIO_MAX;
}

// The counts of each difference value among a set of pixel pairs, kept in four tables that
// take the pairs in turn, so that equal neighbouring differences (the usual case on a smooth
// tile) do not each wait for the previous count of the same value to be stored.
struct Histogram {
    uint32_t count[4][MAX_DIFFERENCE + 1];
    uint64_t total;

    void clear() { memset(this, 0, sizeof *this); }

    // Adds the differences of the n pixel pairs a[i], b[i].
    void add(const uint8_t* a, const uint8_t* b, size_t n, uint32_t mask) {
        size_t i = 0;
#if defined(__SSE2__)
        // |a - b| per byte, unselected bytes cleared; then two sums of absolute differences
        // against 0 add up each pixel's four bytes: the even pixels with the odd ones
        // cleared, and the odd pixels shifted down onto them.
        const __m128i m = _mm_set1_epi32((int)mask), zero = _mm_setzero_si128();
        const __m128i even = _mm_set_epi32(0, -1, 0, -1);
        for (; i + 4 <= n; i += 4) {
            const __m128i va = _mm_loadu_si128((const __m128i*)(a + i * 4));
            const __m128i vb = _mm_loadu_si128((const __m128i*)(b + i * 4));
            const __m128i d = _mm_and_si128(_mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va)), m);
            const __m128i s02 = _mm_sad_epu8(_mm_and_si128(d, even), zero);
            const __m128i s13 = _mm_sad_epu8(_mm_srli_epi64(d, 32), zero);
            count[0][_mm_cvtsi128_si32(s02)]++;
            count[1][_mm_cvtsi128_si32(s13)]++;
            count[2][_mm_extract_epi16(s02, 4)]++;
            count[3][_mm_extract_epi16(s13, 4)]++;
        }
#endif
        for (; i < n; i++) count[i & 3][pixel_difference(a + i * 4, b + i * 4, mask)]++;
        total += n;
    }

    // The 95th percentile by nearest rank, or -1 for an empty set.
    int percentile_95() const {
        if (!total) return -1;
        const uint64_t rank = (95 * total + 99) / 100;
        uint64_t seen = 0;
        for (int v = 0; v <= MAX_DIFFERENCE; v++) {
            seen += (uint64_t)count[0][v] + count[1][v] + count[2][v] + count[3][v];
            if (seen >= rank) return v;
        }
        return MAX_DIFFERENCE;
    }
};

bool has_pixels(const Canvas* canvas) {
    return canvas && canvas->data && canvas->width > 0 && canvas->height > 0;
}

// The sums of the pixel differences across every line: columns[x] over the pairs (x, y),
// (x + 1, y), rows[y] over (x, y), (x, y + 1), both wrapping.
void line_sums(const Canvas* canvas, uint32_t mask, std::vector<uint64_t>& columns, std::vector<uint64_t>& rows) {
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    columns.assign((size_t)w, 0);
    rows.assign((size_t)h, 0);
    // Per row the column sums stay below 2^32 for any tile up to 4 million pixels high.
    std::vector<uint32_t> across((size_t)w, 0);
    for (int y = 0; y < h; y++) {
        const uint8_t* row = canvas->data + (size_t)y * stride;
        for (int x = 0; x + 1 < w; x++) across[(size_t)x] += (uint32_t)pixel_difference(row + x * 4, row + x * 4 + 4, mask);
        across[(size_t)w - 1] += (uint32_t)pixel_difference(row + stride - 4, row, mask);
        const uint8_t* next = y + 1 < h ? row + stride : canvas->data;
        rows[(size_t)y] = difference_sum(row, next, (size_t)w, mask);
        // Flushed every 4096 rows, before a sum of 4096 * 1020 could pass 2^32.
        if ((y & 4095) == 4095 || y + 1 == h)
            for (int x = 0; x < w; x++) {
                columns[(size_t)x] += across[(size_t)x];
                across[(size_t)x] = 0;
            }
    }
}

// Each sum over the median of all of them, into ratios (n entries); the smallest and the
// largest with where it lies.
void line_ratios(const std::vector<uint64_t>& sums, double* ratios, double* smallest, double* largest, int* at) {
    std::vector<uint64_t> sorted(sums);
    const size_t n = sorted.size();
    std::nth_element(sorted.begin(), sorted.begin() + (ptrdiff_t)(n / 2), sorted.end());
    double median = (double)sorted[n / 2];
    // An even count takes the mean of the two middle sums.
    if (n % 2 == 0) median = (median + (double)*std::max_element(sorted.begin(), sorted.begin() + (ptrdiff_t)(n / 2))) / 2;
    *smallest = SEAM_RATIO_MAX;
    *largest = -1;
    for (size_t i = 0; i < n; i++) {
        double r = median > 0 ? (double)sums[i] / median : sums[i] ? SEAM_RATIO_MAX : 1.0;
        if (r > SEAM_RATIO_MAX) r = SEAM_RATIO_MAX;
        if (ratios) ratios[i] = r;
        if (r < *smallest) *smallest = r;
        if (r > *largest) {
            *largest = r;
            *at = (int)i;
        }
    }
}

// |a[i] - 2 b[i] + c[i]| over the n bytes (a multiple of 4), 0 where keep[i % 4] is 0: added
// to acc[i] when acc is given; returns their sum.
uint64_t second_differences(const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t n, const uint16_t keep[4], uint32_t* acc) {
    size_t i = 0;
    uint64_t sum = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1);
    const __m128i m = _mm_set_epi16((short)keep[3], (short)keep[2], (short)keep[1], (short)keep[0], (short)keep[3], (short)keep[2],
                                    (short)keep[1], (short)keep[0]);
    // Each 32-bit lane gains at most 4 * 510 a step: flushed long before it could overflow.
    __m128i total = zero;
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128((const __m128i*)(a + i));
        const __m128i vb = _mm_loadu_si128((const __m128i*)(b + i));
        const __m128i vc = _mm_loadu_si128((const __m128i*)(c + i));
        for (int part = 0; part < 2; part++) {
            const __m128i a16 = part ? _mm_unpackhi_epi8(va, zero) : _mm_unpacklo_epi8(va, zero);
            const __m128i b16 = part ? _mm_unpackhi_epi8(vb, zero) : _mm_unpacklo_epi8(vb, zero);
            const __m128i c16 = part ? _mm_unpackhi_epi8(vc, zero) : _mm_unpacklo_epi8(vc, zero);
            const __m128i d = _mm_sub_epi16(_mm_add_epi16(a16, c16), _mm_add_epi16(b16, b16));
            const __m128i abs = _mm_and_si128(_mm_max_epi16(d, _mm_sub_epi16(zero, d)), m);
            total = _mm_add_epi32(total, _mm_madd_epi16(abs, ones));
            if (acc) {
                uint32_t* to = acc + i + 8 * part;
                _mm_storeu_si128((__m128i*)to, _mm_add_epi32(_mm_loadu_si128((const __m128i*)to), _mm_unpacklo_epi16(abs, zero)));
                _mm_storeu_si128((__m128i*)(to + 4), _mm_add_epi32(_mm_loadu_si128((const __m128i*)(to + 4)), _mm_unpackhi_epi16(abs, zero)));
            }
        }
        if ((i & 0xFFFF0) == 0xFFFF0) {
            uint32_t lanes[4];
            _mm_storeu_si128((__m128i*)lanes, total);
            sum += (uint64_t)lanes[0] + lanes[1] + lanes[2] + lanes[3];
            total = zero;
        }
    }
    uint32_t lanes[4];
    _mm_storeu_si128((__m128i*)lanes, total);
    sum += (uint64_t)lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
    for (; i < n; i++) {
        const uint32_t v = (uint32_t)(std::abs(a[i] - 2 * b[i] + c[i]) & keep[i & 3]);
        sum += v;
        if (acc) acc[i] += v;
    }
    return sum;
}

// The sums of the second differences across every column and row, both wrapping:
// columns[x] of |p(x - 1, y) - 2 p(x, y) + p(x + 1, y)| over y and the selected channels,
// rows[y] likewise down.
void curvature_sums(const Canvas* canvas, uint32_t mask, std::vector<uint64_t>& columns, std::vector<uint64_t>& rows) {
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    columns.assign((size_t)w, 0);
    rows.assign((size_t)h, 0);
    uint16_t keep[4];
    for (int c = 0; c < 4; c++) keep[c] = ((mask >> (8 * c)) & 0xFF) ? 0xFFFF : 0;
    // Per channel of each column; at most 510 a row, so flushed every 4096 rows as the line
    // sums are.
    std::vector<uint32_t> across(stride, 0);
    for (int y = 0; y < h; y++) {
        const uint8_t* row = canvas->data + (size_t)y * stride;
        const uint8_t* up = y > 0 ? row - stride : canvas->data + (size_t)(h - 1) * stride;
        const uint8_t* down = y + 1 < h ? row + stride : canvas->data;
        rows[(size_t)y] = second_differences(up, row, down, stride, keep, nullptr);
        // Across: the inner columns in one run, the first and the last wrapping.
        if (w >= 3) second_differences(row, row + 4, row + 8, stride - 8, keep, across.data() + 4);
        second_differences(row + stride - 4, row, w > 1 ? row + 4 : row, 4, keep, across.data());
        if (w > 1) second_differences(row + stride - 8, row + stride - 4, row, 4, keep, across.data() + stride - 4);
        if ((y & 4095) == 4095 || y + 1 == h)
            for (int x = 0; x < w; x++) {
                uint32_t* c = &across[(size_t)x * 4];
                columns[(size_t)x] += (uint64_t)c[0] + c[1] + c[2] + c[3];
                c[0] = c[1] = c[2] = c[3] = 0;
            }
    }
}

// The median of values (reordered).
double median_of(std::vector<double>& values) {
    const size_t n = values.size();
    std::nth_element(values.begin(), values.begin() + (ptrdiff_t)(n / 2), values.end());
    double median = values[n / 2];
    if (n % 2 == 0) median = (median + *std::max_element(values.begin(), values.begin() + (ptrdiff_t)(n / 2))) / 2;
    return median;
}

// The softest run of three neighbouring columns (rows) of one direction, as
// SeamLines::softest_band scores it, from the line sums and the second-difference sums of
// that direction; where it starts into *at. 1 for fewer than 8 lines.
double softest_band(const std::vector<uint64_t>& lines, const std::vector<uint64_t>& curvature, const double* line_ratio, int* at) {
    const int n = (int)lines.size();
    *at = 0;
    if (n < 8) return 1.0;
    // Roughness: the second differences at a column over the two lines beside it (at most 1,
    // as |a - 2b + c| <= |a - b| + |b - c|); a column between two flat lines has none, and
    // reads as typical.
    std::vector<double> rough((size_t)n), sorted;
    for (int x = 0; x < n; x++) {
        const uint64_t beside = lines[(size_t)((x + n - 1) % n)] + lines[(size_t)x];
        rough[(size_t)x] = beside ? (double)curvature[(size_t)x] / (double)beside : -1;
    }
    for (double r : rough)
        if (r >= 0) sorted.push_back(r);
    const double typical = sorted.empty() ? 0 : median_of(sorted);
    std::vector<double> score((size_t)n);
    for (int x = 0; x < n; x++) {
        const double r = rough[(size_t)x] < 0 || typical <= 0 ? 1.0 : rough[(size_t)x] / typical;
        score[(size_t)x] = r * std::max(line_ratio[(x + n - 1) % n], line_ratio[x]);
    }
    // The scores around the run starting at x, x - reach .. x - 1 and x + 3 .. x + 2 + reach
    // (wrapping), kept sorted as the run moves on, for their median.
    const int reach = std::min(std::max(4, n / 4), (n - 3) / 2);
    auto at_wrapped = [&](int i) { return score[(size_t)(((i % n) + n) % n)]; };
    std::vector<double> around;
    for (int k = 1; k <= reach; k++) {
        around.push_back(at_wrapped(-k));
        around.push_back(at_wrapped(2 + k));
    }
    std::sort(around.begin(), around.end());
    auto take_out = [&](double v) { around.erase(std::lower_bound(around.begin(), around.end(), v)); };
    auto put_in = [&](double v) { around.insert(std::upper_bound(around.begin(), around.end(), v), v); };
    const size_t half = around.size() / 2;
    double softest = 1.0;
    for (int x = 0; x < n; x++) {
        if (x > 0) {
            take_out(at_wrapped(x - 1 - reach));
            put_in(at_wrapped(x - 1));
            take_out(at_wrapped(x + 2));
            put_in(at_wrapped(x + 2 + reach));
        }
        const double run = std::max({at_wrapped(x), at_wrapped(x + 1), at_wrapped(x + 2)});
        const double median = (around[half - 1] + around[half]) / 2;
        if (median > 0 && run / median < softest) {
            softest = run / median;
            *at = x;
        }
    }
    return softest;
}

}  // namespace

SeamRatios COMMON_SEAM_RATIOS(const Canvas* canvas, int view_mode) {
    SeamRatios ratios{1.0, 1.0};
    if (!has_pixels(canvas)) return ratios;
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    const uint32_t mask = COMMON_CHANNEL_MASK(view_mode);
    uint64_t across = 0, down = 0, seam_v = 0;
    for (int y = 0; y < h; y++) {
        const uint8_t* row = canvas->data + (size_t)y * stride;
        across += difference_sum(row, row + 4, (size_t)w - 1, mask);
        seam_v += (uint64_t)pixel_difference(row + stride - 4, row, mask);
        if (y + 1 < h) down += difference_sum(row, row + stride, (size_t)w, mask);
    }
    const uint64_t seam_h = difference_sum(canvas->data + (size_t)(h - 1) * stride, canvas->data, (size_t)w, mask);
    ratios.vertical = seam_ratio(seam_v, (uint64_t)h, across, (uint64_t)(w - 1) * h);
    ratios.horizontal = seam_ratio(seam_h, (uint64_t)w, down, (uint64_t)w * (h - 1));
    return ratios;
}

int COMMON_SEAM_MARKS(const Canvas* canvas, int view_mode, uint8_t* vertical, uint8_t* horizontal) {
    if (!has_pixels(canvas)) return 0;
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    const uint8_t* data = canvas->data;
    const uint32_t mask = COMMON_CHANNEL_MASK(view_mode);
    int marks = 0;
    Histogram inside;
    if (vertical) {
        inside.clear();
        for (int y = 0; y < h; y++) {
            const uint8_t* row = data + (size_t)y * stride;
            inside.add(row, row + 4, (size_t)w - 1, mask);
        }
        const int limit = inside.percentile_95();
        for (int y = 0; y < h; y++) {
            const uint8_t* row = data + (size_t)y * stride;
            vertical[y] = limit >= 0 && pixel_difference(row + stride - 4, row, mask) > limit;
            marks += vertical[y];
        }
    }
    if (horizontal) {
        inside.clear();
        for (int y = 0; y + 1 < h; y++) {
            const uint8_t* row = data + (size_t)y * stride;
            inside.add(row, row + stride, (size_t)w, mask);
        }
        const int limit = inside.percentile_95();
        const uint8_t* last = data + (size_t)(h - 1) * stride;
        for (int x = 0; x < w; x++) {
            horizontal[x] = limit >= 0 && pixel_difference(last + x * 4, data + x * 4, mask) > limit;
            marks += horizontal[x];
        }
    }
    return marks;
}

namespace {

// COMMON_SEAM_LINES; the softest band is measured only when `bands` is set (else it is left 1).
SeamLines measure_lines(const Canvas* canvas, int view_mode, double* columns, double* rows, bool bands);

}  // namespace

SeamLines COMMON_SEAM_LINES(const Canvas* canvas, int view_mode, double* columns, double* rows) {
    return measure_lines(canvas, view_mode, columns, rows, true);
}

void COMMON_SEAM_LINE_RATIOS(const Canvas* canvas, int view_mode, double* columns, double* rows) {
    measure_lines(canvas, view_mode, columns, rows, false);
}

namespace {

SeamLines measure_lines(const Canvas* canvas, int view_mode, double* columns, double* rows, bool bands) {
    SeamLines lines{1.0, 1, 0, 1.0, 0};
    if (!has_pixels(canvas)) {
        if (columns) std::fill(columns, columns + (canvas ? std::max(canvas->width, 0) : 0), 1.0);
        if (rows) std::fill(rows, rows + (canvas ? std::max(canvas->height, 0) : 0), 1.0);
        return lines;
    }
    const uint32_t mask = COMMON_CHANNEL_MASK(view_mode);
    std::vector<uint64_t> column_sums, row_sums, column_curvature, row_curvature;
    line_sums(canvas, mask, column_sums, row_sums);
    if (bands) curvature_sums(canvas, mask, column_curvature, row_curvature);
    // The ratios are needed for the bands even when the caller does not want them.
    std::vector<double> own_columns(columns ? 0 : column_sums.size()), own_rows(rows ? 0 : row_sums.size());
    if (!columns) columns = own_columns.data();
    if (!rows) rows = own_rows.data();
    double low_v, high_v, low_h, high_h;
    int at_v = 0, at_h = 0;
    line_ratios(column_sums, columns, &low_v, &high_v, &at_v);
    line_ratios(row_sums, rows, &low_h, &high_h, &at_h);
    lines.worst_vertical = high_v >= high_h;
    lines.worst = lines.worst_vertical ? high_v : high_h;
    lines.worst_at = lines.worst_vertical ? at_v : at_h;
    lines.smoothest = std::min(low_v, low_h);
    if (bands) {
        int band_v = 0, band_h = 0;
        const double soft_v = softest_band(column_sums, column_curvature, columns, &band_v);
        const double soft_h = softest_band(row_sums, row_curvature, rows, &band_h);
        lines.softest_vertical = soft_v <= soft_h;
        lines.softest_band = lines.softest_vertical ? soft_v : soft_h;
        lines.softest_at = lines.softest_vertical ? band_v : band_h;
    }
    lines.over_smoothed = lines.smoothest < SEAM_OVER_SMOOTHED || lines.softest_band < SEAM_SOFT_BAND;
    return lines;
}

}  // namespace

int COMMON_SEAM_LINE_MARKS(const Canvas* canvas, int view_mode, uint8_t* across, uint8_t* down) {
    if (!has_pixels(canvas)) return 1;
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    const uint32_t mask = COMMON_CHANNEL_MASK(view_mode);
    Histogram* inside = (Histogram*)ALLOC_MALLOC(sizeof(Histogram));
    double* columns = (double*)ALLOC_MALLOC(sizeof(double) * (size_t)w);
    double* rows = (double*)ALLOC_MALLOC(sizeof(double) * (size_t)h);
    if (!inside || !columns || !rows) {
        free(inside);
        free(columns);
        free(rows);
        return COMMON_FAIL("COMMON_SEAM_LINE_MARKS: Out of memory error.\n");
    }
    // Only the line ratios: the marks do not depend on the bands.
    measure_lines(canvas, view_mode, columns, rows, false);
    const uint8_t* data = canvas->data;
    if (across) {
        memset(across, 0, (size_t)w * h);
        inside->clear();
        for (int y = 0; y < h; y++) {
            const uint8_t* row = data + (size_t)y * stride;
            inside->add(row, row + 4, (size_t)w - 1, mask);
            inside->add(row + stride - 4, row, 1, mask);
        }
        const int limit = inside->percentile_95();
        for (int x = 0; x < w; x++) {
            if (columns[x] <= SEAM_LINE_STANDS_OUT) continue;
            const int next = x + 1 < w ? x + 1 : 0;
            for (int y = 0; y < h; y++) {
                const uint8_t* row = data + (size_t)y * stride;
                across[(size_t)y * w + x] = pixel_difference(row + x * 4, row + next * 4, mask) > limit;
            }
        }
    }
    if (down) {
        memset(down, 0, (size_t)w * h);
        inside->clear();
        for (int y = 0; y < h; y++) {
            const uint8_t* row = data + (size_t)y * stride;
            inside->add(row, y + 1 < h ? row + stride : data, (size_t)w, mask);
        }
        const int limit = inside->percentile_95();
        for (int y = 0; y < h; y++) {
            if (rows[y] <= SEAM_LINE_STANDS_OUT) continue;
            const uint8_t* row = data + (size_t)y * stride;
            const uint8_t* next = y + 1 < h ? row + stride : data;
            for (int x = 0; x < w; x++) down[(size_t)y * w + x] = pixel_difference(row + x * 4, next + x * 4, mask) > limit;
        }
    }
    free(inside);
    free(columns);
    free(rows);
    return 1;
}
