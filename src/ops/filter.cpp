// 3x3 filters, negate, build alpha and the one-pixel blurs.
//
// With the two kernels of the Filters menu, summing the single-precision weights times the
// bytes in double precision and truncating gives exactly integer quotients for every input:
// Gaussian floor((D + 4E + 16M) / 36) (D the four diagonal neighbours, E the four edge
// neighbours, M the pixel), Normal floor(sum of nine / 9). The weights share one significand
// slightly above the exact fractions, so each double sum is n/36 (n/9) times 1 + 7.5e-9,
// which never reaches the next integer for n <= 36 * 255. The filter recognises those two
// kernels and computes the quotients with integers, as separable [1 4 1] and [1 1 1] passes;
// any other kernel goes through the plain floating-point sum.
#include "ops/filter.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "ops/channels.h"
#include "ops/draw.h"

const float COMMON_KERNEL_GAUSSIAN[9] = {
    1.0f / 36, 1.0f / 9, 1.0f / 36,
    1.0f / 9,  4.0f / 9, 1.0f / 9,
    1.0f / 36, 1.0f / 9, 1.0f / 36,
};
const float COMMON_KERNEL_NORMAL[9] = {
    1.0f / 9, 1.0f / 9, 1.0f / 9,
    1.0f / 9, 1.0f / 9, 1.0f / 9,
    1.0f / 9, 1.0f / 9, 1.0f / 9,
};

// i taken modulo n into 0 .. n - 1, for any int i (n >= 1).
static inline int wrap(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// The one wrapping accessor of the filters and blurs: pixel (x, y) of the tile repeated in
// every direction.
static inline const uint8_t* neighbour(const Canvas* canvas, int x, int y) {
    return canvas->data + ((size_t)wrap(y, canvas->height) * canvas->width + wrap(x, canvas->width)) * 4;
}

// Channel c of the nine pixels around (x, y): the centre, the sum of the four edge
// neighbours and the sum of the four diagonal ones.
struct Ring { int centre, edges, corners; };

static Ring ring_at(const Canvas* canvas, int x, int y, int c) {
    Ring s{neighbour(canvas, x, y)[c], 0, 0};
    s.edges = neighbour(canvas, x - 1, y)[c] + neighbour(canvas, x + 1, y)[c] +
              neighbour(canvas, x, y - 1)[c] + neighbour(canvas, x, y + 1)[c];
    s.corners = neighbour(canvas, x - 1, y - 1)[c] + neighbour(canvas, x + 1, y - 1)[c] +
                neighbour(canvas, x - 1, y + 1)[c] + neighbour(canvas, x + 1, y + 1)[c];
    return s;
}

// Separable integer filter: the kernel [1 CENTRE 1] down the columns and then along the
// rows, divided by DIVISOR = (CENTRE + 2)^2. The column sums of one output row are held in
// `sums` (width + 2 pixels, 4 channels each) with one wrapped pixel at each end, so that the
// row pass runs straight through without index checks. The largest sum, 36 * 255 = 9180,
// fits 16 bits, and the division by a constant becomes a multiply and shift that the
// compiler proves exact for every 16-bit value.
template <unsigned CENTRE, unsigned DIVISOR>
static void filter_separable(const Canvas* canvas, uint8_t* out, uint16_t* sums) {
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    uint16_t* inner = sums + 4;
    for (int y = 0; y < h; y++) {
        const uint8_t* up = neighbour(canvas, 0, y - 1);
        const uint8_t* mid = neighbour(canvas, 0, y);
        const uint8_t* down = neighbour(canvas, 0, y + 1);
        for (size_t i = 0; i < stride; i++)
            inner[i] = (uint16_t)(up[i] + CENTRE * mid[i] + down[i]);
        memcpy(sums, inner + (size_t)wrap(-1, w) * 4, 4 * sizeof(uint16_t));
        memcpy(inner + stride, inner + (size_t)wrap(w, w) * 4, 4 * sizeof(uint16_t));
        uint8_t* o = out + (size_t)y * stride;
        for (size_t i = 0; i < stride; i++) {
            const uint16_t n = (uint16_t)(sums[i] + CENTRE * sums[i + 4] + sums[i + 8]);
            o[i] = (uint8_t)(n / DIVISOR);
        }
    }
}

// Any other kernel: the stated sum in double precision from 0, truncated toward zero. The
// two menu kernels never leave 0 .. 255; an arbitrary one may, and is clamped there.
static void filter_general(const float* kernel, const Canvas* canvas, uint8_t* out) {
    const int w = canvas->width, h = canvas->height;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 4; c++) {
                double s = 0;
                for (int r = 0; r < 3; r++)
                    for (int k = 0; k < 3; k++)
                        s += (double)kernel[3 * r + k] * neighbour(canvas, x + k - 1, y + r - 1)[c];
                const double t = s < 0 ? 0 : s > 255 ? 255 : s;
                out[((size_t)y * w + x) * 4 + c] = (uint8_t)t;
            }
}

