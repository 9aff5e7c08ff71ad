// Flood fill of a 4-connected region in the channels of the canvas's view mode, on the
// canvas alone or on the canvas repeated without end.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

// Gives every pixel of the 4-connected region of pixels matching the seed (x, y) in the view
// mode's channels those channels of colour. No wrap-around, no diagonal steps. Returns at
// once when the seed already has colour's channels; a seed outside the canvas is refused
// with a line on stderr. Either fills the whole region or, out of memory, changes nothing.
void COMMON_FLOOD_FILL(int x, int y, const uint8_t* colour, Canvas* canvas);
// The same on the canvas repeated edge to edge, as the Tiled View shows it: the region
// wraps around, the pixel right of the last column being column 0 of the same row and the
// pixel below the last row being row 0 of the same column (and back), so a region leaving
// one edge goes on at the opposite one and may meet itself around the tile. Otherwise the
// same contract as COMMON_FLOOD_FILL; its failure lines begin "COMMON_FLOOD_FILL_WRAP: ".
void COMMON_FLOOD_FILL_WRAP(int x, int y, const uint8_t* colour, Canvas* canvas);
