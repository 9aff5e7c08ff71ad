// Row reading and channel-order swaps for the BMP and TGA readers. The swap loops are plain
// so that the compiler vectorises them; on x86-64 they are also built for SSSE3 and AVX2
// (byte shuffles), picked at run time, because the 3-byte stride of BGR rows does not
// vectorise well with SSE2 alone and these conversions are most of the work of reading an
// uncompressed BMP or TGA file.
#include "formats/pixel_rows.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXEL_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define PIXEL_CLONES
#endif

uint8_t* PIXEL_ROWS_ROW(const PixelRows* rows, size_t file_row) {
    size_t y = rows->top_first ? file_row : rows->height - 1 - file_row;
    return rows->data + y * rows->width * (size_t)rows->channels;
}

void PIXEL_ROWS_FILL_REST(const PixelRows* rows, size_t n, const uint8_t* value) {
    size_t w = rows->width, c = (size_t)rows->channels;
    if (n >= w * rows->height) return;
    size_t r = n / w, x = n % w;
    uint8_t* row = PIXEL_ROWS_ROW(rows, r);
    memcpy(row + x * c, value, c);
    PIXELS_REPEAT(row + x * c, c, (w - x) * c);
    if (r + 1 < rows->height) {
        // File rows r + 1 ... height - 1 form one block: after row r going down, or before it going up.
        uint8_t* block = rows->top_first ? row + w * c : rows->data;
        memcpy(block, value, c);
        PIXELS_REPEAT(block, c, (rows->height - r - 1) * w * c);
    }
}

// Reads one row that the input buffer does not hold whole: the file may end inside it.
// last holds the last pixel read, in file order, and is updated.
static void read_row_slowly(uint8_t* row, size_t stride, int c, uint8_t* last, FileInput* input) {
    size_t got = INPUT_READ(row, stride, input);
    if (got == stride) {
        memcpy(last, row + stride - c, c);
    } else {
        // Each byte of a pixel keeps the value last read into it, as if read one by one into
        // the same variables.
        size_t whole = got / c;
        if (whole > 0) memcpy(last, row + (whole - 1) * c, c);
        memcpy(last, row + whole * c, got % c);
        for (size_t x = whole; x < stride / c; x++) memcpy(row + x * c, last, c);
    }
    PIXELS_SWAP_RED_BLUE(row, row, stride / c, c);
}

void PIXEL_ROWS_READ(const PixelRows* rows, size_t padding, FileInput* input) {
    const int c = rows->channels;
    const size_t stride = rows->width * (size_t)c;
    uint8_t last[4] = {0, 0, 0, 0};  // the last pixel read, in file order
    for (size_t r = 0; r < rows->height; r++) {
        uint8_t* row = PIXEL_ROWS_ROW(rows, r);
        if (INPUT_EXHAUSTED(input)) {
            uint8_t value[4] = {last[2], last[1], last[0], last[3]};
            PIXEL_ROWS_FILL_REST(rows, r * rows->width, value);
            return;
        }
        if (INPUT_FILL(stride, input) >= stride) {
            // The whole row is buffered: convert it in one pass on its way out.
            const uint8_t* in = input->buffer + input->position;
            memcpy(last, in + stride - c, c);
            PIXELS_SWAP_RED_BLUE(row, in, rows->width, c);
            input->position += stride;
        } else {
            read_row_slowly(row, stride, c, last, input);
        }
        if (padding) INPUT_SKIP(padding, input);
    }
}

PIXEL_CLONES
void PIXELS_BGR_TO_RGB(uint8_t* destination, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint8_t b = source[3 * i], g = source[3 * i + 1], r = source[3 * i + 2];
        destination[3 * i] = r;
        destination[3 * i + 1] = g;
        destination[3 * i + 2] = b;
    }
}

PIXEL_CLONES
void PIXELS_BGRA_TO_RGBA(uint8_t* destination, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint8_t b = source[4 * i], g = source[4 * i + 1], r = source[4 * i + 2], a = source[4 * i + 3];
        destination[4 * i] = r;
        destination[4 * i + 1] = g;
        destination[4 * i + 2] = b;
        destination[4 * i + 3] = a;
    }
}

void PIXELS_SWAP_RED_BLUE(uint8_t* destination, const uint8_t* source, size_t count, int channels) {
    if (channels == 3) PIXELS_BGR_TO_RGB(destination, source, count);
    else PIXELS_BGRA_TO_RGBA(destination, source, count);
}

void PIXELS_REPEAT(uint8_t* start, size_t unit, size_t total) {
    if (unit == 0 || total <= unit) return;
    size_t done = unit;
    while (done < total) {
        size_t n = done < total - done ? done : total - done;
        memcpy(start + done, start, n);
        done += n;
    }
}
