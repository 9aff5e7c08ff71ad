// BMP reader. Header fields are little-endian; rows are stored bottom row first (top row
// first when the height is negative), B G R, each padded to a multiple of 4 bytes.
#include "formats/bmp.h"

#include <climits>

#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/pixel_rows.h"
#include "formats/reader.h"

static const char OPERATION[] = "BMP_LOAD";
// Offset of the first byte after the fields read (through the compression field).
static const uint32_t FIELDS_END = 30;

static int decode_bmp(FileInput* input, const char* path, ReaderImage* image) {
    uint8_t signature[2] = {0, 0};
    INPUT_READ(signature, 2, input);
    if (signature[0] != 'B' || signature[1] != 'M')
        return COMMON_FAIL("BMP_LOAD: File \"%s\" is not a BMP image.\n", path);
    uint32_t offset = 0, raw_width = 0, raw_height = 0, bits = 0, compression = 0;
    INPUT_SKIP(8, input);
    INPUT_U32(&offset, input);
    INPUT_SKIP(4, input);
    INPUT_U32(&raw_width, input);
    INPUT_U32(&raw_height, input);
    INPUT_SKIP(2, input);
    INPUT_U16(&bits, input);
    if (bits != 24)
        return COMMON_FAIL("BMP_LOAD: Only 24bit images are supported. File \"%s\" has %d bits per pixel.\n", path,
                           (int)bits);
    // Run-length and bit-field data would be misread as plain rows.
    INPUT_U32(&compression, input);
    if (compression != 0)
        return COMMON_FAIL("BMP_LOAD: Compressed images are not supported. File \"%s\" has compression %d.\n", path,
                           (int)compression);
    int w = (int32_t)raw_width, h = (int32_t)raw_height;
    int top_down = h < 0 && h != INT_MIN;
    if (top_down) h = -h;
    if (w <= 0 || h <= 0)
        return COMMON_FAIL("BMP_LOAD: Invalid image size %d x %d in file \"%s\".\n", (int32_t)raw_width,
                           (int32_t)raw_height, path);
    if (!READER_NEW_IMAGE(OPERATION, image, w, h, 3)) return 0;

    // The pixel data starts at the stored offset, or right after the fields when the offset
    // points inside them.
    INPUT_SEEK(offset > FIELDS_END ? offset : FIELDS_END, input);
    PixelRows rows = {image->pixels, (size_t)w, (size_t)h, 3, top_down};
    size_t stride = (size_t)w * 3;
    PIXEL_ROWS_READ(&rows, (4 - stride % 4) % 4, input);
    return 1;
}

int BMP_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_FILE(path, OPERATION, decode_bmp, width, height, channels, pixels);
}
