// BMP reader: uncompressed Windows bitmaps of 24 bits a pixel.
#pragma once
#include <cstdint>

// Reader contract of formats/image.h; channels always 3. A negative height is read as a
// file stored top row first.
int BMP_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
