// The strip of the current palette's pixels.
#include "palette/palette_strip.h"

#include <cstddef>
#include <cstring>

#include "palette/palette_swatch.h"

// Draws a palette as packed RGB pixels and maps strip points back to palette entries, both with
// the same row-by-row cell arithmetic, so a click finds the colour painted there. Sizing, hit test
// and drawing all limit the count here, so they agree on the number of rows.
static int clamp_count(int count) { return count < 0 ? 0 : count > STRIP_MAX_COLOURS ? STRIP_MAX_COLOURS : count; }

int STRIP_HEIGHT(int count) {
    // Rounds up to whole rows: 33 colours give (33 + 31) / 32 = 2 rows, 32 pixels.
    const int rows = (clamp_count(count) + STRIP_COLUMNS - 1) / STRIP_COLUMNS;
    return (rows < 1 ? 1 : rows) * STRIP_CELL;
}

int STRIP_AT(int x, int y, int count) {
    if (x < 0 || y < 0 || x >= STRIP_WIDTH || y >= STRIP_HEIGHT(count)) return -1;
    const int index = (y / STRIP_CELL) * STRIP_COLUMNS + x / STRIP_CELL;
    // Point (20, 18) gives 1 * 32 + 1 = 33, an entry only from 34 colours up.
    return index < clamp_count(count) ? index : -1;
}

void STRIP_RENDER(const uint8_t (*colours)[4], int count, const uint8_t* gap, uint8_t* rgb) {
    count = clamp_count(count);
    const int height = STRIP_HEIGHT(count);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < STRIP_WIDTH; x++) {
            uint8_t* out = rgb + ((size_t)y * STRIP_WIDTH + x) * 3;
            const int cx = x % STRIP_CELL, cy = y % STRIP_CELL;
            const bool margin = cx < STRIP_MARGIN || cy < STRIP_MARGIN || cx >= STRIP_CELL - STRIP_MARGIN ||
                                cy >= STRIP_CELL - STRIP_MARGIN;
            const int index = (y / STRIP_CELL) * STRIP_COLUMNS + x / STRIP_CELL;
            // The index test keeps a part-filled last row from reading colours past count.
            if (margin || index >= count) {
                memcpy(out, gap, 3);
                continue;
            }
            // Each swatch's checkerboard starts at its own corner, as the paint colours' do.
            SWATCH_OVER_CHECK(colours[index], cx - STRIP_MARGIN, cy - STRIP_MARGIN, out);
        }
    }
}
