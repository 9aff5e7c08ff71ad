// TGA reader: true-colour images of 15, 16, 24 or 32 bits a pixel, uncompressed (type 2) or
// run-length encoded (type 10).
#pragma once
#include <cstdint>

#include "formats/image_crop.h"

// Cropped reader contract of formats/image_crop.h: channels 3 (15-, 16- and 24-bit) or 4
// (32-bit, and 16-bit files whose descriptor gives the attribute bit as alpha). Rows stored
// right to left (descriptor bit 4) are mirrored into left-to-right order before the crop.
int TGA_READ(const char* path, ImageCrop crop, ImageData* image);

// Reader contract of formats/image.h: TGA_READ of the whole image.
int TGA_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
