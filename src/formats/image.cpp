// Image import: reader choice, conversion to sheet-sized RGBA, paste, string helpers.
#include "formats/image.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/limits.h"
#include "canvas/report.h"
#include "canvas/shared.h"
#include "formats/bmp.h"
#include "formats/jpg.h"
#include "formats/pcx.h"
#include "formats/png.h"
#include "formats/tga.h"

// The smallest sheet size not below value; the largest for anything above it.
static int sheet_size_for(int value) {
    // The first match is the smallest fit only while SHEET_SIZES is listed in ascending order.
    for (int size : SHEET_SIZES)
        if (size >= value) return size;
    return LARGEST_SHEET;
}

// Exact match, unlike sheet_size_for: it tells COMMON_REFORMAT_IMAGE whether a buffer can stay as
// it is.
static int is_sheet_size(int value) {
    for (int size : SHEET_SIZES)
        if (size == value) return 1;
    return 0;
}

// count is in pixels, not bytes. Copying with memcpy means pixels needs no 4-byte alignment.
static void fill_background(uint8_t* pixels, size_t count) {
    uint32_t colour;
    memcpy(&colour, shared.background, 4);
    for (size_t i = 0; i < count; i++) memcpy(pixels + i * 4, &colour, 4);
}

unsigned int COMMON_COMPARE_NOCASE(const char* a, const char* b) {
    if (!a || !b) return 1;
    for (;; a++, b++) {
        // The casts matter because toupper is undefined for negative values other than EOF, which
        // a plain char above 127 can be. Texts of different length also end here, since the
        // terminator differs from any other character.
        if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return 1;
        if (*a == '\0') return 0;
    }
}

int COMMON_PATH_DIRECTORY(const char* path, char* directory) {
    if (!path || !directory) return 0;
    const char* slash = strrchr(path, '/');
    // The slash itself is counted: for "a/b.png" the length is 2 and the result is "a/".
    size_t length = slash ? (size_t)(slash - path + 1) : 0;
    // memmove rather than memcpy, so directory may be the same buffer as path.
    memmove(directory, path, length);
    directory[length] = '\0';
    return 1;
}

