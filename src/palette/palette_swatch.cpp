// The two swatches' pixels.
#include "palette/palette_swatch.h"

#include <cstring>

// Builds the image one pixel at a time: the column picks a swatch or the gap, then a swatch pixel
// takes either the frame colour or the blend over the checkerboard. Columns 0-39 give 0, 46-85
// give 1, and the gap or anything outside gives -1.
int SWATCH_AT(int x) {
    if (x >= 0 && x < SWATCH_WIDTH) return 0;
    if (x >= SWATCH_WIDTH + SWATCH_GAP && x < SWATCHES_WIDTH) return 1;
    return -1;
}

void SWATCH_OVER_CHECK(const uint8_t* c, int x, int y, uint8_t* out) {
    const int check = ((x / SWATCH_CHECK) + (y / SWATCH_CHECK)) % 2 ? SWATCH_CHECK_DARK : SWATCH_CHECK_LIGHT;
    const int a = c[3];
    // Adding 127 rounds to nearest: 255 at alpha 128 over 204 gives 58675 / 255 = 230, where
    // truncation would give 229.
    for (int i = 0; i < 3; i++) out[i] = (uint8_t)((c[i] * a + check * (255 - a) + 127) / 255);
}

static bool on_frame(int x, int y) {
    // Takes swatch-local x, so columns 0, 1, 38 and 39 are frame in both swatches.
    return x < SWATCH_FRAME || y < SWATCH_FRAME || x >= SWATCH_WIDTH - SWATCH_FRAME || y >= SWATCH_HEIGHT - SWATCH_FRAME;
}

void SWATCH_RENDER(const uint8_t* foreground, const uint8_t* background, int editing_background, const uint8_t* gap,
                   uint8_t* rgb) {
    static const uint8_t EDITED_FRAME[3] = {0, 0, 0}, OTHER_FRAME[3] = {128, 128, 128};
    for (int y = 0; y < SWATCHES_HEIGHT; y++) {
        for (int x = 0; x < SWATCHES_WIDTH; x++) {
            uint8_t* out = rgb + ((size_t)y * SWATCHES_WIDTH + x) * 3;
            const int which = SWATCH_AT(x);
            if (which < 0) {
                memcpy(out, gap, 3);
                continue;
            }
            // Each swatch's checkerboard starts at its own corner, so both look alike.
            const int sx = which ? x - SWATCH_WIDTH - SWATCH_GAP : x;
            if (on_frame(sx, y)) memcpy(out, which == (editing_background ? 1 : 0) ? EDITED_FRAME : OTHER_FRAME, 3);
            else SWATCH_OVER_CHECK(which ? background : foreground, sx, y, out);
        }
    }
}
