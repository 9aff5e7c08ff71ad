// Row conversions shared by the BMP and TGA readers: the files store B, G, R (, A), the
// readers deliver R, G, B (, A).
#pragma once
#include <cstddef>
#include <cstdint>

// Swaps bytes 0 and 2 of each 3-byte pixel, from source into destination (may be the same).
void PIXELS_BGR_TO_RGB(uint8_t* destination, const uint8_t* source, size_t count);

// Swaps bytes 0 and 2 of each 4-byte pixel, from source into destination (may be the same).
void PIXELS_BGRA_TO_RGBA(uint8_t* destination, const uint8_t* source, size_t count);

// Fills total bytes from start with copies of its first unit bytes (total a multiple of unit),
// doubling the copied block so that filling a large area takes few calls.
void PIXELS_REPEAT(uint8_t* start, size_t unit, size_t total);
