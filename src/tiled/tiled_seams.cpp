// The Tiled View's seam meter: the two seam ratios of the tile in the view's mode on the
// status line, then the worst and the smoothest line anywhere in the tile against the median
// line; with /View/Show Seams the pixels that stand out along each seam, and along every line
// that stands out, marked in every copy, drawn into the view as the grid is, never into the
// pixels. /Edit/Make Seamless is here too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "app/change.h"
#include "canvas/report.h"
#include "ops/seamless.h"
#include "ops/seams.h"
#include "document/document.h"
#include "tiled/tiled.h"
#include "tiled/tiled_state.h"

// The marks' dots alternate between these two, so that they show on any colour.
static const uint8_t seam_dots[2][3] = {{255, 0, 0}, {0, 0, 0}};

// Gives *marks room for n entries (n >= 1); false, with one line, when memory runs short.
static bool fit_marks(uint8_t** marks, int32_t* size, int n) {
    if (*marks && *size == n) return true;
    void* grown = ALLOC_REALLOC(*marks, (size_t)n);
    if (!grown) {
        COMMON_FAIL("TILED_MEASURE_SEAMS: Out of memory error.\n");
        return false;
    }
    *marks = (uint8_t*)grown;
    *size = n;
    return true;
}

// The marks along the lines that stand out, one map of the tile's size per direction
// (COMMON_SEAM_LINE_MARKS), for the tile size line_width x line_height; null when none.
static uint8_t* line_across;
static uint8_t* line_down;
static int line_width, line_height;

// Forgets the marks, so that none is drawn.
static void drop_marks() {
    free(tiled.seam_rows);
    free(tiled.seam_columns);
    tiled.seam_rows = tiled.seam_columns = nullptr;
    tiled.seam_height = tiled.seam_width = 0;
    free(line_across);
    free(line_down);
    line_across = line_down = nullptr;
    line_width = line_height = 0;
}

// Gives the line maps room for a w x h tile; false, with one line, when memory runs short.
static bool fit_line_marks(int w, int h) {
    if (line_across && line_width == w && line_height == h) return true;
    const size_t n = (size_t)w * (size_t)h;
    void* across = ALLOC_REALLOC(line_across, n);
    if (across) line_across = (uint8_t*)across;
    void* down = across ? ALLOC_REALLOC(line_down, n) : nullptr;
    if (down) line_down = (uint8_t*)down;
    if (!across || !down) {
        line_width = line_height = 0;
        COMMON_FAIL("TILED_MEASURE_SEAMS: Out of memory error.\n");
        return false;
    }
    line_width = w;
    line_height = h;
    return true;
}

const char* TILED_SEAM_TEXT(double vertical, double horizontal, const SeamLines& lines) {
    static char text[256];
    snprintf(text, sizeof text,
             "Vertical seam: %.2f\nHorizontal seam: %.2f\n"
             "Worst line: %.2f, after %s %d\nSmoothest line: %.2f%s\n"
             "1.00 = as smooth as inside",
             vertical, horizontal, lines.worst, lines.worst_vertical ? "column" : "row", lines.worst_at,
             lines.smoothest, lines.over_smoothed ? ", over-smoothed (mirror or blur)" : "");
    return text;
}

void TILED_MAKE_SEAMLESS(gpointer, guint, GtkWidget*) {
    CHANGE_NOTIFY(DOCUMENT_EDIT_TILE(COMMON_MAKE_SEAMLESS));
}

