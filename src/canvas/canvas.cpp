// Pixel access by view mode, the shared plot mode, and view rendering.
//
// RGBA rendering composites each pixel over a checkerboard of 8 x 8 view pixels with a
// prescribed floating-point recipe, which integer arithmetic reproduces exactly (vectorised
// where the processor has SSE2). View rows that show the same canvas row on the same
// checkerboard row are identical: each is built once in a cached buffer and copied to all of
// them, with non-temporal stores when the view is larger than the caches, which keeps
// rendering near memset speed.
#include "canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>  // SSSE3, used only where the processor reports it
#endif

#include "canvas/alloc.h"
#include "canvas/report.h"

static int32_t plot_mode = PLOT_PIXEL;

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

// floor(a / b) and ceil(a / b) for b > 0.
static long long floor_div(long long a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
static long long ceil_div(long long a, int b) { return -floor_div(-a, b); }

// The canvas pixels first .. first + count - 1 whose blocks cover view pixels from .. from +
// length - 1, within 0 .. limit - 1.
static void held_span(long long from, long long length, int zoom, int limit, int32_t* first, int32_t* count) {
    const long long a = std::min<long long>(std::max<long long>(floor_div(from, zoom), 0), limit);
    const long long b = std::min<long long>(std::max<long long>(ceil_div(from + length, zoom), a), limit);
    *first = (int32_t)a;
    *count = (int32_t)(b - a);
}

CanvasRect COMMON_VIEW_HELD(const Canvas* canvas) {
    CanvasRect r = {0, 0, std::max(canvas->width, 0), std::max(canvas->height, 0)};
    if (canvas->shown_w <= 0 || canvas->zoom <= 0) return r;
    held_span(canvas->shown_x, canvas->shown_w, canvas->zoom, r.w, &r.x, &r.w);
    held_span(canvas->shown_y, std::max(canvas->shown_h, 0), canvas->zoom, r.h, &r.y, &r.h);
    return r;
}

size_t COMMON_HELD_VIEW_BYTES(const Canvas* canvas, int width, int height, int zoom) {
    if (canvas->shown_w <= 0) return COMMON_VIEW_BYTES(width, height, zoom);
    if (width < 0 || height < 0 || zoom < 0) return SIZE_MAX;
    if (zoom == 0) return 0;
    // A part of length L covers at most L / zoom + 2 blocks: one cut at each end.
    const size_t across = std::min<size_t>((size_t)width, (size_t)canvas->shown_w / zoom + 2);
    const size_t down = std::min<size_t>((size_t)height, (size_t)std::max(canvas->shown_h, 0) / zoom + 2);
    return ALLOC_PRODUCT(across, (size_t)zoom, down, (size_t)zoom, 3);
}

int COMMON_REPLACE_VIEW(Canvas* canvas, size_t bytes, const char* operation, const char* shortage) {
    void* view = bytes == SIZE_MAX ? nullptr : ALLOC_VIEW_RESIZE(canvas->view, bytes);
    if (!view) return COMMON_FAIL("%s: Out of %s error.\n", operation, shortage);
    canvas->view = (uint8_t*)view;
    return 1;
}

int COMMON_SHOW_VIEW_PART(Canvas* canvas, int x, int y, int w, int h, const char* operation) {
    Canvas wanted = *canvas;
    wanted.shown_x = w > 0 ? x : 0;
    wanted.shown_y = w > 0 ? y : 0;
    wanted.shown_w = std::max(w, 0);
    wanted.shown_h = w > 0 ? std::max(h, 0) : 0;
    const size_t bytes = COMMON_HELD_VIEW_BYTES(&wanted, canvas->width, canvas->height, canvas->zoom);
    if (canvas->view && bytes != COMMON_HELD_VIEW_BYTES(canvas, canvas->width, canvas->height, canvas->zoom) &&
        !COMMON_REPLACE_VIEW(canvas, bytes, operation, "memory"))
        return 0;
    wanted.view = canvas->view;
    *canvas = wanted;
    return 1;
}

ViewPlace COMMON_VIEW_PLACE(const Canvas* canvas) {
    const CanvasRect held = COMMON_VIEW_HELD(canvas);
    const int z = canvas->zoom;
    return ViewPlace{canvas->view, (size_t)held.w * z * 3, held.x * z, held.y * z, (held.x + held.w) * z,
                     (held.y + held.h) * z};
}

static inline uint8_t* view_at(int vx, int vy, Canvas* canvas) {
    if (canvas->shown_w <= 0) return canvas->view + ((size_t)vy * canvas->width * canvas->zoom + vx) * 3;
    const ViewPlace v = COMMON_VIEW_PLACE(canvas);
    if (vx < v.x0 || vy < v.y0 || vx >= v.x_end || vy >= v.y_end) return nullptr;
    return v.view + (size_t)(vy - v.y0) * v.stride + (size_t)(vx - v.x0) * 3;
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
    if (uint8_t* v = view_at(vx, vy, canvas)) memcpy(v, colour, 3);
}

void COMMON_INVERT_VIEW_PIXEL(int vx, int vy, Canvas* canvas) {
    uint8_t* v = view_at(vx, vy, canvas);
    if (!v) return;
    for (int c = 0; c < 3; c++) v[c] = (uint8_t)(255 - v[c]);
}

void COMMON_VIEW_DOTS_ACROSS(int vy, int vx0, int vx1, const uint8_t dots[2][3], Canvas* canvas) {
    if (!canvas->view || canvas->zoom <= 0) return;
    const ViewPlace v = COMMON_VIEW_PLACE(canvas);
    if (vy < v.y0 || vy >= v.y_end) return;
    uint8_t* row = v.view + (size_t)(vy - v.y0) * v.stride;
    for (int u = std::max(vx0, v.x0), end = std::min(vx1, v.x_end); u < end; u++)
        memcpy(row + (size_t)(u - v.x0) * 3, dots[u & 1], 3);
}

void COMMON_VIEW_DOTS_DOWN(int vx, int vy0, int vy1, const uint8_t dots[2][3], Canvas* canvas) {
    if (!canvas->view || canvas->zoom <= 0) return;
    const ViewPlace v = COMMON_VIEW_PLACE(canvas);
    if (vx < v.x0 || vx >= v.x_end) return;
    uint8_t* column = v.view + (size_t)(vx - v.x0) * 3;
    for (int r = std::max(vy0, v.y0), end = std::min(vy1, v.y_end); r < end; r++)
        memcpy(column + (size_t)(r - v.y0) * v.stride, dots[r & 1], 3);
}

// Calls row(p, n) for each view row of canvas pixel (x, y)'s zoom block that the buffer
// holds: p is the row's first held pixel, n how many it holds. Where the buffer's part lies
// is worked out once per block: a selection outline or a rubber band is many blocks.
template <typename Row>
static void each_held_block_row(int x, int y, Canvas* canvas, Row row) {
    const int z = canvas->zoom;
    if (!canvas->view || z <= 0) return;
    const ViewPlace v = COMMON_VIEW_PLACE(canvas);
    const int left = std::max(x * z, v.x0), right = std::min(x * z + z, v.x_end);
    const int top = std::max(y * z, v.y0), bottom = std::min(y * z + z, v.y_end);
    if (right <= left) return;
    for (int r = top; r < bottom; r++)
        row(v.view + (size_t)(r - v.y0) * v.stride + (size_t)(left - v.x0) * 3, right - left);
}

void COMMON_FILL_VIEW_BLOCK(int x, int y, const uint8_t* colour, Canvas* canvas) {
    each_held_block_row(x, y, canvas, [colour](uint8_t* p, int n) {
        for (int i = 0; i < n; i++) memcpy(p + (size_t)i * 3, colour, 3);
    });
}

void COMMON_INVERT_VIEW_BLOCK(int x, int y, Canvas* canvas) {
    each_held_block_row(x, y, canvas, [](uint8_t* p, int n) {
        for (size_t k = 0; k < (size_t)n * 3; k++) p[k] = (uint8_t)(255 - p[k]);
    });
}

uint8_t COMMON_COMPOSITE_CHANNEL(int v, int alpha, int light) {
    // The single-precision value of 1/255 (0x3B808081), carried at double precision.
    const double factor = (double)0.003921569f;
    double a = alpha * factor;
    double colour_term = std::trunc(v * a);
    float grey_term = (float)((1.0 - a) * (light ? 192.0 : 128.0));
    return (uint8_t)std::trunc(colour_term + (double)grey_term);
}

// A view row is built in pieces of at most this many view pixels (three 64-byte lines) in
// a buffer that stays in the first-level cache, and each piece is copied to every view row
// showing the same pixels before the next is built: building then overlaps the memory
// writes of the copies instead of adding to them.
enum { PIECE_PIXELS = 64 };
// fill_run stores 8 bytes at a time and may write up to 5 bytes past the end of a piece.
enum { PIECE_SLACK = 8 };
alignas(64) static uint8_t piece_buffer[PIECE_PIXELS * 3 + PIECE_SLACK];

// The colour r | g << 8 | b << 16 repeated over 8 bytes: r g b r g b r g.
static inline uint64_t colour_pattern(uint32_t rgb) {
    return (uint64_t)(rgb & 0xFFFFFF) * 0x0001000001000001u;  // three copies, 24 bits apart
}

// Writes n view pixels of one colour at dest, two pixels per 8-byte store. The last store
// may spill up to 5 bytes past the run; the next run, or the slack, absorbs them.
static inline uint8_t* fill_run(uint8_t* dest, uint64_t pattern, int n) {
    for (int k = 0; k < n; k += 2) memcpy(dest + 3 * k, &pattern, 8);
    return dest + 3 * n;
}

// The checkerboard square of view pixel vx on a view row whose square row is row_bit.
static inline int light_at(int vx, int row_bit) { return ((vx >> 3) & 1) ^ row_bit; }

// RGBA over the checkerboard in integers. COMMON_COMPOSITE_CHANNEL(v, a, light) equals
//     max(0, floor(v * a / 255) + grey_term(a, grey)),  grey 128 (dark) or 192 (light),
// where the grey term is floor((255 - a) * grey / 255), one lower where (255 - a) * grey is
// 0 (an opaque pixel: the recipe's grey term is a hair below zero) or exactly 64 * 255
// (a = 170 on a light square, where the float rounding falls just short of 64). A test
// compares every light, alpha and value.
enum { DARK_GREY = 128, LIGHT_GREY = 192, GREY_ROUNDED_DOWN = 64 * 255 };

// floor(x / 255) for 0 <= x < 65536: 0x8081 / 2^23 is close enough to 1/255 over that range.
static inline int div255(uint32_t x) { return (int)((x * 0x8081u) >> 23); }

static inline int grey_term(int alpha, int grey) {
    const int x = (255 - alpha) * grey;
    return div255(x) - (x == 0) - (x == GREY_ROUNDED_DOWN);
}

static inline uint32_t composite_colour(const uint8_t* p, int light) {
    const int g = grey_term(p[3], light ? LIGHT_GREY : DARK_GREY);
    uint32_t colour = 0;
    for (int c = 0; c < 3; c++) colour |= (uint32_t)std::max(0, div255(p[c] * p[3]) + g) << (8 * c);
    return colour;
}

#if defined(__SSE2__)
// The same arithmetic on 16-bit lanes, where every product fits: v * a <= 65025 and
// (255 - a) * grey <= 48960.
static inline __m128i div255_lanes(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16((short)0x8081)), 7);
}

