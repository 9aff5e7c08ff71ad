// Flips, mirrors, rotations and shifts. Every pixel is handled as one 32-bit word and the
// view mode's channels are moved with a mask, so one loop serves all three view modes.
#include "ops/geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "ops/channels.h"

static inline uint8_t* pixel(const Canvas* canvas, int x, int y) {
    return canvas->data + ((size_t)y * canvas->width + x) * 4;
}

// Exchanges the selected channels of n pixels of a and b.
static void swap_pixels(uint8_t* a, uint8_t* b, size_t n, uint32_t mask) {
    for (size_t i = 0; i < n; i++) {
        const uint32_t va = COMMON_LOAD_WORD(a + i * 4), vb = COMMON_LOAD_WORD(b + i * 4);
        COMMON_STORE_WORD(a + i * 4, COMMON_MERGE_WORD(va, vb, mask));
        COMMON_STORE_WORD(b + i * 4, COMMON_MERGE_WORD(vb, va, mask));
    }
}

// Copies the selected channels of n pixels from src to dst, at pixel steps of src_step
// (1 or -1) and 1.
static void copy_pixels(uint8_t* dst, const uint8_t* src, size_t n, ptrdiff_t src_step, uint32_t mask) {
    for (size_t i = 0; i < n; i++) {
        const uint8_t* s = src + (ptrdiff_t)i * src_step * 4;
        COMMON_STORE_WORD(dst + i * 4, COMMON_MERGE_WORD(COMMON_LOAD_WORD(dst + i * 4), COMMON_LOAD_WORD(s), mask));
    }
}

static bool has_pixels(const Canvas* canvas) {
    return canvas->data && canvas->width > 0 && canvas->height > 0;
}

void COMMON_FLIP_X_AXIS(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const int w = canvas->width;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    for (int y = 0; y < canvas->height; y++)
        for (int x = 0; x < w / 2; x++) swap_pixels(pixel(canvas, x, y), pixel(canvas, w - 1 - x, y), 1, mask);
}

void COMMON_FLIP_Y_AXIS(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const int h = canvas->height;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    for (int y = 0; y < h / 2; y++)
        swap_pixels(pixel(canvas, 0, y), pixel(canvas, 0, h - 1 - y), (size_t)canvas->width, mask);
}

void COMMON_MIRROR_LEFT_RIGHT(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const int w = canvas->width, half = w / 2;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    // Columns w - half .. w - 1 from columns half - 1 .. 0; reads never meet the writes.
    for (int y = 0; y < canvas->height; y++)
        copy_pixels(pixel(canvas, w - half, y), pixel(canvas, half - 1, y), (size_t)half, -1, mask);
}

void COMMON_MIRROR_TOP_BOTTOM(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const int h = canvas->height;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    for (int y = 0; y < h / 2; y++)
        copy_pixels(pixel(canvas, 0, h - 1 - y), pixel(canvas, 0, y), (size_t)canvas->width, 1, mask);
}

// Quarter turn of the top-left n x n square from a copy of the whole buffer. Right:
// new (x, y) = old (y, n - 1 - x); left: new (x, y) = old (n - 1 - y, x). Reading a column of
// the copy touches one cache line (and, on a large sheet, one page) per row; square blocks
// of 64 pixels let each line fetched serve a whole row of the block (the best of the block
// sizes measured on a 2048 x 2048 sheet). FULL: every channel moves, no merge with the old
// pixel.
template <bool FULL>
static void rotate_blocks(Canvas* canvas, const uint8_t* copy, int n, bool right, uint32_t mask) {
    const size_t stride = (size_t)canvas->width * 4;
    const int B = 64;
    for (int by = 0; by < n; by += B)
        for (int bx = 0; bx < n; bx += B) {
            const int ey = std::min(by + B, n), ex = std::min(bx + B, n);
            for (int y = by; y < ey; y++) {
                uint8_t* d = canvas->data + (size_t)y * stride;
                for (int x = bx; x < ex; x++) {
                    const uint8_t* s = right ? copy + (size_t)(n - 1 - x) * stride + (size_t)y * 4
                                             : copy + (size_t)x * stride + (size_t)(n - 1 - y) * 4;
                    uint8_t* p = d + (size_t)x * 4;
                    const uint32_t word = COMMON_LOAD_WORD(s);
                    COMMON_STORE_WORD(p, FULL ? word : COMMON_MERGE_WORD(COMMON_LOAD_WORD(p), word, mask));
                }
            }
        }
}

