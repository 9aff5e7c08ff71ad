// Image files: every reader on 2048 x 2048 files it made itself from a detailed picture, and
// PNG_SAVE of a 2048 x 2048 RGBA sheet, each beside a reference measured in the same run:
//   PNG_LOAD, JPG_LOAD   vs a plain libpng / libjpeg decode of the same file   (target <= 1.15 x)
//   BMP_LOAD, TGA raw    vs memcpy of the same pixel bytes, same warm buffer  (target <= 2 x)
//   TGA RLE, PCX         vs a plain run-length decoder written here            (target <= 2 x)
//   PNG_SAVE             vs the plain libpng call with the same parameters     (target <= 1.05 x,
//                        and the same bytes: checked once at start-up)
// Defaults: 7 repetitions, randomly interleaved, medians of CPU time reported.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/bmp.h"
#include "formats/jpg.h"
#include "formats/pcx.h"
#include "formats/png.h"
#include "formats/tga.h"
#include "support/noise.h"

// Paints one detailed picture, writes it out in several image formats in a fresh temporary
// directory, then times the readers and the PNG writer on those files beside simple decoders and
// plain copies. The directory name and the picture are shared file-level state: main must set the
// directory first, then the picture, then write the files, because the benchmark bodies only look
// files up by name. The reference TGA and PCX decoders take the image size from the constant below
// rather than from the file header, so they fit only files written here. Decoders hand back
// malloc'd pixels, and each timing loop frees them inside the measured time.
static const int SIDE = 2048;
typedef std::vector<uint8_t> Bytes;

static std::string directory;
static Bytes picture;  // RGBA, SIDE x SIDE

static std::string path_of(const char* name) { return directory + "/" + name; }

// A picture with real detail: smooth gradients, rings, a sharp-edged checker region, flat
// areas (so run-length files hold both runs and literals) and a little noise.
static void make_picture() {
    picture.resize((size_t)SIDE * SIDE * 4);
    // The fixed seed makes the picture, and so every file derived from it, the same on each run.
    uint32_t seed = 12345;
    for (int y = 0; y < SIDE; y++)
        for (int x = 0; x < SIDE; x++) {
            uint8_t* p = &picture[((size_t)y * SIDE + x) * 4];
            // The low three bits give 0 to 7, so the noise ranges from -3 to 4.
            int noise = (int)(next_random(seed) & 7) - 3;
            double dx = x - 900.0, dy = y - 1100.0;
            // The sine stays within 0 to 255 and repeats about every 56.5 pixels (2 * pi * 9) of
            // distance from the point (900, 1100).
            double ring = 127.5 + 127.5 * std::sin(std::sqrt(dx * dx + dy * dy) / 9.0);
            int r, g, b;
            if (y < SIDE / 4) {  // flat bands
                // Each flat area is 256 pixels wide and 64 rows high, which gives long runs. Blue
                // reaches 7 * 40 = 280 in the last band and relies on the clamp below.
                r = (x / 256) * 30; g = 200; b = (y / 64) * 40;
            } else if (x < SIDE / 3) {  // checker with edges
                // Squares of 16 pixels: x = 20, y = 5 gives 1 + 0, odd, so "on"; x = 20, y = 20
                // gives 1 + 1, even, so "off".
                int on = ((x / 16) + (y / 16)) & 1;
                r = on ? 230 : 20; g = on ? 40 : 180; b = 90;
            } else {
                r = (int)ring + noise; g = (x * 255 / SIDE + noise); b = (int)(y * 255 / SIDE * 0.5 + ring * 0.5);
            }
            // The clamp is needed because noise and the band formula leave the byte range: 259
            // becomes 255 here, where a bare cast would wrap it to 3.
            p[0] = (uint8_t)std::min(255, std::max(0, r));
            p[1] = (uint8_t)std::min(255, std::max(0, g));
            p[2] = (uint8_t)std::min(255, std::max(0, b));
            // Alpha differs between any two neighbours in a row (at y = 0, x = 6 gives 6 and x = 7
            // gives 7). The 32-bit run-length TGA therefore has no runs inside a row, while the
            // 24-bit one, which drops alpha, keeps them.
            p[3] = (uint8_t)((x ^ y) & 0xFF);
        }
}

