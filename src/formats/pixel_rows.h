// Row conversions shared by the BMP and TGA readers: the files store B, G, R (, A), the
// readers deliver R, G, B (, A). Separate loops per channel count keep them vectorisable.
#pragma once
#include <cstddef>
#include <cstdint>

// Swaps bytes 0 and 2 of each 3-byte pixel, from source into destination (may be the same).
inline void PIXELS_BGR_TO_RGB(uint8_t* destination, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint8_t b = source[3 * i], g = source[3 * i + 1], r = source[3 * i + 2];
        destination[3 * i] = r;
        destination[3 * i + 1] = g;
        destination[3 * i + 2] = b;
    }
}

// Swaps bytes 0 and 2 of each 4-byte pixel.
inline void PIXELS_BGRA_TO_RGBA(uint8_t* destination, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint8_t b = source[4 * i], g = source[4 * i + 1], r = source[4 * i + 2], a = source[4 * i + 3];
        destination[4 * i] = r;
        destination[4 * i + 1] = g;
        destination[4 * i + 2] = b;
        destination[4 * i + 3] = a;
    }
}
