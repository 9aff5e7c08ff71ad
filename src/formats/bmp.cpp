// BMP reader. A 14-byte file header, then the bitmap header: the 12-byte OS/2 core header
// (16-bit sizes, 3-byte palette entries) or a Windows information header of 40 bytes or more
// (32-bit sizes, compression, colour count; from 52 bytes the colour masks inside it, from 56
// the alpha mask). Then colour masks (a 40-byte header with bit fields) or the palette (1, 4
// and 8 bits), and at the stored offset the rows: bottom row first (top row first when the
// height is negative), each padded to a multiple of 4 bytes. Fields are little-endian.
#include "formats/bmp.h"

#include <climits>
#include <cstring>

#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/pixel_rows.h"
#include "formats/reader.h"

static const char OPERATION[] = "BMP_LOAD";
static const uint32_t FILE_HEADER_SIZE = 14;
static const uint32_t CORE_HEADER_SIZE = 12;  // OS/2 1.x BITMAPCOREHEADER
static const uint32_t INFO_HEADER_SIZE = 40;  // BITMAPINFOHEADER
// Compression values read here: none, colour masks, colour masks with alpha.
enum { BI_RGB = 0, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// Palette indices of 1, 4 or 8 bits, first pixel in the top bits of a byte.
struct Palette {
    uint8_t colours[256 * 3];  // R G B; entries the file does not give are black
    int bits;
};

static void convert_indexed(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void* context) {
    const Palette* palette = (const Palette*)context;
    const unsigned bits = (unsigned)palette->bits, mask = (1u << bits) - 1;
    for (size_t x = first; x < first + count; x++, out += 3) {
        size_t bit = x * bits;
        unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
        memcpy(out, palette->colours + index * 3, 3);
    }
}

// One colour of a masked pixel: value = (pixel & mask) >> shift, scaled from 0 ... top to 0 ... 255.
struct MaskChannel {
    uint32_t mask, shift, top;
};
struct Masks {
    MaskChannel channel[4];  // R, G, B, A
    int channels;            // 4 when there is an alpha mask
    int bytes;               // 2 or 4 a pixel
};

static MaskChannel mask_channel(uint32_t mask) {
    MaskChannel m = {mask, 0, 0};
    if (mask == 0) return m;
    while (!((mask >> m.shift) & 1)) m.shift++;
    m.top = mask >> m.shift;
    return m;
}

static void convert_masked(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void* context) {
    const Masks* masks = (const Masks*)context;
    const int c = masks->channels, bytes = masks->bytes;
    const uint8_t* in = row + first * (size_t)bytes;
    for (size_t i = 0; i < count; i++, in += bytes, out += c) {
        uint32_t v = (uint32_t)in[0] | (uint32_t)in[1] << 8;
        if (bytes == 4) v |= (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
        for (int k = 0; k < c; k++) {
            const MaskChannel& m = masks->channel[k];
            uint64_t value = (v & m.mask) >> m.shift;
            out[k] = m.top ? (uint8_t)((value * 255 + m.top / 2) / m.top) : 0;
        }
    }
}

// B G R X: the fourth byte is not used.
static void convert_bgrx(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void*) {
    const uint8_t* in = row + first * 4;
    for (size_t i = 0; i < count; i++, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

static int decode_bmp(FileInput* input, const char* path, ImageCrop crop, ImageData* image) {
    uint8_t signature[2] = {0, 0};
    INPUT_READ(signature, 2, input);
    if (signature[0] != 'B' || signature[1] != 'M')
        return COMMON_FAIL("BMP_LOAD: File \"%s\" is not a BMP image.\n", path);
    uint32_t offset = 0, header_size = 0, raw_width = 0, raw_height = 0, bits = 0, compression = BI_RGB;
    uint32_t colours_used = 0;
    INPUT_SKIP(8, input);
    INPUT_U32(&offset, input);
    INPUT_U32(&header_size, input);
    const int core = header_size == CORE_HEADER_SIZE;
    if (core) {
        INPUT_U16(&raw_width, input);
        INPUT_U16(&raw_height, input);
    } else {
        INPUT_U32(&raw_width, input);
        INPUT_U32(&raw_height, input);
    }
    INPUT_SKIP(2, input);
    INPUT_U16(&bits, input);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return COMMON_FAIL("BMP_LOAD: Only 24bit images are supported. File \"%s\" has %d bits per pixel.\n", path,
                           (int)bits);
    if (!core) INPUT_U32(&compression, input);
    // Run-length data would be misread as plain rows; colour masks only describe 16 and 32 bits.
    int masked = compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS;
    if (compression != BI_RGB && !(masked && (bits == 16 || bits == 32)))
        return COMMON_FAIL("BMP_LOAD: Compressed images are not supported. File \"%s\" has compression %d.\n", path,
                           (int)compression);
    int w = core ? (int)raw_width : (int32_t)raw_width, h = core ? (int)raw_height : (int32_t)raw_height;
    int top_down = h < 0 && h != INT_MIN;
    if (top_down) h = -h;
    if (w <= 0 || h <= 0)
        return COMMON_FAIL("BMP_LOAD: Invalid image size %d x %d in file \"%s\".\n", w, core ? h : (int32_t)raw_height,
                           path);

    // Colour masks: after a 40-byte header (three, or four with alpha bit fields), inside a
    // longer one (R G B at 40, A at 52 from the header's start, when it is that long).
    Masks masks = {};
    Palette palette = {};
    masks.bytes = (int)bits / 8;
    uint32_t m[4] = {0, 0, 0, 0};
    if (!core) {
        INPUT_SKIP(12, input);  // image size, resolution
        INPUT_U32(&colours_used, input);
        if (masked) {
            uint32_t mask_count = header_size >= 56 || compression == BI_ALPHABITFIELDS ? 4 : 3;
            INPUT_SEEK(FILE_HEADER_SIZE + (header_size >= 52 ? INFO_HEADER_SIZE : header_size), input);
            for (uint32_t k = 0; k < mask_count; k++) INPUT_U32(&m[k], input);
        }
    }
    if (!masked && bits == 16) m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;  // 5-5-5
    for (int k = 0; k < 4; k++) masks.channel[k] = mask_channel(m[k]);
    masks.channels = m[3] ? 4 : 3;
    if (bits <= 8) {
        // 3-byte B G R entries after a core header, 4-byte B G R X after the others.
        uint32_t entries = 1u << bits, entry_size = core ? 3 : 4;
        if (colours_used > 0 && colours_used < entries) entries = colours_used;
        INPUT_SEEK(FILE_HEADER_SIZE + header_size, input);
        for (uint32_t i = 0; i < entries; i++) {
            uint8_t entry[4] = {0, 0, 0, 0};
            INPUT_READ(entry, entry_size, input);
            palette.colours[i * 3] = entry[2];
            palette.colours[i * 3 + 1] = entry[1];
            palette.colours[i * 3 + 2] = entry[0];
        }
        palette.bits = (int)bits;
    }

    int channels = bits == 16 || (bits == 32 && masked) ? masks.channels : 3;
    if (!READER_NEW_IMAGE(OPERATION, image, w, h, channels, crop)) return 0;
    PixelRows rows = {image->pixels, (size_t)w, (size_t)h, (size_t)image->kept_width, (size_t)image->kept_height,
                      channels, top_down, 0, bits, nullptr, nullptr};
    if (bits <= 8) {
        rows.convert = convert_indexed;
        rows.context = &palette;
    } else if (bits == 24) {
        PIXEL_ROWS_BGR(&rows, 3);
    } else if (bits == 32 && !masked) {
        rows.convert = convert_bgrx;
    } else {
        rows.convert = convert_masked;
        rows.context = &masks;
    }

    // The pixel data starts at the stored offset, or right after the fields when the offset
    // points inside them.
    uint32_t fields_end = core ? FILE_HEADER_SIZE + CORE_HEADER_SIZE : 30;
    INPUT_SEEK(offset > fields_end ? offset : fields_end, input);
    size_t stride = ((size_t)w * bits + 7) / 8;
    PIXEL_ROWS_READ(&rows, (4 - stride % 4) % 4, input);
    return 1;
}

int BMP_READ(const char* path, ImageCrop crop, ImageData* image) {
    return READER_READ_FILE(path, OPERATION, decode_bmp, crop, image);
}

int BMP_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_WHOLE(BMP_READ, path, width, height, channels, pixels);
}
