// Pixel access by view mode, the shared plot mode, and view rendering.
//
// RGBA rendering composites each pixel over a checkerboard of 8 x 8 view pixels with a
// prescribed floating-point recipe. All 2 x 256 x 256 outcomes are computed once into a
// table, and each view row is built once and copied to the following view rows that show
// the same canvas row on the same checkerboard row, which keeps rendering near memset speed.
#include "canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "canvas/alloc.h"

static int32_t plot_mode = PLOT_PIXEL;

// composite[light][alpha][value]
static uint8_t composite[2][256][256];
static bool composite_ready = false;

ChannelSpan COMMON_VIEW_CHANNELS(int view_mode) {
    switch (view_mode) {
        case RGB: return {0, 3};
        case ALPHA: return {3, 4};
        case RGBA: return {0, 4};
        default: return {0, 0};
    }
}

size_t COMMON_DATA_BYTES(const Canvas* canvas) {
    if (canvas->width < 0 || canvas->height < 0) return SIZE_MAX;
    return ALLOC_PRODUCT((size_t)canvas->width, (size_t)canvas->height, 4);
}

size_t COMMON_VIEW_BYTES(int width, int height, int zoom) {
    if (width < 0 || height < 0 || zoom < 0) return SIZE_MAX;
    return ALLOC_PRODUCT((size_t)width, (size_t)zoom, (size_t)height, (size_t)zoom, 3);
}

void COMMON_SET_PLOT_MODE(int mode) { plot_mode = mode; }
int32_t COMMON_GET_PLOT_MODE() { return plot_mode; }

static inline uint8_t* pixel_at(int x, int y, Canvas* canvas) {
    return canvas->data + ((size_t)y * canvas->width + x) * 4;
}

static inline uint8_t* view_at(int vx, int vy, Canvas* canvas) {
    return canvas->view + ((size_t)vy * canvas->width * canvas->zoom + vx) * 3;
}

void COMMON_GET_PIXEL(int x, int y, uint8_t* colour, Canvas* canvas) {
    const uint8_t* p = pixel_at(x, y, canvas);
    if (canvas->view_mode == RGBA || canvas->view_mode == RGB) {
        ChannelSpan span = COMMON_VIEW_CHANNELS(canvas->view_mode);
        for (int c = span.first; c < span.end; c++) colour[c] = p[c];
    } else {
        colour[3] = p[3];  // ALPHA and unknown modes read only the alpha byte
    }
}

void COMMON_PUT_PIXEL(int x, int y, const uint8_t* colour, Canvas* canvas) {
    uint8_t* p = pixel_at(x, y, canvas);
    ChannelSpan span = COMMON_VIEW_CHANNELS(canvas->view_mode);
    for (int c = span.first; c < span.end; c++) p[c] = colour[c];
}

void COMMON_INVERT_PIXEL(int x, int y, Canvas* canvas) {
    uint8_t* p = pixel_at(x, y, canvas);
    ChannelSpan span = COMMON_VIEW_CHANNELS(canvas->view_mode);
    for (int c = span.first; c < span.end; c++) p[c] = (uint8_t)(255 - p[c]);
}

void COMMON_PUT_VIEW_PIXEL(int vx, int vy, const uint8_t* colour, Canvas* canvas) {
    memcpy(view_at(vx, vy, canvas), colour, 3);
}

void COMMON_INVERT_VIEW_PIXEL(int vx, int vy, Canvas* canvas) {
    uint8_t* v = view_at(vx, vy, canvas);
    for (int c = 0; c < 3; c++) v[c] = (uint8_t)(255 - v[c]);
}

void COMMON_FILL_VIEW_BLOCK(int x, int y, const uint8_t* colour, Canvas* canvas) {
    int z = canvas->zoom;
    for (int j = 0; j < z; j++)
        for (int i = 0; i < z; i++) COMMON_PUT_VIEW_PIXEL(x * z + i, y * z + j, colour, canvas);
}

