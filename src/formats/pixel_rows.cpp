// Row reading and channel-order swaps for the BMP and TGA readers. The swaps are most of the
// work of reading an uncompressed BMP or TGA file, and the 3-byte stride of BGR rows does not
// vectorise well with SSE2 alone: on x86-64 they use SSSE3 byte shuffles when the processor
// has them (checked at run time), with plain loops for the rest and for other processors.
#include "formats/pixel_rows.h"

#include <cstring>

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

// The end-of-file rule on a block of size bytes of which the file gave only got: each byte
// of a pixel keeps the value last read into it, as if read one by one into the same
// variables, so the rest of the block repeats the last pixel (or its bytes, when the file
// stopped inside a pixel). last holds the last pixel read, in file order, and is updated.
static void fill_after_end(uint8_t* block, size_t got, size_t size, int c, uint8_t* last) {
    if (got == size) {
        memcpy(last, block + size - c, c);
        return;
    }
    size_t whole = got / c;
    if (whole > 0) memcpy(last, block + (whole - 1) * c, c);
    memcpy(last, block + whole * c, got % c);
    memcpy(block + whole * c, last, c);
    PIXELS_REPEAT(block + whole * c, c, size - whole * c);
}

// Rows without padding: the whole image is read in one go straight into place (bottom-up
// rows upwards), then converted in place in one pass: no copy through a buffer. A file that
// ends early gets the end-of-file rule on its last row and the rest of the image, in file
// order, before the conversion.
static void read_whole(const PixelRows* rows, FileInput* input) {
    const int c = rows->channels;
    const size_t stride = rows->width * (size_t)c;
    uint8_t* first = PIXEL_ROWS_ROW(rows, 0);
    ptrdiff_t step = rows->top_first ? (ptrdiff_t)stride : -(ptrdiff_t)stride;
    size_t got = INPUT_READ_ROWS(first, step, stride, rows->height, input);
    size_t whole_rows = got / stride;
    if (whole_rows < rows->height) {
        uint8_t last[4] = {0, 0, 0, 0};  // the last pixel read, in file order
        if (whole_rows > 0) memcpy(last, PIXEL_ROWS_ROW(rows, whole_rows - 1) + stride - c, c);
        fill_after_end(PIXEL_ROWS_ROW(rows, whole_rows), got % stride, stride, c, last);
        PIXEL_ROWS_FILL_REST(rows, (whole_rows + 1) * rows->width, last);  // converted below with the rest
    }
    PIXELS_SWAP_RED_BLUE(rows->data, rows->data, rows->width * rows->height, c);
}

void PIXEL_ROWS_READ(const PixelRows* rows, size_t padding, FileInput* input) {
    if (padding == 0) {
        read_whole(rows, input);
        return;
    }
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
            fill_after_end(row, INPUT_READ(row, stride, input), stride, c, last);
            PIXELS_SWAP_RED_BLUE(row, row, rows->width, c);
        }
        INPUT_SKIP(padding, input);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>

// SSSE3 byte shuffles. Each gives how many pixels it converted; the plain loop does the rest.
// Sixteen B G R pixels are three registers; pixels 5 and 10 straddle two of them, so each
// output register is its own input register shuffled, with the one or two bytes from a
// neighbour shuffled in (a mask byte of -128 gives zero). All three are read before any is
// written, so a conversion in place is safe.
__attribute__((target("ssse3"))) static size_t bgr_shuffled(uint8_t* destination, const uint8_t* source,
                                                             size_t count) {
    const __m128i first = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -128);
    const __m128i first_from_second = _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                                    -128, -128, -128, -128, -128, 1);
    const __m128i second_from_first = _mm_setr_epi8(-128, 15, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                                    -128, -128, -128, -128, -128);
    const __m128i second = _mm_setr_epi8(0, -128, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -128, 15);
    const __m128i second_from_third = _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                                    -128, -128, -128, -128, 0, -128);
    const __m128i third_from_second = _mm_setr_epi8(14, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                                    -128, -128, -128, -128, -128);
    const __m128i third = _mm_setr_epi8(-128, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i* in = (const __m128i*)(source + 3 * i);
        __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2);
        __m128i* out = (__m128i*)(destination + 3 * i);
        _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(a, first), _mm_shuffle_epi8(b, first_from_second)));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, second_from_first),
                                                             _mm_shuffle_epi8(b, second)),
                                                _mm_shuffle_epi8(c, second_from_third)));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(b, third_from_second), _mm_shuffle_epi8(c, third)));
    }
    return i;
}

__attribute__((target("ssse3"))) static size_t bgra_shuffled(uint8_t* destination, const uint8_t* source,
                                                              size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i a = _mm_loadu_si128((const __m128i*)(source + 4 * i));
        __m128i b = _mm_loadu_si128((const __m128i*)(source + 4 * i + 16));
        _mm_storeu_si128((__m128i*)(destination + 4 * i), _mm_shuffle_epi8(a, order));
        _mm_storeu_si128((__m128i*)(destination + 4 * i + 16), _mm_shuffle_epi8(b, order));
    }
    return i;
}

static int has_ssse3() {
    static const int supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#else
static size_t bgr_shuffled(uint8_t*, const uint8_t*, size_t) { return 0; }
static size_t bgra_shuffled(uint8_t*, const uint8_t*, size_t) { return 0; }
static int has_ssse3() { return 0; }
#endif

void PIXELS_BGR_TO_RGB(uint8_t* destination, const uint8_t* source, size_t count) {
    size_t i = has_ssse3() ? bgr_shuffled(destination, source, count) : 0;
    for (; i < count; i++) {
        uint8_t b = source[3 * i], g = source[3 * i + 1], r = source[3 * i + 2];
        destination[3 * i] = r;
        destination[3 * i + 1] = g;
        destination[3 * i + 2] = b;
    }
}

void PIXELS_BGRA_TO_RGBA(uint8_t* destination, const uint8_t* source, size_t count) {
    size_t i = has_ssse3() ? bgra_shuffled(destination, source, count) : 0;
    for (; i < count; i++) {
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
