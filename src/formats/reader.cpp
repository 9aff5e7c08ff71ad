// The readers' common frame and size check.
#include "formats/reader.h"

#include <cstdlib>

#include "canvas/alloc.h"
#include "canvas/report.h"

// Carries a load from path to pixels: both load functions open the input, start from an image with
// null pixels, run the decoder, close the input and end in deliver. The decoder gets its buffer
// from READER_NEW_IMAGE, which repeats the size check, so a reader may also check early, before
// further work. The pixels pass to the caller only on success.
int READER_CHECK_SIZE(const char* operation, int width, int height) {
    if (width > IMAGE_SIDE_LIMIT || height > IMAGE_SIDE_LIMIT)
        return COMMON_FAIL("%s: Image too large (%d x %d).\n", operation, width, height);
    return 1;
}

int READER_NEW_IMAGE(const char* operation, ReaderImage* image, int width, int height, int channels) {
    if (!READER_CHECK_SIZE(operation, width, height)) return 0;
    image->width = width;
    image->height = height;
    image->channels = channels;
    // The factors go in as size_t, not int; 3 x 2 pixels of 4 channels ask for 24 bytes.
    image->pixels = (uint8_t*)ALLOC_MALLOC(ALLOC_PRODUCT((size_t)width, (size_t)height, (size_t)channels));
    if (!image->pixels) return COMMON_FAIL("%s: Out of memory error.\n", operation);
    return 1;
}

// The end of every load: hands the image over, or frees it after a failure.
static int deliver(int ok, ReaderImage* image, int* width, int* height, int* channels, uint8_t** pixels) {
    if (!ok) {
        // Still null when the decoder failed before allocating, which free accepts.
        free(image->pixels);
        return 0;
    }
    *width = image->width;
    *height = image->height;
    *channels = image->channels;
    *pixels = image->pixels;
    return 1;
}

int READER_LOAD_FILE(const char* path, const char* operation, InputDecoder decode, int* width, int* height,
                     int* channels, uint8_t** pixels) {
    if (!path || !width || !height || !channels || !pixels) return 0;
    *pixels = nullptr;
    FileInput input;
    if (!INPUT_OPEN(path, &input))
        return COMMON_FAIL("%s: Could not open file \"%s\" for reading.\n", operation, path);
    ReaderImage image = {0, 0, 0, nullptr};
    int ok = decode(&input, path, &image);
    // Runs after a failed decode too, so a decoder must not close its input.
    INPUT_CLOSE(&input);
    return deliver(ok, &image, width, height, channels, pixels);
}

int READER_LOAD_STREAM(const char* path, const char* operation, StreamDecoder decode, int* width, int* height,
                       int* channels, uint8_t** pixels) {
    if (!path || !width || !height || !channels || !pixels) return 0;
    *pixels = nullptr;
    FILE* file = fopen(path, "rb");
    if (!file) return COMMON_FAIL("%s: Can't open file \"%s\"\n", operation, path);
    ReaderImage image = {0, 0, 0, nullptr};
    int ok = decode(file, path, &image);
    // Reached after a libpng error as well: the jump lands in decode_png, which then returns
    // normally.
    fclose(file);
    return deliver(ok, &image, width, height, channels, pixels);
}
