// The readers' size check and the frame of the library decoders.
#include "formats/reader.h"

#include <cstdlib>

#include "canvas/report.h"

int READER_CHECK_SIZE(const char* operation, int width, int height) {
    if (width > IMAGE_SIDE_LIMIT || height > IMAGE_SIDE_LIMIT)
        return COMMON_FAIL("%s: Image too large (%d x %d).\n", operation, width, height);
    return 1;
}

int READER_READ_STREAM(const char* path, const char* operation, StreamDecoder decode, ImageCrop crop,
                       ImageData* image) {
    if (!path || !image || crop.width < 1 || crop.height < 1) return 0;
    int not_regular = 0;
    FILE* file = INPUT_OPEN_REGULAR(path, &not_regular);
    if (!file)
        return COMMON_FAIL("%s: Can't open file \"%s\"%s\n", operation, path, not_regular ? ": not a regular file." : "");
    ImageData read = {0, 0, 0, 0, 0, nullptr};
    const int ok = decode(file, path, crop, &read);
    fclose(file);
    if (!ok) {
        free(read.pixels);
        return 0;
    }
    *image = read;
    return 1;
}
