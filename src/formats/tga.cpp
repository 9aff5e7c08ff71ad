// TGA reader. An 18-byte little-endian header, an optional image ID and colour map, then the
// pixels (B G R, B G R A, or 16-bit attribute-R-G-B 1-5-5-5), raw or as run-length packets
// that run across row ends; an optional 26-byte TGA 2.0 footer ends the file.
#include "formats/tga.h"

#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/pixel_rows.h"
#include "formats/reader.h"

static const char FOOTER_SIGNATURE[] = "TRUEVISION-XFILE";
static const int FOOTER_SIZE = 26;

// 15- and 16-bit pixels: little-endian 0 R R R R R G G | G G G B B B B B, five bits a colour
// (the top bit the attribute, read as alpha when the descriptor gives 1 alpha bit). context
// points to the channel count, 3 or 4.
static void convert_555(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void* context) {
    const int c = *(const int*)context;
    const uint8_t* in = row + first * 2;
    for (size_t i = 0; i < count; i++, in += 2, out += c) {
        unsigned v = (unsigned)in[0] | (unsigned)in[1] << 8;
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        out[0] = (uint8_t)(r << 3 | r >> 2);  // 5 bits to 8 by bit replication: 31 gives 255
        out[1] = (uint8_t)(g << 3 | g >> 2);
        out[2] = (uint8_t)(b << 3 | b >> 2);
        if (c == 4) out[3] = (v & 0x8000) ? 255 : 0;
    }
}

// Reads the rest of the header common to both branches (positioned after the image type),
// checks it, allocates the kept pixels and moves to the pixel data. name is the branch's, the
// prefix of its messages. 0 after printing the refusal.
static int read_header(FileInput* input, const char* name, int id_length, int map_type, ImageCrop crop,
                       ImageData* image, PixelRows* rows, int* channels_context) {
    uint32_t map_length = 0, w = 0, h = 0;
    uint8_t entry_bits = 0, depth = 0, descriptor = 0;
    INPUT_SKIP(2, input);
    INPUT_U16(&map_length, input);
    INPUT_BYTE(&entry_bits, input);
    INPUT_SKIP(4, input);
    INPUT_U16(&w, input);
    INPUT_U16(&h, input);
    INPUT_BYTE(&depth, input);
    INPUT_BYTE(&descriptor, input);

    int alpha_bits = (int)(descriptor & 0x0F);
    int sixteen = depth == 15 || depth == 16;
    if (alpha_bits != 0 && alpha_bits != 8 && !(alpha_bits == 1 && sixteen))
        return COMMON_FAIL("%s: Alpha channel bits == 8 is the only supported size, not %d.\n", name, alpha_bits);
    // Only these depths give whole pixels of known layout; 8-bit true colour is no TGA form.
    if (depth != 24 && depth != 32 && !sixteen)
        return COMMON_FAIL("%s: Pixel depth %d is not supported.\n", name, (int)depth);
    if (w == 0 || h == 0) return COMMON_FAIL("%s: Invalid image size %d x %d.\n", name, (int)w, (int)h);
    int channels = sixteen ? (alpha_bits == 1 ? 4 : 3) : depth / 8;
    if (!READER_NEW_IMAGE(name, image, (int)w, (int)h, channels, crop)) return 0;
    *rows = {image->pixels, (size_t)w, (size_t)h, (size_t)image->kept_width, (size_t)image->kept_height,
             channels, (descriptor >> 5) & 1, (descriptor >> 4) & 1, 0, nullptr, nullptr};
    if (sixteen) {
        *channels_context = channels;
        rows->bits = 16;
        rows->convert = convert_555;
        rows->context = channels_context;
    } else {
        PIXEL_ROWS_BGR(rows, channels);
    }

    INPUT_SKIP((uint64_t)id_length, input);
    if (map_type == 1) INPUT_SKIP((uint64_t)map_length * (((uint64_t)entry_bits + 7) / 8), input);
    return 1;
}

// Stores count copies of the pixel value (converted) from out. Runs are short (128 pixels at
// most) and many, so a plain loop beats PIXELS_REPEAT's doubling copies here.
static void fill_run(uint8_t* out, const uint8_t* value, size_t count, int c) {
    if (c == 3) {
        for (size_t i = 0; i < count; i++, out += 3) { out[0] = value[0]; out[1] = value[1]; out[2] = value[2]; }
        return;
    }
    uint32_t v;
    memcpy(&v, value, 4);
    for (size_t i = 0; i < count; i++, out += 4) memcpy(out, &v, 4);
}