void TILED_MEASURE_SEAMS() {
    if (tiled.map_mode == 1) {
        TILED_MAP_MEASURE_JOINS();
        return;
    }
    const Canvas& tile = document.tile;
    const SeamRatios ratios = COMMON_SEAM_RATIOS(&tile, tiled.canvas.view_mode);
    tiled.seam_vertical = ratios.vertical;
    tiled.seam_horizontal = ratios.horizontal;
    const SeamLines lines = COMMON_SEAM_LINES(&tile, tiled.canvas.view_mode, nullptr, nullptr);
    if (tiled.status_label)
        gtk_label_set_text(GTK_LABEL(tiled.status_label), TILED_SEAM_TEXT(ratios.vertical, ratios.horizontal, lines));
    if (!tiled.show_seams || !tile.data || tile.width < 1 || tile.height < 1) {
        drop_marks();
        return;
    }
    if (!fit_marks(&tiled.seam_rows, &tiled.seam_height, tile.height) ||
        !fit_marks(&tiled.seam_columns, &tiled.seam_width, tile.width)) {
        drop_marks();
        return;
    }
    COMMON_SEAM_MARKS(&tile, tiled.canvas.view_mode, tiled.seam_rows, tiled.seam_columns);
    if (!fit_line_marks(tile.width, tile.height) ||
        !COMMON_SEAM_LINE_MARKS(&tile, tiled.canvas.view_mode, line_across, line_down)) {
        drop_marks();
        return;
    }
}

// A dotted line down view column u from view row v0, n rows long, as far as the view holds it.
static void dots_down(Canvas& c, int u, int v0, int n) { COMMON_VIEW_DOTS_DOWN(u, v0, v0 + n, seam_dots, &c); }

// A dotted line along view row v from view column u0, n columns long, as far as the view holds it.
static void dots_across(Canvas& c, int v, int u0, int n) { COMMON_VIEW_DOTS_ACROSS(v, u0, u0 + n, seam_dots, &c); }

// A marked pair across the vertical seam, (w - 1, y) and (0, y), gets a dotted line on the
// right edge of the first pixel's block and on the left edge of the second's, in every copy;
// across the horizontal seam, on the bottom and top edges.
void TILED_DRAW_SEAM_MARKS() {
    Canvas& c = tiled.canvas;
    const int w = document.tile.width, h = document.tile.height, z = c.zoom;
    if (!tiled.show_seams || !c.view || w < 1 || h < 1) return;
    if (tiled.map_mode == 1) {
        TILED_MAP_DRAW_JOIN_MARKS();
        return;
    }
    // Only the copies the view buffer holds part of.
    const CanvasRect held = COMMON_VIEW_HELD(&c);
    const int left0 = held.x / w * w, top0 = held.y / h * h;
    const int right = std::min(c.width, held.x + held.w), bottom = std::min(c.height, held.y + held.h);
    // Along the lines that stand out: the pair (x, y), (x + 1, y) across a column line gets
    // the dots on the right edge of the first block and the left edge of the second, the pair
    // (x, y), (x, y + 1) across a row line on the bottom and top edges; in every copy.
    if (line_across && line_down && line_width == w && line_height == h) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const bool across = line_across[(size_t)y * w + x], down = line_down[(size_t)y * w + x];
                if (!across && !down) continue;
                for (int top = top0 + y; top < bottom; top += h)
                    for (int left = left0 + x; left < right; left += w) {
                        if (across) {
                            dots_down(c, (left + 1) * z - 1, top * z, z);
                            dots_down(c, (left + 1) * z, top * z, z);
                        }
                        if (down) {
                            dots_across(c, (top + 1) * z - 1, left * z, z);
                            dots_across(c, (top + 1) * z, left * z, z);
                        }
                    }
            }
    }
    // Marks measured for a tile of another size (a refresh still to come) are not drawn.
    if (tiled.seam_rows && tiled.seam_height == h) {
        for (int y = 0; y < h; y++) {
            if (!tiled.seam_rows[y]) continue;
            for (int top = top0 + y; top < bottom; top += h)
                for (int left = left0; left < right; left += w) {
                    dots_down(c, left * z, top * z, z);
                    dots_down(c, (left + w) * z - 1, top * z, z);
                }
        }
    }
    if (tiled.seam_columns && tiled.seam_width == w) {
        for (int x = 0; x < w; x++) {
            if (!tiled.seam_columns[x]) continue;
            for (int left = left0 + x; left < right; left += w)
                for (int top = top0; top < bottom; top += h) {
                    dots_across(c, top * z, left * z, z);
                    dots_across(c, (top + h) * z - 1, left * z, z);
                }
        }
    }
}