// The grey level of pixel i's square in lane i: pixel i lies at view column vx + i * step of
// a view row whose square row is row_bit. Only bit 3 of the column matters, which the
// 16-bit lanes keep however far the sum wraps.
static inline __m128i grey_lanes(int vx, int step, int row_bit) {
    const __m128i columns = _mm_add_epi16(_mm_set1_epi16((short)vx),
                                          _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16((short)step)));
    const __m128i light = _mm_and_si128(_mm_xor_si128(_mm_srli_epi16(columns, 3), _mm_set1_epi16((short)row_bit)),
                                        _mm_set1_epi16(1));
    return _mm_add_epi16(_mm_set1_epi16(DARK_GREY), _mm_slli_epi16(light, 6));  // 192 - 128 = 64
}

// Spreads lane i of v (one lane per pixel, 8 pixels) over the four lanes of pixel i's
// channels: out[k] holds pixels 2k and 2k + 1.
static inline void spread_to_channels(__m128i v, __m128i out[4]) {
    const __m128i pairs_lo = _mm_unpacklo_epi16(v, v), pairs_hi = _mm_unpackhi_epi16(v, v);
    out[0] = _mm_unpacklo_epi32(pairs_lo, pairs_lo);
    out[1] = _mm_unpackhi_epi32(pairs_lo, pairs_lo);
    out[2] = _mm_unpacklo_epi32(pairs_hi, pairs_hi);
    out[3] = _mm_unpackhi_epi32(pairs_hi, pairs_hi);
}

