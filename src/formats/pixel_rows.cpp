// Row reading and channel-order swaps for the BMP and TGA readers. The swaps are most of the
// work of reading an uncompressed BMP or TGA file, and the 3-byte stride of BGR rows does not
// vectorise well with SSE2 alone: on x86-64 they use SSSE3 byte shuffles when the processor
// has them (checked at run time), with plain loops for the rest and for other processors.
#include "formats/pixel_rows.h"

#include <cstring>

void PIXELS_CONVERT_BGR(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void*) {
    PIXELS_BGR_TO_RGB(out, row + first * 3, count);
}

void PIXELS_CONVERT_BGRA(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void*) {
    PIXELS_BGRA_TO_RGBA(out, row + first * 4, count);
}

void PIXELS_MIRROR(uint8_t* pixels, size_t count, int channels) {
    const size_t c = (size_t)channels;
    for (size_t a = 0, b = count; a + 1 < b; a++, b--) {
        uint8_t t[4];
        memcpy(t, pixels + a * c, c);
        memcpy(pixels + a * c, pixels + (b - 1) * c, c);
        memcpy(pixels + (b - 1) * c, t, c);
    }
}

void PIXEL_ROWS_BGR(PixelRows* rows, int channels) {
    rows->channels = channels;
    rows->bits = 8 * (size_t)channels;
    rows->convert = channels == 3 ? PIXELS_CONVERT_BGR : PIXELS_CONVERT_BGRA;
    rows->context = nullptr;
}

uint8_t* PIXEL_ROWS_KEPT(const PixelRows* rows, size_t file_row) {
    size_t y = rows->top_first ? file_row : rows->height - 1 - file_row;
    if (y >= rows->kept_height) return nullptr;
    return rows->data + y * rows->kept_width * (size_t)rows->channels;
}

void PIXEL_ROWS_STORE(const PixelRows* rows, size_t file_row, uint8_t* whole_row) {
    uint8_t* kept = PIXEL_ROWS_KEPT(rows, file_row);
    if (!kept) return;
    if (rows->right_to_left) PIXELS_MIRROR(whole_row, rows->width, rows->channels);
    if (kept != whole_row) memcpy(kept, whole_row, rows->kept_width * (size_t)rows->channels);
}

// The kept rows of file rows file_row ... height - 1, as one block: they follow each other in
// the image (after the row of file_row going down, before it going up). 0 rows when none is kept.
static uint8_t* kept_block_from(const PixelRows* rows, size_t file_row, size_t* count) {
    *count = 0;
    if (file_row >= rows->height) return nullptr;
    const size_t kept_stride = rows->kept_width * (size_t)rows->channels;
    if (rows->top_first) {
        if (file_row >= rows->kept_height) return nullptr;
        *count = rows->kept_height - file_row;
        return rows->data + file_row * kept_stride;
    }
    size_t above = rows->height - file_row;  // image rows 0 ... height - 1 - file_row
    *count = above < rows->kept_height ? above : rows->kept_height;
    return rows->data;
}

void PIXEL_ROWS_FILL_FROM(const PixelRows* rows, size_t file_row, const uint8_t* value) {
    size_t count;
    uint8_t* block = kept_block_from(rows, file_row, &count);
    if (count == 0) return;
    memcpy(block, value, (size_t)rows->channels);
    PIXELS_REPEAT(block, (size_t)rows->channels, count * rows->kept_width * (size_t)rows->channels);
}

// Copies the kept row of file row file_row into the kept rows of every later file row.
static void repeat_kept_row(const PixelRows* rows, size_t file_row) {
    const uint8_t* row = PIXEL_ROWS_KEPT(rows, file_row);
    size_t count;
    uint8_t* block = kept_block_from(rows, file_row + 1, &count);
    if (!row || count == 0) return;
    const size_t kept_stride = rows->kept_width * (size_t)rows->channels;
    memcpy(block, row, kept_stride);
    PIXELS_REPEAT(block, kept_stride, count * kept_stride);
}