static void save(const std::string& path, const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    // A file that can't be opened or is written short stops the program, since every later timing
    // would rest on it.
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

// The run-length reference decoders call this inside their timed loops, so opening and reading the
// file counts in their time too.
static Bytes load(const std::string& path) {
    Bytes out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) abort();
    fseek(f, 0, SEEK_END);
    out.resize((size_t)ftell(f));
    fseek(f, 0, SEEK_SET);
    if (fread(out.data(), 1, out.size(), f) != out.size()) abort();
    fclose(f);
    return out;
}

// Low byte first, as the BMP, TGA and PCX headers store numbers: 2048 (0x0800) goes out as 00 08.
static void put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
static void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }

static void write_bmp() {
    Bytes f = {'B', 'M'};
    // File size, reserved, offset of the pixels and size of the info header. The 14-byte file
    // header and the 40-byte info header make 54, so the size is 54 + 12,582,912 = 12,582,966.
    put32(f, 54 + SIDE * SIDE * 3); put32(f, 0); put32(f, 54); put32(f, 40);
    put32(f, SIDE); put32(f, SIDE); put16(f, 1); put16(f, 24); put32(f, 0);
    // 34 bytes are written so far; the zeros fill the remaining 20 bytes of the info header.
    f.resize(54, 0);
    // A positive height in a BMP means the bottom row comes first. Rows need no padding because
    // 2048 * 3 = 6144 is a multiple of 4; a side that isn't a multiple of 4 would need padding
    // bytes here.
    for (int y = SIDE - 1; y >= 0; y--)
        for (int x = 0; x < SIDE; x++) {
            const uint8_t* p = &picture[((size_t)y * SIDE + x) * 4];
            f.push_back(p[2]); f.push_back(p[1]); f.push_back(p[0]);
        }
    save(path_of("image.bmp"), f);
}

static void write_tga(int channels, bool rle, const char* name) {
    Bytes f = {0, 0, (uint8_t)(rle ? 10 : 2)};
    // Zeros for the colour map fields and the image origin. The sizes and the two bytes after them
    // bring the header to 18 bytes, the offset at which plain_tga_rle_decode starts.
    f.resize(12, 0);
    put16(f, SIDE); put16(f, SIDE);
    f.push_back((uint8_t)(channels * 8));
    // Bit 0x20 marks the first row as the top one, matching the order of the picture; the low bits
    // give the number of alpha bits.
    f.push_back((uint8_t)(0x20 | (channels == 4 ? 8 : 0)));
    std::vector<uint32_t> px((size_t)SIDE * SIDE);
    for (size_t i = 0; i < px.size(); i++) {
        const uint8_t* p = &picture[i * 4];
        // With three channels the fourth byte is held at 0. If alpha stayed in, the whole-word
        // comparison below would see equal colours as different and find no runs inside a row.
        uint8_t bgra[4] = {p[2], p[1], p[0], channels == 4 ? p[3] : (uint8_t)0};
        memcpy(&px[i], bgra, 4);
    }
    // Writes the first bytes of the word as they lie in memory, the same way memcpy put them in,
    // so the result doesn't depend on the machine's byte order.
    auto emit = [&](uint32_t v) { const uint8_t* b = (const uint8_t*)&v; f.insert(f.end(), b, b + channels); };
    if (!rle) {
        for (uint32_t v : px) emit(v);
    } else {
        size_t i = 0;
        while (i < px.size()) {
            // A packet holds at most 128 pixels, since its count has seven bits and is stored less
            // one. Runs may continue from one row into the next, which suits a decoder that counts
            // pixels and not rows.
            size_t run = 1;
            while (i + run < px.size() && run < 128 && px[i + run] == px[i]) run++;
            if (run >= 2) {
                // The top bit marks a run: 5 equal pixels give 0x84, followed by the pixel once.
                f.push_back((uint8_t)(0x80 | (run - 1)));
                emit(px[i]);
                i += run;
            } else {
                // A literal packet grows until the next pixel would start a run. For A B C C it
                // takes A and B, then stops because the pixel after B equals its successor; C C
                // becomes a run packet on the next pass.
                size_t n = 1;
                while (i + n < px.size() && n < 128 && !(i + n + 1 < px.size() && px[i + n + 1] == px[i + n])) n++;
                f.push_back((uint8_t)(n - 1));
                for (size_t k = 0; k < n; k++) emit(px[i + k]);
                i += n;
            }
        }
    }
    save(path_of(name), f);
}

