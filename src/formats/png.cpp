// PNG reader and writer: thin drivers of libpng with its stdio input and output.
//
// libpng reports through handlers installed here: a warning is dropped (a file libpng can
// still read loads without a word, and a failure gets its own line), an error prints the
// reader's one line (the writer prints none: the safe write reports the failure) and jumps
// back to the setjmp of the function that created the structures. Everything that must
// survive the jump lives in memory reached through a pointer, and no object with a
// destructor lives between the setjmp and the libpng calls. libpng allocates through
// ALLOC_MALLOC, so its buffers are bounded and can be made to fail like any other.
//
// The reader decodes a row at a time in the file's own pixel layout and converts only the
// kept part (formats/image_crop.h) to 8-bit R G B or R G B A: a row that is dropped costs its
// decompression and nothing else, however wide the file and whatever its depth.
#include "formats/png.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include "canvas/alloc.h"
#include "canvas/limits.h"
#include "canvas/report.h"
#include "formats/reader.h"
#include "formats/safe_write.h"

static const char OPERATION[] = "PNG_LOAD";
// The most any chunk other than the image data may hold. libpng's own default; the
// ancillary chunks this reader keeps (PLTE, tRNS) are a few hundred bytes, and those it never
// uses are skipped unread, so a chunk claiming more is damage.
static const png_alloc_size_t CHUNK_LIMIT = 8000000;
// Ancillary chunks this reader has no use for: skipped without being stored or inflated, so
// that neither a text chunk's length nor a compressed profile can make libpng allocate.
static const png_byte IGNORED_CHUNKS[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                          'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0};

namespace {
// What the error handler needs to name the failure; a null operation prints nothing.
struct PngReport {
    const char* operation;
    const char* path;
    // The file's first 24 bytes (signature, IHDR length and type, width, height) as they are
    // read, so that a side past the readers' limit, which libpng refuses inside IHDR before
    // any size can be asked for, still gets the readers' common line.
    FILE* file;
    png_byte head[24];
    size_t head_bytes;
    int side_too_large;
};

// The reader's state that must outlive a jump back to the setjmp.
struct PngRead {
    png_structp png;
    png_infop info, end_info;
    png_bytep row;   // one row as the file holds it
    png_bytep kept;  // interlaced files: the kept rows as the file holds them, until the last pass
};

// The file's pixel layout and what the kept pixels become.
struct PngLayout {
    int colour, depth, channels;  // channels delivered: 3 or 4
    int has_trns;                 // grey or RGB: the tRNS colour turns transparent
    unsigned trns_gray, trns_red, trns_green, trns_blue;
    png_byte palette[256][4];     // palette files: R G B A of each index
};
}

static uint32_t be32(const png_byte* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

static void png_error_line(png_structp png, png_const_charp message) {
    PngReport* report = (PngReport*)png_get_error_ptr(png);
    if (report && report->operation) {
        if (report->side_too_large && report->head_bytes == sizeof report->head)
            READER_CHECK_SIZE(report->operation, (int)be32(report->head + 16), (int)be32(report->head + 20));
        else
            COMMON_FAIL("%s: File \"%s\": %s.\n", report->operation, report->path, message);
    }
    png_longjmp(png, 1);
}

static void png_warning_dropped(png_structp png, png_const_charp message) {
    PngReport* report = (PngReport*)png_get_error_ptr(png);
    if (report && strstr(message, "exceeds user limit")) report->side_too_large = 1;
}

static png_voidp png_allocate(png_structp, png_alloc_size_t size) { return ALLOC_MALLOC(size); }

static void png_release(png_structp, png_voidp block) { free(block); }

// libpng's stdio input, keeping a copy of the header on the way.
static void png_read_file(png_structp png, png_bytep data, size_t length) {
    PngReport* report = (PngReport*)png_get_io_ptr(png);
    if (fread(data, 1, length, report->file) != length) png_error(png, "Read Error");
    size_t copy = std::min(length, sizeof report->head - report->head_bytes);
    memcpy(report->head + report->head_bytes, data, copy);
    report->head_bytes += copy;
}

// How the file's samples become 8-bit R G B (A), with the channels the file's pixels need
// (3 or 4) in layout->channels.
static void describe_layout(png_structp png, png_infop info, PngLayout* layout) {
    png_uint_32 w = 0, h = 0;
    png_get_IHDR(png, info, &w, &h, &layout->depth, &layout->colour, nullptr, nullptr, nullptr);
    layout->has_trns = 0;
    png_bytep trns_alpha = nullptr;
    int trns_count = 0;
    png_color_16p trns_colour = nullptr;
    const int trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (trns) png_get_tRNS(png, info, &trns_alpha, &trns_count, &trns_colour);
    if (layout->colour == PNG_COLOR_TYPE_PALETTE) {
        // An index past the palette reads as opaque black, as libpng's own expansion has it.
        memset(layout->palette, 0, sizeof layout->palette);
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        for (int i = 0; i < 256; i++) {
            if (i < count && palette) {
                layout->palette[i][0] = palette[i].red;
                layout->palette[i][1] = palette[i].green;
                layout->palette[i][2] = palette[i].blue;
            }
            layout->palette[i][3] = trns && trns_alpha && i < trns_count ? trns_alpha[i] : 255;
        }
    } else if (trns && trns_colour &&
               (layout->colour == PNG_COLOR_TYPE_GRAY || layout->colour == PNG_COLOR_TYPE_RGB)) {
        // Compared at the file's depth, as libpng does after masking the stored value to it.
        const unsigned mask = layout->depth == 16 ? 0xFFFF : (1u << layout->depth) - 1;
        layout->has_trns = 1;
        layout->trns_gray = trns_colour->gray & mask;
        layout->trns_red = trns_colour->red & mask;
        layout->trns_green = trns_colour->green & mask;
        layout->trns_blue = trns_colour->blue & mask;
    }
    const int opaque = layout->colour == PNG_COLOR_TYPE_GRAY || layout->colour == PNG_COLOR_TYPE_RGB ||
                       layout->colour == PNG_COLOR_TYPE_PALETTE;
    layout->channels = opaque && !trns ? 3 : 4;
}

// Sample i of a row of samples `depth` bits wide, most significant bits first.
static inline unsigned sample_at(png_const_bytep row, size_t i, int depth) {
    switch (depth) {
    case 16: return (unsigned)row[2 * i] << 8 | row[2 * i + 1];
    case 8: return row[i];
    default: {
        const size_t per_byte = 8 / depth;
        const int shift = 8 - depth * (int)(i % per_byte + 1);
        return (row[i / per_byte] >> shift) & ((1u << depth) - 1);
    }
    }
}

// A sample scaled to 8 bits: low depths by repeating their bits, 16 bits by its high byte.
static inline png_byte eight_bits(unsigned value, int depth) {
    switch (depth) {
    case 16: return (png_byte)(value >> 8);
    case 4: return (png_byte)(value * 0x11);
    case 2: return (png_byte)(value * 0x55);
    case 1: return (png_byte)(value * 0xFF);
    default: return (png_byte)value;
    }
}

// Converts the first `count` pixels of a row in the file's layout into `out`.
static void convert_row(png_const_bytep in, int count, png_bytep out, const PngLayout* l) {
    const int d = l->depth;
    // The common files, 8-bit RGB without a transparent colour and 8-bit RGBA, are already
    // in the delivered layout.
    if (d == 8 && ((l->colour == PNG_COLOR_TYPE_RGB && l->channels == 3) || l->colour == PNG_COLOR_TYPE_RGB_ALPHA)) {
        memcpy(out, in, (size_t)count * l->channels);
        return;
    }
    if (d == 8 && l->colour == PNG_COLOR_TYPE_RGB && !l->has_trns) {  // RGB delivered as RGBA
        for (int x = 0; x < count; x++, in += 3, out += 4) {
            memcpy(out, in, 3);
            out[3] = 255;
        }
        return;
    }
    for (size_t x = 0; x < (size_t)count; x++, out += l->channels) {
        switch (l->colour) {
        case PNG_COLOR_TYPE_PALETTE:
            memcpy(out, l->palette[sample_at(in, x, d)], (size_t)l->channels);
            break;
        case PNG_COLOR_TYPE_GRAY: {
            const unsigned g = sample_at(in, x, d);
            out[0] = out[1] = out[2] = eight_bits(g, d);
            if (l->channels == 4) out[3] = l->has_trns && g == l->trns_gray ? 0 : 255;
            break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            out[0] = out[1] = out[2] = eight_bits(sample_at(in, 2 * x, d), d);
            out[3] = eight_bits(sample_at(in, 2 * x + 1, d), d);
            break;
        case PNG_COLOR_TYPE_RGB: {
            const unsigned r = sample_at(in, 3 * x, d), g = sample_at(in, 3 * x + 1, d), b = sample_at(in, 3 * x + 2, d);
            out[0] = eight_bits(r, d);
            out[1] = eight_bits(g, d);
            out[2] = eight_bits(b, d);
            if (l->channels == 4)
                out[3] = l->has_trns && r == l->trns_red && g == l->trns_green && b == l->trns_blue ? 0 : 255;
            break;
        }
        default:  // RGB with alpha
            for (int c = 0; c < 4; c++) out[c] = eight_bits(sample_at(in, 4 * x + (size_t)c, d), d);
            break;
        }
    }
}

// The libpng calls of a read; a failure jumps back to decode_png (after printing its line) or
// returns 0 after printing it.
static int read_png(PngRead* read, PngReport* report, ImageCrop crop, ImageData* image) {
    png_structp png = read->png;
    png_infop info = read->info;
    png_set_read_fn(png, report, png_read_file);
    png_set_user_limits(png, IMAGE_SIDE_LIMIT, IMAGE_SIDE_LIMIT);
    png_set_chunk_malloc_max(png, CHUNK_LIMIT);
#if defined(PNG_IGNORE_ADLER32)
    // Every chunk's CRC is checked; the zlib stream's own checksum over the same bytes adds
    // nothing but a pass over the whole image.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, IGNORED_CHUNKS, (int)(sizeof IGNORED_CHUNKS / 5));
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!READER_CHECK_SIZE(OPERATION, (int)w, (int)h)) return 0;
    PngLayout layout;
    describe_layout(png, info, &layout);
    if (crop.rgba) layout.channels = 4;
    const int n = layout.channels;
    // Rows come as the file holds them; only interlacing is undone by libpng (one row of the
    // whole image per call, each pass adding its pixels to what the row already holds).
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t samples = png_get_channels(png, info);
    const size_t bits = samples * (size_t)layout.depth;
    const size_t row_bytes = png_get_rowbytes(png, info);
    if (row_bytes != (bits * w + 7) / 8 || png_get_bit_depth(png, info) != layout.depth)
        return COMMON_FAIL("PNG_LOAD: Unsupported pixel layout in file \"%s\".\n", report->path);

    if (!READER_NEW_IMAGE(OPERATION, image, (int)w, (int)h, n, crop)) return 0;
    const int kept_w = image->kept_width, kept_h = image->kept_height;
    read->row = (png_bytep)ALLOC_MALLOC(row_bytes);
    if (!read->row) return COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
    const size_t out_stride = (size_t)kept_w * n;
    // A dropped row is decoded into no buffer at all: libpng then skips copying it out, which
    // for an interlaced image is most of the work of each pass.
    if (passes == 1) {
        for (png_uint_32 y = 0; y < h; y++) {
            const bool kept = y < (png_uint_32)kept_h;
            png_read_row(png, kept ? read->row : nullptr, nullptr);
            if (kept) convert_row(read->row, kept_w, image->pixels + y * out_stride, &layout);
        }
    } else {
        const size_t kept_bytes = (bits * (size_t)kept_w + 7) / 8;
        read->kept = (png_bytep)ALLOC_MALLOC(ALLOC_PRODUCT(kept_bytes, (size_t)kept_h));
        if (!read->kept) return COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
        memset(read->kept, 0, kept_bytes * kept_h);
        for (int pass = 0; pass < passes; pass++)
            for (png_uint_32 y = 0; y < h; y++) {
                if (y >= (png_uint_32)kept_h) {
                    png_read_row(png, nullptr, nullptr);
                    continue;
                }
                png_bytep stored = read->kept + y * kept_bytes;
                memcpy(read->row, stored, kept_bytes);
                png_read_row(png, read->row, nullptr);
                memcpy(stored, read->row, kept_bytes);
            }
        for (int y = 0; y < kept_h; y++)
            convert_row(read->kept + y * kept_bytes, kept_w, image->pixels + y * out_stride, &layout);
    }
    png_read_end(png, read->end_info);
    return 1;
}

static int decode_png(FILE* file, const char* path, ImageCrop crop, ImageData* image) {
    PngReport report = {OPERATION, path, file, {0}, 0, 0};
    PngRead read = {nullptr, nullptr, nullptr, nullptr, nullptr};
    read.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &report, png_error_line, png_warning_dropped, nullptr,
                                        png_allocate, png_release);
    if (read.png) read.info = png_create_info_struct(read.png);
    if (read.info) read.end_info = png_create_info_struct(read.png);
    int ok = 0;
    if (!read.end_info) ok = COMMON_FAIL("PNG_LOAD: Out of memory error.\n");
    else if (setjmp(png_jmpbuf(read.png)) == 0) ok = read_png(&read, &report, crop, image);
    if (read.png) png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr,
                                          read.end_info ? &read.end_info : nullptr);
    free(read.row);
    free(read.kept);
    return ok;
}

int PNG_READ(const char* path, ImageCrop crop, ImageData* image) {
    return READER_READ_STREAM(path, OPERATION, decode_png, crop, image);
}

int PNG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_WHOLE(PNG_READ, path, width, height, channels, pixels);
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
    PngReport silent = {nullptr, nullptr, nullptr, {0}, 0, 0};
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
