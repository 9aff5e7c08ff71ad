// What the image readers share: the one size check in front of every pixel buffer, the
// allocation of the kept part, and the frames that open a file, run a format's decoder and
// release everything in one place.
#pragma once
#include <cstdint>
#include <cstdio>

#include "canvas/limits.h"
#include "formats/file_input.h"
#include "formats/image_crop.h"

// 1 when width x height may be read; otherwise prints "OPERATION: Image too large (W x H)."
// and gives 0. Sides below 1 are each reader's own refusal, checked before this.
int READER_CHECK_SIZE(const char* operation, int width, int height);

// Checks the declared size (READER_CHECK_SIZE), records it and the kept size in image and
// allocates the kept part through ALLOC_MALLOC. 0 after printing the refusal or
// "OPERATION: Out of memory error.".
int READER_NEW_IMAGE(const char* operation, ImageData* image, int width, int height, int channels, ImageCrop crop);

// A format's decoder, on the readers' byte input (BMP, TGA, PCX) or on a stdio stream for a
// library (libpng, libjpeg): reads the top-left crop of the image into image; on failure
// prints its line and gives 0, leaving what it allocated in image->pixels for the frame.
typedef int (*InputDecoder)(FileInput* input, const char* path, ImageCrop crop, ImageData* image);
typedef int (*StreamDecoder)(FILE* file, const char* path, ImageCrop crop, ImageData* image);

// The cropped reader contract of formats/image_crop.h around such a decoder: checks the
// arguments (null ones, or a crop side below 1, give 0 without a word), opens path only when
// it is a regular file, without blocking, decodes, closes, and on failure frees the pixels.
// The open failure reads "OPERATION: Could not open file \"PATH\" for reading." (byte input)
// or "OPERATION: Can't open file \"PATH\"" (stream), with ": not a regular file." for a FIFO,
// a device or a folder.
int READER_READ_FILE(const char* path, const char* operation, InputDecoder decode, ImageCrop crop,
                     ImageData* image);
int READER_READ_STREAM(const char* path, const char* operation, StreamDecoder decode, ImageCrop crop,
                       ImageData* image);

// The whole-image reader contract of formats/image.h over a cropped reader: read with
// IMAGE_WHOLE. The outputs other than *pixels are left as they were on failure.
int READER_LOAD_WHOLE(CroppedImageReader read, const char* path, int* width, int* height, int* channels,
                      uint8_t** pixels);
