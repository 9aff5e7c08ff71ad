// Channel-order swaps. The loops are plain so that the compiler vectorises them; on x86-64
// they are also built for SSSE3 and AVX2 (byte shuffles), picked at run time, because the
// 3-byte stride of BGR rows does not vectorise well with SSE2 alone and these conversions
// are most of the work of reading an uncompressed BMP or TGA file.
#include "formats/pixel_rows.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXEL_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define PIXEL_CLONES
#endif

PIXEL_CLONES
void PIXELS_BGR_TO_RGB(uint8_t* destination, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint8_t b = source[3 * i], g = source[3 * i + 1], r = source[3 * i + 2];
        destination[3 * i] = r;
        destination[3 * i + 1] = g;
        destination[3 * i + 2] = b;
    }
}

PIXEL_CLONES
void PIXELS_BGRA_TO_RGBA(uint8_t* destination, const uint8_t* source, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint8_t b = source[4 * i], g = source[4 * i + 1], r = source[4 * i + 2], a = source[4 * i + 3];
        destination[4 * i] = r;
        destination[4 * i + 1] = g;
        destination[4 * i + 2] = b;
        destination[4 * i + 3] = a;
    }
}

void PIXELS_REPEAT(uint8_t* start, size_t unit, size_t total) {
    if (unit == 0 || total <= unit) return;
    size_t done = unit;
    while (done < total) {
        size_t n = done < total - done ? done : total - done;
        memcpy(start + done, start, n);
        done += n;
    }
}
