// The Palette window's two swatches as an RGB image, without GTK: the foreground on the left
// and the background on the right, each colour laid over a checkerboard by its alpha, the one
// being edited framed in black and the other in grey.
#pragma once
#include <cstdint>

// The swatch image's size and each swatch's place in it.
inline constexpr int SWATCH_WIDTH = 40, SWATCH_HEIGHT = 28, SWATCH_GAP = 6, SWATCH_FRAME = 2;
inline constexpr int SWATCHES_WIDTH = 2 * SWATCH_WIDTH + SWATCH_GAP, SWATCHES_HEIGHT = SWATCH_HEIGHT;
// The checkerboard's square side and its two greys.
inline constexpr int SWATCH_CHECK = 6;
inline constexpr uint8_t SWATCH_CHECK_LIGHT = 204, SWATCH_CHECK_DARK = 153;

// Which swatch image column x falls on: 0 the foreground, 1 the background, -1 the gap.
int SWATCH_AT(int x);
// Colour c (R, G, B, A) over the checkerboard square at image point (x, y): each channel
// c * a + check * (255 - a), divided by 255 and rounded.
void SWATCH_OVER_CHECK(const uint8_t* c, int x, int y, uint8_t* out);
// Fills rgb (SWATCHES_WIDTH x SWATCHES_HEIGHT x 3 bytes, rows packed) with both swatches; the
// gap takes `gap` (R, G, B). editing_background chooses the framed-in-black swatch.
void SWATCH_RENDER(const uint8_t* foreground, const uint8_t* background, int editing_background, const uint8_t* gap,
                   uint8_t* rgb);