// The colours of the 8 pixels at p (r g b and one unused byte each; pixels 0-3 in out[0],
// 4-7 in out[1]), pixel i over a square of the grey level in lane i of grey. packus clamps
// the opaque black -1 to 0.
static inline void composite_8(const uint8_t* p, __m128i grey, __m128i out[2]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixels[2] = {_mm_loadu_si128((const __m128i*)p), _mm_loadu_si128((const __m128i*)(p + 16))};
    const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(pixels[0], 24), _mm_srli_epi32(pixels[1], 24));
    const __m128i grey_product = _mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), alpha), grey);
    __m128i g = div255_lanes(grey_product);
    g = _mm_add_epi16(g, _mm_cmpeq_epi16(grey_product, zero));  // cmpeq gives -1 where equal
    g = _mm_add_epi16(g, _mm_cmpeq_epi16(grey_product, _mm_set1_epi16((short)GREY_ROUNDED_DOWN)));
    __m128i alphas[4], greys[4], shades[4];
    spread_to_channels(alpha, alphas);
    spread_to_channels(g, greys);
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        const __m128i channels = k & 1 ? _mm_unpackhi_epi8(pixels[k / 2], zero) : _mm_unpacklo_epi8(pixels[k / 2], zero);
        shades[k] = _mm_add_epi16(div255_lanes(_mm_mullo_epi16(channels, alphas[k])), greys[k]);
    }
    out[0] = _mm_packus_epi16(shades[0], shades[1]);
    out[1] = _mm_packus_epi16(shades[2], shades[3]);
}

static inline void composite_8_to(const uint8_t* p, __m128i grey, uint32_t* out) {
    __m128i colours[2];
    composite_8(p, grey, colours);
    _mm_storeu_si128((__m128i*)out, colours[0]);
    _mm_storeu_si128((__m128i*)(out + 4), colours[1]);
}
#endif

// Writes to out the view colours (r | g << 8 | b << 16, and a byte to ignore) of the count
// canvas pixels from p, pixel i over the square of view column vx + i * step on a view row
// whose square row is row_bit (step 0: all over the same square).
static void composite_pixels(const uint8_t* p, int count, int vx, int step, int row_bit, uint32_t* out) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) composite_8_to(p + 4 * i, grey_lanes(vx + i * step, step, row_bit), out + i);
    if (i < count && count >= 8) {  // the last 8 pixels again, which overlap the ones done
        i = count - 8;
        composite_8_to(p + 4 * i, grey_lanes(vx + i * step, step, row_bit), out + i);
        i = count;
    }
