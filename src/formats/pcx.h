// PCX reader: run-length encoded files of 8 bits a pixel with a 256-colour palette, or of
// 24 bits a pixel in three colour planes.
#pragma once
#include <cstdint>

// Reader contract of formats/image.h; channels always 3.
int PCX_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
