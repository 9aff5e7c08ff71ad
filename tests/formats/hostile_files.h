// Small files that declare huge images, as a campaign of hostile inputs found them: a few
// hundred bytes each, whose headers once made the readers allocate gigabytes and work for up
// to a minute. Made here from a small real picture with the size fields patched; the same
// bytes seed the fuzz corpora (fuzz/seeds).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A 16 x 16 JPEG (progressive or baseline) whose frame header then declares width x height.
inline Bytes jpeg_declaring(int width, int height, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    uint8_t row[16 * 3];
    while (c.next_scanline < 16) {
        for (int x = 0; x < 16; x++) {
            row[x * 3] = (uint8_t)(x * 16);
            row[x * 3 + 1] = (uint8_t)(c.next_scanline * 16);
            row[x * 3 + 2] = (uint8_t)((x ^ c.next_scanline) * 16);
        }
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes file(buffer, buffer + size);
    free(buffer);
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
