// What the image readers share: the one size check in front of every pixel buffer, and the
// frame that opens a file for a library's decoder, runs it and releases everything in one
// place.
#pragma once
#include <cstdint>
#include <cstdio>

#include "canvas/limits.h"
#include "formats/file_input.h"
#include "formats/image_crop.h"

// 1 when width x height may be read; otherwise prints "OPERATION: Image too large (W x H)."
// and gives 0. Sides below 1 are each reader's own refusal, checked before this.
int READER_CHECK_SIZE(const char* operation, int width, int height);

// A decoder driving a library on a stdio stream (libpng, libjpeg): reads the file into image,
// keeping the crop; on failure prints its line and gives 0, leaving what it allocated in
// image->pixels for the frame.
typedef int (*StreamDecoder)(FILE* file, const char* path, ImageCrop crop, ImageData* image);

// The cropped reader contract of formats/image_crop.h around such a decoder: checks the
// arguments, opens path only when it is a regular file, without blocking ("OPERATION: Can't
// open file \"PATH\"", with ": not a regular file." when that is why), decodes, closes, and
// on failure frees the pixels.
int READER_READ_STREAM(const char* path, const char* operation, StreamDecoder decode, ImageCrop crop,
                       ImageData* image);