#endif
    for (; i < count; i++) out[i] = composite_colour(p + 4 * i, light_at(vx + i * step, row_bit));
}

// The view colour of canvas pixel p in RGB or ALPHA mode.
template <int MODE>
static inline uint32_t plain_colour(const uint8_t* p) {
    if (MODE == RGB) return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
    return p[3] * 0x010101u;
}

// Writes view pixels vx .. vx_end - 1 of one block, in colour by_light[l] over squares of
// lightness l: the run splits where it crosses a checkerboard square (every 8 view pixels).
static uint8_t* fill_block_part(uint8_t* dest, const uint32_t by_light[2], int vx, int vx_end, int row_bit) {
    while (vx < vx_end) {
        const int run_end = std::min(vx_end, (vx | 7) + 1);
        dest = fill_run(dest, colour_pattern(by_light[light_at(vx, row_bit)]), run_end - vx);
        vx = run_end;
    }
    return dest;
}

// Colours of the current piece's pixels in RGBA mode: [0] over its own square, or over a
// dark square and [1] over a light one where blocks cross squares (build_columns).
alignas(16) static uint32_t piece_colours[2][PIECE_PIXELS];

// Writes the whole zoom blocks of count canvas pixels from p, the first starting at view
// column vx. ZOOM is the zoom when known at compile time (0: use zoom): the common zooms
// get loops the compiler unrolls.
template <int MODE, int ZOOM>
static void build_blocks(uint8_t* dest, const uint8_t* p, int count, int vx, int zoom, int row_bit) {
    const int z = ZOOM ? ZOOM : zoom;
    if (MODE != RGBA) {
        for (int i = 0; i < count; i++, p += 4) dest = fill_run(dest, colour_pattern(plain_colour<MODE>(p)), z);
    } else {  // zooms that divide 8: no block crosses a checkerboard square
        composite_pixels(p, count, vx, z, row_bit, piece_colours[0]);
        for (int i = 0; i < count; i++) dest = fill_run(dest, colour_pattern(piece_colours[0][i]), z);
    }
}

// Writes view columns vx .. vx_end - 1 of the view row showing canvas row row, where the
// first and last blocks may be cut: for zooms that do not divide the piece, whose pieces are
// cut by view columns rather than whole blocks.
template <int MODE>
static void build_columns(uint8_t* dest, const uint8_t* row, int row_x, int vx, int vx_end, int zoom, int row_bit) {
    const int first = vx / zoom, count = (vx_end - 1) / zoom - first + 1;
    const uint8_t* p = row + 4 * (size_t)(first - row_x);
    if (MODE == RGBA) {
        composite_pixels(p, count, 0, 0, 0, piece_colours[0]);
        composite_pixels(p, count, 0, 0, 1, piece_colours[1]);
    }
    for (int i = 0; i < count; i++, p += 4) {
        const int part_end = std::min(vx_end, (first + i + 1) * zoom);
        if (MODE == RGBA) {
            const uint32_t by_light[2] = {piece_colours[0][i], piece_colours[1][i]};
            dest = fill_block_part(dest, by_light, vx, part_end, row_bit);
        } else {
            dest = fill_run(dest, colour_pattern(plain_colour<MODE>(p)), part_end - vx);
        }
        vx = part_end;
    }
}

// Rectangles whose view bytes reach this are written with non-temporal stores: they are
// larger than the caches, so going around them saves reading every line before writing
// it and keeps the rest of the program's data cached. Smaller ones are written normally,
// as the window reads them back right away.
static const size_t DEFAULT_STREAM_THRESHOLD = (size_t)8 << 20;
static size_t stream_threshold = DEFAULT_STREAM_THRESHOLD;

void COMMON_SET_STREAM_THRESHOLD(size_t bytes) {
    stream_threshold = bytes ? bytes : DEFAULT_STREAM_THRESHOLD;
}

// Copies n bytes from src to dest with ordinary stores, inline: a call to memcpy for each
// piece of each row would cost more than the copy.
static inline void copy_cached(uint8_t* dest, const uint8_t* src, size_t n) {
    for (; n >= 16; n -= 16, dest += 16, src += 16) memcpy(dest, src, 16);
    for (size_t i = 0; i < n; i++) dest[i] = src[i];
}

#if defined(__SSE2__)
static inline void stream_16(uint8_t* dest, const uint8_t* src) {
    _mm_stream_si128((__m128i*)dest, _mm_loadu_si128((const __m128i*)src));
}
#endif

