// Shared body of the image-reader fuzz targets: each input is opened as the sheet opens a
// file, through the readers' cropped forms. The readers take a path, so each input is written
// to a scratch file first.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "canvas/alloc.h"
#include "formats/image.h"

static const char* fuzz_scratch_path(const char* suffix) {
    static std::string path;
    if (path.empty()) {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        path = std::string(dir) + "/pavimo_fuzz_" + std::to_string(getpid()) + suffix;
    }
    return path.c_str();
}

// The import as the sheet does it: the cropped readers the suffix selects, then the padding to
// a sheet size, under the limit of a single allocation that fuzz/run.sh gives libFuzzer.
static int fuzz_sheet_import(const char* suffix, const uint8_t* data, size_t size) {
    const char* path = fuzz_scratch_path(suffix);
    ALLOC_SET_LIMIT((size_t)300 << 20);
    FILE* file = fopen(path, "wb");
    if (!file) return 0;
    if (size) fwrite(data, 1, size, file);
    fclose(file);
    ImageData image = {0, 0, 0, 0, 0, nullptr};
    int readers = 0;
    if (COMMON_LOAD_IMAGE_CROPPED(path, ImageCrop{2048, 2048, 0}, &image, &readers)) {
        // The contract: the kept part of the file's own size, channels 3 or 4.
        if ((image.channels != 3 && image.channels != 4) || image.kept_width < 1 || image.kept_height < 1 ||
            image.kept_width > 2048 || image.kept_height > 2048 || image.kept_width > image.width ||
            image.kept_height > image.height || !image.pixels)
            abort();
        int w = image.kept_width, h = image.kept_height, c = image.channels;
        if (COMMON_REFORMAT_IMAGE(&w, &h, &c, &image.pixels)) {
            volatile uint8_t sum = 0;
            sum = sum + image.pixels[0] + image.pixels[(size_t)w * h * 4 - 1];
        }
        free(image.pixels);
    }
    unlink(path);
    return 0;
}

#define PAVIMO_IMPORT_FUZZER(suffix)                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {         \
        return fuzz_sheet_import(suffix, data, size);                                 \
    }
