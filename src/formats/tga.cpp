// TGA reader. An 18-byte little-endian header, an optional image ID and colour map, then the
// pixels (B G R or B G R A), raw or as run-length packets that run across row ends; an
// optional 26-byte TGA 2.0 footer ends the file.
#include "formats/tga.h"

#include <cstring>

#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/pixel_rows.h"
#include "formats/reader.h"

static const char FOOTER_SIGNATURE[] = "TRUEVISION-XFILE";
static const int FOOTER_SIZE = 26;

// Reverses the pixel order of every row, for files stored right to left.
static void mirror_rows(const ReaderImage* image) {
    int c = image->channels;
    for (int y = 0; y < image->height; y++) {
        uint8_t* row = image->pixels + (size_t)y * image->width * c;
        for (int a = 0, b = image->width - 1; a < b; a++, b--) {
            uint8_t t[4];
            memcpy(t, row + (size_t)a * c, c);
            memcpy(row + (size_t)a * c, row + (size_t)b * c, c);
            memcpy(row + (size_t)b * c, t, c);
        }
    }
}

// Reads the rest of the header common to both branches (positioned after the image type),
// checks it, allocates the pixels and moves to the pixel data. name is the branch's, the
// prefix of its messages. 0 after printing the refusal.
static int read_header(FileInput* input, const char* name, int id_length, int map_type, ReaderImage* image,
                       PixelRows* rows, int* right_to_left) {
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
    if (alpha_bits != 0 && alpha_bits != 8)
        return COMMON_FAIL("%s: Alpha channel bits == 8 is the only supported size, not %d.\n", name, alpha_bits);
    // Only 24 and 32 bits give whole R G B (A) bytes; 15/16-bit and 8-bit pixels would not.
    if (depth != 24 && depth != 32) return COMMON_FAIL("%s: Pixel depth %d is not supported.\n", name, (int)depth);
    if (w == 0 || h == 0) return COMMON_FAIL("%s: Invalid image size %d x %d.\n", name, (int)w, (int)h);
    if (!READER_NEW_IMAGE(name, image, (int)w, (int)h, depth / 8)) return 0;
    *rows = {image->pixels, (size_t)w, (size_t)h, image->channels, (descriptor >> 5) & 1};
    *right_to_left = (descriptor >> 4) & 1;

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
static void read_packets(const PixelRows* rows, FileInput* input) {
    const int c = rows->channels;
    const size_t w = rows->width;
    const size_t total = w * rows->height;
    uint8_t pixel[4] = {0, 0, 0, 0};  // the last pixel read, in file order
    uint8_t header = 0;
    size_t n = 0, x = 0, file_row = 0;
    uint8_t* row = PIXEL_ROWS_ROW(rows, 0);
    while (n < total) {
        if (INPUT_EXHAUSTED(input)) {
            uint8_t value[4] = {pixel[2], pixel[1], pixel[0], pixel[3]};
            PIXEL_ROWS_FILL_REST(rows, n, value);
            return;
        }
        INPUT_BYTE(&header, input);
        size_t count = (size_t)(header & 0x7F) + 1;
        if (count > total - n) count = total - n;
        int repeated = header & 0x80;
        if (repeated) INPUT_READ(pixel, (size_t)c, input);
        uint8_t value[4] = {pixel[2], pixel[1], pixel[0], pixel[3]};
        while (count > 0) {
            size_t k = w - x < count ? w - x : count;
            uint8_t* out = row + x * c;
            if (repeated) {
                fill_run(out, value, k, c);
            } else {
                size_t buffered = (input->length - input->position) / c;
                if (buffered > 0) {
                    // Whole pixels already in the input buffer: convert them in one pass.
                    if (k > buffered) k = buffered;
                    const uint8_t* in = input->buffer + input->position;
                    PIXELS_SWAP_RED_BLUE(out, in, k, c);
                    memcpy(pixel, in + (k - 1) * c, c);
                    input->position += k * c;
                } else {
                    k = 1;
                    INPUT_READ(pixel, (size_t)c, input);
                    PIXELS_SWAP_RED_BLUE(out, pixel, 1, c);
                }
            }
            count -= k; n += k; x += k;
            if (x == w && n < total) { x = 0; row = PIXEL_ROWS_ROW(rows, ++file_row); }
        }
    }
}

static int decode_tga(FileInput* input, const char* path, ReaderImage* image) {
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
    int right_to_left = 0;
    if (!read_header(input, type == 2 ? "_TGA_LOAD_2" : "_TGA_LOAD_10", id_length, map_type, image, &rows,
                     &right_to_left))
        return 0;
    if (type == 2) PIXEL_ROWS_READ(&rows, 0, input);
    else read_packets(&rows, input);
    if (right_to_left) mirror_rows(image);
    return 1;
}

int TGA_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_FILE(path, "TGA_LOAD", decode_tga, width, height, channels, pixels);
}