// Copies n bytes from src to dest with non-temporal stores for the 16-byte-aligned middle
// of dest where the processor has them, a whole 64-byte line at a time where it can: the
// stores then combine into whole lines on their way to memory, as they do best when dest is
// 64-byte aligned, as view buffers are (see ALLOC_VIEW).
static inline void copy_streamed(uint8_t* dest, const uint8_t* src, size_t n) {
#if defined(__SSE2__)
    const size_t head = std::min(n, (size_t)(-(uintptr_t)dest & 15));
    copy_cached(dest, src, head);
    dest += head; src += head; n -= head;
    for (; n >= 16 && ((uintptr_t)dest & 63); n -= 16, dest += 16, src += 16) stream_16(dest, src);
    for (; n >= 64; n -= 64, dest += 64, src += 64) {
        stream_16(dest, src);
        stream_16(dest + 16, src + 16);
        stream_16(dest + 32, src + 32);
        stream_16(dest + 48, src + 48);
    }
    for (; n >= 16; n -= 16, dest += 16, src += 16) stream_16(dest, src);
#endif
    copy_cached(dest, src, n);
}

#if defined(__SSE2__)
// Streams a whole piece to rows rows of stride bytes from dest, 16-byte aligned: the piece is
// read into registers once and written from there to every row.
static inline void stream_whole_piece(uint8_t* dest, size_t stride, int rows, const uint8_t* piece) {
    enum { VECTORS = PIECE_PIXELS * 3 / 16 };
    // Unrolled at every optimisation level, so that v stays in registers.
    __m128i v[VECTORS];
#pragma GCC unroll 16
    for (int k = 0; k < VECTORS; k++) v[k] = _mm_load_si128((const __m128i*)(piece + 16 * k));
    for (int row = 0; row < rows; row++, dest += stride)
#pragma GCC unroll 16
        for (int k = 0; k < VECTORS; k++) _mm_stream_si128((__m128i*)(dest + 16 * k), v[k]);
}
#endif

// One rectangle's rendering: where its pixels come from and where its view pixels go.
struct RenderJob {
    const uint8_t* data;  // the pixels
    int data_width;       // pixels per row of data
    int src_x, src_y;     // the canvas pixel at data[0]: a copy's origin on a repeating canvas
    ViewPlace place;
    int zoom;
};

static inline uint8_t* view_dest(const RenderJob& job, int vx, int vy) {
    return job.place.view + (size_t)(vy - job.place.y0) * job.place.stride + (size_t)(vx - job.place.x0) * 3;
}

// The pixels of canvas row y from canvas column x on.
static inline const uint8_t* source_at(const RenderJob& job, int x, int y) {
    return job.data + ((size_t)(y - job.src_y) * job.data_width + (x - job.src_x)) * 4;
}

// Copies the piece built for view columns vx .. vx + pixels - 1 to view rows vy .. vy_end - 1.
static inline void copy_piece(const uint8_t* piece, int vx, int pixels, int vy, int vy_end, bool stream,
                              const RenderJob& job) {
    const size_t stride = job.place.stride;
    const size_t bytes = (size_t)pixels * 3;
    uint8_t* dest = view_dest(job, vx, vy);
#if defined(__SSE2__)
    // The usual case for a large view: a whole piece, every row of it 16-byte aligned.
    if (stream && pixels == PIECE_PIXELS && (((uintptr_t)dest | stride) & 15) == 0) {
        stream_whole_piece(dest, stride, vy_end - vy, piece);
        return;
    }
#endif
    for (int row = vy; row < vy_end; row++, dest += stride) {
        if (stream) copy_streamed(dest, piece, bytes);
        else copy_cached(dest, piece, bytes);
    }
}

#if defined(__SSE2__) && defined(__GNUC__)
#define HAVE_PIXEL_SHUFFLE 1
// At zoom 4 a canvas pixel is 12 view bytes, its colour four times over. With SSSE3 the view
// bytes of 4 pixels come from their 16 colour bytes in three shuffles (pshufb), straight
// into registers that are then written to every row, without the piece buffer. Zoom 3 works
// the same way on windows of the colour bytes (see render_zoom3_pieces).
static bool processor_has_ssse3() {
    __builtin_cpu_init();  // this runs as a static initialiser, possibly before libgcc's
    return __builtin_cpu_supports("ssse3");
}
static const bool has_ssse3 = processor_has_ssse3();

enum { ZOOM4_PIECE_PIXELS = 16, ZOOM4_PIECE_VECTORS = ZOOM4_PIECE_PIXELS * 4 * 3 / 16 };

// The shuffle giving view bytes 16 * part .. 16 * part + 15 of pixels at zoom from the 16
// colour bytes that start at pixel first: byte k shows channel k % 3 of pixel k / (3 * zoom),
// or its alpha (byte 3) in ALPHA mode.
static inline __m128i piece_shuffle(int part, int zoom, int first, int mode) {
    alignas(16) uint8_t source[16];
    for (int b = 0; b < 16; b++) {
        const int k = 16 * part + b;
        source[b] = (uint8_t)(4 * (k / (3 * zoom) - first) + (mode == ALPHA ? 3 : k % 3));
    }
    return _mm_load_si128((const __m128i*)source);
}

// The 16 pixels of a piece in RGB or ALPHA mode, as they are stored.
static inline void load_piece(const uint8_t* p, __m128i colours[4]) {
#pragma GCC unroll 4
    for (int j = 0; j < 4; j++) colours[j] = _mm_loadu_si128((const __m128i*)(p + 16 * j));
}

