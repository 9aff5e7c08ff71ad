// The sizes and ranges the program offers, in one place: the configuration file's checks,
// the image importer and the windows' menus all read them from here.
#pragma once
#include <cstddef>

// Sheet sides, smallest first: the Memory window's /Size items, the sides an imported image
// is padded up to, and the only MemorySize values the configuration file keeps.
inline constexpr int SHEET_SIZES[] = {64, 128, 256, 512, 1024, 2048};
inline constexpr int LARGEST_SHEET = 2048;
// Tile sides of the Editor's /Size items, smallest first. A tile may have any side from 1 up
// to the sheet's (a hand-edited file); these are the ones the menu offers.
inline constexpr int TILE_SIZES[] = {8, 16, 32, 64, 128, 256, 512, 1024};
inline constexpr int LARGEST_TILE = 1024;

// Widest and tallest image any reader accepts. Widely used editors refuse larger sides, and
// a sheet is at most 2048 pixels a side anyway: a larger declared size is either a hostile
// header or an image of which almost everything would be cropped away.
inline constexpr int IMAGE_SIDE_LIMIT = 16384;

// Zoom ranges (view pixels per canvas pixel) of the three magnified views.
inline constexpr int MEMORY_ZOOM_MIN = 1, MEMORY_ZOOM_MAX = 4;
inline constexpr int EDITOR_ZOOM_MIN = 1, EDITOR_ZOOM_MAX = 20;
inline constexpr int TILED_ZOOM_MIN = 1, TILED_ZOOM_MAX = 10;
// Copies of the tile across and down in the Tiled View.
inline constexpr int TILED_COPIES_MIN = 1, TILED_COPIES_MAX = 9;

// 1 when value is one of the count sizes in sizes.
template <size_t N>
inline int LIMITS_LISTED(int value, const int (&sizes)[N]) {
    for (int size : sizes)
        if (size == value) return 1;
    return 0;
}
