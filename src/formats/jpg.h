// JPEG files through libjpeg (the 6b API): decoded with the library's defaults into RGB.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/image_crop.h"

// The cropped reader of formats/image_crop.h; channels always 3. Only the kept columns are
// transformed, and reading stops after the kept rows. A multi-scan file whose coefficients
// would pass 288 MiB, or any file of more scans than JPG_SCAN_LIMIT allows it, is refused
// with one line.
int JPG_READ(const char* path, ImageCrop crop, ImageData* image);
// The scans a file whose whole-image coefficients take coefficient_bytes may hold (0: a
// single-scan file): 100, fewer for an image so large that 100 walks of its coefficients
// would take long, never fewer than 24.
int JPG_SCAN_LIMIT(size_t coefficient_bytes);
// Reader contract of formats/image.h: JPG_READ of the whole image. Grey files are converted to
// RGB by libjpeg, CMYK and YCCK files from their inks; other colour spaces libjpeg cannot
// convert are refused with its message.
int JPG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