// Decodes run-length packets: a header byte, then one pixel repeated (top bit set) or that
// many raw pixels, count = low seven bits + 1. A packet that passes the last pixel is cut.
// Packets run across row ends, so every row up to the last kept one is decoded: into its kept
// row when that holds the whole row, else into a row of scratch from which the kept part is
// stored. 0 after printing the refusal (no memory for that row).
static int read_packets(const PixelRows* rows, const char* name, FileInput* input) {
    const int c = rows->channels;
    const size_t unit = rows->bits / 8;
    const size_t w = rows->width;
    // Top-first files are done once the last kept row is; bottom-up ones end with it.
    const size_t rows_needed = rows->top_first ? rows->kept_height : rows->height;
    const size_t total = w * rows_needed;
    uint8_t* scratch = nullptr;
    if (rows->kept_width < w || rows->kept_height < rows->height) {
        scratch = (uint8_t*)ALLOC_MALLOC(w * (size_t)c);
        if (!scratch) return COMMON_FAIL("%s: Out of memory error.\n", name);
    }
    auto row_for = [&](size_t file_row) {
        uint8_t* kept = PIXEL_ROWS_KEPT(rows, file_row);
        return kept && rows->kept_width == w ? kept : scratch;
    };
    uint8_t pixel[4] = {0, 0, 0, 0};  // the last pixel read, in file order
    uint8_t header = 0;
    size_t n = 0, x = 0, file_row = 0;
    uint8_t* row = row_for(0);
    while (n < total) {
        if (INPUT_EXHAUSTED(input)) {
            uint8_t value[4];
            rows->convert(value, pixel, 0, 1, rows->context);
            fill_run(row + x * c, value, w - x, c);
            PIXEL_ROWS_STORE(rows, file_row, row);
            PIXEL_ROWS_FILL_FROM(rows, file_row + 1, value);
            free(scratch);
            return 1;
        }
        INPUT_BYTE(&header, input);
        size_t count = (size_t)(header & 0x7F) + 1;
        if (count > total - n) count = total - n;
        int repeated = header & 0x80;
        if (repeated) INPUT_READ(pixel, unit, input);
        uint8_t value[4];
        rows->convert(value, pixel, 0, 1, rows->context);
        while (count > 0) {
            size_t k = w - x < count ? w - x : count;
            uint8_t* out = row + x * c;
            if (repeated) {
                fill_run(out, value, k, c);
            } else {
                size_t buffered = (input->length - input->position) / unit;
                if (buffered > 0) {
                    // Whole pixels already in the input buffer: convert them in one pass.
                    if (k > buffered) k = buffered;
                    const uint8_t* in = input->buffer + input->position;
                    rows->convert(out, in, 0, k, rows->context);
                    memcpy(pixel, in + (k - 1) * unit, unit);
                    input->position += k * unit;
                } else {
                    k = 1;
                    INPUT_READ(pixel, unit, input);
                    rows->convert(out, pixel, 0, 1, rows->context);
                }
            }
            count -= k; n += k; x += k;
            if (x == w) {
                PIXEL_ROWS_STORE(rows, file_row, row);
                if (n < total) { x = 0; row = row_for(++file_row); }
            }
        }
    }
    free(scratch);
    return 1;
}

static int decode_tga(FileInput* input, const char* path, ImageCrop crop, ImageData* image) {
    int has_footer = 0;
    uint64_t size = INPUT_SIZE(input);
    if (size >= (uint64_t)FOOTER_SIZE) {
        uint8_t footer[FOOTER_SIZE];
        INPUT_SEEK(size - FOOTER_SIZE, input);
        if (INPUT_READ(footer, FOOTER_SIZE, input) == (size_t)FOOTER_SIZE)
            has_footer = memcmp(footer + 8, FOOTER_SIGNATURE, 16) == 0;
        INPUT_SEEK(0, input);
    }

    uint8_t id_length = 0, map_type = 0, type = 0;
    INPUT_BYTE(&id_length, input);
    INPUT_BYTE(&map_type, input);
    INPUT_BYTE(&type, input);
    if (!has_footer) {
        int plausible_map = map_type == 0 || map_type == 1;
        int plausible_type = type == 0 || type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        if (!plausible_map || !plausible_type) return COMMON_FAIL("TGA_LOAD: File \"%s\" is not a TGA image.\n", path);
    }
    if (type != 2 && type != 10) return COMMON_FAIL("TGA_LOAD: Only true color images are supported.\n");

    PixelRows rows;
    int channels = 0;  // the 16-bit conversion's context
    const char* name = type == 2 ? "_TGA_LOAD_2" : "_TGA_LOAD_10";
    if (!read_header(input, name, id_length, map_type, crop, image, &rows, &channels)) return 0;
    if (type == 2) {
        PIXEL_ROWS_READ(&rows, 0, input);
        return 1;
    }
    return read_packets(&rows, name, input);
}

int TGA_READ(const char* path, ImageCrop crop, ImageData* image) {
    return READER_READ_FILE(path, "TGA_LOAD", decode_tga, crop, image);
}

int TGA_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_WHOLE(TGA_READ, path, width, height, channels, pixels);
}
