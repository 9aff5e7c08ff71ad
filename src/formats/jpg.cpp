// JPEG reader: drives libjpeg's standard decompression sequence, with libjpeg writing the scan
// lines straight into one buffer.
//
// libjpeg reports through the error manager installed here: warnings and trace messages are
// dropped (a file libjpeg can still decode loads without a word), and a fatal error prints the
// reader's one line with the library's message and jumps back to decode_jpeg.
#include "formats/jpg.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/reader.h"

static const char OPERATION[] = "JPG_LOAD";
// What libjpeg may hold besides whole-image coefficient buffers: tables, the row buffers of
// one MCU row (at most 16384 pixels wide) and its pools, with room to spare.
static const size_t WORKING_MEMORY = 32u << 20;

namespace {
struct JpegError {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to this
    const char* path;
    jmp_buf jump;
};
}

static void jpeg_error_line(j_common_ptr cinfo) {
    JpegError* error = (JpegError*)cinfo->err;
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    COMMON_FAIL("%s: File \"%s\": %s.\n", OPERATION, error->path, message);
    longjmp(error->jump, 1);
}

static void jpeg_message_dropped(j_common_ptr, int) {}

// The most memory decoding this file legitimately takes: a multi-scan file keeps every
// component's coefficients for the whole image (one 128-byte block per 8 x 8 samples, rounded
// up to whole MCUs), a single-scan file only working memory. libjpeg refuses ("Backing store
// not supported") rather than go past it, so a small file declaring a large image cannot
// make it allocate more than an honest file of that size would.
static size_t memory_bound(const jpeg_decompress_struct* cinfo) {
    size_t bound = WORKING_MEMORY;
    for (int i = 0; i < cinfo->num_components; i++) {
        const jpeg_component_info* component = &cinfo->comp_info[i];
        size_t h_factor = (size_t)std::max(component->h_samp_factor, 1);
        size_t v_factor = (size_t)std::max(component->v_samp_factor, 1);
        size_t columns = ((size_t)component->width_in_blocks + h_factor - 1) / h_factor * h_factor;
        size_t rows = ((size_t)component->height_in_blocks + v_factor - 1) / v_factor * v_factor;
        bound += ALLOC_PRODUCT(columns, rows, sizeof(JBLOCK));
    }
    return std::min(bound, std::min(ALLOC_LIMIT(), (size_t)LONG_MAX));
}

// The libjpeg calls of a read, after the structures exist; a library failure jumps back to
// decode_jpeg after printing its line, a refusal of ours returns 0 after printing it.
static int read_jpeg(jpeg_decompress_struct* cinfo, FILE* file, ReaderImage* image) {
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    // Checked before jpeg_start_decompress, which allocates and reads the whole image.
    if (!READER_CHECK_SIZE(OPERATION, (int)cinfo->image_width, (int)cinfo->image_height)) return 0;
    cinfo->mem->max_memory_to_use = (long)memory_bound(cinfo);
    // Grey becomes R = G = B; a colour space libjpeg cannot turn into RGB makes
    // jpeg_start_decompress fail with the library's "Unsupported color conversion request".
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3)  // cannot happen with RGB output; kept so the rows stay in bounds
        return COMMON_FAIL("JPG_LOAD: %d output components are not supported.\n", cinfo->output_components);
    if (!READER_NEW_IMAGE(OPERATION, image, (int)cinfo->output_width, (int)cinfo->output_height, 3)) return 0;
    // With RGB output a scan line is exactly one row of the buffer, so libjpeg writes the rows
    // in place: a separate one-row sample array and a copy of each line would add a pass
    // over the whole image for nothing.
    size_t stride = (size_t)cinfo->output_width * 3;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = image->pixels + (size_t)cinfo->output_scanline * stride;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return 1;
}

static int decode_jpeg(FILE* file, const char* path, ReaderImage* image) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_error_line;
    error.manager.emit_message = jpeg_message_dropped;
    error.path = path;
    int ok = 0;
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        ok = read_jpeg(&cinfo, file, image);
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

int JPG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_STREAM(path, OPERATION, decode_jpeg, width, height, channels, pixels);
}
