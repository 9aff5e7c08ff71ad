// The image record shared by every window, pixel access that honours the view mode, the
// shared plot mode, and the renderers that rebuild a canvas's magnified RGB view buffer (all
// of it, or only the part a window shows).
#pragma once
#include <cstddef>
#include <cstdint>

enum ViewMode { RGB = 0, ALPHA = 1, RGBA = 2 };

// What COMMON_PLOT does with a point. Bits: 1 inverts, 128 targets the view buffer,
// 256 covers the canvas pixel's whole zoom block.
enum PlotMode {
    PLOT_PIXEL = 0,
    PLOT_INVERT_PIXEL = 1,
    PLOT_VIEW_PIXEL = 128,
    PLOT_INVERT_VIEW_PIXEL = 129,
    PLOT_VIEW_BLOCK = 384,
    PLOT_INVERT_VIEW_BLOCK = 385,
};

enum ToolMode {
    BLUR_GAUSSIAN = 0, BLUR_NORMAL = 1, FILL = 2, PEN = 3,
    PICK = 4, LINE = 5, RECTANGLE = 6, CIRCLE = 7,
};

struct CopySource;

struct Canvas {
    int32_t  width, height, zoom, view_mode, tile_index;
    uint8_t* data;      // RGBA, width*height*4, top row first
    uint8_t* view;      // RGB, (width*zoom)*(height*zoom)*3
    Canvas*  parent;    // the canvas this one is a region of
    int32_t  x, y;      // origin inside parent
    Canvas*  child;     // the region of this canvas being edited
    // The part of the view a window shows, in view pixels. While shown_w > 0 the view buffer
    // holds only the zoom blocks that cover it (COMMON_VIEW_HELD): a window's buffer costs what
    // its screen shows at any zoom. shown_w 0: the buffer holds the whole view.
    int32_t  shown_x, shown_y, shown_w, shown_h;
    // A canvas showing another one repeated over its own size (the Tiled View's): its pixel
    // (x, y) is pixel (x mod width, y mod height) of repeats, and data is unused.
    const Canvas* repeats;
    // On a repeating canvas, where each copy takes its pixels from when the copies differ (a
    // map of a sheet's tiles): called with the copy's column and row and copy_context; null
    // when every copy is repeats.
    CopySource (*copy_source)(int column, int row, const void* context);
    const void* copy_context;
};

// Where one copy of a repeating canvas takes its pixels from: data holds the copy's top-left
// pixel with row_pixels pixels a row, but only its first w columns of its first h rows (a tile
// reaching past its sheet's edge holds fewer); the rest of the copy comes from fill, a buffer
// of the copy's size (w 0 or data null: all of it).
struct CopySource {
    const uint8_t* data;
    int32_t row_pixels, w, h;
    const uint8_t* fill;
};

// A rectangle of canvas pixels.
struct CanvasRect { int32_t x, y, w, h; };

// The channels [first, end) of an RGBA pixel that a view mode selects: RGB 0..2, ALPHA 3,
// RGBA 0..3, any other value none. Every operation that works "by view mode" uses this.
struct ChannelSpan { int first, end; };
ChannelSpan COMMON_VIEW_CHANNELS(int view_mode);