// The end-of-file rule on a block of size bytes of which the file gave only got: each byte
// of a unit (a pixel's bytes) keeps the value last read into it, as if read one by one into
// the same variables, so the rest of the block repeats the last unit (or its bytes, when the
// file stopped inside one). last holds the last unit read, in file order, and is updated.
static void fill_after_end(uint8_t* block, size_t got, size_t size, size_t c, uint8_t* last) {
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

// The unit of the end-of-file rule: a pixel's bytes, or one byte for pixels of fewer bits.
static size_t raw_unit(const PixelRows* rows) { return rows->bits >= 8 ? rows->bits / 8 : 1; }
static size_t raw_stride(const PixelRows* rows) { return (rows->width * rows->bits + 7) / 8; }

// Reads file row file_row (its raw bytes, then padding) and stores its kept pixels. last holds
// the last unit read.
static void read_row(const PixelRows* rows, size_t file_row, size_t padding, uint8_t* last, FileInput* input) {
    const size_t unit = raw_unit(rows), raw = raw_stride(rows);
    uint8_t* kept = PIXEL_ROWS_KEPT(rows, file_row);
    const uint8_t* in;
    uint8_t short_row[1 << 16];  // a whole raw row: widths are at most 16384 pixels of 4 bytes
    if (INPUT_FILL(raw, input) >= raw) {
        // The whole row is buffered: convert it in one pass on its way out.
        in = input->buffer + input->position;
        memcpy(last, in + raw - unit, unit);
        input->position += raw;
    } else {
        fill_after_end(short_row, INPUT_READ(short_row, raw, input), raw, unit, last);
        in = short_row;
    }
    if (kept) {
        size_t kw = rows->kept_width;
        if (!rows->right_to_left) {
            rows->convert(kept, in, 0, kw, rows->context);
        } else {  // the kept columns are the file row's last, in reverse
            rows->convert(kept, in, rows->width - kw, kw, rows->context);
            PIXELS_MIRROR(kept, kw, rows->channels);
        }
    }
    INPUT_SKIP(padding, input);
}

// Whole rows of plain B G R (A) without padding, all held by the file: the rows are mapped
// and converted from the mapping straight into place, so the pixels cross memory once (a read
// would copy them into the image and the conversion pass over them again).
struct MappedRows {
    const PixelRows* rows;
    uint8_t* first;
    ptrdiff_t step;
    size_t total;
    const uint8_t* in;
};

static void convert_rows(void* context) {
    const MappedRows& m = *(const MappedRows*)context;
    const PixelRows* rows = m.rows;
    if (m.step > 0) {
        rows->convert(m.first, m.in, 0, m.total / (size_t)rows->channels, rows->context);
        return;
    }
    const size_t stride = rows->width * (size_t)rows->channels;
    uint8_t* out = m.first;
    for (size_t done = 0; done < m.total; done += stride, out += m.step)
        rows->convert(out, m.in + done, 0, rows->width, rows->context);
}

// 0 when the file cannot be mapped (nothing is stored then), or when it shrank while its
// mapping was converted (the rows are then read again, over what was stored).
static int convert_mapped(const PixelRows* rows, uint8_t* first, ptrdiff_t step, size_t total, FileInput* input) {
    const uint64_t offset = INPUT_TELL(input);
    InputMapping mapping;
    MappedRows m = {rows, first, step, total, INPUT_MAP(offset, total, input, &mapping)};
    if (!m.in) return 0;
    const int ok = INPUT_MAPPED_RUN(&mapping, convert_rows, &m);
    INPUT_UNMAP(&mapping);
    if (ok) INPUT_SEEK(offset + total, input);
    return ok;
}

// Whole rows of plain B G R (A) without padding: the kept rows, file rows from ... from + count
// - 1, are converted from a mapping of the file when it holds them all; otherwise (a file that
// ends early, or one that cannot be mapped) read in one go straight into place (bottom-up rows
// upwards), then converted in place in one pass. A file that ends early gets the end-of-file
// rule on its last row and the rest of the image, in file order, before the conversion.
static void read_whole(const PixelRows* rows, size_t from, size_t count, uint8_t* last, FileInput* input) {
    const int c = rows->channels;
    const size_t stride = rows->width * (size_t)c;
    uint8_t* first = PIXEL_ROWS_KEPT(rows, from);
    ptrdiff_t step = rows->top_first ? (ptrdiff_t)stride : -(ptrdiff_t)stride;
    if (convert_mapped(rows, first, step, stride * count, input)) return;
    size_t got = INPUT_READ_ROWS(first, step, stride, count, input);
    size_t whole_rows = got / stride;
    if (whole_rows < count) {
        if (whole_rows > 0) memcpy(last, PIXEL_ROWS_KEPT(rows, from + whole_rows - 1) + stride - c, c);
        fill_after_end(PIXEL_ROWS_KEPT(rows, from + whole_rows), got % stride, stride, (size_t)c, last);
        PIXEL_ROWS_FILL_FROM(rows, from + whole_rows + 1, last);  // converted below with the rest
    }
    PIXELS_SWAP_RED_BLUE(rows->data, rows->data, rows->kept_width * rows->kept_height, c);
}

void PIXEL_ROWS_READ(const PixelRows* rows, size_t padding, FileInput* input) {
    const size_t h = rows->height, kh = rows->kept_height;
    const size_t file_stride = raw_stride(rows) + padding;
    // The file rows that hold kept rows: [first, end).
    const size_t first = rows->top_first ? 0 : h - kh, end = rows->top_first ? kh : h;
    uint8_t last[4] = {0, 0, 0, 0};  // the last unit read, in file order
    size_t r = 0;
    if (first > 1) {
        // Dropped rows before the kept ones: skipped when the file holds them, all but the
        // last, which is read for the value that a read past the end would repeat.
        uint64_t skip = (uint64_t)(first - 1) * file_stride;
        if (INPUT_TELL(input) + skip <= INPUT_SIZE(input)) {
            INPUT_SKIP(skip, input);
            r = first - 1;
        }
    }
    for (; r < first; r++) {
        if (INPUT_EXHAUSTED(input)) break;  // nothing more to read: last stays as it is
        read_row(rows, r, padding, last, input);
    }
    r = first;
    const int plain = rows->bits == 8 * (size_t)rows->channels &&
                      (rows->convert == PIXELS_CONVERT_BGR || rows->convert == PIXELS_CONVERT_BGRA);
    if (plain && padding == 0 && !rows->right_to_left && rows->kept_width == rows->width) {
        read_whole(rows, first, end - first, last, input);
        return;
    }
    for (; r < end; r++) {
        int exhausted = INPUT_EXHAUSTED(input);
        read_row(rows, r, padding, last, input);
        if (exhausted) {  // this and every later row are the last unit repeated
            repeat_kept_row(rows, r);
            return;
        }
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
