// Small files that declare huge images, as a campaign of hostile inputs found them: a few
// hundred bytes each, whose headers once made the readers allocate gigabytes and work for up
// to a minute. Made here from a small real picture with the size fields patched; the same
// bytes seed the fuzz corpora (fuzz/seeds). And PNG files of every kind made with libpng, for
// the readers' tests and the import benchmark.
#pragma once
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// How a test JPEG is written: its input colour space and samples a pixel, the colour space it
// is stored in (JCS_UNKNOWN: libjpeg's default for the input), the first component's sampling
// factor (0: libjpeg's default), quality and progression, and whether Adobe's marker is
// written (-1: as libjpeg decides).
struct JpegForm {
    J_COLOR_SPACE input;
    int components;
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    int sampling = 0;
    int quality = 90;
    bool progressive = false;
    int adobe_marker = -1;
};

// A width x height JPEG of the rows fill(y, row) writes (width * form.components samples).
template <typename Fill>
inline Bytes jpeg_file(int width, int height, const JpegForm& form, Fill fill) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = (JDIMENSION)width;
    c.image_height = (JDIMENSION)height;
    c.input_components = form.components;
    c.in_color_space = form.input;
    jpeg_set_defaults(&c);
    if (form.stored != JCS_UNKNOWN) jpeg_set_colorspace(&c, form.stored);
    if (form.sampling > 0) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = form.sampling;
    if (form.adobe_marker >= 0) c.write_Adobe_marker = form.adobe_marker ? TRUE : FALSE;
    jpeg_set_quality(&c, form.quality, TRUE);
    if (form.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row((size_t)width * form.components);
    while (c.next_scanline < c.image_height) {
        fill((int)c.next_scanline, row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes file(buffer, buffer + size);
    free(buffer);
    return file;
}

// A 16 x 16 JPEG (progressive or baseline) whose frame header then declares width x height.
inline Bytes jpeg_declaring(int width, int height, bool progressive) {
    JpegForm form{JCS_RGB, 3};
    form.quality = 75;
    form.progressive = progressive;
    Bytes file = jpeg_file(16, 16, form, [](int y, uint8_t* row) {
        for (int x = 0; x < 16; x++) {
            row[x * 3] = (uint8_t)(x * 16);
            row[x * 3 + 1] = (uint8_t)(y * 16);
            row[x * 3 + 2] = (uint8_t)((x ^ y) * 16);
        }
    });
    const uint8_t frame = progressive ? 0xC2 : 0xC0;
    for (size_t i = 0; i + 9 < file.size(); i++)
        if (file[i] == 0xFF && file[i + 1] == frame) {  // FF Cn, length, precision, height, width
            file[i + 5] = (uint8_t)(height >> 8); file[i + 6] = (uint8_t)height;
            file[i + 7] = (uint8_t)(width >> 8); file[i + 8] = (uint8_t)width;
            break;
        }
    return file;
}

// A 54-byte BMP header of 24 bits a pixel and no pixels.
inline Bytes bmp_declaring(int width, int height) {
    Bytes b = {'B', 'M'};
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i))); };
    put32(54); put32(0); put32(54); put32(40);
    put32((uint32_t)width); put32((uint32_t)height);
    b.push_back(1); b.push_back(0); b.push_back(24); b.push_back(0);
    put32(0);
    b.resize(54, 0);
    return b;
}

// An 18-byte TGA header of an uncompressed 24-bit image and no pixels.
inline Bytes tga_declaring(int width, int height) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    b.push_back((uint8_t)width); b.push_back((uint8_t)(width >> 8));
    b.push_back((uint8_t)height); b.push_back((uint8_t)(height >> 8));
    b.push_back(24); b.push_back(0x20);
    return b;
}

