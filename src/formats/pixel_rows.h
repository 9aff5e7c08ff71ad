// Pixel rows shared by the BMP and TGA readers: the files store B, G, R (, A), the readers
// deliver R, G, B (, A); rows run upwards from the bottom unless the file says top first.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/file_input.h"

// Where a stream of file pixels goes: pixel n is column n % width of file row n / width.
struct PixelRows {
    uint8_t* data;  // width * height * channels bytes, top row first
    size_t width, height;
    int channels;   // 3 or 4
    int top_first;  // the first file row is the top row
};

// The image row that file row holds (unchecked: file_row < rows->height).
uint8_t* PIXEL_ROWS_ROW(const PixelRows* rows, size_t file_row);

// Reads every row as width raw pixels followed by padding bytes, converting as it goes. Past
// the end of the file each byte of a pixel keeps the value last read into it, so the rest of
// the image repeats the last pixel read (or its bytes, when the file stops inside a pixel).
void PIXEL_ROWS_READ(const PixelRows* rows, size_t padding, FileInput* input);

// Stores value (converted, R G B (A)) at stream positions n ... width * height - 1: the rest
// of the image once the file is exhausted.
void PIXEL_ROWS_FILL_REST(const PixelRows* rows, size_t n, const uint8_t* value);

// Swaps bytes 0 and 2 of each 3-byte pixel, from source into destination (may be the same).
void PIXELS_BGR_TO_RGB(uint8_t* destination, const uint8_t* source, size_t count);

// Swaps bytes 0 and 2 of each 4-byte pixel, from source into destination (may be the same).
void PIXELS_BGRA_TO_RGBA(uint8_t* destination, const uint8_t* source, size_t count);

// One of the two swaps above by channel count (3 or 4).
void PIXELS_SWAP_RED_BLUE(uint8_t* destination, const uint8_t* source, size_t count, int channels);

// Fills total bytes from start with copies of its first unit bytes (total a multiple of unit),
// doubling the copied block so that filling a large area takes few calls.
void PIXELS_REPEAT(uint8_t* start, size_t unit, size_t total);