const char* COMMON_PATH_BASE_NAME(const char* path) {
    if (!path) return nullptr;
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int COMMON_READERS_FOR_PATH(const char* path) {
    if (!path) return READER_ALL;
    // The search covers the whole path, so a dot in a directory name counts too: "a.b/c" gives
    // "b/c", which matches nothing below and selects every reader.
    const char* dot = strrchr(path, '.');
    const char* extension = dot ? dot + 1 : path;
    if (!COMMON_COMPARE_NOCASE(extension, "png")) return READER_PNG;
    if (!COMMON_COMPARE_NOCASE(extension, "jpg") || !COMMON_COMPARE_NOCASE(extension, "jpeg")) return READER_JPEG;
    if (!COMMON_COMPARE_NOCASE(extension, "bmp")) return READER_BMP;
    if (!COMMON_COMPARE_NOCASE(extension, "pcx")) return READER_PCX;
    if (!COMMON_COMPARE_NOCASE(extension, "tga")) return READER_TGA;
    return READER_ALL;
}

int COMMON_LOAD_IMAGE_CROPPED(const char* path, ImageCrop crop, ImageData* image, int* readers) {
    if (!path || !image || !readers) return 0;
    static const struct { int bit; CroppedImageReader read; } ORDER[] = {
        {READER_PNG, PNG_READ}, {READER_JPEG, JPG_READ}, {READER_BMP, BMP_READ},
        {READER_PCX, PCX_READ}, {READER_TGA, TGA_READ},
    };
    int set = COMMON_READERS_FOR_PATH(path);
    for (const auto& reader : ORDER) {
        if (!(set & reader.bit)) continue;
        ImageData read = {0, 0, 0, 0, 0, nullptr};
        if (reader.read(path, crop, &read)) {
            *image = read;
            *readers = set;
            return 1;
        }
    }
    // A name that chose no reader has had all five say why they refused it, each in its own
    // terms; on screen one sentence says what the user can act on. A file the readers could
    // not open keeps their line, which says so.
    if (set == READER_ALL && access(path, R_OK) == 0) {
        const char* slash = strrchr(path, '/');
        COMMON_EXPLAIN_FAIL("\"%s\" is not a PNG, JPEG, BMP, PCX or TGA image Pavimo can read.",
                            slash ? slash + 1 : path);
    }
    return 0;
}

int COMMON_LOAD_IMAGE(const char* path, int* width, int* height, int* channels, uint8_t** pixels, int* readers) {
    if (!path || !width || !height || !channels || !pixels || !readers) return 0;
    ImageData image = {0, 0, 0, 0, 0, nullptr};
    if (!COMMON_LOAD_IMAGE_CROPPED(path, IMAGE_WHOLE, &image, readers)) return 0;
    *width = image.width;
    *height = image.height;
    *channels = image.channels;
    *pixels = image.pixels;
    return 1;
}

// Fills the destination with the background and copies the source's top-left corner into
// it, giving R G B sources an opaque alpha on the way.
static void paste_corner(uint8_t* destination, int destination_width, int destination_height, const uint8_t* source,
                         int source_width, int source_height, int channels) {
    int rows = destination_height < source_height ? destination_height : source_height;
    int columns = destination_width < source_width ? destination_width : source_width;
    // Each destination byte written once: the image's part, then the margin beside and below it.
    for (int y = 0; y < rows; y++) {
        uint8_t* out = destination + (size_t)y * destination_width * 4;
        const uint8_t* in = source + (size_t)y * source_width * channels;
        fill_background(out + (size_t)columns * 4, (size_t)(destination_width - columns));
        if (channels == 4) {
            memcpy(out, in, (size_t)columns * 4);
            continue;
        }
        for (int x = 0; x < columns; x++, out += 4, in += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    fill_background(destination + (size_t)rows * destination_width * 4,
                    (size_t)destination_width * (size_t)(destination_height - rows));
}

int COMMON_REFORMAT_IMAGE(int* width, int* height, int* channels, uint8_t** pixels) {
    if (!width || !height || !channels || !pixels) return 0;
    int w = *width, h = *height;
    uint8_t* data = *pixels;
    if (!data) return 0;
    if (w <= 0 || h <= 0) {
        free(data);
        *pixels = nullptr;
        return COMMON_FAIL("COMMON_REFORMAT_IMAGE: Invalid image size %d x %d.\n", w, h);
    }
    // The buffer already has the final form, so it stays in place without an allocation or copy.
    if (*channels == 4 && w == h && is_sheet_size(w)) return 1;

    // Only the part that lands on the sheet is converted, straight into it: a large image is
    // cropped while it is converted, so the import holds the reader's buffer and one sheet.
    int side = sheet_size_for(w);
    // The larger side decides, so the sheet is square: 3000 x 10 gives 2048 and 64, hence a 2048
    // sheet with 952 columns cropped and 2038 rows of margin.
    int side_h = sheet_size_for(h);
    if (side_h > side) side = side_h;
    uint8_t* sheet = (uint8_t*)ALLOC_MALLOC(ALLOC_PRODUCT((size_t)side, (size_t)side, 4));
    if (!sheet) {
        free(data);
        *pixels = nullptr;
        return COMMON_FAIL("COMMON_REFORMAT_IMAGE: Out of memory error.\n");
    }
    paste_corner(sheet, side, side, data, w, h, *channels == 4 ? 4 : 3);
    // The reader's buffer can go only after the paste has read it. From here the caller owns the
    // sheet, which has 4 bytes a pixel even where *channels still says 3.
    free(data);
    *pixels = sheet;
    *width = side;
    *height = side;
    return 1;
}

int COMMON_PASTE_IMAGE(uint8_t* destination, int destination_width, int destination_height,
                       const uint8_t* source, int source_width, int source_height) {
    // With no destination area there is nothing to draw, which still counts as success.
    if (!destination || destination_width <= 0 || destination_height <= 0) return 1;
    if (!source || source_width <= 0 || source_height <= 0) {
        fill_background(destination, (size_t)destination_width * (size_t)destination_height);
        return 1;
    }
    // The source is taken as RGBA, as COMMON_REFORMAT_IMAGE leaves it; no channel count is passed
    // in.
    paste_corner(destination, destination_width, destination_height, source, source_width, source_height, 4);
    return 1;
}
