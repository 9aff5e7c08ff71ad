// PNG reader and writer: thin drivers of libpng with its stdio input and output and its
// default warning handler. Its errors print the line libpng's own handler would,
// "libpng error: ...", through COMMON_FAIL, so that a window can show the same text.
//
// libpng reports fatal errors by longjmp to the jump buffer armed with setjmp. Everything
// that must survive the jump is volatile, and no object with a destructor lives between the
// setjmp and the libpng calls.
#include "formats/png.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <png.h>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/safe_write.h"

// libpng's error handler: the failure line, then back to the caller's setjmp.
static void report_error(png_structp png, png_const_charp message) {
    COMMON_FAIL("libpng error: %s\n", message);
    png_longjmp(png, 1);
}

int PNG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    if (!path || !width || !height || !channels || !pixels) return 0;

    FILE* volatile file = fopen(path, "rb");
    if (!file) return COMMON_FAIL("PNG_LOAD: Can't open file \"%s\"\n", path);

    png_structp volatile png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, report_error, nullptr);
    png_infop volatile info = png ? png_create_info_struct(png) : nullptr;
    png_infop volatile end_info = png ? png_create_info_struct(png) : nullptr;
    uint8_t* volatile data = nullptr;
    png_bytep* volatile rows = nullptr;
    if (!png || !info || !end_info) {
        png_structp p = png;
        png_infop i = info, e = end_info;
        if (p) png_destroy_read_struct(&p, i ? &i : nullptr, e ? &e : nullptr);
        fclose(file);
        return 0;
    }

    if (setjmp(png_jmpbuf(png))) {
        png_structp p = png;
        png_infop i = info, e = end_info;
        png_destroy_read_struct(&p, &i, &e);
        free(data);
        free(rows);
        fclose(file);
        return 0;
    }

    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    const int file_depth = depth;

    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_expand(png);
        colour = PNG_COLOR_TYPE_RGB;
        depth = 8;
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        colour = colour == PNG_COLOR_TYPE_GRAY ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
        if (depth < 8) depth = 8;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
        colour = PNG_COLOR_TYPE_RGB_ALPHA;
        depth = 8;
    }
    // The file's own depth decides: expanding tRNS to alpha keeps 16-bit samples 16 bits
    // wide, so a 16-bit file with tRNS needs the strip as well, or libpng would deliver
    // 8 bytes a pixel into a buffer of 4.
    if (file_depth == 16) {
        png_set_strip_16(png);
        depth = 8;
    }
    // Adam7 files are read whole by png_read_image either way; asking for it keeps libpng 1.6
    // from warning on every interlaced file.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    int n = colour == PNG_COLOR_TYPE_RGB ? 3 : 4;
    // libpng limits width and height to 2^31 - 1 each; the buffer must also fit in an int.
    if (w == 0 || h == 0 || (uint64_t)w * h * n > (uint64_t)INT_MAX) {
        COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
        png_longjmp(png, 1);
    }
    size_t stride = (size_t)w * n;
    // Whatever the file, each row libpng delivers must be exactly one row of our buffer.
    if (png_get_rowbytes(png, info) != stride || png_get_channels(png, info) != n ||
        png_get_bit_depth(png, info) != 8) {
        COMMON_FAIL("PNG_LOAD: Unsupported pixel layout in file \"%s\".\n", path);
        png_longjmp(png, 1);
    }
    data = (uint8_t*)ALLOC_MALLOC(stride * h);
    if (!data) {
        COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
        png_longjmp(png, 1);
    }
    rows = (png_bytep*)ALLOC_MALLOC(sizeof(png_bytep) * h);
    if (!rows) {
        COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
        png_longjmp(png, 1);
    }
    for (png_uint_32 y = 0; y < h; y++) rows[y] = data + y * stride;

    png_read_image(png, rows);
    png_read_end(png, end_info);
    {
        png_structp p = png;
        png_infop i = info, e = end_info;
        png_destroy_read_struct(&p, &i, &e);
    }
    free(rows);
    fclose(file);
    *width = (int)w;
    *height = (int)h;
    *channels = n;
    *pixels = data;
    return 1;
}

namespace {
struct PngImage {
    int width, height;
    png_bytep* rows;  // one pointer per row into the caller's pixels
};
}

// The libpng part of PNG_SAVE, writing into an open stream: 1 when everything was written.
// libpng's default handler has printed its message when it jumps back here.
static int write_png(FILE* file, void* context) {
    const PngImage* image = (const PngImage*)context;
    png_structp volatile png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, report_error, nullptr);
    if (!png) return 0;
    png_infop volatile info = png_create_info_struct(png);
    if (!info) {
        png_structp p = png;
        png_destroy_write_struct(&p, nullptr);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_structp p = png;
        png_infop i = info;
        png_destroy_write_struct(&p, &i);
        return 0;
    }

    png_init_io(png, file);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);
    png_set_compression_window_bits(png, 15);
    png_set_compression_method(png, 8);
    png_set_IHDR(png, info, (png_uint_32)image->width, (png_uint_32)image->height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, image->rows);
    png_write_end(png, info);

    png_structp p = png;
    png_infop i = info;
    png_destroy_write_struct(&p, &i);
    return 1;
}

int PNG_SAVE(const char* path, int width, int height, const uint8_t* pixels) {
    if (!path || width <= 0 || height <= 0 || !pixels) return 0;
    // The row table is made before the file is touched, so running out of memory here
    // leaves the old file alone without even a temporary.
    png_bytep* rows = (png_bytep*)ALLOC_MALLOC(ALLOC_PRODUCT(sizeof(png_bytep), (size_t)height));
    if (!rows) return COMMON_FAIL("PNG_SAVE: Out of memory error.\n");
    size_t stride = (size_t)width * 4;
    for (int y = 0; y < height; y++) rows[y] = (png_bytep)(pixels + (size_t)y * stride);
    PngImage image = {width, height, rows};
    int result = SAFE_WRITE_FORMAT(path, "PNG_SAVE", "%s: Can't open file \"%s\"\n", write_png, &image);
    free(rows);
    return result;
}