static void pcx_encode_line(Bytes& f, const uint8_t* line, size_t length) {
    size_t i = 0;
    while (i < length) {
        // The count has six bits, so a run ends at 63. It also ends with the line, which lets
        // plain_pcx_decode fill exactly one line at a time.
        size_t run = 1;
        while (i + run < length && run < 63 && line[i + run] == line[i]) run++;
        // A byte with both top bits set looks like a count, so even a single one needs a count
        // before it: one 200 (0xC8) becomes C1 C8, while one 20 is written bare. Sixteen times 90
        // gives D0 5A.
        if (run > 1 || (line[i] & 0xC0) == 0xC0) f.push_back((uint8_t)(0xC0 | run));
        f.push_back(line[i]);
        i += run;
    }
}

static void write_pcx(int planes, const char* name) {
    Bytes f = {10, 5, 1, 8};
    // The image window is inclusive, so its far corner is 2047, not 2048.
    put16(f, 0); put16(f, 0); put16(f, SIDE - 1); put16(f, SIDE - 1);
    // Zeros up to offset 65, where the number of planes is stored, followed by the bytes per line
    // of one plane.
    f.resize(65, 0);
    f.push_back((uint8_t)planes);
    put16(f, SIDE);
    f.resize(128, 0);
    // The planes of a row lie one after another: with three, all reds, then all greens, then all
    // blues. They are encoded as one line, so a run can cross from one plane into the next.
    Bytes line((size_t)SIDE * planes);
    for (int y = 0; y < SIDE; y++) {
        for (int x = 0; x < SIDE; x++) {
            const uint8_t* p = &picture[((size_t)y * SIDE + x) * 4];
            // Packs three bits of red, three of green and two of blue into an index: (230, 40, 90)
            // gives 0xE0 | 0x04 | 0x01 = 0xE5. The palette below undoes the packing, so that index
            // shows as (224, 32, 64).
            if (planes == 1) line[x] = (uint8_t)((p[0] & 0xE0) | ((p[1] >> 3) & 0x1C) | (p[2] >> 6));
            else for (int c = 0; c < 3; c++) line[(size_t)c * SIDE + x] = p[c];
        }
        pcx_encode_line(f, line.data(), line.size());
    }
    if (planes == 1) {
        // The byte 12 announces the palette, whose 768 bytes must be the last in the file because
        // plain_pcx_decode finds them by counting back from the end.
        f.push_back(12);
        for (int i = 0; i < 256; i++) {
            f.push_back((uint8_t)(i & 0xE0)); f.push_back((uint8_t)((i & 0x1C) << 3)); f.push_back((uint8_t)((i & 3) << 6));
        }
    }
    save(path_of(name), f);
}

