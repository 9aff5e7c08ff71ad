// BMP reader. Header fields are little-endian; rows are stored bottom row first (top row
// first when the height is negative), B G R, each padded to a multiple of 4 bytes.
#include "formats/bmp.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/pixel_rows.h"

// Offset of the first byte after the fields read (through the compression field).
static const uint32_t FIELDS_END = 30;

int BMP_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    if (!path || !width || !height || !channels || !pixels) return 0;
    *pixels = nullptr;
    *channels = 3;

    FileInput input;
    if (!INPUT_OPEN(path, &input)) return COMMON_FAIL("BMP_LOAD: Could not open file \"%s\" for reading.\n", path);

    uint8_t signature[2] = {0, 0};
    INPUT_READ(signature, 2, &input);
    if (signature[0] != 'B' || signature[1] != 'M') {
        INPUT_CLOSE(&input);
        return COMMON_FAIL("BMP_LOAD: File \"%s\" is not a BMP image.\n", path);
    }
    uint32_t offset = 0, raw_width = 0, raw_height = 0, bits = 0, compression = 0;
    INPUT_SKIP(8, &input);
    INPUT_U32(&offset, &input);
    INPUT_SKIP(4, &input);
    INPUT_U32(&raw_width, &input);
    INPUT_U32(&raw_height, &input);
    INPUT_SKIP(2, &input);
    INPUT_U16(&bits, &input);
    int w = (int32_t)raw_width, h = (int32_t)raw_height;
    *width = w;
    *height = h;
    if (bits != 24) {
        INPUT_CLOSE(&input);
        return COMMON_FAIL("BMP_LOAD: Only 24bit images are supported. File \"%s\" has %d bits per pixel.\n", path,
                           (int)bits);
    }
    // Run-length and bit-field data would be misread as plain rows.
    INPUT_U32(&compression, &input);
    if (compression != 0) {
        INPUT_CLOSE(&input);
        return COMMON_FAIL("BMP_LOAD: Compressed images are not supported. File \"%s\" has compression %d.\n", path,
                           (int)compression);
    }
    int top_down = h < 0 && h != INT_MIN;
    if (top_down) h = -h;
    if (w <= 0 || h <= 0) {
        INPUT_CLOSE(&input);
        return COMMON_FAIL("BMP_LOAD: Invalid image size %d x %d in file \"%s\".\n", (int32_t)raw_width,
                           (int32_t)raw_height, path);
    }
    if ((uint64_t)w * (uint64_t)h * 3 > (uint64_t)INT_MAX) {
        INPUT_CLOSE(&input);
        return COMMON_FAIL("BMP_LOAD: Image of %d x %d pixels is too large.\n", w, h);
    }
    *height = h;

    // The pixel data starts at the stored offset, or right after the fields when the offset
    // points inside them.
    INPUT_SEEK(offset > FIELDS_END ? offset : FIELDS_END, &input);

    size_t stride = (size_t)w * 3;
    uint8_t* data = (uint8_t*)ALLOC_MALLOC(stride * (size_t)h);
    if (!data) {
        INPUT_CLOSE(&input);
        return COMMON_FAIL("BMP_LOAD: Out of memory error.\n");
    }
    size_t padding = (4 - stride % 4) % 4;
    // Bytes of the last pixel read, for pixels past the end of the file.
    uint8_t last[3] = {0, 0, 0};
    for (int i = 0; i < h; i++) {
        uint8_t* row = data + (size_t)(top_down ? i : h - 1 - i) * stride;
        if (INPUT_EXHAUSTED(&input)) {
            // Nothing more to read: every remaining pixel is the last one read. The remaining
            // rows are one block of the buffer (at its start for bottom-up files).
            uint8_t* block = top_down ? row : data;
            size_t rows = (size_t)(h - i);
            block[0] = last[2]; block[1] = last[1]; block[2] = last[0];
            PIXELS_REPEAT(block, 3, rows * stride);
            break;
        }
        if (INPUT_FILL(stride, &input) >= stride) {
            // The whole row is buffered: convert it in one pass on its way out.
            const uint8_t* in = input.buffer + input.position;
            memcpy(last, in + stride - 3, 3);
            PIXELS_BGR_TO_RGB(row, in, (size_t)w);
            input.position += stride;
        } else {
            size_t got = INPUT_READ(row, stride, &input);
            if (got == stride) {
                memcpy(last, row + stride - 3, 3);
            } else {
                // The file ended inside this row: each byte of a pixel keeps the value last
                // read into it, as if read one by one into the same three variables.
                size_t whole = got / 3;
                if (whole > 0) memcpy(last, row + (whole - 1) * 3, 3);
                memcpy(last, row + whole * 3, got % 3);
                for (size_t x = whole; x < (size_t)w; x++) memcpy(row + x * 3, last, 3);
            }
            PIXELS_BGR_TO_RGB(row, row, (size_t)w);
        }
        INPUT_SKIP(padding, &input);
    }
    INPUT_CLOSE(&input);
    *pixels = data;
    return 1;
}
