// JPEG files through libjpeg (the 6b API): decoded with the library's defaults into RGB.
#pragma once
#include <cstdint>

#include "formats/image_crop.h"

// The cropped reader of formats/image_crop.h; channels always 3. Only the kept columns are
// transformed, and reading stops after the kept rows. A multi-scan file whose coefficients
// would pass 288 MiB, or any file of more than 100 scans, is refused with one line.
int JPG_READ(const char* path, ImageCrop crop, ImageData* image);
// Reader contract of formats/image.h: JPG_READ of the whole image. Grey files are converted to RGB by
// libjpeg; colour spaces it cannot convert (CMYK, YCCK) are refused with its message.
int JPG_LOAD(const char* path, int* width, int* height, int* channels, uint8_t** pixels);
