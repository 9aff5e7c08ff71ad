// The big image of the latency benchmark and its decode alone.
//   photo_png write PATH SIDE   writes a SIDE x SIDE RGB PNG that compresses like a photograph:
//                               smooth value noise over several octaves plus fine grain
//   photo_png decode PATH ROUNDS  prints the median milliseconds libpng takes to decode PATH to
//                               8-bit RGBA rows in memory (the reference for opening it)
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Synthesises a test PNG from hashed coordinates, or times full decodes of one, as the first
// argument selects. Each pixel depends only on its position and fixed seeds, with no random state,
// so a given side yields the same picture on each run. Lattice values from the hash are blended
// into noise, summed into colours and handed to libpng row by row. The decode path uses none of
// this: it reads a path and returns a time, which the entry point collects and sorts.
static uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Value noise in [0, 1) at (x, y) with lattice spacing period, smoothly interpolated.
static double noise(double x, double y, double period, uint32_t seed) {
    const double fx = x / period, fy = y / period;
    // The casts truncate, so x and y must not be negative. With x = 300 and period 256, ix is 1
    // and tx starts as 0.171875.
    const uint32_t ix = (uint32_t)fx, iy = (uint32_t)fy;
    double tx = fx - ix, ty = fy - iy;
    // This curve is flat at 0 and 1, so slopes match across lattice lines and no creases show.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](uint32_t a, uint32_t b) { return (hash(a, b, seed) & 0xFFFF) / 65536.0; };
    const double top = v(ix, iy) * (1 - tx) + v(ix + 1, iy) * tx;
    const double bottom = v(ix, iy + 1) * (1 - tx) + v(ix + 1, iy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

static int write_photo(const char* path, int side) {
    FILE* f = fopen(path, "wb");
    if (!f) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)side, (png_uint_32)side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row((size_t)side * 3);
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            double l = 0, amplitude = 0.5, period = 256;
            // Periods run from 256 down to 8 while amplitudes halve from 0.5, so the sum stays
            // below 0.985.
            for (int o = 0; o < 6; o++, amplitude *= 0.5, period /= 2) l += amplitude * noise(x, y, period, (uint32_t)o);
            const double grain = ((hash((uint32_t)x, (uint32_t)y, 99) & 0xFF) / 255.0 - 0.5) * 0.08;
            const double hue = noise(x, y, 512, 7);
            for (int c = 0; c < 3; c++) {
                // The sine scales each channel between 0.2 and 1.0, its phase shifted by about a
                // third of a turn per channel.
                double v = l * (0.6 + 0.4 * std::sin(hue * 6.283 + c * 2.094)) + grain;
                // Grain of up to 0.04 either way can push v below 0 or above 1, so it is clamped
                // before narrowing to a byte.
                row[(size_t)x * 3 + c] = (png_byte)std::clamp(v * 255.0, 0.0, 255.0);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0 ? 0 : 1;
}

static double decode_once(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    uint8_t* pixels = nullptr;
    // libpng reports errors by jumping back here; pixels is still null if that happens before the
    // allocation.
    if (setjmp(png_jmpbuf(png))) {
        free(pixels);
        fclose(f);
        return -1;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the transformations above, so that info describes the converted rows of four
    // bytes per pixel.
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    pixels = (uint8_t*)malloc((size_t)w * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = pixels + (size_t)y * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    // The volatile read from the middle of the buffer makes the decoded data count as used.
    volatile uint8_t keep = pixels[(size_t)w * h * 2];
    (void)keep;
    free(pixels);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "write") == 0) return write_photo(argv[2], atoi(argv[3]));
    if (argc == 4 && strcmp(argv[1], "decode") == 0) {
        std::vector<double> times;
        for (int r = 0; r < std::max(1, atoi(argv[3])); r++) times.push_back(decode_once(argv[2]));
        std::sort(times.begin(), times.end());
        printf("%.2f\n", times[times.size() / 2]);
        // A failed round yields -1 and sorts first, so a single failure makes the exit status 1.
        return times[0] < 0;
    }
    fprintf(stderr, "usage: photo_png write PATH SIDE | photo_png decode PATH ROUNDS\n");
    return 2;
}
