// What the readers share: the size check, the kept image's allocation, and the frames that
// open a file, run a format's decoder and deliver or free what it read.
#include "formats/reader.h"

#include <cstdlib>

#include "canvas/alloc.h"
#include "canvas/report.h"

int READER_CHECK_SIZE(const char* operation, int width, int height) {
    // Each side is tested on its own and may equal the limit; the product of the two is not looked
    // at here.
    if (width > IMAGE_SIDE_LIMIT || height > IMAGE_SIDE_LIMIT)
        return COMMON_FAIL("%s: Image too large (%d x %d).\n", operation, width, height);
    return 1;
}

// The kept size is the smaller of image and crop on each side: a 100 x 50 image under a 64 x 64
// crop keeps 64 x 50, which at 3 channels needs 9600 bytes.
int READER_NEW_IMAGE(const char* operation, ImageData* image, int width, int height, int channels, ImageCrop crop) {
    // Refusing first means a size declared by a damaged header never reaches the allocation.
    if (!READER_CHECK_SIZE(operation, width, height)) return 0;
    image->width = width;
    image->height = height;
    image->kept_width = width < crop.width ? width : crop.width;
    image->kept_height = height < crop.height ? height : crop.height;
    image->channels = channels;
    image->pixels = (uint8_t*)ALLOC_MALLOC(
        ALLOC_PRODUCT((size_t)image->kept_width, (size_t)image->kept_height, (size_t)channels));
    if (!image->pixels) return COMMON_FAIL("%s: Out of memory error.\n", operation);
    return 1;
}

// The end of every read: hands the decoded image over, or frees it after a failure.
static int deliver(int ok, ImageData* decoded, ImageData* image) {
    if (!ok) {
        // The pointer is still null when the decoder failed before allocating, and free accepts
        // that.
        free(decoded->pixels);
        return 0;
    }
    *image = *decoded;
    return 1;
}

static bool arguments_fit(const char* path, ImageCrop crop, ImageData* image) {
    return path && image && crop.width >= 1 && crop.height >= 1;
}

int READER_READ_FILE(const char* path, const char* operation, InputDecoder decode, ImageCrop crop,
                     ImageData* image) {
    if (!arguments_fit(path, crop, image)) return 0;
    // Cleared before the open, so a caller sees null pixels after an open or decode failure.
    image->pixels = nullptr;
    FileInput input;
    int not_regular = 0;
    if (!INPUT_OPEN(path, &input, &not_regular))
        return COMMON_FAIL("%s: Could not open file \"%s\" for reading%s\n", operation, path,
                           not_regular ? ": not a regular file." : ".");
    // Decoding goes into a local, so a half-read image never reaches the caller's struct.
    ImageData decoded = {0, 0, 0, 0, 0, nullptr};
    const int ok = decode(&input, path, crop, &decoded);
    // Closed on success and failure alike, so the decoder must leave the input open.
    INPUT_CLOSE(&input);
    return deliver(ok, &decoded, image);
}

int READER_READ_STREAM(const char* path, const char* operation, StreamDecoder decode, ImageCrop crop,
                       ImageData* image) {
    if (!arguments_fit(path, crop, image)) return 0;
    int not_regular = 0;
    FILE* file = INPUT_OPEN_REGULAR(path, &not_regular);
    if (!file)
        return COMMON_FAIL("%s: Can't open file \"%s\"%s\n", operation, path, not_regular ? ": not a regular file." : "");
    ImageData decoded = {0, 0, 0, 0, 0, nullptr};
    const int ok = decode(file, path, crop, &decoded);
    // The decoder must not close the stream itself, or this would close it twice.
    fclose(file);
    return deliver(ok, &decoded, image);
}

int READER_LOAD_WHOLE(CroppedImageReader read, const char* path, int* width, int* height, int* channels,
                      uint8_t** pixels) {
    if (!path || !width || !height || !channels || !pixels) return 0;
    *pixels = nullptr;
    ImageData image;
    // The struct starts uninitialised and is read only after success.
    if (!read(path, IMAGE_WHOLE, &image)) return 0;
    *width = image.width;
    *height = image.height;
    *channels = image.channels;
    *pixels = image.pixels;
    // The caller now owns the pixels and releases them with free.
    return 1;
}
