// TGA reader. An 18-byte little-endian header, an optional image ID and colour map, then the
// pixels (B G R or B G R A), raw or as run-length packets that run across row ends; an
// optional 26-byte TGA 2.0 footer ends the file.
#include "formats/tga.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/pixel_rows.h"

static const char FOOTER_SIGNATURE[] = "TRUEVISION-XFILE";
static const int FOOTER_SIZE = 26;

namespace {
// Where the decoded pixel stream goes: pixel n is column n % width of file row n / width,
// and file rows run upwards from the bottom unless the descriptor says top first.
struct TgaImage {
    const char* name;  // the branch's name, the prefix of its messages
    uint8_t* data;
    int width, height, channels;
    int top_first, right_to_left;
};
}

static uint8_t* row_of(const TgaImage* image, int file_row) {
    int y = image->top_first ? file_row : image->height - 1 - file_row;
    return image->data + (size_t)y * image->width * image->channels;
}

static void swap_channels(uint8_t* destination, const uint8_t* source, size_t count, int channels) {
    if (channels == 3) PIXELS_BGR_TO_RGB(destination, source, count);
    else PIXELS_BGRA_TO_RGBA(destination, source, count);
}

// Stores the converted pixel value at stream positions n ... width * height - 1: the rest of
// the image once the file is exhausted (every later read would leave the pixel as it is).
static void fill_rest(const TgaImage* image, size_t n, const uint8_t* value) {
    size_t w = (size_t)image->width, c = (size_t)image->channels;
    size_t total = w * (size_t)image->height;
    if (n >= total) return;
    size_t r = n / w, x = n % w;
    uint8_t* row = row_of(image, (int)r);
    memcpy(row + x * c, value, c);
    PIXELS_REPEAT(row + x * c, c, (w - x) * c);
    if (r + 1 < (size_t)image->height) {
        // Rows r + 1 ... height - 1 form one block: after row r going down, or before it going up.
        uint8_t* block = image->top_first ? row + w * c : image->data;
        memcpy(block, value, c);
        PIXELS_REPEAT(block, c, ((size_t)image->height - r - 1) * w * c);
    }
}

// Reverses the pixel order of every row, for files stored right to left.
static void mirror_rows(const TgaImage* image) {
    int c = image->channels;
    for (int y = 0; y < image->height; y++) {
        uint8_t* row = image->data + (size_t)y * image->width * c;
        for (int a = 0, b = image->width - 1; a < b; a++, b--) {
            uint8_t t[4];
            memcpy(t, row + (size_t)a * c, c);
            memcpy(row + (size_t)a * c, row + (size_t)b * c, c);
            memcpy(row + (size_t)b * c, t, c);
        }
    }
}

// Reads the rest of the header common to both branches (positioned after the image type),
// checks it and allocates the pixels. 0 after printing the refusal.
static int read_header(FileInput* input, int id_length, int map_type, TgaImage* image, int* width, int* height,
                       int* channels) {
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
    *width = (int)w;
    *height = (int)h;
    *channels = (int)depth / 8;

    int alpha_bits = (int)(descriptor & 0x0F);
    if (alpha_bits != 0 && alpha_bits != 8)
        return COMMON_FAIL("%s: Alpha channel bits == 8 is the only supported size, not %d.\n", image->name, alpha_bits);
    // Only 24 and 32 bits give whole R G B (A) bytes; 15/16-bit and 8-bit pixels would not.
    if (depth != 24 && depth != 32)
        return COMMON_FAIL("%s: Pixel depth %d is not supported.\n", image->name, (int)depth);
    if (w == 0 || h == 0) return COMMON_FAIL("%s: Invalid image size %d x %d.\n", image->name, (int)w, (int)h);
    // Each side is at most 65535, so the product fits in 64 bits; it must fit in an int.
    if ((uint64_t)w * h * (depth / 8) > (uint64_t)INT_MAX)
        return COMMON_FAIL("%s: Image of %d x %d pixels is too large.\n", image->name, (int)w, (int)h);

    image->width = (int)w;
    image->height = (int)h;
    image->channels = (int)depth / 8;
    image->top_first = (descriptor >> 5) & 1;
    image->right_to_left = (descriptor >> 4) & 1;
    image->data = (uint8_t*)ALLOC_MALLOC((size_t)w * h * image->channels);
    if (!image->data) return COMMON_FAIL("%s: Out of memory error.\n", image->name);

    INPUT_SKIP((uint64_t)id_length, input);
    if (map_type == 1) INPUT_SKIP((uint64_t)map_length * (((uint64_t)entry_bits + 7) / 8), input);
    return 1;
}

static int finish(FileInput* input, TgaImage* image, uint8_t** pixels) {
    INPUT_CLOSE(input);
    if (image->right_to_left) mirror_rows(image);
    *pixels = image->data;
    return 1;
}

