// PNG files through libpng: the reader (every colour type and depth, delivered as 8-bit RGB
// or RGBA) and the writer (8-bit RGBA, no filtering, zlib level 9), which saves through
// SAFE_WRITE so that a failed save never destroys the previous file.
#pragma once
#include <cstddef>
#include <cstdint>

// Reader contract of formats/image.h; channels 3 or 4.
int PNG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);

// Writes width * height RGBA pixels (rows top first, no padding). 0 with no message for a
// null path or a size below 1; otherwise one line on failure, and the old file, if any,
// stays as it was.
int PNG_SAVE(const char* path, int width, int height, const uint8_t* pixels);
// The same for rows that lie row_bytes apart (a top-left part of a larger image).
int PNG_SAVE_ROWS(const char* path, int width, int height, const uint8_t* pixels, size_t row_bytes);
