// PCX reader. A 128-byte little-endian header, then run-length encoded scan lines (all
// planes of a line one after the other); 8-bit files end with a marker byte 12 and a
// 256-entry R G B palette.
#include "formats/pcx.h"

#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/pixel_rows.h"
#include "formats/reader.h"

static const int HEADER_SIZE = 128;
static const int PALETTE_SIZE = 768;
static const uint8_t PALETTE_MARKER = 12;

static inline int next_byte(uint8_t* value, FileInput* input) {
    if (input->position < input->length) {
        *value = input->buffer[input->position++];
        return 1;
    }
    return INPUT_READ_SLOW(value, 1, input) == 1;
}

// Decodes one scan line of length bytes. A byte with both top bits set is a count (its low
// six bits) for the byte after it; any other byte stands for itself. A run longer than the
// rest of the line is cut at the line's end (runs are not meant to cross lines). Once the
// file is exhausted every further byte repeats the last byte read (*last), which also ends
// the line when the file stops on a count of 0.
static void decode_line(uint8_t* line, size_t length, uint8_t* last, FileInput* input) {
    uint8_t c = *last;
    size_t n = 0;
    while (n < length) {
        if (!next_byte(&c, input)) break;
        if ((c & 0xC0) == 0xC0) {
            size_t count = c & 0x3F;
            if (!next_byte(&c, input)) break;
            if (count > length - n) count = length - n;
            memset(line + n, c, count);
            n += count;
        } else {
            line[n++] = c;
        }
    }
    if (n < length) memset(line + n, c, length - n);
    *last = c;
}

// How a decoded line becomes a row of R G B pixels.
struct LineFormat {
    const char* name;        // the branch's, the prefix of its messages
    const uint8_t* palette;  // 8-bit files: 256 R G B entries
    size_t plane;            // 24-bit files: bytes of one colour plane in the line
};

static void convert_line(const LineFormat* format, const uint8_t* line, uint8_t* out, size_t width) {
    if (format->palette) {
        for (size_t x = 0; x < width; x++, out += 3) memcpy(out, format->palette + line[x] * 3, 3);
        return;
    }
    const uint8_t* red = line;
    const uint8_t* green = line + format->plane;
    const uint8_t* blue = line + 2 * format->plane;
    for (size_t x = 0; x < width; x++, out += 3) {
        out[0] = red[x];
        out[1] = green[x];
        out[2] = blue[x];
    }
}

// Decodes the scan lines of length bytes down to the last kept row into the kept rows; the
// lines below are never read.
static int read_lines(FileInput* input, size_t length, const LineFormat* format, ImageData* image) {
    size_t w = (size_t)image->kept_width, h = (size_t)image->kept_height;
    uint8_t* line = (uint8_t*)ALLOC_MALLOC(length);
    if (!line) return COMMON_FAIL("%s: Out of memory error.\n", format->name);
    uint8_t last = 0;
    for (size_t y = 0; y < h; y++) {
        int exhausted = INPUT_EXHAUSTED(input);
        decode_line(line, length, &last, input);
        uint8_t* row = image->pixels + y * w * 3;
        convert_line(format, line, row, w);
        if (exhausted) {  // this and every later line are the last byte repeated
            PIXELS_REPEAT(row, w * 3, (h - y) * w * 3);
            break;
        }
    }
    free(line);
    return 1;
}

static int _PCX_LOAD_8(FileInput* input, size_t length, ImageData* image) {
    uint64_t start = INPUT_TELL(input);
    uint64_t size = INPUT_SIZE(input);
    uint8_t marker = 0;
    if (size >= (uint64_t)PALETTE_SIZE + 1) {
        INPUT_SEEK(size - PALETTE_SIZE - 1, input);
        INPUT_BYTE(&marker, input);
    }
    if (marker != PALETTE_MARKER) return COMMON_FAIL("_PCX_LOAD_8: Invalid palette header %d.\n", (int)marker);
    uint8_t palette[PALETTE_SIZE] = {0};
    INPUT_READ(palette, PALETTE_SIZE, input);
    INPUT_SEEK(start, input);
    size_t w = (size_t)image->width;
    if (length < w) return COMMON_FAIL("_PCX_LOAD_8: Line length %zu is shorter than the width %zu.\n", length, w);
    LineFormat format = {"_PCX_LOAD_8", palette, 0};
    return read_lines(input, length, &format, image);
}

static int _PCX_LOAD_24(FileInput* input, size_t length, ImageData* image) {
    size_t w = (size_t)image->width;
    size_t plane = length / 3;
    if (plane < w)
        return COMMON_FAIL("_PCX_LOAD_24: Line length %zu is shorter than three planes of the width %zu.\n", length, w);
    LineFormat format = {"_PCX_LOAD_24", nullptr, plane};
    return read_lines(input, length, &format, image);
}

static int decode_pcx(FileInput* input, const char* path, ImageCrop crop, ImageData* image) {
    uint8_t manufacturer = 0, encoding = 0, bits = 0, planes = 0;
    INPUT_BYTE(&manufacturer, input);
    INPUT_SKIP(1, input);
    INPUT_BYTE(&encoding, input);
    if (manufacturer != 10) return COMMON_FAIL("PCX_LOAD: File \"%s\" is not a PCX image.\n", path);
    if (encoding != 1) return COMMON_FAIL("PCX_LOAD: Encoding scheme %d is not supported.\n", (int)encoding);
    uint32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0, bytes_per_line = 0, unused = 0;
    INPUT_BYTE(&bits, input);
    INPUT_U16(&x_min, input);
    INPUT_U16(&y_min, input);
    INPUT_U16(&x_max, input);
    INPUT_U16(&y_max, input);
    int w = (int)x_max - (int)x_min + 1, h = (int)y_max - (int)y_min + 1;
    if (w <= 0 || h <= 0) return COMMON_FAIL("PCX_LOAD: Invalid image size %d x %d.\n", w, h);
    if (!READER_NEW_IMAGE("PCX_LOAD", image, w, h, 3, crop)) return 0;

    INPUT_SKIP(4 + 48 + 1, input);  // resolution, 16-colour palette, reserved
    INPUT_BYTE(&planes, input);
    INPUT_U16(&bytes_per_line, input);
    for (int i = 0; i < 3; i++) INPUT_U16(&unused, input);  // palette info, screen size
    INPUT_SEEK(HEADER_SIZE, input);                          // past the filler

    int total_bits = (int)planes * (int)bits;
    size_t length = (size_t)bytes_per_line * planes;
    switch (total_bits) {
    case 1: return COMMON_FAIL("PCX_LOAD: Monochrome image loading is not supported.\n");
    case 2: return COMMON_FAIL("PCX_LOAD: 2bit image loading is not supported.\n");
    case 4: return COMMON_FAIL("PCX_LOAD: 4bit image loading is not supported.\n");
    case 8: return _PCX_LOAD_8(input, length, image);
    case 24: return _PCX_LOAD_24(input, length, image);
    default: return COMMON_FAIL("PCX_LOAD: %d bits per pixel?\n", total_bits);
    }
}

int PCX_READ(const char* path, ImageCrop crop, ImageData* image) {
    return READER_READ_FILE(path, "PCX_LOAD", decode_pcx, crop, image);
}

int PCX_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_WHOLE(PCX_READ, path, width, height, channels, pixels);
}
