// The cropped readers: a crop is exactly the top-left part of the whole image; the whole image
// is what libpng's own expansion gives; files that declare huge images, zip bombs and scan
// floods cost the memory of the kept part, or are refused in one line.
#include <algorithm>
#include <cstring>
#include <png.h>
#include <string>

#include "canvas/alloc.h"
#include "canvas/shared.h"
#include "formats/image.h"
#include "formats/jpg.h"
#include "formats/png.h"
#include "formats_support.h"
#include "hostile_files.h"

namespace {

// Every allocation request made through ALLOC_MALLOC while alive (refusing none). Their sum
// bounds what the read held at once, libpng's and zlib's buffers included.
struct AllocationTotal {
    static inline size_t total = 0, count = 0;
    static bool record(size_t size) {
        total += size;
        count++;
        return false;
    }
    AllocationTotal() {
        total = count = 0;
        ALLOC_SET_HOOK(record);
    }
    ~AllocationTotal() { ALLOC_SET_HOOK(nullptr); }
};

// The whole image as libpng's own transformations deliver it: the reference the reader's
// conversion must equal.
struct Reference {
    int w = 0, h = 0, channels = 0;
    Bytes pixels;
};
Reference libpng_reference(const Bytes& file) {
    Reference r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    struct Source {
        const Bytes* bytes;
        size_t at;
    } source = {&file, 0};
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, size_t n) {
        Source* s = (Source*)png_get_io_ptr(p);
        if (s->at + n > s->bytes->size()) png_error(p, "end");
        memcpy(data, s->bytes->data() + s->at, n);
        s->at += n;
    });
    png_read_info(png, info);
    int colour = png_get_color_type(png, info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    r.w = (int)png_get_image_width(png, info);
    r.h = (int)png_get_image_height(png, info);
    r.channels = png_get_channels(png, info);
    r.pixels.resize((size_t)r.w * r.h * r.channels);
    for (int y = 0; y < r.h; y++) rows.push_back(r.pixels.data() + (size_t)y * r.w * r.channels);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
}

struct Read {
    int ok = 0;
    ImageData image = {0, 0, 0, 0, 0, nullptr};
    std::string err;
    Read() = default;
    Read(const Read&) = delete;
    ~Read() { free(image.pixels); }
};

void read_file(CroppedImageReader reader, const Bytes& file, ImageCrop crop, Read* out) {
    ScratchDir dir;
    std::string path = dir.file("image");
    ASSERT_TRUE(write_bytes(path, file));
    testing::internal::CaptureStderr();
    out->ok = reader(path.c_str(), crop, &out->image);
    out->err = testing::internal::GetCapturedStderr();
    if (!out->ok) out->image.pixels = nullptr;
}

// The crop's pixels are the top-left kept_width x kept_height of the whole image.
void expect_top_left(const ImageData& whole, const ImageData& crop, ImageCrop asked) {
    EXPECT_EQ(whole.width, crop.width);
    EXPECT_EQ(whole.height, crop.height);
    EXPECT_EQ(std::min(whole.width, asked.width), crop.kept_width);
    EXPECT_EQ(std::min(whole.height, asked.height), crop.kept_height);
    EXPECT_EQ(whole.channels, crop.channels);
    const size_t n = (size_t)crop.channels;
    for (int y = 0; y < crop.kept_height; y++)
        ASSERT_EQ(0, memcmp(whole.pixels + (size_t)y * whole.kept_width * n, crop.pixels + (size_t)y * crop.kept_width * n,
                            (size_t)crop.kept_width * n))
            << "row " << y;
}

const ImageCrop CROPS[] = {{1, 1}, {5, 3}, {36, 23}, {37, 1}, {16, 40}, {100, 100}, {2048, 2048}};

