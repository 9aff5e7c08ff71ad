// What every image reader shares: the frame that opens the file, runs the format's decoder and
// releases everything in one place, and the one size check in front of every pixel buffer.
#pragma once
#include <cstdint>
#include <cstdio>

#include "canvas/limits.h"
#include "formats/file_input.h"

// The image a decoder fills: pixels from READER_NEW_IMAGE, released by the frame on failure.
struct ReaderImage {
    int width, height, channels;
    uint8_t* pixels;
};

// 1 when width x height may be read; otherwise prints "OPERATION: Image too large (W x H)."
// and gives 0. Sides below 1 are each reader's own refusal, checked before this.
int READER_CHECK_SIZE(const char* operation, int width, int height);

// Checks the size, then allocates width * height * channels bytes through ALLOC_MALLOC into
// image (recording the size). 0 after printing the refusal or "OPERATION: Out of memory error.".
int READER_NEW_IMAGE(const char* operation, ReaderImage* image, int width, int height, int channels);

// A format's decoder: reads from input (positioned at the start of the file) into image; on
// failure prints its line and gives 0, leaving what it allocated in image for the frame.
typedef int (*InputDecoder)(FileInput* input, const char* path, ReaderImage* image);

// The reader contract of formats/image.h around a decoder of FileInput: checks the arguments,
// opens path ("OPERATION: Could not open file \"PATH\" for reading." when it cannot), decodes,
// closes, and on failure frees the pixels and sets *pixels to null, leaving the other outputs
// as they were.
int READER_LOAD_FILE(const char* path, const char* operation, InputDecoder decode, int* width, int* height,
                     int* channels, uint8_t** pixels);

// A decoder driving a library on a stdio stream (libpng, libjpeg), with the same duties.
typedef int (*StreamDecoder)(FILE* file, const char* path, ReaderImage* image);

// READER_LOAD_FILE for such a decoder; the open failure reads "OPERATION: Can't open file \"PATH\"".
int READER_LOAD_STREAM(const char* path, const char* operation, StreamDecoder decode, int* width, int* height,
                       int* channels, uint8_t** pixels);