// Bytes of the pixel buffer and of the view buffer for the canvas's current fields
// (SIZE_MAX when the product overflows).
size_t COMMON_DATA_BYTES(const Canvas* canvas);
size_t COMMON_VIEW_BYTES(int width, int height, int zoom);
// The canvas pixels whose zoom blocks the view buffer holds: all of them, or those that
// cover the shown part (the blocks cut by its edges included), within the canvas.
CanvasRect COMMON_VIEW_HELD(const Canvas* canvas);
// Where the view buffer keeps view pixel (vx, vy): at view + (vy - y0) * stride + (vx - x0) * 3
// when x0 <= vx < x_end and y0 <= vy < y_end (the blocks of COMMON_VIEW_HELD), nowhere else.
struct ViewPlace {
    uint8_t* view;
    size_t stride;     // bytes per held view row
    int x0, y0;        // the view pixel at view[0]
    int x_end, y_end;  // one past the last held view pixel
};
ViewPlace COMMON_VIEW_PLACE(const Canvas* canvas);
// Bytes the view buffer needs at this size and zoom with the canvas's shown size, wherever
// the shown part lies: the whole view, or at most the blocks a part of that size can cover.
size_t COMMON_HELD_VIEW_BYTES(const Canvas* canvas, int width, int height, int zoom);
// Replaces the view buffer by one of bytes bytes (a size from COMMON_HELD_VIEW_BYTES), its
// contents then stale, and leaves the canvas's other fields to the caller. 1 on success; on
// failure the line "operation: Out of shortage error." and the canvas keeps its buffer.
int COMMON_REPLACE_VIEW(Canvas* canvas, size_t bytes, const char* operation, const char* shortage);
// Makes view pixels x .. x + w - 1, y .. y + h - 1 the shown part (w 0: the whole view),
// the view buffer resized when the part's size changes. Its contents are then stale: the
// caller renders. A canvas without a view buffer only records the part: its buffer comes
// when it is first sized. 1 on success; on failure one line (operation names it) and the
// canvas keeps its buffer and part.
int COMMON_SHOW_VIEW_PART(Canvas* canvas, int x, int y, int w, int h, const char* operation);

void    COMMON_SET_PLOT_MODE(int mode);
int32_t COMMON_GET_PLOT_MODE();

// Unchecked: x, y (or vx, vy) must lie inside the canvas (or its view). View pixels outside
// the part the buffer holds are not stored (writes there are dropped).
void COMMON_GET_PIXEL(int x, int y, uint8_t* colour, Canvas* canvas);
void COMMON_PUT_PIXEL(int x, int y, const uint8_t* colour, Canvas* canvas);
void COMMON_INVERT_PIXEL(int x, int y, Canvas* canvas);
void COMMON_PUT_VIEW_PIXEL(int vx, int vy, const uint8_t* colour, Canvas* canvas);
void COMMON_INVERT_VIEW_PIXEL(int vx, int vy, Canvas* canvas);
void COMMON_FILL_VIEW_BLOCK(int x, int y, const uint8_t* colour, Canvas* canvas);
// Dotted lines in the view (grid lines, seam marks): view pixels vx0 .. vx1 - 1 of view row
// vy, or view rows vy0 .. vy1 - 1 of view column vx, the pixel at position p (its column, or
// its row) taking dots[p & 1], as far as the buffer holds them. Where the buffer's part lies
// is worked out once per line, not once per pixel.
void COMMON_VIEW_DOTS_ACROSS(int vy, int vx0, int vx1, const uint8_t dots[2][3], Canvas* canvas);
void COMMON_VIEW_DOTS_DOWN(int vx, int vy0, int vy1, const uint8_t dots[2][3], Canvas* canvas);
void COMMON_INVERT_VIEW_BLOCK(int x, int y, Canvas* canvas);

// Renderers: write only the view buffer, and only the part of the rectangle (clipped to the
// canvas) that the buffer holds.
void COMMON_RENDER_VIEW(Canvas* canvas);
void COMMON_RENDER_VIEW_PIXEL(int x, int y, Canvas* canvas);
void COMMON_RENDER_VIEW_RECT(int x, int y, int w, int h, Canvas* canvas);
// Renders writing at least this many view bytes bypass the caches (non-temporal stores);
// 0 restores the default. Both ways give the same bytes; tests use it to reach each one.
void COMMON_SET_STREAM_THRESHOLD(size_t bytes);

// The exact RGBA-over-checkerboard value of one channel: v stored, alpha a, on a light
// (light = 1) or dark square. The renderers reproduce it in integer arithmetic.
uint8_t COMMON_COMPOSITE_CHANNEL(int v, int alpha, int light);
