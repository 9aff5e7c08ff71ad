// Mirror and blend, linear and stochastic, in both directions, and erosion.
#include "ops/blend.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "ops/channels.h"

// One draw of the program's generator, uniform in 0 .. 32767. glibc's rand() reaches
// 2^31 - 1, and 2^31 is a multiple of 32768, so the remainder is still uniform.
static int draw() { return rand() % 32768; }

// The doubles nearest 0.2 / 32767 and 0.05 / 32767: the Sto start weight and decrement.
static const double STO_START_FACTOR = 6.1037018951994385e-6;
static const double STO_STEP_FACTOR = 1.5259254737998596e-6;

// One line of the seam, `count` target pixels from the outermost one inwards: target j is
// `last` - j steps and its source `first` + j steps (steps of `step` bytes, +-1 pixel or
// +-1 row). The source side (positions 1 .. count) and the target side never overlap.
struct Line {
    uint8_t*  first;   // position 1 of the line: the source of target 0
    uint8_t*  last;    // position n - 1 of the line: target 0
    ptrdiff_t step;
};

// Target j becomes floor(ws * source + wt * target) in double precision, per selected channel.
static inline void blend_pixel(const Line& line, int j, double ws, double wt, const ChannelSpan& span) {
    const uint8_t* s = line.first + j * line.step;
    uint8_t* t = line.last - j * line.step;
    for (int c = span.first; c < span.end; c++) t[c] = (uint8_t)(ws * s[c] + wt * t[c]);
}

// Linear: d starts at 0 on each line and grows by the single-precision 1 / (n * 0.25) after
// each pixel, capped at 1; the target keeps weight d.
static void blend_lin(const Line& line, int count, float step, const ChannelSpan& span) {
    double d = 0;
    for (int j = 0; j < count; j++) {
        blend_pixel(line, j, 1 - d, d, span);
        d += step;
        if (d > 1) d = 1;
    }
}

// Stochastic: the source weight c starts at 1 - r * 0.2/32767 and falls by
// 0.1 + r * 0.05/32767 after each pixel, a fresh r each time, never below 0.
static void blend_sto(const Line& line, int count, const ChannelSpan& span) {
    double c = 1 - draw() * STO_START_FACTOR;
    for (int j = 0; j < count; j++) {
        blend_pixel(line, j, c, 1 - c, span);
        c = c - (0.1 + draw() * STO_STEP_FACTOR);
        if (c < 0) c = 0;
    }
}

// Runs the blend over every line across the seam: rows for Left->Right (lines of `width`
// pixels), columns for Top->Bottom (lines of `height` pixels).
static void mirror_blend(Canvas* canvas, bool across_columns, bool stochastic) {
    if (!canvas->data || canvas->width < 1 || canvas->height < 1) return;
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4;
    const int n = across_columns ? w : h;          // length of a line
    const int lines = across_columns ? h : w;
    const ptrdiff_t step = across_columns ? 4 : (ptrdiff_t)stride;
    const ptrdiff_t next_line = across_columns ? (ptrdiff_t)stride : 4;
    const int count = n / 2 - 1;                   // may be 0 or -1: nothing to blend
    const float lin_step = 1.0f / ((float)n * 0.25f);
    const ChannelSpan span = COMMON_VIEW_CHANNELS(canvas->view_mode);
    for (int k = 0; k < lines; k++) {
        uint8_t* start = canvas->data + k * next_line;
        // With n < 2 the line has no position 1; count < 1 then, and no pixel is touched.
        const Line line{start + step, start + (ptrdiff_t)(n - 1) * step, step};
        if (stochastic) blend_sto(line, count, span);
        else blend_lin(line, count, lin_step, span);
    }
}

void COMMON_MIRROR_BLEND_LEFT_RIGHT_LIN(Canvas* canvas) { mirror_blend(canvas, true, false); }
void COMMON_MIRROR_BLEND_LEFT_RIGHT_STO(Canvas* canvas) { mirror_blend(canvas, true, true); }
void COMMON_MIRROR_BLEND_TOP_BOTTOM_LIN(Canvas* canvas) { mirror_blend(canvas, false, false); }
void COMMON_MIRROR_BLEND_TOP_BOTTOM_STO(Canvas* canvas) { mirror_blend(canvas, false, true); }

// Erosion reads the pixel buffer and writes every output pixel into a copy, which then
// replaces the buffer. A neighbour outside the canvas is replaced by the pixel itself: when
// the pixel matches, giving it the colour's channels changes nothing, so standing in for a
// missing neighbour never counts, and the edges need no rule of their own.
void COMMON_EROSION(const uint8_t* colour, Canvas* canvas) {
    if (!canvas->data || canvas->width < 1 || canvas->height < 1) return;
    const int w = canvas->width, h = canvas->height;
    const size_t stride = (size_t)w * 4, bytes = COMMON_DATA_BYTES(canvas);
    uint8_t* copy = (uint8_t*)ALLOC_MALLOC(bytes);
    if (!copy) {
        COMMON_FAIL("COMMON_EROSION: Out of memory error.\n");
        return;
    }
    const uint32_t mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    const uint32_t key = COMMON_LOAD_WORD(colour) & mask;
    // RGBA visits every pixel; RGB and ALPHA only the inner ones; other modes select no
    // channel, so every pixel matches and nothing changes.
    const int border = canvas->view_mode == RGBA ? 0 : 1;
    if (border) memcpy(copy, canvas->data, bytes);  // the pixels never visited; RGBA writes every one
    auto near = [&](const uint8_t* p) { return (COMMON_LOAD_WORD(p) & mask) == key; };
    for (int y = border; y < h - border; y++) {
        const uint8_t* row = canvas->data + (size_t)y * stride;
        const uint8_t* up = y > 0 ? row - stride : row;
        const uint8_t* down = y < h - 1 ? row + stride : row;
        uint8_t* out = copy + (size_t)y * stride;
        // Columns 0 and w - 1 have a missing neighbour; the columns between have all four and
        // go through a loop without index checks, which the compiler can vectorise.
        auto visit = [&](int x) {
            const size_t i = (size_t)x * 4;
            const size_t l = x > 0 ? i - 4 : i, r = x < w - 1 ? i + 4 : i;
            const uint32_t p = COMMON_LOAD_WORD(row + i);
            const bool grow = near(up + i) | near(down + i) | near(row + l) | near(row + r);
            COMMON_STORE_WORD(out + i, grow ? COMMON_MERGE_WORD(p, key, mask) : p);
        };
        if (border == 0) visit(0);
        for (int x = 1; x < w - 1; x++) {
            const size_t i = (size_t)x * 4;
            const uint32_t p = COMMON_LOAD_WORD(row + i);
            const bool grow = near(up + i) | near(down + i) | near(row + i - 4) | near(row + i + 4);
            COMMON_STORE_WORD(out + i, grow ? COMMON_MERGE_WORD(p, key, mask) : p);
        }
        if (border == 0 && w > 1) visit(w - 1);
    }
    memcpy(canvas->data, copy, bytes);
    free(copy);
}
