// PCX reader: run-length encoded files of 8 bits a pixel with a 256-colour palette, or of
// 24 bits a pixel in three colour planes.
#pragma once
#include <cstdint>

#include "formats/image_crop.h"

// Cropped reader contract of formats/image_crop.h; channels always 3. Scan lines below the
// kept rows are not read.
int PCX_READ(const char* path, ImageCrop crop, ImageData* image);

// Reader contract of formats/image.h: PCX_READ of the whole image; channels always 3.
int PCX_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
