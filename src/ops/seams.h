// The seam meter: how much more the tile changes where it meets its own copy than between
// neighbouring lines inside it, and which pixels along each seam stand out.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

// The largest seam ratio reported; larger ones are reported as this. The difference across
// the seam is at most the sum of the steps inside between its two lines, so the vertical
// ratio is at most width - 1 (the horizontal one height - 1): the cap only acts on canvases
// over 1001 pixels wide (high).
constexpr double SEAM_RATIO_MAX = 1000.0;

struct SeamRatios {
    // The mean absolute difference, over every pixel and every channel of the view mode,
    // between the last column and column 0 (where the tile meets its right-hand copy),
    // divided by the same mean between neighbouring columns inside the tile. About 1: the
    // seam shows no more than any line inside; 3: three times more.
    double vertical;
    // The same for the last row against row 0, over neighbouring rows inside.
    double horizontal;
};

// The seam ratios of the canvas in the channels `view_mode` selects (COMMON_VIEW_CHANNELS;
// any other value selects none). When the inside differences sum to 0 the ratio is 1 if the
// seam's do too (nothing shows anywhere) and SEAM_RATIO_MAX otherwise; on a flat tile the
// seam's are 0 as well, its two lines being joined through the equal lines inside, so a
// flat tile gives 1. A tile one pixel wide, where the last column is column 0 and there are
// no neighbouring columns inside, has a vertical ratio of 1, as its repeated rows show no
// seam; likewise one pixel high. A canvas without pixels gives 1 and 1.
SeamRatios COMMON_SEAM_RATIOS(const Canvas* canvas, int view_mode);

// Which pixels along each seam to mark. The difference of two pixels is the sum of the
// absolute differences of the channels `view_mode` selects (0 .. 1020). A pair across the
// vertical seam, (width - 1, y) and (0, y), is marked when its difference is larger than the
// 95th percentile of the differences of the horizontally neighbouring pairs inside the tile,
// (x, y) and (x + 1, y); across the horizontal seam, (x, height - 1) and (x, 0), against the
// vertically neighbouring pairs inside. The percentile is by nearest rank: of the n inside
// differences sorted upwards, the one at 1-based rank ceil(95 n / 100). A tile without
// inside pairs that way (one pixel wide, or high) marks nothing across that seam.
// vertical[y] (height entries) and horizontal[x] (width entries) are set to 1 for a marked
// pair and 0 otherwise; either may be null to skip that seam. Returns the number of marks.
int COMMON_SEAM_MARKS(const Canvas* canvas, int view_mode, uint8_t* vertical, uint8_t* horizontal);

// ---- Every line of the tile, not only the wrap

// A line is the boundary between two neighbouring columns (rows) of the repeated tile; its
// difference is the mean, over the tile's height (width), of the pixel differences across
// it. A tile has w column lines, the last one (after column w - 1) being the wrap, and h row
// lines. Each line is measured against the median line of its direction, so a seam moved into
// the middle (a half shift) shows as much as one at the wrap.

// Above this a line stands out: it changes half as much again as the tile's typical line.
constexpr double SEAM_LINE_STANDS_OUT = 1.5;
// Below this a line changes hardly at all against a typical one: the tile was smoothed over
// there (a mirror makes two lines of equal columns, 0; a strong blur along a line flattens
// it). The photographs of bench/photos have lines down to 0.26 of their median (smooth
// stretches, JPEG blocks), so the mark waits for far less.
constexpr double SEAM_OVER_SMOOTHED = 0.15;

// Below this a band of lines has been smoothed over (see SeamLines::softest_band). On the
// photographs of bench/photos the tiles as cut read 0.28 and up (0.32 and up but for one
// with a flat stretch of water), while a band of an eighth of the tile blurred twice with a
// 3 x 3 box reads down to 0.15.
constexpr double SEAM_SOFT_BAND = 0.3;

struct SeamLines {
    double worst;        // the largest line over the median of its direction, both directions
    int worst_vertical;  // 1 when the worst line lies between two columns, 0 between two rows
    int worst_at;        // it lies after column (row) worst_at, before worst_at + 1 wrapping
    double smoothest;    // the smallest line over its median
    // 1 when smoothest is below SEAM_OVER_SMOOTHED or softest_band below SEAM_SOFT_BAND.
    int over_smoothed;
    // How much a run of three neighbouring columns (rows) has been smoothed over, against the
    // columns (rows) around it: a blur both lowers the lines and rounds off what is left, so
    // each column is scored by its larger line over the median line times its roughness (the
    // second differences across it over the two lines beside it) over the median roughness;
    // the run's largest score over the median score within a quarter of the tile either side
    // (at least 4 columns) is its softness, and this is the smallest softness, both
    // directions. A photograph's soft stretch is soft in part of the column only; a blurred
    // band in all of it. 1 on tiles narrower (lower) than 8 pixels in both directions.
    double softest_band = 1.0;
    int softest_vertical = 1;  // 1 when the softest band is one of columns, 0 of rows
    int softest_at = 0;        // its first column (row)
};

// Every line's ratio to the median line of its direction, in the channels `view_mode`
// selects: columns[x] (width entries) for the line after column x, rows[y] (height entries)
// after row y; either may be null. A median of 0 gives 1 for lines of 0 and SEAM_RATIO_MAX
// for the others; ratios are capped at SEAM_RATIO_MAX. A tile one pixel wide has one column
// line, a pixel against itself, of ratio 1 (likewise high). Returns the summary; a canvas
// without pixels gives all ratios 1, worst at column 0.
SeamLines COMMON_SEAM_LINES(const Canvas* canvas, int view_mode, double* columns, double* rows);

// The line ratios alone, as COMMON_SEAM_LINES gives them in columns[] and rows[] (both
// needed), without the summary's softest band, whose pass of second differences costs as
// much again.
void COMMON_SEAM_LINE_RATIOS(const Canvas* canvas, int view_mode, double* columns, double* rows);

// The pixels along the lines that stand out, wherever they are: across[y * width + x] is set
// to 1 when the line after column x stands out (COMMON_SEAM_LINES above
// SEAM_LINE_STANDS_OUT) and the pair (x, y), (x + 1, y) (wrapping) differs by more than the
// 95th percentile of all such pairs of the tile (nearest rank, as COMMON_SEAM_MARKS); down[]
// likewise for the pair (x, y), (x, y + 1) on the row lines. Others are set to 0; either map
// may be null. 0 when the scratch memory is missing (one line, maps untouched), else 1.
int COMMON_SEAM_LINE_MARKS(const Canvas* canvas, int view_mode, uint8_t* across, uint8_t* down);