static int _TGA_LOAD_2(FileInput* input, int* width, int* height, int* channels, uint8_t** pixels, int id_length,
                       int map_type) {
    TgaImage image = {"_TGA_LOAD_2", nullptr, 0, 0, 0, 0, 0};
    if (!read_header(input, id_length, map_type, &image, width, height, channels)) {
        INPUT_CLOSE(input);
        return 0;
    }
    int c = image.channels;
    size_t stride = (size_t)image.width * c;
    uint8_t last[4] = {0, 0, 0, 0};  // the last pixel read, in file order
    for (int r = 0; r < image.height; r++) {
        uint8_t* row = row_of(&image, r);
        if (INPUT_EXHAUSTED(input)) {
            uint8_t value[4] = {last[2], last[1], last[0], last[3]};
            fill_rest(&image, (size_t)r * image.width, value);
            break;
        }
        if (INPUT_FILL(stride, input) >= stride) {
            // The whole row is buffered: convert it in one pass on its way out.
            const uint8_t* in = input->buffer + input->position;
            memcpy(last, in + stride - c, c);
            swap_channels(row, in, (size_t)image.width, c);
            input->position += stride;
            continue;
        }
        size_t got = INPUT_READ(row, stride, input);
        if (got == stride) {
            memcpy(last, row + stride - c, c);
        } else {
            // The file ended here: each byte of a pixel keeps the value last read into it.
            size_t whole = got / c;
            if (whole > 0) memcpy(last, row + (whole - 1) * c, c);
            memcpy(last, row + whole * c, got % c);
            for (size_t x = whole; x < (size_t)image.width; x++) memcpy(row + x * c, last, c);
        }
        swap_channels(row, row, (size_t)image.width, c);
    }
    return finish(input, &image, pixels);
}

static int _TGA_LOAD_10(FileInput* input, int* width, int* height, int* channels, uint8_t** pixels, int id_length,
                        int map_type) {
    TgaImage image = {"_TGA_LOAD_10", nullptr, 0, 0, 0, 0, 0};
    if (!read_header(input, id_length, map_type, &image, width, height, channels)) {
        INPUT_CLOSE(input);
        return 0;
    }
    const int c = image.channels;
    const size_t w = (size_t)image.width;
    const size_t total = w * (size_t)image.height;
    uint8_t pixel[4] = {0, 0, 0, 0};  // the last pixel read, in file order
    uint8_t header = 0;
    size_t n = 0, x = 0;
    int file_row = 0;
    uint8_t* row = row_of(&image, 0);
    while (n < total) {
        if (INPUT_EXHAUSTED(input)) {
            uint8_t value[4] = {pixel[2], pixel[1], pixel[0], pixel[3]};
            fill_rest(&image, n, value);
            break;
        }
        INPUT_BYTE(&header, input);
        size_t count = (size_t)(header & 0x7F) + 1;
        if (count > total - n) count = total - n;  // a packet that passes the last pixel is cut
        if (header & 0x80) {
            INPUT_READ(pixel, (size_t)c, input);
            uint8_t value[4] = {pixel[2], pixel[1], pixel[0], pixel[3]};
            while (count > 0) {
                size_t k = w - x < count ? w - x : count;
                uint8_t* out = row + x * c;
                if (c == 3) {
                    for (size_t i = 0; i < k; i++, out += 3) { out[0] = value[0]; out[1] = value[1]; out[2] = value[2]; }
                } else {
                    uint32_t v;
                    memcpy(&v, value, 4);
                    for (size_t i = 0; i < k; i++, out += 4) memcpy(out, &v, 4);
                }
                count -= k; n += k; x += k;
                if (x == w && n < total) { x = 0; row = row_of(&image, ++file_row); }
            }
        } else {
            while (count > 0) {
                size_t k = w - x < count ? w - x : count;
                uint8_t* out = row + x * c;
                size_t buffered = (input->length - input->position) / c;
                if (buffered > 0) {
                    // Whole pixels already in the input buffer: convert them in one pass.
                    if (k > buffered) k = buffered;
                    const uint8_t* in = input->buffer + input->position;
                    swap_channels(out, in, k, c);
                    memcpy(pixel, in + (k - 1) * c, c);
                    input->position += k * c;
                } else {
                    k = 1;
                    INPUT_READ(pixel, (size_t)c, input);
                    swap_channels(out, pixel, 1, c);
                }
                count -= k; n += k; x += k;
                if (x == w && n < total) { x = 0; row = row_of(&image, ++file_row); }
            }
        }
    }
    return finish(input, &image, pixels);
}

int TGA_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    if (!path || !width || !height || !channels || !pixels) return 0;
    *pixels = nullptr;

    FileInput input;
    if (!INPUT_OPEN(path, &input)) return COMMON_FAIL("TGA_LOAD: Could not open file \"%s\" for reading.\n", path);

    int has_footer = 0;
    uint64_t size = INPUT_SIZE(&input);
    if (size >= (uint64_t)FOOTER_SIZE) {
        uint8_t footer[FOOTER_SIZE];
        INPUT_SEEK(size - FOOTER_SIZE, &input);
        if (INPUT_READ(footer, FOOTER_SIZE, &input) == (size_t)FOOTER_SIZE)
            has_footer = memcmp(footer + 8, FOOTER_SIGNATURE, 16) == 0;
        INPUT_SEEK(0, &input);
    }

    uint8_t id_length = 0, map_type = 0, type = 0;
    INPUT_BYTE(&id_length, &input);
    INPUT_BYTE(&map_type, &input);
    INPUT_BYTE(&type, &input);
    if (!has_footer) {
        int plausible_map = map_type == 0 || map_type == 1;
        int plausible_type = type == 0 || type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        if (!plausible_map || !plausible_type) {
            INPUT_CLOSE(&input);
            return COMMON_FAIL("TGA_LOAD: File \"%s\" is not a TGA image.\n", path);
        }
    }
    if (type == 2) return _TGA_LOAD_2(&input, width, height, channels, pixels, id_length, map_type);
    if (type == 10) return _TGA_LOAD_10(&input, width, height, channels, pixels, id_length, map_type);
    INPUT_CLOSE(&input);
    return COMMON_FAIL("TGA_LOAD: Only true color images are supported.\n");
}