void COMMON_INVERT_VIEW_BLOCK(int x, int y, Canvas* canvas) {
    int z = canvas->zoom;
    for (int j = 0; j < z; j++)
        for (int i = 0; i < z; i++) COMMON_INVERT_VIEW_PIXEL(x * z + i, y * z + j, canvas);
}

uint8_t COMMON_COMPOSITE_CHANNEL(int v, int alpha, int light) {
    // The single-precision value of 1/255 (0x3B808081), carried at double precision.
    const double factor = (double)0.003921569f;
    double a = alpha * factor;
    double colour_term = std::trunc(v * a);
    float grey_term = (float)((1.0 - a) * (light ? 192.0 : 128.0));
    return (uint8_t)std::trunc(colour_term + (double)grey_term);
}

static void build_composite_table() {
    if (composite_ready) return;
    for (int light = 0; light < 2; light++)
        for (int a = 0; a < 256; a++)
            for (int v = 0; v < 256; v++)
                composite[light][a][v] = COMMON_COMPOSITE_CHANNEL(v, a, light);
    composite_ready = true;
}

// Builds the view pixels of canvas pixels x .. x + w - 1 of canvas row cy for view row vy,
// starting at dest.
static void build_view_row(int cy, int vy, int x, int w, uint8_t* dest, const Canvas* canvas) {
    const int z = canvas->zoom;
    const uint8_t* p = canvas->data + ((size_t)cy * canvas->width + x) * 4;
    if (canvas->view_mode == RGBA) {
        const int row_bit = (vy >> 3) & 1;
        int vx = x * z;
        for (int i = 0; i < w; i++, p += 4) {
            const int block_end = vx + z;
            // The block splits where it crosses a checkerboard square (every 8 view pixels).
            while (vx < block_end) {
                const int run_end = std::min(block_end, (vx | 7) + 1);
                const uint8_t* shade = composite[((vx >> 3) & 1) ^ row_bit][p[3]];
                const uint8_t r = shade[p[0]], g = shade[p[1]], b = shade[p[2]];
                for (; vx < run_end; vx++, dest += 3) {
                    dest[0] = r; dest[1] = g; dest[2] = b;
                }
            }
        }
        return;
    }
    for (int i = 0; i < w; i++, p += 4) {
        uint8_t r = p[0], g = p[1], b = p[2];
        if (canvas->view_mode == ALPHA) r = g = b = p[3];
        for (int k = 0; k < z; k++, dest += 3) {
            dest[0] = r; dest[1] = g; dest[2] = b;
        }
    }
}

void COMMON_RENDER_VIEW_RECT(int x, int y, int w, int h, Canvas* canvas) {
    if (canvas->view_mode != RGB && canvas->view_mode != ALPHA && canvas->view_mode != RGBA) return;
    if (w <= 0 || h <= 0) return;
    build_composite_table();
    const int z = canvas->zoom;
    const size_t stride = (size_t)canvas->width * z * 3;
    const size_t span_bytes = (size_t)w * z * 3;
    const bool checkered = canvas->view_mode == RGBA;
    const uint8_t* built = nullptr;  // the last view row built, copied while it still fits
    int built_cy = -1, built_bit = -1;
    for (int vy = y * z; vy < (y + h) * z; vy++) {
        int cy = vy / z;
        int bit = checkered ? (vy >> 3) & 1 : 0;
        uint8_t* dest = canvas->view + (size_t)vy * stride + (size_t)x * z * 3;
        if (built && cy == built_cy && bit == built_bit) {
            memcpy(dest, built, span_bytes);
            continue;
        }
        build_view_row(cy, vy, x, w, dest, canvas);
        built = dest;
        built_cy = cy;
        built_bit = bit;
    }
}

void COMMON_RENDER_VIEW(Canvas* canvas) {
    COMMON_RENDER_VIEW_RECT(0, 0, canvas->width, canvas->height, canvas);
}

void COMMON_RENDER_VIEW_PIXEL(int x, int y, Canvas* canvas) {
    COMMON_RENDER_VIEW_RECT(x, y, 1, 1, canvas);
}
