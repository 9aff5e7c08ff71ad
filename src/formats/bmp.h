// BMP reader: uncompressed Windows and OS/2 bitmaps of 1, 4, 8 (paletted), 16, 24 or 32 bits a
// pixel, 16 and 32 bits also with colour masks (bit fields).
#pragma once
#include <cstdint>

#include "formats/image_crop.h"

// Cropped reader contract of formats/image_crop.h: channels 4 when colour masks give an alpha
// mask, else 3. A negative height is read as a file stored top row first.
int BMP_READ(const char* path, ImageCrop crop, ImageData* image);

// Reader contract of formats/image.h: BMP_READ of the whole image.
int BMP_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
