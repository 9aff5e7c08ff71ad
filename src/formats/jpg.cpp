// JPEG reader: drives libjpeg's standard decompression sequence and copies the scan lines
// into one buffer. libjpeg's errors come back through a longjmp from our error exit, after
// the library's own message went to stderr, as its standard output_message prints it, but
// through COMMON_FAIL, so that a window can show the same text.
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

namespace {
struct JpegError {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to this
    jmp_buf jump;
};
}

static void jpeg_error_exit(j_common_ptr cinfo) {
    JpegError* error = (JpegError*)cinfo->err;
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    COMMON_FAIL("%s\n", message);
    longjmp(error->jump, 1);
}

int JPG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels) {
    if (!path || !width || !height || !channels || !pixels) return 0;
    *pixels = nullptr;

    FILE* volatile file = fopen(path, "rb");
    if (!file) return COMMON_FAIL("JPG_LOAD: Can't open file \"%s\"\n", path);

    jpeg_decompress_struct cinfo;
    JpegError error;
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_error_exit;
    uint8_t* volatile data = nullptr;

    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        free(data);
        *pixels = nullptr;
        fclose(file);
        return 0;
    }

    jpeg_create_decompress(&cinfo);
    // A small multi-scan file can declare a huge image, for which libjpeg allocates whole-image
    // coefficient buffers with its own allocator. The same bound as every other buffer makes
    // it refuse such a file ("Backing store not supported") instead of taking memory the
    // system would only pretend to give.
    cinfo.mem->max_memory_to_use = (long)std::min<size_t>(ALLOC_LIMIT(), (size_t)LONG_MAX);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // Grey becomes R = G = B; a colour space libjpeg cannot turn into RGB makes
    // jpeg_start_decompress fail with the library's "Unsupported color conversion request".
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);

    JDIMENSION w = cinfo.output_width, h = cinfo.output_height;
    int components = cinfo.output_components;
    if (components != 3) {  // cannot happen with RGB output; kept so the copy below stays in bounds
        jpeg_destroy_decompress(&cinfo);
        fclose(file);
        return COMMON_FAIL("JPG_LOAD: %d output components are not supported.\n", components);
    }
    size_t stride = (size_t)w * 3;
    // libjpeg caps each side at 65500, so the product fits in 64 bits; it must fit in an int.
    if ((uint64_t)stride * h > (uint64_t)INT_MAX || !(data = (uint8_t*)ALLOC_MALLOC(stride * h))) {
        jpeg_destroy_decompress(&cinfo);
        fclose(file);
        return COMMON_FAIL("JPG_LOAD: Out of memory error.\n");
    }

    // With RGB output a scan line is exactly one row of the buffer, so libjpeg writes the rows
    // in place: a separate one-row sample array and a copy of each line would add a pass
    // over the whole image for nothing.
    while (cinfo.output_scanline < h) {
        JSAMPROW row = data + (size_t)cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(file);
    *width = (int)w;
    *height = (int)h;
    *channels = 3;
    *pixels = data;
    return 1;
}
