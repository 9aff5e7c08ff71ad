// PNG files through libpng: the reader (every colour type and depth, delivered as 8-bit RGB
// or RGBA) and the writer (8-bit RGBA, no filtering, zlib level 9), which saves through
// SAFE_WRITE so that a failed save never destroys the previous file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/image_crop.h"

// The cropped reader of formats/image_crop.h; channels 3 or 4. Every row is decoded (a damaged
// file is refused whatever part is kept), but only the kept part is converted and stored.
int PNG_READ(const char* path, ImageCrop crop, ImageData* image);
// Reader contract of formats/image.h: PNG_READ of the whole image.
int PNG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);

// Writes width * height RGBA pixels (rows top first, no padding). 0 with no message for a
// null path or a size below 1; otherwise one line on failure, and the old file, if any,
// stays as it was.
int PNG_SAVE(const char* path, int width, int height, const uint8_t* pixels);
// The same for rows that lie row_bytes apart (a top-left part of a larger image).
int PNG_SAVE_ROWS(const char* path, int width, int height, const uint8_t* pixels, size_t row_bytes);
