// The seam meter, in integer sums over the selected channels: the ratios take one pass of
// masked sums of absolute differences over the tile (16 bytes a step where SSE2 is there);
// the marks take one histogram of the inside differences per seam (four pixels a step),
// from which the percentile is read without sorting.
#include "ops/seams.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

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