// The same progressive file with its last scan repeated `extra` more times before the end
// marker: every copy makes the decoder walk the whole image's coefficients once more.
inline Bytes jpeg_with_scans(int width, int height, int extra) {
    Bytes file = jpeg_declaring(width, height, true);
    size_t last_scan = 0;
    for (size_t i = 0; i + 1 < file.size(); i++)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) last_scan = i;
    const size_t end = file.size() - 2;  // the EOI marker
    Bytes scan(file.begin() + (long)last_scan, file.begin() + (long)end);
    Bytes out(file.begin(), file.begin() + (long)end);
    for (int i = 0; i < extra; i++) out.insert(out.end(), scan.begin(), scan.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

// A PNG's kind: its colour type, bit depth and interlace method, and whether it has tRNS.
struct PngKind {
    int colour, depth, interlace;
    bool trns;
};

// A PNG of w x h whose samples follow a pattern of (x, y) that uses every value of the depth,
// with a palette of up to 13 entries for palette files (4-bit indexes past it included) and,
// when asked, a tRNS chunk: alpha for the first entries of a palette, a colour that occurs
// otherwise. A striped file instead repeats the bytes 0x55 and 0xAA on alternate rows (fast
// to make at any size).
inline Bytes make_png(const PngKind& s, int w, int h, int compression = 6, bool striped = false) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, [](png_structp p, png_bytep data, size_t n) {
        Bytes* b = (Bytes*)png_get_io_ptr(p);
        b->insert(b->end(), data, data + n);
    }, nullptr);
    png_set_compression_level(png, compression);
    png_set_check_for_invalid_index(png, 0);  // indexes past the palette are part of the test
    png_set_IHDR(png, info, w, h, s.depth, s.colour, s.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[13];
    for (int i = 0; i < 13; i++) palette[i] = {(png_byte)(i * 19), (png_byte)(255 - i * 7), (png_byte)(i * i)};
    const int max = (1 << s.depth) - 1;
    const int entries = std::min(13, max + 1);
    if (s.colour == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, entries);
    png_byte alphas[5] = {0, 40, 128, 200, 17};
    png_color_16 key = {};
    key.gray = (png_uint_16)(3 & max);
    key.red = (png_uint_16)(3 & max);
    key.green = (png_uint_16)(4 & max);
    key.blue = (png_uint_16)(5 & max);
    if (s.trns) png_set_tRNS(png, info, alphas, s.colour == PNG_COLOR_TYPE_PALETTE ? std::min(5, entries) : 0, &key);
    png_write_info(png, info);
    const int samples = s.colour == PNG_COLOR_TYPE_GRAY || s.colour == PNG_COLOR_TYPE_PALETTE ? 1
                        : s.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                        : s.colour == PNG_COLOR_TYPE_RGB ? 3 : 4;
    Bytes row(((size_t)w * samples * s.depth + 7) / 8 + 8);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < h; y++) {
            std::fill(row.begin(), row.end(), striped ? (y & 1 ? 0xAA : 0x55) : 0);
            for (int x = 0; x < w && !striped; x++)
                for (int c = 0; c < samples; c++) {
                    unsigned v = (unsigned)(x * 3 + y * 5 + c * 7 + (x * y) % 11);
                    // Every third pixel takes the tRNS colour's samples.
                    if (x % 3 == 0 && c < 3) v = (unsigned)(3 + c);
                    v &= max;
                    if (s.colour == PNG_COLOR_TYPE_PALETTE) v %= std::min(max + 1, 16);  // 13..15 lie past the palette
                    const size_t bit = ((size_t)x * samples + c) * s.depth;
                    if (s.depth == 16) {
                        row[bit / 8] = (png_byte)(v >> 8 ^ y);
                        row[bit / 8 + 1] = (png_byte)v;
                    } else {
                        row[bit / 8] |= (png_byte)(v << (8 - s.depth - bit % 8));
                    }
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA PNG of 16384 x 1024 striped pixels (67 MB of rows from 65 KB), cut in the
// middle of its image data.
inline Bytes truncated_zip_bomb() {
    Bytes file = make_png({PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, false}, 16384, 1024, 9, true);
    file.resize(file.size() / 2);
    return file;
}

// A PNG whose text chunk's length has had a high bit flipped: it claims 805 MB.
inline Bytes flipped_text_length() {
    Bytes file = make_png({PNG_COLOR_TYPE_RGB, 8, 0, false}, 2, 1);
    const char text[] = "Title";
    Bytes chunk = {0x30, 0, 0, 7, 't', 'E', 'X', 't'};
    chunk.insert(chunk.end(), text, text + 6);
    chunk.push_back('x');
    chunk.insert(chunk.end(), {0, 0, 0, 0});  // CRC, never reached
    file.insert(file.begin() + 33, chunk.begin(), chunk.end());  // after the signature and IHDR
    return file;
}