TEST(CroppedPng, WholeEqualsLibpngAndCropsAreItsTopLeft) {
    const PngKind kinds[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 0, false},       {PNG_COLOR_TYPE_GRAY, 2, 1, false},
        {PNG_COLOR_TYPE_GRAY, 4, 0, true},        {PNG_COLOR_TYPE_GRAY, 8, 1, true},
        {PNG_COLOR_TYPE_GRAY, 16, 0, true},       {PNG_COLOR_TYPE_GRAY, 1, 1, true},
        {PNG_COLOR_TYPE_RGB, 8, 0, false},        {PNG_COLOR_TYPE_RGB, 8, 1, true},
        {PNG_COLOR_TYPE_RGB, 16, 1, true},        {PNG_COLOR_TYPE_RGB, 16, 0, false},
        {PNG_COLOR_TYPE_PALETTE, 1, 0, false},    {PNG_COLOR_TYPE_PALETTE, 2, 1, true},
        {PNG_COLOR_TYPE_PALETTE, 4, 0, true},     {PNG_COLOR_TYPE_PALETTE, 8, 1, false},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0, false}, {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 1, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, false},  {PNG_COLOR_TYPE_RGB_ALPHA, 16, 0, false},
    };
    for (const PngKind& s : kinds) {
        SCOPED_TRACE("colour " + std::to_string(s.colour) + " depth " + std::to_string(s.depth) + " interlace " +
                     std::to_string(s.interlace) + (s.trns ? " tRNS" : ""));
        Bytes file = make_png(s, 37, 23);
        ASSERT_FALSE(file.empty());
        Reference ref = libpng_reference(file);
        ASSERT_EQ(37, ref.w);
        Read whole;
        read_file(PNG_READ, file, IMAGE_WHOLE, &whole);
        ASSERT_EQ(1, whole.ok) << whole.err;
        ASSERT_EQ(ref.channels, whole.image.channels);
        ASSERT_EQ(37, whole.image.kept_width);
        ASSERT_EQ(23, whole.image.kept_height);
        ASSERT_EQ(0, memcmp(ref.pixels.data(), whole.image.pixels, ref.pixels.size()));
        for (ImageCrop crop : CROPS) {
            SCOPED_TRACE(std::to_string(crop.width) + " x " + std::to_string(crop.height));
            Read part;
            read_file(PNG_READ, file, crop, &part);
            ASSERT_EQ(1, part.ok) << part.err;
            expect_top_left(whole.image, part.image, crop);
        }
        // Asked for RGBA, every kind gives 4 channels: the same colours, opaque where the
        // file has no alpha of its own.
        Read rgba;
        read_file(PNG_READ, file, ImageCrop{INT32_MAX, INT32_MAX, 1}, &rgba);
        ASSERT_EQ(1, rgba.ok) << rgba.err;
        ASSERT_EQ(4, rgba.image.channels);
        const int n = whole.image.channels;
        for (int i = 0; i < 37 * 23; i++) {
            const uint8_t* want = whole.image.pixels + (size_t)i * n;
            const uint8_t* got = rgba.image.pixels + (size_t)i * 4;
            ASSERT_EQ(0, memcmp(want, got, 3)) << "pixel " << i;
            ASSERT_EQ(n == 4 ? want[3] : 255, got[3]) << "pixel " << i;
        }
    }
}

// A 100 x 75 JPEG with the given sampling (1 = 4:4:4, 2 = 4:2:0) or grey.
Bytes make_jpeg(bool progressive, int sampling, bool grey, int w = 100, int h = 75) {
    JpegForm form{grey ? JCS_GRAYSCALE : JCS_RGB, grey ? 1 : 3};
    form.sampling = grey ? 0 : sampling;
    form.progressive = progressive;
    return jpeg_file(w, h, form, [&](int y, uint8_t* row) {
        for (int x = 0; x < w * form.components; x++) row[x] = (uint8_t)((x * 7 + y * 13 + (x * y) % 29) & 255);
    });
}

