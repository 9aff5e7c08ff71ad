// JPEG reader: drives libjpeg's standard decompression sequence a scan line at a time,
// keeping only the top-left part that is asked for (formats/image_crop.h).
//
// libjpeg reports through the error manager installed here: warnings and trace messages are
// dropped (a file libjpeg can still decode loads without a word), and a fatal error prints the
// reader's one line with the library's message and jumps back to decode_jpeg.
//
// What a file can cost is bounded before libjpeg works on it: a single-scan file is decoded
// through one iMCU row of buffers whatever its size, a multi-scan (progressive) file keeps the
// coefficients of the whole image and is refused when they would pass COEFFICIENT_BUDGET, and
// no file gets past its scan limit (JPG_SCAN_LIMIT).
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
// The most a multi-scan file may keep as coefficients (128 bytes per 8 x 8 block of each
// component). An 8000 x 6000 camera photo needs 275 MiB at 4:4:4 and 137 MiB at 4:2:0; this
// leaves 5 % above the first, and refuses what only a hostile header asks for (16384 x 16384
// needs 768 MiB at 4:2:0).
static const size_t COEFFICIENT_BUDGET = (size_t)288 << 20;
// Scans a file may hold. Encoders write about ten for a progressive image (twenty at most
// with scan optimisation); a file past this many repeats scans only to make the decoder walk
// the whole coefficient buffer again and again. Each scan walks all of it, so a large image
// gets fewer: at most SCAN_WORK bytes walked in all (100 scans of an 8000 x 6000 photo at
// 4:2:0, 0.8 s here), never fewer than MIN_SCANS.
static const int SCAN_LIMIT = 100, MIN_SCANS = 24;
static const double SCAN_WORK = 100.0 * (144u << 20);

namespace {
struct JpegError {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to this
    const char* path;
    int scan_limit;  // JPG_SCAN_LIMIT of the file being read
    jmp_buf jump;
};
}

int JPG_SCAN_LIMIT(size_t coefficient_bytes) {
    if (coefficient_bytes == 0) return SCAN_LIMIT;
    const double scans = SCAN_WORK / (double)coefficient_bytes;
    return scans >= SCAN_LIMIT ? SCAN_LIMIT : scans <= MIN_SCANS ? MIN_SCANS : (int)scans;
}

static void jpeg_error_line(j_common_ptr cinfo) {
    JpegError* error = (JpegError*)cinfo->err;
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    COMMON_FAIL("%s: File \"%s\": %s.\n", OPERATION, error->path, message);
    longjmp(error->jump, 1);
}

static void jpeg_message_dropped(j_common_ptr, int) {}

// Called by libjpeg before each step of its input loop: the scan count is checked there, so
// that the scan past the limit is refused as soon as its header is read.
static void jpeg_count_scans(j_common_ptr common) {
    j_decompress_ptr cinfo = (j_decompress_ptr)common;
    JpegError* error = (JpegError*)cinfo->err;
    if (cinfo->input_scan_number <= error->scan_limit) return;
    COMMON_FAIL("%s: File \"%s\": More than %d scans.\n", OPERATION, error->path, error->scan_limit);
    longjmp(error->jump, 1);
}

// The coefficients a multi-scan file keeps for the whole image: every component's blocks,
// rounded up to whole MCUs.
static size_t coefficient_bytes(const jpeg_decompress_struct* cinfo) {
    size_t bytes = 0;
    for (int i = 0; i < cinfo->num_components; i++) {
        const jpeg_component_info* component = &cinfo->comp_info[i];
        size_t h_factor = (size_t)std::max(component->h_samp_factor, 1);
        size_t v_factor = (size_t)std::max(component->v_samp_factor, 1);
        size_t columns = ((size_t)component->width_in_blocks + h_factor - 1) / h_factor * h_factor;
        size_t rows = ((size_t)component->height_in_blocks + v_factor - 1) / v_factor * v_factor;
        bytes += ALLOC_PRODUCT(columns, rows, sizeof(JBLOCK));
    }
    return bytes;
}

// CMYK samples (libjpeg's output for CMYK and YCCK files) to RGB: each colour is what its ink
// and the black leave of the light. CMYK JPEG files hold the inks inverted (255: no ink), as
// Adobe's programs write them; the other readers of such files take every one that way, with
// Adobe's marker or without it, and so does this one.
static void cmyk_to_rgb(const uint8_t* cmyk, int count, uint8_t* rgb) {
    for (int i = 0; i < count; i++, cmyk += 4, rgb += 3)
        for (int c = 0; c < 3; c++) rgb[c] = (uint8_t)((cmyk[c] * cmyk[3] + 127u) / 255u);
}

