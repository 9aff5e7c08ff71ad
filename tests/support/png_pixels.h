// A PNG file's pixels as the program's own reader gives them, for tests that check what a
// save wrote.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/png.h"

// The file's RGBA pixels, *w x *h, row by row; empty (and 0 x 0) when it cannot be read or
// has no alpha channel.
inline std::vector<uint8_t> png_pixels(const std::string& path, int* w, int* h) {
    int channels = 0;
    uint8_t* read = nullptr;
    *w = *h = 0;
    if (PNG_LOAD(path.c_str(), w, h, &channels, &read) != 1 || channels != 4) {
        free(read);
        *w = *h = 0;
        return {};
    }
    std::vector<uint8_t> out(read, read + (size_t)*w * *h * 4);
    free(read);
    return out;
}
