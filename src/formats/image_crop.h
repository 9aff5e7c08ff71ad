// Reading only the part of an image that is kept. The sheet holds at most 2048 x 2048 pixels
// and the tile at most 1024 x 1024: what a file holds beyond the part that lands there is
// decoded and dropped a row at a time, never kept, so that a file declaring a huge image
// costs the memory of the part that is used.
//
// Each reader has one implementation, its cropped form (PNG_READ, JPG_READ, BMP_READ,
// PCX_READ, TGA_READ); its whole-image form (the reader contract of formats/image.h) is that
// with IMAGE_WHOLE.
#pragma once
#include <cstdint>

// The top-left part of an image that a read keeps: at most width x height pixels. With rgba
// 1 a reader that can delivers 4 channels whatever the file holds, so that a sheet-sized
// image needs no conversion afterwards.
struct ImageCrop {
    int32_t width, height;
    int32_t rgba = 0;
};
// Everything.
constexpr ImageCrop IMAGE_WHOLE = {INT32_MAX, INT32_MAX, 0};

// What a cropped read gives on success.
struct ImageData {
    int32_t width, height;            // the image's own size, as the file declares it
    int32_t kept_width, kept_height;  // min(width, crop.width) x min(height, crop.height)
    int32_t channels;                 // 3 (R G B) or 4 (R G B A)
    uint8_t* pixels;  // kept_width * kept_height * channels bytes from ALLOC_MALLOC, top row
                      // first, no padding, owned by the caller (release with free)
};

// A reader's cropped form: 1 on success; on failure 0, one line on stderr, nothing left
// allocated, *image not to be used.
typedef int (*CroppedImageReader)(const char* path, ImageCrop crop, ImageData* image);
