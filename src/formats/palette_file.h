// Palette files as pixel artists bring them: GIMP (.gpl), JASC / Paint Shop Pro (.pal),
// Paint.NET (.txt) and plain hex (.hex) are read; GIMP palettes are written. Also the palette
// of an image's own colours.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most colours a palette holds: one byte indexes them.
const int PALETTE_MAX_COLOURS = 256;

struct Palette {
    std::vector<std::array<uint8_t, 4>> colours;  // R, G, B, A; A is 255 in formats without alpha
    std::string name;
};

// Reads a palette file into *out, the format told by its header ("GIMP Palette", "JASC-PAL")
// and, for the headerless ones, by the extension (.txt Paint.NET AARRGGBB, .hex plain RRGGBB;
// case ignored). Only a regular file of at most 1 MB is read, and opening never blocks. The
// name is the file's "Name:" line, else its base name without the extension. A file of more
// than 256 colours keeps the first 256 and says so in one line "PALETTE_OPEN: ..." (gives 1).
// Gives 0 with one line "PALETTE_OPEN: ..." and *out as it was when the file cannot be read
// or is not a palette; null arguments give 0 without a word.
int PALETTE_READ(const char* path, Palette* out);

// Writes palette as a GIMP palette through SAFE_WRITE (the old file stays whole on failure),
// which PALETTE_READ gives back with the same colours and name (alpha becomes 255: GIMP
// palettes have none; line breaks in the name become spaces). Gives 0 with one line
// "PALETTE_SAVE: ..." on failure, and for a palette without colours, which would not read back.
int PALETTE_WRITE_GPL(const char* path, const Palette& palette);

// Replaces out->colours with the distinct colours (all four channels) of count RGBA pixels,
// the most frequent first, ties in order of first appearance, at most 256 (the most frequent).
// out->name is left as it was.
void PALETTE_FROM_PIXELS(const uint8_t* rgba, size_t count, Palette* out);