// Writes the vectors of one piece to rows rows of stride bytes from dest, streamed when
// stream (dest and stride 16-byte aligned then).
template <int VECTORS>
static inline void store_piece_rows(const __m128i view[], uint8_t* dest, size_t stride, int rows, bool stream) {
    for (int r = 0; r < rows; r++, dest += stride)
#pragma GCC unroll 12
        for (int k = 0; k < VECTORS; k++) {
            if (stream) _mm_stream_si128((__m128i*)(dest + 16 * k), view[k]);
            else _mm_storeu_si128((__m128i*)(dest + 16 * k), view[k]);
        }
}

// Renders pieces of 16 canvas pixels from p at zoom 4 into rows rows of stride bytes from
// dest, whose first column is vx, streamed when stream (dest and stride 16-byte aligned
// then). Returns the number of pixels done: count rounded down to whole pieces.
template <int MODE>
__attribute__((target("ssse3")))
static int render_zoom4_pieces(const uint8_t* p, int count, uint8_t* dest, size_t stride, int rows, bool stream,
                               int vx, int row_bit) {
    // Each colour vector holds 4 pixels, which make 3 view vectors.
    const __m128i shuffles[3] = {piece_shuffle(0, 4, 0, MODE), piece_shuffle(1, 4, 0, MODE), piece_shuffle(2, 4, 0, MODE)};
    // 8 pixels span 32 view columns, two whole squares: every group has the same pattern.
    const __m128i grey = grey_lanes(vx, 4, row_bit);
    const int done = count - count % ZOOM4_PIECE_PIXELS;
    for (int i = 0; i < done; i += ZOOM4_PIECE_PIXELS, p += 4 * ZOOM4_PIECE_PIXELS, dest += 3 * 4 * ZOOM4_PIECE_PIXELS) {
        __m128i colours[4], view[ZOOM4_PIECE_VECTORS];
        if (MODE == RGBA) {
            composite_8(p, grey, colours);
            composite_8(p + 32, grey, colours + 2);
        } else {
            load_piece(p, colours);
        }
#pragma GCC unroll 4
        for (int j = 0; j < 4; j++)
#pragma GCC unroll 3
            for (int part = 0; part < 3; part++) view[3 * j + part] = _mm_shuffle_epi8(colours[j], shuffles[part]);
        store_piece_rows<ZOOM4_PIECE_VECTORS>(view, dest, stride, rows, stream);
    }
    return done;
}

// At zoom 3 a piece of 16 canvas pixels is 144 view bytes, 9 vectors. View vector part shows
// canvas pixels from 16 * part / 9 on, at most three of them: its bytes are shuffled out of
// the 16 colour bytes from that pixel, a window cut from the piece's colour vectors.
enum { ZOOM3_PIECE_PIXELS = 16, ZOOM3_PIECE_VECTORS = ZOOM3_PIECE_PIXELS * 3 * 3 / 16 };

static constexpr int zoom3_first_pixel(int part) { return 16 * part / 9; }

// colours[0..3] hold the piece's 16 pixels; colours[4] completes the last windows, whose bytes
// past the piece no shuffle picks.
template <int PART>
__attribute__((target("ssse3")))
static inline __m128i zoom3_window(const __m128i colours[5]) {
    constexpr int first = zoom3_first_pixel(PART), vector = first / 4, offset = first % 4;
    if constexpr (offset == 0) return colours[vector];
    else return _mm_alignr_epi8(colours[vector + 1], colours[vector], 4 * offset);
}

// 0xFF in the bytes of view vector part that lie over light squares, for a piece starting at
// view column vx of a row whose square row is row_bit. Pieces are 48 view columns apart, a
// whole number of square pairs, so every piece of a row has the same masks.
static inline __m128i zoom3_light_mask(int part, int vx, int row_bit) {
    alignas(16) uint8_t mask[16];
    for (int b = 0; b < 16; b++) mask[b] = light_at(vx + (16 * part + b) / 3, row_bit) ? 0xFF : 0;
    return _mm_load_si128((const __m128i*)mask);
}

template <size_t... PARTS>
__attribute__((target("ssse3")))
static inline void zoom3_view(const __m128i colours[5], const __m128i shuffles[], __m128i view[],
                              std::index_sequence<PARTS...>) {
    ((view[PARTS] = _mm_shuffle_epi8(zoom3_window<PARTS>(colours), shuffles[PARTS])), ...);
}