static void rotate(Canvas* canvas, bool right, const char* name) {
    if (!has_pixels(canvas)) return;
    const size_t bytes = COMMON_DATA_BYTES(canvas);
    uint8_t* copy = (uint8_t*)ALLOC_MALLOC(bytes);
    if (!copy) {
        COMMON_FAIL("%s: Out of memory error.\n", name);
        return;
    }
    memcpy(copy, canvas->data, bytes);
    const int n = std::min(canvas->width, canvas->height);
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    if (mask == 0xFFFFFFFFu) rotate_blocks<true>(canvas, copy, n, right, mask);
    else rotate_blocks<false>(canvas, copy, n, right, mask);
    free(copy);
}

void COMMON_ROTATE_RIGHT(Canvas* canvas) { rotate(canvas, true, "COMMON_ROTATE_RIGHT"); }
void COMMON_ROTATE_LEFT(Canvas* canvas) { rotate(canvas, false, "COMMON_ROTATE_LEFT"); }

// One row moved one pixel left (or right) in place, the pixel that leaves coming back at the
// other end.
static void shift_row(uint8_t* row, int w, bool left, uint32_t mask) {
    if (w < 2) return;
    if (left) {
        const uint32_t first = COMMON_LOAD_WORD(row);
        copy_pixels(row, row + 4, (size_t)w - 1, 1, mask);
        uint8_t* last = row + (size_t)(w - 1) * 4;
        COMMON_STORE_WORD(last, COMMON_MERGE_WORD(COMMON_LOAD_WORD(last), first, mask));
    } else {
        const uint32_t last = COMMON_LOAD_WORD(row + (size_t)(w - 1) * 4);
        for (int x = w - 1; x > 0; x--) {
            uint8_t* p = row + (size_t)x * 4;
            COMMON_STORE_WORD(p, COMMON_MERGE_WORD(COMMON_LOAD_WORD(p), COMMON_LOAD_WORD(p - 4), mask));
        }
        COMMON_STORE_WORD(row, COMMON_MERGE_WORD(COMMON_LOAD_WORD(row), last, mask));
    }
}

void COMMON_SHIFT_LEFT(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    for (int y = 0; y < canvas->height; y++) shift_row(pixel(canvas, 0, y), canvas->width, true, mask);
}

void COMMON_SHIFT_RIGHT(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    for (int y = 0; y < canvas->height; y++) shift_row(pixel(canvas, 0, y), canvas->width, false, mask);
}

// Vertical shifts carry the leaving row through the canvas by swapping neighbouring rows,
// which needs no row buffer: after swapping rows 0 and 1, 1 and 2, ..., h - 2 and h - 1,
// row y holds old row y + 1 and the last row old row 0.
void COMMON_SHIFT_UP(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    for (int y = 0; y + 1 < canvas->height; y++)
        swap_pixels(pixel(canvas, 0, y), pixel(canvas, 0, y + 1), (size_t)canvas->width, mask);
}

void COMMON_SHIFT_DOWN(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    for (int y = canvas->height - 1; y > 0; y--)
        swap_pixels(pixel(canvas, 0, y), pixel(canvas, 0, y - 1), (size_t)canvas->width, mask);
}

// A wrap-around shift by k in place and without a buffer, as three reversals: reversing the
// whole line and then its first k and its last n - k items turns [a | b] (b the last k) into
// [b | a]. A swap moves only the selected channels, so each reversal permutes them alone and
// leaves the others in place.
static void reverse_pixels(uint8_t* first, size_t n, uint32_t mask) {
    for (size_t i = 0; i < n / 2; i++) swap_pixels(first + i * 4, first + (n - 1 - i) * 4, 1, mask);
}

static void reverse_rows(Canvas* canvas, int first, int n, uint32_t mask) {
    for (int i = 0; i < n / 2; i++)
        swap_pixels(pixel(canvas, 0, first + i), pixel(canvas, 0, first + n - 1 - i), (size_t)canvas->width, mask);
}

void COMMON_SHIFT_HALF_WIDTH(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    const size_t w = (size_t)canvas->width, k = w / 2;
    if (!k) return;
    for (int y = 0; y < canvas->height; y++) {
        uint8_t* row = pixel(canvas, 0, y);
        reverse_pixels(row, w, mask);
        reverse_pixels(row, k, mask);
        reverse_pixels(row + k * 4, w - k, mask);
    }
}

void COMMON_SHIFT_HALF_HEIGHT(Canvas* canvas) {
    if (!has_pixels(canvas)) return;
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    const int h = canvas->height, k = h / 2;
    if (!k) return;
    reverse_rows(canvas, 0, h, mask);
    reverse_rows(canvas, 0, k, mask);
    reverse_rows(canvas, k, h - k, mask);
}
