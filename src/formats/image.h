// Image import shared by the Memory and Editor windows: the reader contract, the choice of
// reader by file extension, the conversion of what was read into square RGBA data of a sheet
// size, the paste into a canvas of another size, and two small string helpers.
//
// Reader contract (PNG_LOAD, JPG_LOAD, BMP_LOAD, PCX_LOAD, TGA_LOAD): on success 1, channels
// 3 (R G B) or 4 (R G B A), a buffer of width * height * channels bytes from ALLOC_MALLOC,
// top row first, no padding, owned by the caller (release with free). On failure 0, one line
// on stderr, nothing left allocated, the outputs not to be used.
#pragma once
#include <cstdint>

#include "formats/image_crop.h"

// The readers an extension selects, tried in this order.
enum ReaderSet { READER_PNG = 1, READER_JPEG = 2, READER_BMP = 4, READER_PCX = 8, READER_TGA = 16, READER_ALL = 31 };

typedef int (*ImageReader)(const char* path, int* width, int* height, int* channels, uint8_t** pixels);

// The reader set chosen by the path's extension (text after the last '.', the whole path
// when there is none; compared ignoring case).
int COMMON_READERS_FOR_PATH(const char* path);

// Runs the readers that the extension selects, first success wins; *readers receives the set.
// When a name that selects all of them fails in every one, their lines stay on stderr and the
// failure is explained for the screen (COMMON_SHOWN_FAIL): the file is none of the formats.
int COMMON_LOAD_IMAGE(const char* path, int* width, int* height, int* channels, uint8_t** pixels, int* readers);
// The same with the readers' cropped forms: only the top-left crop of the image is kept
// (formats/image_crop.h), and image->width and height are the file's own size.
int COMMON_LOAD_IMAGE_CROPPED(const char* path, ImageCrop crop, ImageData* image, int* readers);

// Turns a reader's result into RGBA of a square sheet size (64 ... 2048), margins in
// shared.background, larger images cropped at 2048. *channels is not rewritten. On failure
// (out of memory) prints one line, frees the buffer, sets *pixels to null and gives 0: the
// load then counts as failed and nothing of it can be used.
int COMMON_REFORMAT_IMAGE(int* width, int* height, int* channels, uint8_t** pixels);
// Given the kept part of a cropped read (at most 2048 a side), it gives the sheet size that the
// file's own size gives: every side above 1024 becomes 2048 either way.

// Fills the destination (RGBA) with shared.background and copies the source's top-left
// corner into it. Always 1.
int COMMON_PASTE_IMAGE(uint8_t* destination, int destination_width, int destination_height,
                       const uint8_t* source, int source_width, int source_height);

// 0 when both texts are equal ignoring case, 1 otherwise or when either is null.
unsigned int COMMON_COMPARE_NOCASE(const char* a, const char* b);

// Writes the directory part of path, up to and including the last '/', into directory (at
// least as long as path); the empty text when path has no '/'. 0 when either is null.
int COMMON_PATH_DIRECTORY(const char* path, char* directory);
// The file name part of path: the text after its last '/', the whole path when it has none
// (a pointer into path). Null for null.
const char* COMMON_PATH_BASE_NAME(const char* path);