// render_zoom4_pieces at zoom 3. In RGBA mode a block of 3 view pixels can cross a square's
// edge, so every pixel is composited over both greys and each view byte takes the one its
// square shows.
template <int MODE>
__attribute__((target("ssse3")))
static int render_zoom3_pieces(const uint8_t* p, int count, uint8_t* dest, size_t stride, int rows, bool stream,
                               int vx, int row_bit) {
    if (count < ZOOM3_PIECE_PIXELS) return 0;  // a pen dab's few pixels: no tables to set up
    const auto parts = std::make_index_sequence<ZOOM3_PIECE_VECTORS>();
    __m128i shuffles[ZOOM3_PIECE_VECTORS], light[ZOOM3_PIECE_VECTORS];
    for (int part = 0; part < ZOOM3_PIECE_VECTORS; part++) {
        shuffles[part] = piece_shuffle(part, 3, zoom3_first_pixel(part), MODE);
        if (MODE == RGBA) light[part] = zoom3_light_mask(part, vx, row_bit);
    }
    const __m128i dark_grey = grey_lanes(0, 0, 0), light_grey = grey_lanes(0, 0, 1);
    const int done = count - count % ZOOM3_PIECE_PIXELS;
    for (int i = 0; i < done; i += ZOOM3_PIECE_PIXELS, p += 4 * ZOOM3_PIECE_PIXELS, dest += 3 * 3 * ZOOM3_PIECE_PIXELS) {
        __m128i view[ZOOM3_PIECE_VECTORS];
        if (MODE == RGBA) {
            __m128i over_dark[5], over_light[5], dark_view[ZOOM3_PIECE_VECTORS], light_view[ZOOM3_PIECE_VECTORS];
            composite_8(p, dark_grey, over_dark);
            composite_8(p + 32, dark_grey, over_dark + 2);
            composite_8(p, light_grey, over_light);
            composite_8(p + 32, light_grey, over_light + 2);
            over_dark[4] = over_light[4] = _mm_setzero_si128();
            zoom3_view(over_dark, shuffles, dark_view, parts);
            zoom3_view(over_light, shuffles, light_view, parts);
#pragma GCC unroll 9
            for (int k = 0; k < ZOOM3_PIECE_VECTORS; k++)
                view[k] = _mm_or_si128(_mm_and_si128(light[k], light_view[k]), _mm_andnot_si128(light[k], dark_view[k]));
        } else {
            __m128i colours[5];
            load_piece(p, colours);
            colours[4] = _mm_setzero_si128();
            zoom3_view(colours, shuffles, view, parts);
        }
        store_piece_rows<ZOOM3_PIECE_VECTORS>(view, dest, stride, rows, stream);
    }
    return done;
}
#endif

// render_row_group for zooms that do not divide the piece: pieces of whole blocks would not
// be whole 64-byte lines, and streamed stores mixed with ordinary ones in the same line are
// many times slower. The pieces are cut by view columns instead, the first one short so that
// the others start on a line. Also for RGBA blocks that cross checkerboard squares.
template <int MODE>
static void render_columns(int x, int w, int vy, int vy_end, bool stream, const RenderJob& job) {
    const int z = job.zoom;
    const int row_bit = (vy >> 3) & 1;
    const uint8_t* row = source_at(job, job.src_x, vy / z);
    const uint8_t* dest = view_dest(job, x * z, vy);
    // 3 * 43 = 1 (mod 64): the pixels up to the next line boundary, 64 when already on one.
    const int to_line = (int)((-(uintptr_t)dest & 63) * 43 % 64);
    int piece = stream && to_line ? to_line : PIECE_PIXELS;
    for (int vx = x * z, vx_end = (x + w) * z; vx < vx_end; vx += piece, piece = PIECE_PIXELS) {
        piece = std::min(piece, vx_end - vx);
        build_columns<MODE>(piece_buffer, row, job.src_x, vx, vx + piece, z, row_bit);
        copy_piece(piece_buffer, vx, piece, vy, vy_end, stream, job);
    }
}

// Renders canvas pixels x .. x + w - 1 into view rows vy .. vy_end - 1, which show the same
// canvas row on the same checkerboard row and so are identical.
template <int MODE, int ZOOM>
static void render_row_group(int x, int w, int vy, int vy_end, bool stream, const RenderJob& job) {
    const int z = ZOOM ? ZOOM : job.zoom;
    const int row_bit = (vy >> 3) & 1;
    const uint8_t* p = source_at(job, x, vy / z);
    int cx = x;
#if defined(HAVE_PIXEL_SHUFFLE)
    const size_t stride = job.place.stride;
    uint8_t* dest = view_dest(job, x * z, vy);
    if ((ZOOM == 3 || ZOOM == 4) && has_ssse3 && (!stream || (((uintptr_t)dest | stride) & 15) == 0)) {
        const int done = ZOOM == 4 ? render_zoom4_pieces<MODE>(p, w, dest, stride, vy_end - vy, stream, x * z, row_bit)
                                   : render_zoom3_pieces<MODE>(p, w, dest, stride, vy_end - vy, stream, x * z, row_bit);
        cx += done;
        p += 4 * done;
    }
#endif
    // Blocks that are not whole pieces, or in RGBA that cross checkerboard squares, are built
    // by view columns.
    if (PIECE_PIXELS % z != 0 || (MODE == RGBA && 8 % z != 0)) {
        if (cx < x + w) render_columns<MODE>(cx, x + w - cx, vy, vy_end, stream, job);
        return;
    }
    const int blocks = PIECE_PIXELS / z;
    for (; cx < x + w; cx += blocks, p += 4 * blocks) {
        const int count = std::min(blocks, x + w - cx);
        build_blocks<MODE, ZOOM>(piece_buffer, p, count, cx * z, z, row_bit);
        copy_piece(piece_buffer, cx * z, count * z, vy, vy_end, stream, job);
    }
}