static void write_png_file(int channels, const char* name) {
    FILE* f = fopen(path_of(name).c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it has to be set before the calls
    // that follow.
    if (setjmp(png_jmpbuf(png))) abort();
    png_init_io(png, f);
    png_set_IHDR(png, info, SIDE, SIDE, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Bytes row((size_t)SIDE * channels);
    for (int y = 0; y < SIDE; y++) {
        // Copying only the first three bytes of a pixel drops alpha for the RGB file.
        for (int x = 0; x < SIDE; x++) memcpy(&row[(size_t)x * channels], &picture[((size_t)y * SIDE + x) * 4], channels);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

static void write_jpeg() {
    FILE* f = fopen(path_of("image.jpg").c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler has to be in place before the compressor is created, because creation
    // itself may report through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = SIDE; c.image_height = SIDE; c.input_components = 3; c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    Bytes row((size_t)SIDE * 3);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (c.next_scanline < (JDIMENSION)SIDE) {
        for (int x = 0; x < SIDE; x++) memcpy(&row[(size_t)x * 3], &picture[((size_t)c.next_scanline * SIDE + x) * 4], 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fclose(f);
}

// ---- references ----

static uint8_t* plain_png_decode(const char* path, int* bytes) {
    FILE* f = fopen(path, "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) abort();
    png_init_io(png, f);
    png_read_info(png, info);
    png_read_update_info(png, info);
    // No conversions were requested, so a row has the file's own layout: 6144 bytes for RGB, 8192
    // for RGBA.
    size_t stride = png_get_rowbytes(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    uint8_t* data = (uint8_t*)malloc(stride * h);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = data + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    *bytes = (int)(stride * h);
    return data;
}

static uint8_t* plain_jpeg_decode(const char* path) {
    FILE* f = fopen(path, "rb");
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    jpeg_start_decompress(&c);
    // The output size and component count are final only once jpeg_start_decompress has run.
    size_t stride = (size_t)c.output_width * c.output_components;
    uint8_t* data = (uint8_t*)malloc(stride * c.output_height);
    while (c.output_scanline < c.output_height) {
        JSAMPROW r = data + (size_t)c.output_scanline * stride;
        jpeg_read_scanlines(&c, &r, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    fclose(f);
    return data;
}

// TGA type 10, top-left origin, from the whole file read into memory.
static uint8_t* plain_tga_rle_decode(const char* path, int channels) {
    Bytes file = load(path);
    size_t total = (size_t)SIDE * SIDE;
    uint8_t* out = (uint8_t*)malloc(total * channels);
    const uint8_t* in = file.data() + 18;
    size_t n = 0;
    while (n < total) {
        uint8_t header = *in++;
        size_t count = (header & 0x7F) + 1u;
        if (header & 0x80) {
            // All pixels of a run read the same source bytes; the input moves on by one pixel only
            // after the loop. The packets of write_tga add up to exactly the picture's pixel
            // count, which is what ends the outer loop.
            for (size_t k = 0; k < count; k++, n++) {
                uint8_t* o = out + n * channels;
                o[0] = in[2]; o[1] = in[1]; o[2] = in[0];
                if (channels == 4) o[3] = in[3];
            }
            in += channels;
        } else {
            for (size_t k = 0; k < count; k++, n++, in += channels) {
                uint8_t* o = out + n * channels;
                o[0] = in[2]; o[1] = in[1]; o[2] = in[0];
                if (channels == 4) o[3] = in[3];
            }
        }
    }
    return out;
}

static uint8_t* plain_pcx_decode(const char* path, int planes) {
    Bytes file = load(path);
    const uint8_t* in = file.data() + 128;
    // Used only with one plane; a three-plane file has no palette at its end.
    const uint8_t* palette = file.data() + file.size() - 768;
    size_t length = (size_t)SIDE * planes;
    Bytes line(length);
    uint8_t* out = (uint8_t*)malloc((size_t)SIDE * SIDE * 3);
    uint8_t* o = out;
    for (int y = 0; y < SIDE; y++) {
        size_t n = 0;
        while (n < length) {
            uint8_t c = *in++;
            if ((c & 0xC0) == 0xC0) {
                size_t count = c & 0x3F;
                uint8_t v = *in++;
                // The count can't pass the end of the line because pcx_encode_line ends every run
                // there.
                memset(&line[n], v, count);
                n += count;
            } else {
                line[n++] = c;
            }
        }
        if (planes == 1) {
            for (int x = 0; x < SIDE; x++, o += 3) memcpy(o, palette + line[x] * 3, 3);
        } else {
            for (int x = 0; x < SIDE; x++, o += 3) { o[0] = line[x]; o[1] = line[SIDE + x]; o[2] = line[2 * SIDE + x]; }
        }
    }
    return out;
}

static int plain_png_save(const char* path, const uint8_t* pixels) {
    FILE* f = fopen(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) abort();
    png_init_io(png, f);
    // These settings must give the same result as PNG_SAVE, since main compares the two files byte
    // for byte and refuses to run on a difference.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);
    png_set_compression_window_bits(png, 15);
    png_set_compression_method(png, 8);
    png_set_IHDR(png, info, SIDE, SIDE, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows(SIDE);
    for (int y = 0; y < SIDE; y++) rows[y] = (png_bytep)(pixels + (size_t)y * SIDE * 4);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so its result tells whether the end of the file
    // was accepted.
    return fclose(f) == 0;
}

// ---- benchmarks ----

typedef int (*Reader)(const char*, int*, int*, int*, uint8_t**);

static void run_reader(benchmark::State& state, Reader read, const char* name) {
    std::string path = path_of(name);
    for (auto _ : state) {
        int w, h, c;
        uint8_t* p = nullptr;
        if (!read(path.c_str(), &w, &h, &c, &p) || w != SIDE || h != SIDE) {
            // The library needs the loop to be left after an error is reported, hence the break.
            state.SkipWithError("reader failed");
            break;
        }
        benchmark::DoNotOptimize(p);
        free(p);
    }
}

// The reference at its fastest: the same destination every time, already touched, so that
// neither page faults nor allocation count against it.
static void run_memcpy(benchmark::State& state, size_t bytes) {
    Bytes source(bytes), destination(bytes, 0);
    // Writing the source gives it real memory pages of its own before timing starts, as the zero
    // fill does for the destination.
    for (size_t i = 0; i < bytes; i++) source[i] = (uint8_t)(i * 31);
    for (auto _ : state) {
        memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

// The label serves as both the function name and the benchmark name. The macro ends with its own
// semicolon, so its uses carry none.
#define READER_BENCH(label, reader, file) \
    static void label(benchmark::State& s) { run_reader(s, reader, file); } \
    BENCHMARK(label)->Unit(benchmark::kMillisecond);

READER_BENCH(BMP_LOAD_24, BMP_LOAD, "image.bmp")
static void Reference_memcpy_12MiB(benchmark::State& s) { run_memcpy(s, (size_t)SIDE * SIDE * 3); }
BENCHMARK(Reference_memcpy_12MiB)->Unit(benchmark::kMillisecond);
READER_BENCH(TGA_LOAD_24_raw, TGA_LOAD, "raw24.tga")
READER_BENCH(TGA_LOAD_32_raw, TGA_LOAD, "raw32.tga")
static void Reference_memcpy_16MiB(benchmark::State& s) { run_memcpy(s, (size_t)SIDE * SIDE * 4); }
BENCHMARK(Reference_memcpy_16MiB)->Unit(benchmark::kMillisecond);

READER_BENCH(TGA_LOAD_24_rle, TGA_LOAD, "rle24.tga")
static void Reference_rle_tga24(benchmark::State& s) {
    std::string path = path_of("rle24.tga");
    for (auto _ : s) { uint8_t* p = plain_tga_rle_decode(path.c_str(), 3); benchmark::DoNotOptimize(p); free(p); }
}
BENCHMARK(Reference_rle_tga24)->Unit(benchmark::kMillisecond);
READER_BENCH(TGA_LOAD_32_rle, TGA_LOAD, "rle32.tga")
static void Reference_rle_tga32(benchmark::State& s) {
    std::string path = path_of("rle32.tga");
    for (auto _ : s) { uint8_t* p = plain_tga_rle_decode(path.c_str(), 4); benchmark::DoNotOptimize(p); free(p); }
}
BENCHMARK(Reference_rle_tga32)->Unit(benchmark::kMillisecond);

READER_BENCH(PCX_LOAD_8, PCX_LOAD, "image8.pcx")
static void Reference_rle_pcx8(benchmark::State& s) {
    std::string path = path_of("image8.pcx");
    for (auto _ : s) { uint8_t* p = plain_pcx_decode(path.c_str(), 1); benchmark::DoNotOptimize(p); free(p); }
}
BENCHMARK(Reference_rle_pcx8)->Unit(benchmark::kMillisecond);
READER_BENCH(PCX_LOAD_24, PCX_LOAD, "image24.pcx")
static void Reference_rle_pcx24(benchmark::State& s) {
    std::string path = path_of("image24.pcx");
    for (auto _ : s) { uint8_t* p = plain_pcx_decode(path.c_str(), 3); benchmark::DoNotOptimize(p); free(p); }
}
BENCHMARK(Reference_rle_pcx24)->Unit(benchmark::kMillisecond);

READER_BENCH(PNG_LOAD_RGB, PNG_LOAD, "rgb.png")
static void Reference_libpng_RGB(benchmark::State& s) {
    std::string path = path_of("rgb.png");
    for (auto _ : s) { int n; uint8_t* p = plain_png_decode(path.c_str(), &n); benchmark::DoNotOptimize(p); free(p); }
}
BENCHMARK(Reference_libpng_RGB)->Unit(benchmark::kMillisecond);
READER_BENCH(PNG_LOAD_RGBA, PNG_LOAD, "rgba.png")
static void Reference_libpng_RGBA(benchmark::State& s) {
    std::string path = path_of("rgba.png");
    for (auto _ : s) { int n; uint8_t* p = plain_png_decode(path.c_str(), &n); benchmark::DoNotOptimize(p); free(p); }
}
BENCHMARK(Reference_libpng_RGBA)->Unit(benchmark::kMillisecond);

READER_BENCH(JPG_LOAD_RGB, JPG_LOAD, "image.jpg")
static void Reference_libjpeg(benchmark::State& s) {
    std::string path = path_of("image.jpg");
    for (auto _ : s) { uint8_t* p = plain_jpeg_decode(path.c_str()); benchmark::DoNotOptimize(p); free(p); }
}
BENCHMARK(Reference_libjpeg)->Unit(benchmark::kMillisecond);

static void PNG_SAVE_RGBA(benchmark::State& s) {
    std::string path = path_of("saved.png");
    // main has already written this file once, so each pass replaces an existing file, as the
    // reference does with its own.
    for (auto _ : s)
        if (!PNG_SAVE(path.c_str(), SIDE, SIDE, picture.data())) { s.SkipWithError("PNG_SAVE failed"); break; }
}
BENCHMARK(PNG_SAVE_RGBA)->Unit(benchmark::kMillisecond);
static void Reference_libpng_save(benchmark::State& s) {
    std::string path = path_of("plain.png");
    for (auto _ : s) plain_png_save(path.c_str(), picture.data());
}
BENCHMARK(Reference_libpng_save)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // mkdtemp replaces the X's in place, so the name must be a writable array and not a pointer to
    // a literal.
    char name[] = "/tmp/pavimo_bench_XXXXXX";
    if (!mkdtemp(name)) return 1;
    directory = name;
    make_picture();
    write_bmp();
    write_tga(3, false, "raw24.tga"); write_tga(4, false, "raw32.tga");
    write_tga(3, true, "rle24.tga"); write_tga(4, true, "rle32.tga");
    write_pcx(1, "image8.pcx"); write_pcx(3, "image24.pcx");
    write_png_file(3, "rgb.png"); write_png_file(4, "rgba.png");
    write_jpeg();

    // The safe write must add nothing to the file: PNG_SAVE and the plain call agree byte for byte.
    if (!PNG_SAVE(path_of("saved.png").c_str(), SIDE, SIDE, picture.data()) ||
        !plain_png_save(path_of("plain.png").c_str(), picture.data()) ||
        load(path_of("saved.png")) != load(path_of("plain.png"))) {
        // Reached when either write fails as well as when the bytes differ; the files are read
        // back only if both writes succeeded.
        fprintf(stderr, "bench_formats: PNG_SAVE output differs from the plain libpng call.\n");
        return 1;
    }
    fprintf(stderr, "bench_formats: PNG_SAVE output is byte-identical to the plain libpng call (%zu bytes).\n",
            load(path_of("saved.png")).size());

    BENCH_INITIALIZE(argc, argv, {"--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true"});
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string command = "rm -rf '" + directory + "'";
    return system(command.c_str()) == 0 ? 0 : 1;
}
