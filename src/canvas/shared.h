// Values owned by the windows that core operations also read: the two paint colours (held
// for the Editor window), and the Memory window's Snap to Grid flag. Kept here, free of GTK,
// so that the core can be tested without a display.
#pragma once
#include <cstdint>

struct SharedSettings {
    uint8_t foreground[4];  // painted by button 1; default opaque black
    uint8_t background[4];  // button 3, clearing, new sheets, margins; default opaque white
    int32_t snap_to_grid;   // 1 when the tile stays on tile-sized cells
};

extern SharedSettings shared;

// Restores the start-up values above; start-up calls it before the windows' defaults.
void SHARED_DEFAULTS();
