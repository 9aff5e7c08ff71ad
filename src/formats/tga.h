// TGA reader: true-colour images of 24 or 32 bits a pixel, uncompressed (type 2) or
// run-length encoded (type 10).
#pragma once
#include <cstdint>

// Reader contract of formats/image.h; channels 3 (24-bit) or 4 (32-bit). Rows stored right
// to left (descriptor bit 4) are mirrored into left-to-right order.
int TGA_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
