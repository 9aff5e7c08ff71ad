// COMMON_SCALE with its scratch buffer, and COMMON_RESIZE_DATA.
#include "ops/scale.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "ops/channels.h"

// Scratch pixels of COMMON_SCALE, shared by the Editor's and the Memory window's Scale
// commands. It grows to the largest canvas scaled so far, is never shrunk, and lives until
// the program ends.
static uint8_t* scale_buffer = nullptr;
static size_t scale_buffer_size = 0;

// Writes the scaled canvas into scale_buffer: block averages (sum / f^2 in integers, the
// same as the floating-point quotient truncated, since it is exact) in the top-left n x m
// pixels, the background elsewhere, in the selected channels (mask); every other channel
// keeps the canvas pixel's own byte. F is the factor known at compile time for the menus'
// 2, 4 and 8, or 0 for any other factor f.
template <int F>
static void reduce(const Canvas* canvas, int f, uint32_t mask, uint32_t background) {
    if (F) f = F;
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    const int n = w / f, m = h / f;
    const unsigned area = (unsigned)f * (unsigned)f;
    for (int j = 0; j < h; j++) {
        const uint8_t* row = canvas->data + (size_t)j * stride;
        uint8_t* out = scale_buffer + (size_t)j * stride;
        int i = 0;
        if (j < m) {
            const uint8_t* block_row = canvas->data + (size_t)j * f * stride;
            for (; i < n; i++) {
                unsigned sum[4] = {0, 0, 0, 0};
                for (int b = 0; b < f; b++) {
                    const uint8_t* p = block_row + (size_t)b * stride + (size_t)i * f * 4;
                    for (int a = 0; a < f; a++)
                        for (int c = 0; c < 4; c++) sum[c] += p[a * 4 + c];
                }
                uint8_t average[4];
                for (int c = 0; c < 4; c++) average[c] = (uint8_t)(sum[c] / area);
                const uint32_t own = COMMON_LOAD_WORD(row + (size_t)i * 4);
                COMMON_STORE_WORD(out + (size_t)i * 4, COMMON_MERGE_WORD(own, COMMON_LOAD_WORD(average), mask));
            }
        }
        for (; i < w; i++) {
            const uint32_t own = COMMON_LOAD_WORD(row + (size_t)i * 4);
            COMMON_STORE_WORD(out + (size_t)i * 4, COMMON_MERGE_WORD(own, background, mask));
        }
    }
}

int COMMON_SCALE(int factor, Canvas* canvas) {
    const int w = canvas->width, h = canvas->height;
    if (!canvas->data || w < 1 || h < 1) return 0;
    if (factor < 1) return COMMON_FAIL("COMMON_SCALE: Invalid factor %d.\n", factor);
    const size_t bytes = COMMON_DATA_BYTES(canvas);
    if (scale_buffer_size < bytes) {
        uint8_t* grown = (uint8_t*)ALLOC_REALLOC(scale_buffer, bytes);
        if (!grown) {
            // The next call starts again from nothing.
            free(scale_buffer);
            scale_buffer = nullptr;
            scale_buffer_size = 0;
            return COMMON_FAIL("COMMON_SCALE: Out of memory error.\n");
        }
        scale_buffer = grown;
        scale_buffer_size = bytes;
    }

    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    const uint32_t background = COMMON_LOAD_WORD(shared.background) & mask;
    switch (factor) {
        case 2: reduce<2>(canvas, 2, mask, background); break;
        case 4: reduce<4>(canvas, 4, mask, background); break;
        case 8: reduce<8>(canvas, 8, mask, background); break;
        default: reduce<0>(canvas, factor, mask, background); break;
    }
    memcpy(canvas->data, scale_buffer, bytes);
    return 1;
}

void COMMON_RESIZE_DATA(int width, int height, const uint8_t* colour, Canvas* canvas) {
    if (width < 1 || height < 1) {
        COMMON_FAIL("COMMON_RESIZE_DATA: Invalid size %d x %d.\n", width, height);
        return;
    }
    const size_t stride = ALLOC_PRODUCT((size_t)width, 4);
    uint8_t* fresh = (uint8_t*)ALLOC_MALLOC(ALLOC_PRODUCT(stride, (size_t)height));
    if (!fresh) {
        // The canvas keeps its old buffer and size, which still match each other.
        COMMON_FAIL("COMMON_RESIZE_DATA: Out of memory error.\n");
        return;
    }
    const uint32_t fill = COMMON_LOAD_WORD(colour);
    for (size_t i = 0; i < (size_t)width * height; i++) COMMON_STORE_WORD(fresh + i * 4, fill);
    if (canvas->data) {
        const int rows = std::min(canvas->height, height), columns = std::min(canvas->width, width);
        for (int y = 0; y < rows; y++)
            memcpy(fresh + (size_t)y * stride, canvas->data + (size_t)y * canvas->width * 4, (size_t)columns * 4);
        free(canvas->data);
    }
    canvas->data = fresh;
    canvas->width = width;
    canvas->height = height;
}
