// The Palette window's strip of the current palette as an RGB image, without GTK: rows of
// small swatches, STRIP_COLUMNS to a row, as many rows as the palette needs (one when it is
// empty), each colour laid over a checkerboard by its alpha as the paint colours' swatches are.
#pragma once
#include <cstdint>

// A cell's side; its swatch fills it but for a margin of STRIP_MARGIN on every side, so that
// neighbouring swatches stand 2 * STRIP_MARGIN apart.
inline constexpr int STRIP_CELL = 16, STRIP_MARGIN = 1;
// 32 cells of 16 make the strip as wide as the colour selection above it, and a full palette
// of 256 colours 8 rows (128 pixels) high, so that the window stays well within a screen.
inline constexpr int STRIP_COLUMNS = 32;
inline constexpr int STRIP_WIDTH = STRIP_COLUMNS * STRIP_CELL;
inline constexpr int STRIP_MAX_COLOURS = 256;

// The strip's height for count colours: the rows they fill, at least one. count is taken
// into 0..STRIP_MAX_COLOURS.
int STRIP_HEIGHT(int count);
// The palette entry under strip point (x, y), or -1 where there is none (outside the strip,
// or a cell past the last colour). A cell's margin belongs to its swatch.
int STRIP_AT(int x, int y, int count);
// Fills rgb (STRIP_WIDTH x STRIP_HEIGHT(count) x 3 bytes, rows packed) with count colours
// (R, G, B, A each, row by row from the top left); margins and empty cells take `gap`.
void STRIP_RENDER(const uint8_t (*colours)[4], int count, const uint8_t* gap, uint8_t* rgb);
