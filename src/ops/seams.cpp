// The seam meter, in integer sums over the selected channels: the ratios take one pass of
// masked sums of absolute differences over the tile (16 bytes a step where SSE2 is there);
// the marks take one histogram of the inside differences per seam (four pixels a step),
// from which the percentile is read without sorting.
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

SeamLines COMMON_SEAM_LINES(const Canvas* canvas, int view_mode, double* columns, double* rows) {
    SeamLines lines{1.0, 1, 0, 1.0, 0};
    if (!has_pixels(canvas)) {
        if (columns) std::fill(columns, columns + (canvas ? std::max(canvas->width, 0) : 0), 1.0);
        if (rows) std::fill(rows, rows + (canvas ? std::max(canvas->height, 0) : 0), 1.0);
        return lines;
    }
    std::vector<uint64_t> column_sums, row_sums;
    line_sums(canvas, COMMON_CHANNEL_MASK(view_mode), column_sums, row_sums);
    double low_v, high_v, low_h, high_h;
    int at_v = 0, at_h = 0;
    line_ratios(column_sums, columns, &low_v, &high_v, &at_v);
    line_ratios(row_sums, rows, &low_h, &high_h, &at_h);
    lines.worst_vertical = high_v >= high_h;
    lines.worst = lines.worst_vertical ? high_v : high_h;
    lines.worst_at = lines.worst_vertical ? at_v : at_h;
    lines.smoothest = std::min(low_v, low_h);
    lines.over_smoothed = lines.smoothest < SEAM_OVER_SMOOTHED;
    return lines;
}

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
    COMMON_SEAM_LINES(canvas, view_mode, columns, rows);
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