int COMMON_EDITOR_FILTER_3X3(const float* kernel, Canvas* canvas) {
    if (!kernel) return 0;
    const int w = canvas->width, h = canvas->height;
    if (!canvas->data || w < 1 || h < 1) return 0;
    const size_t bytes = COMMON_DATA_BYTES(canvas);
    uint8_t* out = (uint8_t*)ALLOC_MALLOC(bytes);
    if (!out) return COMMON_FAIL("COMMON_EDITOR_FILTER_3X3: Out of memory error.\n");

    if (!memcmp(kernel, COMMON_KERNEL_GAUSSIAN, sizeof COMMON_KERNEL_GAUSSIAN) ||
        !memcmp(kernel, COMMON_KERNEL_NORMAL, sizeof COMMON_KERNEL_NORMAL)) {
        // Column sums for one row: a few kilobytes at most, on the stack when they fit.
        const size_t count = ((size_t)w + 2) * 4;
        uint16_t small[4 * 1026];
        uint16_t* sums = count <= sizeof small / sizeof *small ? small
                                                               : (uint16_t*)ALLOC_MALLOC(count * sizeof(uint16_t));
        if (!sums) {
            free(out);
            return COMMON_FAIL("COMMON_EDITOR_FILTER_3X3: Out of memory error.\n");
        }
        if (kernel[4] == COMMON_KERNEL_GAUSSIAN[4]) filter_separable<4, 36>(canvas, out, sums);
        else filter_separable<1, 9>(canvas, out, sums);
        if (sums != small) free(sums);
    } else {
        filter_general(kernel, canvas, out);
    }

    // The channels outside the view mode keep their bytes.
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    if (mask != 0xFFFFFFFFu) {
        const size_t pixels = (size_t)w * h;
        for (size_t i = 0; i < pixels; i++) {
            uint8_t* p = out + i * 4;
            COMMON_STORE_WORD(p, COMMON_MERGE_WORD(COMMON_LOAD_WORD(canvas->data + i * 4), COMMON_LOAD_WORD(p), mask));
        }
    }
    memcpy(canvas->data, out, bytes);
    free(out);
    return 1;
}

void COMMON_NEGATE(Canvas* canvas) {
    if (!canvas->data) return;
    const int32_t saved = COMMON_GET_PLOT_MODE();
    COMMON_SET_PLOT_MODE(PLOT_INVERT_PIXEL);
    COMMON_FILL(nullptr, canvas);
    COMMON_SET_PLOT_MODE(saved);
}

void COMMON_BUILD_ALPHA(const uint8_t* colour, Canvas* canvas) {
    if (!canvas->data) return;
    const size_t pixels = (size_t)canvas->width * canvas->height;
    for (size_t i = 0; i < pixels; i++) {
        uint8_t* p = canvas->data + i * 4;
        p[3] = (p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]) ? 0 : 255;
    }
}

void COMMON_BLUR_NORMAL_AT(int x, int y, Canvas* canvas) {
    const ChannelSpan span = COMMON_VIEW_CHANNELS(canvas->view_mode);
    uint8_t result[4];
    for (int c = span.first; c < span.end; c++) {
        const Ring s = ring_at(canvas, x, y, c);
        result[c] = (uint8_t)((s.centre + s.edges + s.corners) / 9);
    }
    uint8_t* p = canvas->data + ((size_t)y * canvas->width + x) * 4;
    for (int c = span.first; c < span.end; c++) p[c] = result[c];
}

void COMMON_BLUR_GAUSSIAN_AT(int x, int y, Canvas* canvas) {
    const ChannelSpan span = COMMON_VIEW_CHANNELS(canvas->view_mode);
    uint8_t result[4];
    for (int c = span.first; c < span.end; c++) {
        const Ring s = ring_at(canvas, x, y, c);
        result[c] = (uint8_t)((s.corners + 4 * s.edges + 16 * s.centre) / 36);
    }
    uint8_t* p = canvas->data + ((size_t)y * canvas->width + x) * 4;
    for (int c = span.first; c < span.end; c++) p[c] = result[c];
}