template <int MODE, int ZOOM>
static void render_rect(CanvasRect r, bool stream, const RenderJob& job) {
    const int z = ZOOM ? ZOOM : job.zoom;
    for (int vy = r.y * z, vy_end = (r.y + r.h) * z; vy < vy_end;) {
        int group_end = std::min((vy / z + 1) * z, vy_end);
        if (MODE == RGBA) group_end = std::min(group_end, (vy | 7) + 1);
        render_row_group<MODE, ZOOM>(r.x, r.w, vy, group_end, stream, job);
        vy = group_end;
    }
}

// The zooms the sheet offers get their own unrolled code; any other zoom the general code.
template <int MODE>
static void render_rect_at_zoom(CanvasRect r, bool stream, const RenderJob& job) {
    switch (job.zoom) {
        case 1: render_rect<MODE, 1>(r, stream, job); break;
        case 2: render_rect<MODE, 2>(r, stream, job); break;
        case 3: render_rect<MODE, 3>(r, stream, job); break;
        case 4: render_rect<MODE, 4>(r, stream, job); break;
        default: render_rect<MODE, 0>(r, stream, job); break;
    }
}

static void render_in_mode(int mode, CanvasRect r, bool stream, const RenderJob& job) {
    switch (mode) {
        case RGB: render_rect_at_zoom<RGB>(r, stream, job); break;
        case ALPHA: render_rect_at_zoom<ALPHA>(r, stream, job); break;
        case RGBA: render_rect_at_zoom<RGBA>(r, stream, job); break;
        default: break;  // an unknown mode leaves the view as it is
    }
}

static CanvasRect intersect(CanvasRect a, CanvasRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min((long long)a.x + a.w, (long long)b.x + b.w);
    const int y1 = std::min((long long)a.y + a.h, (long long)b.y + b.h);
    return CanvasRect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// A repeating canvas: the rectangle cut where it crosses the copies' edges, each piece
// rendered from its copy, so that no repeated copy of the pixels is ever made.
static void render_copies(CanvasRect r, bool stream, const Canvas* canvas, const ViewPlace& place) {
    const Canvas* source = canvas->repeats;
    const int tw = source->width, th = source->height;
    if (!source->data || tw < 1 || th < 1) return;
    for (int top = r.y / th * th; top < r.y + r.h; top += th)
        for (int left = r.x / tw * tw; left < r.x + r.w; left += tw) {
            const CanvasRect piece = intersect(r, CanvasRect{left, top, tw, th});
            if (piece.w < 1 || piece.h < 1) continue;
            if (!canvas->copy_source) {
                render_in_mode(canvas->view_mode, piece, stream, RenderJob{source->data, tw, left, top, place, canvas->zoom});
                continue;
            }
            // The copy's own pixels, read where they lie (a sheet's row length); the part its
            // source does not hold, to the right and below, from the fill.
            const CopySource from = canvas->copy_source(left / tw, top / th, canvas->copy_context);
            const int held_w = from.data ? std::clamp((int)from.w, 0, tw) : 0;
            const int held_h = from.data ? std::clamp((int)from.h, 0, th) : 0;
            const CanvasRect own = intersect(piece, CanvasRect{left, top, held_w, held_h});
            if (own.w > 0 && own.h > 0)
                render_in_mode(canvas->view_mode, own, stream, RenderJob{from.data, from.row_pixels, left, top, place, canvas->zoom});
            if (!from.fill) continue;
            const CanvasRect rest[2] = {intersect(piece, CanvasRect{left + held_w, top, tw - held_w, th}),
                                        intersect(piece, CanvasRect{left, top + held_h, held_w, th - held_h})};
            for (const CanvasRect& part : rest)
                if (part.w > 0 && part.h > 0)
                    render_in_mode(canvas->view_mode, part, stream, RenderJob{from.fill, tw, left, top, place, canvas->zoom});
        }
}

void COMMON_RENDER_VIEW_RECT(int x, int y, int w, int h, Canvas* canvas) {
    if (w <= 0 || h <= 0 || canvas->zoom <= 0 || !canvas->view) return;
    const CanvasRect r = intersect(CanvasRect{x, y, w, h}, COMMON_VIEW_HELD(canvas));
    if (r.w < 1 || r.h < 1) return;
    const size_t view_bytes = (size_t)r.w * r.h * canvas->zoom * canvas->zoom * 3;
    const bool stream = view_bytes >= stream_threshold;
    const ViewPlace place = COMMON_VIEW_PLACE(canvas);
    if (canvas->repeats) render_copies(r, stream, canvas, place);
    else if (canvas->data) render_in_mode(canvas->view_mode, r, stream, RenderJob{canvas->data, canvas->width, 0, 0, place, canvas->zoom});
#if defined(__SSE2__)
    // Non-temporal stores are weakly ordered: make them visible before anyone reads the view.
    if (stream) _mm_sfence();
#endif
}

void COMMON_RENDER_VIEW(Canvas* canvas) {
    COMMON_RENDER_VIEW_RECT(0, 0, canvas->width, canvas->height, canvas);
}

void COMMON_RENDER_VIEW_PIXEL(int x, int y, Canvas* canvas) {
    COMMON_RENDER_VIEW_RECT(x, y, 1, 1, canvas);
}