// The libjpeg calls of a read, after the structures exist; a library failure jumps back to
// decode_jpeg after printing its line, a refusal of ours returns 0 after printing it.
static int read_jpeg(jpeg_decompress_struct* cinfo, FILE* file, const char* path, ImageCrop crop, ImageData* image,
                     JSAMPROW* row) {
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    // Checked before jpeg_start_decompress, which allocates and, for a multi-scan file, reads
    // every scan.
    if (!READER_CHECK_SIZE(OPERATION, (int)cinfo->image_width, (int)cinfo->image_height)) return 0;
    // jpeg_read_header has computed the components' sizes in blocks.
    const size_t coefficients = jpeg_has_multiple_scans(cinfo) ? coefficient_bytes(cinfo) : 0;
    if (coefficients > COEFFICIENT_BUDGET)
        return COMMON_FAIL("%s: File \"%s\": A multi-scan image of %u x %u needs %zu MiB, more than %zu MiB.\n",
                           OPERATION, path, cinfo->image_width, cinfo->image_height,
                           (coefficients + (1u << 20) - 1) >> 20, COEFFICIENT_BUDGET >> 20);
    ((JpegError*)cinfo->err)->scan_limit = JPG_SCAN_LIMIT(coefficients);
    // libjpeg refuses ("Backing store not supported") rather than go past this.
    cinfo->mem->max_memory_to_use = (long)std::min(WORKING_MEMORY + coefficients, std::min(ALLOC_LIMIT(), (size_t)LONG_MAX));
    // Grey becomes R = G = B; CMYK and YCCK come out as CMYK, turned into RGB here; any other
    // colour space libjpeg cannot turn into RGB makes jpeg_start_decompress fail with the
    // library's "Unsupported color conversion request".
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(cinfo);
    const int components = cmyk ? 4 : 3;
    if (cinfo->output_components != components)  // kept so that the rows stay in bounds
        return COMMON_FAIL("JPG_LOAD: %d output components are not supported.\n", cinfo->output_components);
    const int width = (int)cinfo->output_width, height = (int)cinfo->output_height;
    if (!READER_NEW_IMAGE(OPERATION, image, width, height, 3, crop)) return 0;
    const int kept_w = image->kept_width, kept_h = image->kept_height;
    // Columns past the kept ones are not transformed (their entropy data must be read
    // anyway). libjpeg crops at whole iMCU columns and upsamples the crop's last column as an
    // image edge, so one iMCU column more is decoded: the kept ones then come out exactly as
    // in a whole decode.
    const int margin = cinfo->max_h_samp_factor * DCTSIZE;
    if (kept_w + margin < width) {
        JDIMENSION left = 0, columns = (JDIMENSION)(kept_w + margin);
        jpeg_crop_scanline(cinfo, &left, &columns);
    }
    const size_t stride = (size_t)kept_w * 3;
    if (cinfo->output_width == (JDIMENSION)kept_w && !cmyk) {
        // A scan line is exactly one kept row: libjpeg writes it in place.
        while (cinfo->output_scanline < (JDIMENSION)kept_h) {
            JSAMPROW line = image->pixels + (size_t)cinfo->output_scanline * stride;
            jpeg_read_scanlines(cinfo, &line, 1);
        }
    } else {
        *row = (JSAMPROW)ALLOC_MALLOC(ALLOC_PRODUCT((size_t)cinfo->output_width, (size_t)components));
        if (!*row) return COMMON_FAIL("JPG_LOAD: Out of memory error.\n");
        while (cinfo->output_scanline < (JDIMENSION)kept_h) {
            const size_t y = cinfo->output_scanline;
            jpeg_read_scanlines(cinfo, row, 1);
            if (cmyk) cmyk_to_rgb(*row, kept_w, image->pixels + y * stride);
            else memcpy(image->pixels + y * stride, *row, stride);
        }
    }
    // The rows below the kept ones: libjpeg stops there. A multi-scan file has been read
    // whole by jpeg_start_decompress; a single-scan file's remaining data could only change
    // rows that are dropped.
    if (cinfo->output_scanline < cinfo->output_height)
        jpeg_skip_scanlines(cinfo, cinfo->output_height - cinfo->output_scanline);
    jpeg_finish_decompress(cinfo);
    return 1;
}

static int decode_jpeg(FILE* file, const char* path, ImageCrop crop, ImageData* image) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    jpeg_progress_mgr progress;
    memset(&cinfo, 0, sizeof cinfo);
    memset(&progress, 0, sizeof progress);
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_error_line;
    error.manager.emit_message = jpeg_message_dropped;
    error.path = path;
    error.scan_limit = SCAN_LIMIT;  // until the header says how large the image is
    progress.progress_monitor = jpeg_count_scans;
    // Held through a pointer so that it keeps its value across the jump.
    JSAMPROW row = nullptr;
    JSAMPROW* volatile row_slot = &row;
    int ok = 0;
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        cinfo.progress = &progress;
        ok = read_jpeg(&cinfo, file, path, crop, image, row_slot);
    }
    jpeg_destroy_decompress(&cinfo);
    free(*row_slot);
    return ok;
}

int JPG_READ(const char* path, ImageCrop crop, ImageData* image) {
    return READER_READ_STREAM(path, OPERATION, decode_jpeg, crop, image);
}

int JPG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    return READER_LOAD_WHOLE(JPG_READ, path, width, height, channels, pixels);
}
