// Pixel rows shared by the BMP and TGA readers: the files store pixels (B, G, R (, A), or
// packed or indexed forms that a conversion turns into R, G, B (, A)); rows run upwards from
// the bottom unless the file says top first; only the top-left crop of the image is kept.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/file_input.h"

// How file pixels become R G B (A): converts count pixels of a row starting with pixel first
// (row holds the row's raw bytes from its start) into out, channels bytes a pixel.
typedef void (*PixelConvert)(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void* context);

// Where a stream of file pixels goes: pixel n is column n % width of file row n / width. Only
// the top-left kept_width x kept_height of the image is stored; the rest is dropped a row at
// a time.
struct PixelRows {
    uint8_t* data;  // kept_width * kept_height * channels bytes, top row first
    size_t width, height;            // the image's, as the file declares it
    size_t kept_width, kept_height;  // at most width x height
    int channels;       // 3 or 4
    int top_first;      // the first file row is the top row
    int right_to_left;  // each file row runs right to left: mirrored before the crop
    size_t bits;        // bits of one pixel in the file
    PixelConvert convert;
    const void* context;
};

// Fills the fields of rows other than data for a plain B G R (A) image of channels bytes a
// pixel: the two readers' common case.
void PIXEL_ROWS_BGR(PixelRows* rows, int channels);

// The kept row that file row file_row lands in; null when the row is dropped.
uint8_t* PIXEL_ROWS_KEPT(const PixelRows* rows, size_t file_row);

// Stores the kept part of file row file_row from a whole converted row (width pixels in file
// order, mirrored here in place when the rows run right to left). Dropped rows store nothing.
void PIXEL_ROWS_STORE(const PixelRows* rows, size_t file_row, uint8_t* whole_row);

// Stores value (converted, R G B (A)) in every kept pixel of file rows file_row ... height - 1:
// the rest of the image once the file is exhausted.
void PIXEL_ROWS_FILL_FROM(const PixelRows* rows, size_t file_row, const uint8_t* value);

// Reads every row as its raw pixel bytes followed by padding bytes, converting the kept pixels
// as it goes. Dropped rows before the kept ones (bottom-up files) are skipped over where the
// file holds them, those after the kept ones are not read at all. Past the end of the file
// each raw unit of a pixel (its bytes, or the one byte of pixels of fewer bits) keeps the
// value last read into it, so the rest of the image repeats the last pixel read.
void PIXEL_ROWS_READ(const PixelRows* rows, size_t padding, FileInput* input);

// The plain conversions, for PixelRows::convert: B G R to R G B, B G R A to R G B A.
void PIXELS_CONVERT_BGR(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void* context);
void PIXELS_CONVERT_BGRA(uint8_t* out, const uint8_t* row, size_t first, size_t count, const void* context);

// Reverses the order of count pixels of channels bytes in place.
void PIXELS_MIRROR(uint8_t* pixels, size_t count, int channels);

// Swaps bytes 0 and 2 of each 3-byte pixel, from source into destination (may be the same).
void PIXELS_BGR_TO_RGB(uint8_t* destination, const uint8_t* source, size_t count);

// Swaps bytes 0 and 2 of each 4-byte pixel, from source into destination (may be the same).
void PIXELS_BGRA_TO_RGBA(uint8_t* destination, const uint8_t* source, size_t count);

// One of the two swaps above by channel count (3 or 4).
void PIXELS_SWAP_RED_BLUE(uint8_t* destination, const uint8_t* source, size_t count, int channels);

// Fills total bytes from start with copies of its first unit bytes (total a multiple of unit),
// doubling the copied block so that filling a large area takes few calls.
void PIXELS_REPEAT(uint8_t* start, size_t unit, size_t total);
