// PNG reader and writer: thin drivers of libpng with its stdio input and output.
//
// libpng reports through handlers installed here: a warning is dropped (a file libpng can
// still read loads without a word, and a failure gets its own line), an error prints the
// reader's one line (the writer prints none: the safe write reports the failure) and jumps
// back to the setjmp of the function that created the structures. Everything that must
// survive the jump lives in memory reached through a pointer, and no object with a
// destructor lives between the setjmp and the libpng calls. libpng allocates through
// ALLOC_MALLOC, so its buffers are bounded and can be made to fail like any other.
#include "formats/png.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <png.h>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/reader.h"
#include "formats/safe_write.h"

static const char OPERATION[] = "PNG_LOAD";

namespace {
// What the error handler needs to name the failure; a null operation prints nothing.
struct PngReport {
    const char* operation;
    const char* path;
};

// The reader's state that must outlive a jump back to the setjmp.
struct PngRead {
    png_structp png;
    png_infop info, end_info;
    png_bytep* rows;
};
}

static void png_error_line(png_structp png, png_const_charp message) {
    const PngReport* report = (const PngReport*)png_get_error_ptr(png);
    if (report && report->operation) COMMON_FAIL("%s: File \"%s\": %s.\n", report->operation, report->path, message);
    png_longjmp(png, 1);
}

static void png_warning_dropped(png_structp, png_const_charp) {}

static png_voidp png_allocate(png_structp, png_alloc_size_t size) { return ALLOC_MALLOC(size); }

static void png_release(png_structp, png_voidp block) { free(block); }

// Sets the transformations that turn any PNG into 8-bit R G B or R G B A; gives the channels.
static int request_rgb8(png_structp png, png_infop info) {
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    const int file_depth = depth;
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_expand(png);
        colour = PNG_COLOR_TYPE_RGB;
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        colour = colour == PNG_COLOR_TYPE_GRAY ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
        colour = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    // The file's own depth decides: expanding tRNS to alpha keeps 16-bit samples 16 bits
    // wide, so a 16-bit file with tRNS needs the strip as well, or libpng would deliver
    // 8 bytes a pixel into a buffer of 4.
    if (file_depth == 16) png_set_strip_16(png);
    // Adam7 files are read whole by png_read_image either way; asking for it keeps libpng 1.6
    // from warning on every interlaced file.
    png_set_interlace_handling(png);
    return colour == PNG_COLOR_TYPE_RGB ? 3 : 4;
}

// The libpng calls of a read; a failure jumps back to decode_png (after printing its line) or
// returns 0 after printing it.
static int read_png(PngRead* read, FILE* file, const char* path, ReaderImage* image) {
    png_structp png = read->png;
    png_infop info = read->info;
    png_init_io(png, file);
    // Sides up to libpng's own maximum pass its header check; the size cap below decides
    // with the readers' common message.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!READER_CHECK_SIZE(OPERATION, (int)w, (int)h)) return 0;
    int n = request_rgb8(png, info);
    png_read_update_info(png, info);
    // Whatever the file, each row libpng delivers must be exactly one row of our buffer.
    if (png_get_rowbytes(png, info) != (size_t)w * n || png_get_channels(png, info) != n ||
        png_get_bit_depth(png, info) != 8)
        return COMMON_FAIL("PNG_LOAD: Unsupported pixel layout in file \"%s\".\n", path);
    if (!READER_NEW_IMAGE(OPERATION, image, (int)w, (int)h, n)) return 0;
    read->rows = (png_bytep*)ALLOC_MALLOC(sizeof(png_bytep) * h);
    if (!read->rows) return COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
    for (png_uint_32 y = 0; y < h; y++) read->rows[y] = image->pixels + (size_t)y * w * n;
    png_read_image(png, read->rows);
    png_read_end(png, read->end_info);
    return 1;
}

static int decode_png(FILE* file, const char* path, ReaderImage* image) {
    PngReport report = {OPERATION, path};
    PngRead read = {nullptr, nullptr, nullptr, nullptr};
    read.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &report, png_error_line, png_warning_dropped, nullptr,
                                        png_allocate, png_release);
    if (read.png) read.info = png_create_info_struct(read.png);
    if (read.info) read.end_info = png_create_info_struct(read.png);
    int ok = 0;
    if (!read.end_info) ok = COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
    else if (setjmp(png_jmpbuf(read.png)) == 0) ok = read_png(&read, file, path, image);
    if (read.png) png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr,
                                          read.end_info ? &read.end_info : nullptr);
    free(read.rows);
    return ok;
}

int PNG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_STREAM(path, OPERATION, decode_png, width, height, channels, pixels);
}

namespace {
struct PngImage {
    int width, height;
    png_bytep* rows;  // one pointer per row into the caller's pixels
};
}

// The libpng calls of a write; a failure jumps back to write_png.
static void write_rows(png_structp png, png_infop info, FILE* file, const PngImage* image) {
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
}

// The libpng part of PNG_SAVE, writing into an open stream: 1 when everything was written.
// It prints nothing: SAFE_WRITE gives the one line of a failed save.
static int write_png(FILE* file, void* context) {
    PngReport silent = {nullptr, nullptr};
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &silent, png_error_line, png_warning_dropped,
                                                nullptr, png_allocate, png_release);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int ok = 0;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        write_rows(png, info, file, (const PngImage*)context);
        ok = 1;
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

int PNG_SAVE(const char* path, int width, int height, const uint8_t* pixels) {
    return PNG_SAVE_ROWS(path, width, height, pixels, width > 0 ? (size_t)width * 4 : 0);
}

int PNG_SAVE_ROWS(const char* path, int width, int height, const uint8_t* pixels, size_t row_bytes) {
    if (!path || width <= 0 || height <= 0 || !pixels || row_bytes < (size_t)width * 4) return 0;
    // The row table is made before the file is touched, so running out of memory here
    // leaves the old file alone without even a temporary.
    png_bytep* rows = (png_bytep*)ALLOC_MALLOC(ALLOC_PRODUCT(sizeof(png_bytep), (size_t)height));
    if (!rows) return COMMON_FAIL("PNG_SAVE: Out of memory error.\n");
    for (int y = 0; y < height; y++) rows[y] = (png_bytep)(pixels + (size_t)y * row_bytes);
    PngImage image = {width, height, rows};
    int result = SAFE_WRITE_FORMAT(path, "PNG_SAVE", "%s: Can't open file \"%s\"\n", write_png, &image);
    free(rows);
    return result;
}