TEST(CroppedJpeg, CropsAreTheTopLeftOfTheWholeDecode) {
    struct {
        const char* name;
        Bytes file;
    } files[] = {
        {"baseline 4:2:0", make_jpeg(false, 2, false)},
        {"baseline 4:4:4", make_jpeg(false, 1, false)},
        {"baseline grey", make_jpeg(false, 1, true)},
        {"progressive 4:2:0", make_jpeg(true, 2, false)},
        {"progressive 4:4:4", make_jpeg(true, 1, false)},
        {"progressive grey", make_jpeg(true, 1, true)},
    };
    const ImageCrop crops[] = {{1, 1}, {5, 3}, {17, 9}, {33, 75}, {99, 74}, {100, 1}, {16, 200}, {2048, 2048}};
    for (auto& f : files) {
        SCOPED_TRACE(f.name);
        Read whole;
        read_file(JPG_READ, f.file, IMAGE_WHOLE, &whole);
        ASSERT_EQ(1, whole.ok) << whole.err;
        ASSERT_EQ(100, whole.image.kept_width);
        ASSERT_EQ(75, whole.image.kept_height);
        for (ImageCrop crop : crops) {
            SCOPED_TRACE(std::to_string(crop.width) + " x " + std::to_string(crop.height));
            Read part;
            read_file(JPG_READ, f.file, crop, &part);
            ASSERT_EQ(1, part.ok) << part.err;
            expect_top_left(whole.image, part.image, crop);
        }
    }
}

// ---- hostile files, read as the sheet is ----

const ImageCrop SHEET = {2048, 2048};
// What reading into the sheet may ask for in all: the kept 2048 x 2048 RGB(A) and libpng's
// and zlib's working buffers.
const size_t SHEET_READ_BOUND = (size_t)24 << 20;

