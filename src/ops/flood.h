// Flood fill of a 4-connected region in the channels of the canvas's view mode.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

// Gives every pixel of the 4-connected region of pixels matching the seed (x, y) in the view
// mode's channels those channels of colour. No wrap-around, no diagonal steps. Returns at
// once when the seed already has colour's channels; a seed outside the canvas is refused
// with a line on stderr. Either fills the whole region or, out of memory, changes nothing.
void COMMON_FLOOD_FILL(int x, int y, const uint8_t* colour, Canvas* canvas);
