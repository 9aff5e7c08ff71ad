// JPEG files through libjpeg (the 6b API): decoded with the library's defaults into RGB.
#pragma once
#include <cstdint>

// Reader contract of formats/image.h; channels always 3. Grey files are converted to RGB by
// libjpeg; colour spaces it cannot convert (CMYK, YCCK) are refused with its message.
int JPG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