TEST(CroppedHostileFiles, SheetReadsStayWithinTheirBoundOrAreRefusedInOneLine) {
    struct {
        const char* name;
        CroppedImageReader reader;
        Bytes file;
        int ok;
        const char* line;  // the refusal's exact line after the path, or its start
    } cases[] = {
        {"16384 x 16384 1-bit PNG", PNG_READ, make_png({PNG_COLOR_TYPE_GRAY, 1, 0, false}, 16384, 16384, 9, true), 1, ""},
        {"16384 x 16384 interlaced 1-bit PNG", PNG_READ,
         make_png({PNG_COLOR_TYPE_GRAY, 1, 1, false}, 16384, 16384, 9, true), 1, ""},
        {"truncated PNG zip bomb", PNG_READ, truncated_zip_bomb(), 0, "PNG_LOAD: File "},
        {"PNG text chunk claiming 805 MB", PNG_READ, flipped_text_length(), 0, "PNG_LOAD: File "},
        {"progressive JPEG 16384 x 16384 with 6000 scans", JPG_READ, jpeg_with_scans(16384, 16384, 6000), 0,
         "A multi-scan image of 16384 x 16384 needs 768 MiB, more than 288 MiB.\n"},
        {"progressive JPEG 16384 x 16384", JPG_READ, jpeg_declaring(16384, 16384, true), 0,
         "A multi-scan image of 16384 x 16384 needs 768 MiB, more than 288 MiB.\n"},
        {"baseline JPEG 16384 x 16384", JPG_READ, jpeg_declaring(16384, 16384, false), 1, ""},
        {"progressive JPEG 8000 x 6000", JPG_READ, jpeg_declaring(8000, 6000, true), 1, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        AllocationTotal total;
        Read read;
        read_file(c.reader, c.file, SHEET, &read);
        EXPECT_LE(AllocationTotal::total, SHEET_READ_BOUND);
        ASSERT_EQ(c.ok, read.ok) << read.err;
        if (c.ok) {
            EXPECT_EQ("", read.err);
            EXPECT_EQ(2048, read.image.kept_width);
            EXPECT_EQ(std::min(2048, read.image.height), read.image.kept_height);
        } else {
            EXPECT_EQ(1, count_lines(read.err)) << read.err;
            if (strncmp(c.line, "PNG_LOAD", 8) == 0)
                EXPECT_EQ(0u, read.err.find(c.line)) << read.err;
            else
                EXPECT_EQ(read.err.size() - strlen(c.line), read.err.find(c.line)) << read.err;
        }
    }
}

// The kept part of a huge file holds its pixels: 1-bit stripes of 16384 x 16384.
TEST(CroppedHostileFiles, HugePngKeepsItsTopLeftPixels) {
    Bytes file = make_png({PNG_COLOR_TYPE_GRAY, 1, 0, false}, 16384, 16384, 9, true);
    Reference small = libpng_reference(make_png({PNG_COLOR_TYPE_GRAY, 1, 0, false}, 2048, 2048, 9, true));
    Read read;
    read_file(PNG_READ, file, SHEET, &read);
    ASSERT_EQ(1, read.ok) << read.err;
    EXPECT_EQ(16384, read.image.width);
    EXPECT_EQ(16384, read.image.height);
    ASSERT_EQ(small.pixels.size(), (size_t)2048 * 2048 * 3);
    EXPECT_EQ(0, memcmp(small.pixels.data(), read.image.pixels, small.pixels.size()));
}

// Every JPEG is refused past 100 scans, whole or cropped, and read with 100.
TEST(CroppedHostileFiles, JpegScanLimit) {
    const Bytes at_limit = jpeg_with_scans(64, 64, 100 - 10);  // simple progression writes 10
    const Bytes past = jpeg_with_scans(64, 64, 100 - 9);
    for (ImageCrop crop : {IMAGE_WHOLE, ImageCrop{8, 8, 0}}) {
        Read ok, refused;
        read_file(JPG_READ, at_limit, crop, &ok);
        EXPECT_EQ(1, ok.ok) << ok.err;
        read_file(JPG_READ, past, crop, &refused);
        EXPECT_EQ(0, refused.ok);
        const std::string tail = "\": More than 100 scans.\n";
        EXPECT_EQ(1, count_lines(refused.err)) << refused.err;
        EXPECT_EQ(0u, refused.err.find("JPG_LOAD: File \"")) << refused.err;
        EXPECT_EQ(refused.err.size() - tail.size(), refused.err.find(tail)) << refused.err;
    }
}

// The scan limit falls with the image's size so that the scans' walks through the
// coefficients stay bounded: 100 for anything up to an 8000 x 6000 photo at 4:2:0, fewer for
// one at 4:4:4, never below what scan-optimised encoders write.
TEST(CroppedHostileFiles, TheScanLimitBoundsTheWalksThroughTheCoefficients) {
    const size_t mib = (size_t)1 << 20;
    EXPECT_EQ(JPG_SCAN_LIMIT(0), 100);          // a single-scan file
    EXPECT_EQ(JPG_SCAN_LIMIT(1 * mib), 100);    // 1024 x 1024
    EXPECT_EQ(JPG_SCAN_LIMIT(137 * mib), 100);  // 8000 x 6000 at 4:2:0
    const int photo_444 = JPG_SCAN_LIMIT(275 * mib);
    EXPECT_LT(photo_444, 100);
    EXPECT_GE(photo_444, 24);
    EXPECT_LE(photo_444 * 275.0, 100.0 * 144);  // no more walked than 100 scans of 144 MiB
    EXPECT_EQ(JPG_SCAN_LIMIT(288 * mib), 50);   // the largest the budget admits
    EXPECT_EQ(JPG_SCAN_LIMIT(100000 * mib), 24);
}

// The budget admits an 8000 x 6000 photo at 4:4:4 and refuses one a little larger.
TEST(CroppedHostileFiles, ProgressiveCoefficientBudget) {
    Read photo, larger;
    // jpeg_declaring writes 4:2:0; patching the sampling factors to 1x1 makes it 4:4:4.
    auto four_four_four = [](Bytes file) {
        for (size_t i = 0; i + 10 < file.size(); i++)
            if (file[i] == 0xFF && file[i + 1] == 0xC2) {
                file[i + 11] = 0x11;  // the first component's sampling factors
                break;
            }
        return file;
    };
    read_file(JPG_READ, four_four_four(jpeg_declaring(8000, 6000, true)), SHEET, &photo);
    EXPECT_EQ(1, photo.ok) << photo.err;
    read_file(JPG_READ, four_four_four(jpeg_declaring(8000, 6400, true)), SHEET, &larger);
    EXPECT_EQ(0, larger.ok);
    const std::string tail = "\": A multi-scan image of 8000 x 6400 needs 293 MiB, more than 288 MiB.\n";
    EXPECT_EQ(larger.err.size() - tail.size(), larger.err.find(tail)) << larger.err;
    EXPECT_EQ(1, count_lines(larger.err)) << larger.err;
}

// The import as the sheet does it: the cropped load then the padding give the sheet that the
// whole load gives, for files larger and smaller than the sheet, and the file's own size.
TEST(CroppedImport, SheetEqualsTheWholeImport) {
    SHARED_DEFAULTS();
    const struct {
        int w, h;
    } sizes[] = {{3000, 100}, {2049, 2049}, {300, 100}, {16, 16}, {1025, 1}};
    for (auto size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        ScratchDir dir;
        std::string path = dir.file("image.png");
        ASSERT_TRUE(write_bytes(path, make_png({PNG_COLOR_TYPE_RGB, 8, 0, false}, size.w, size.h, 1, true)));
        int w = 0, h = 0, c = 0, readers = 0;
        uint8_t* whole = nullptr;
        ASSERT_EQ(1, COMMON_LOAD_IMAGE(path.c_str(), &w, &h, &c, &whole, &readers));
        ASSERT_EQ(1, COMMON_REFORMAT_IMAGE(&w, &h, &c, &whole));
        ImageData read = {0, 0, 0, 0, 0, nullptr};
        ASSERT_EQ(1, COMMON_LOAD_IMAGE_CROPPED(path.c_str(), SHEET, &read, &readers));
        EXPECT_EQ(size.w, read.width);
        EXPECT_EQ(size.h, read.height);
        EXPECT_EQ(READER_PNG, readers);
        int kw = read.kept_width, kh = read.kept_height, kc = read.channels;
        ASSERT_EQ(1, COMMON_REFORMAT_IMAGE(&kw, &kh, &kc, &read.pixels));
        EXPECT_EQ(w, kw);
        EXPECT_EQ(h, kh);
        EXPECT_EQ(0, memcmp(whole, read.pixels, (size_t)w * h * 4));
        free(whole);
        free(read.pixels);
    }
}

// Files of the other formats are cropped after their whole read, in place.
TEST(CroppedImport, OtherFormatsAreCroppedToo) {
    ScratchDir dir;
    std::string path = dir.file("image.bmp");
    ASSERT_TRUE(write_bytes(path, bmp_declaring(3000, 5)));
    int w = 0, h = 0, c = 0, readers = 0;
    uint8_t* whole = nullptr;
    ASSERT_EQ(1, COMMON_LOAD_IMAGE(path.c_str(), &w, &h, &c, &whole, &readers));
    ImageData read = {0, 0, 0, 0, 0, nullptr};
    ASSERT_EQ(1, COMMON_LOAD_IMAGE_CROPPED(path.c_str(), ImageCrop{7, 3, 0}, &read, &readers));
    EXPECT_EQ(3000, read.width);
    EXPECT_EQ(7, read.kept_width);
    EXPECT_EQ(3, read.kept_height);
    for (int y = 0; y < 3; y++) EXPECT_EQ(0, memcmp(whole + (size_t)y * 3000 * c, read.pixels + (size_t)y * 7 * c, 7u * c));
    free(whole);
    free(read.pixels);
}

}  // namespace
