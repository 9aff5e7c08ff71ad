// BMP, TGA and PCX readers on small files made here, byte by byte.
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "canvas/alloc.h"
#include "formats/bmp.h"
#include "formats/file_input.h"
#include "formats/image.h"
#include "formats/pcx.h"
#include "formats/pixel_rows.h"
#include "formats/tga.h"
#include "formats_support.h"
#include "support/test_canvas.h"

namespace {

struct Read {
    int result = -1, width = -1, height = -1, channels = -1;
    uint8_t* pixels = nullptr;
    std::string err;
    ~Read() { free(pixels); }
    Bytes bytes() const { return pixels ? Bytes(pixels, pixels + (size_t)width * height * channels) : Bytes(); }
};

void run(ImageReader reader, const Bytes& file, Read* out) {
    ScratchDir dir;
    std::string path = dir.file("image");
    ASSERT_TRUE(write_bytes(path, file));
    testing::internal::CaptureStderr();
    out->result = reader(path.c_str(), &out->width, &out->height, &out->channels, &out->pixels);
    out->err = testing::internal::GetCapturedStderr();
}

// ---- channel swaps ----

// The shuffled swaps equal a plain byte-by-byte swap for every length around their step
// sizes, into another buffer and in place.
TEST(PixelSwaps, EqualThePlainSwapAtEveryLengthAndInPlace) {
    for (int channels : {3, 4}) {
        for (size_t count : {0, 1, 5, 15, 16, 17, 31, 32, 33, 47, 48, 63, 100, 1000, 1001}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(count) + " pixels");
            Bytes source(count * channels + 1);
            for (size_t i = 0; i < source.size(); i++) source[i] = (uint8_t)(i * 131 + 7);
            Bytes expect = source;
            for (size_t p = 0; p < count; p++) std::swap(expect[p * channels], expect[p * channels + 2]);
            Bytes out(source.size(), 0xEE);
            out.back() = source.back();  // the byte past the pixels must stay as it is
            PIXELS_SWAP_RED_BLUE(out.data(), source.data(), count, channels);
            EXPECT_EQ(expect, out);
            Bytes in_place = source;
            PIXELS_SWAP_RED_BLUE(in_place.data(), in_place.data(), count, channels);
            EXPECT_EQ(expect, in_place);
        }
    }
}

// ---- mapped input ----

struct MappedSum {
    const uint8_t* bytes;
    size_t size;
    unsigned sum;
};

void sum_bytes(void* context) {
    MappedSum& m = *(MappedSum*)context;
    for (size_t i = 0; i < m.size; i++) m.sum += ((const volatile uint8_t*)m.bytes)[i];
}

// A mapping read in full gives 1 and the file's bytes; one whose file another program cut
// meanwhile gives 0 instead of ending the program on SIGBUS. Either way the SIGBUS disposition
// is given back as it was.
TEST(MappedInput, ReadsTheFileAndSurvivesItsShrinking) {
    const size_t size = 3 * 65536 + 5;  // pages past the cut are beyond the file's new end
    Bytes content(size);
    for (size_t i = 0; i < size; i++) content[i] = (uint8_t)(i * 7 + 1);
    unsigned expect = 0;
    for (uint8_t b : content) expect += b;
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "file cut" : "file whole");
        ScratchDir dir;
        const std::string path = dir.file("image");
        ASSERT_TRUE(write_bytes(path, content));
        FileInput input;
        ASSERT_TRUE(INPUT_OPEN(path.c_str(), &input));
        InputMapping mapping;
        EXPECT_EQ(nullptr, INPUT_MAP(1, size, &input, &mapping)) << "more than the file holds";
        const uint8_t* bytes = INPUT_MAP(0, size, &input, &mapping);
        ASSERT_NE(nullptr, bytes);
        if (cut) ASSERT_EQ(0, truncate(path.c_str(), 100));
        struct sigaction before, after;
        sigaction(SIGBUS, nullptr, &before);
        MappedSum m = {bytes, size, 0};
        EXPECT_EQ(cut ? 0 : 1, INPUT_MAPPED_RUN(&mapping, sum_bytes, &m));
        if (!cut) EXPECT_EQ(expect, m.sum);
        sigaction(SIGBUS, nullptr, &after);
        EXPECT_EQ((void*)before.sa_sigaction, (void*)after.sa_sigaction);
        INPUT_UNMAP(&mapping);
        INPUT_CLOSE(&input);
    }
}

// ---- BMP ----

Bytes bmp_header(int width, int height, int bits, uint32_t offset = 54, uint32_t compression = 0) {
    Bytes b = {'B', 'M'};
    put32(b, 0); put32(b, 0);
    put32(b, offset); put32(b, 40);
    put32(b, (uint32_t)width); put32(b, (uint32_t)height);
    put16(b, 1); put16(b, (unsigned)bits); put32(b, compression);
    b.resize(offset, 0);
    return b;
}

TEST(BmpLoad, RowsArePaddedAndStoredBottomUp) {
    // 3 x 2: rows of 9 bytes plus 3 padding; first file row is the bottom row.
    Bytes f = bmp_header(3, 2, 24);
    Bytes bottom = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};  // blue, green, red, padding
    Bytes top = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9};
    f.insert(f.end(), bottom.begin(), bottom.end());
    f.insert(f.end(), top.begin(), top.end());
    Read r;
    run(BMP_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(3, r.width); EXPECT_EQ(2, r.height); EXPECT_EQ(3, r.channels);
    Bytes expect = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 255, 0, 255, 0, 255, 0, 0};
    EXPECT_EQ(expect, r.bytes());
}

TEST(BmpLoad, LargerDataOffsetIsSkippedAndNegativeHeightIsTopDown) {
    Bytes f = bmp_header(4, -2, 24, 70);
    for (int i = 0; i < 24; i++) put8(f, (unsigned)i);
    Read r;
    run(BMP_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    EXPECT_EQ(2, r.height);
    Bytes expect;
    for (int p = 0; p < 8; p++) { put8(expect, p * 3 + 2); put8(expect, p * 3 + 1); put8(expect, p * 3); }
    EXPECT_EQ(expect, r.bytes());
}

TEST(BmpLoad, DataEndingEarlyRepeatsTheLastPixel) {
    Bytes f = bmp_header(2, 2, 24);
    Bytes data = {10, 20, 30, 40, 50, 60, 0, 0, 70};  // one row, padding, then one byte of B
    f.insert(f.end(), data.begin(), data.end());
    Read r;
    run(BMP_LOAD, f, &r);
    ASSERT_EQ(1, r.result);
    // Top row: B becomes 70, G and R keep 50 and 60 from the last pixel read.
    Bytes expect = {60, 50, 70, 60, 50, 70, 30, 20, 10, 60, 50, 40};
    EXPECT_EQ(expect, r.bytes());
}

struct Refusal {
    const char* name;
    Bytes file;
    std::string message;  // "%s" stands for the path
};

void expect_refusals(ImageReader reader, const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir.file("image");
        ASSERT_TRUE(write_bytes(path, c.file));
        std::string message = c.message;
        size_t at = message.find("%s");
        if (at != std::string::npos) message.replace(at, 2, path);
        int w = 0, h = 0, ch = 0;
        uint8_t* pixels = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, reader(path.c_str(), &w, &h, &ch, &pixels));
        EXPECT_EQ(message, testing::internal::GetCapturedStderr());
        EXPECT_EQ(nullptr, pixels);
        free(pixels);
    }
}

TEST(BmpLoad, Refusals) {
    Bytes wrong = bmp_header(2, 2, 24);
    wrong[0] = 'P';
    expect_refusals(BMP_LOAD, {
        {"not BM", wrong, "BMP_LOAD: File \"%s\" is not a BMP image.\n"},
        {"2-bit", bmp_header(2, 2, 2), "BMP_LOAD: Only 24bit images are supported. File \"%s\" has 2 bits per pixel.\n"},
        {"64-bit", bmp_header(2, 2, 64),
         "BMP_LOAD: Only 24bit images are supported. File \"%s\" has 64 bits per pixel.\n"},
        {"RLE8", bmp_header(2, 2, 8, 54, 1),
         "BMP_LOAD: Compressed images are not supported. File \"%s\" has compression 1.\n"},
        {"bit fields on 24 bits", bmp_header(2, 2, 24, 54, 3),
         "BMP_LOAD: Compressed images are not supported. File \"%s\" has compression 3.\n"},
        {"RLE24", bmp_header(2, 2, 24, 54, 4),
         "BMP_LOAD: Compressed images are not supported. File \"%s\" has compression 4.\n"},
        {"zero width", bmp_header(0, 2, 24), "BMP_LOAD: Invalid image size 0 x 2 in file \"%s\".\n"},
        {"negative width", bmp_header(-3, 2, 24), "BMP_LOAD: Invalid image size -3 x 2 in file \"%s\".\n"},
        {"too large", bmp_header(40000, 40000, 24), "BMP_LOAD: Image too large (40000 x 40000).\n"},
        {"empty file", Bytes(), "BMP_LOAD: File \"%s\" is not a BMP image.\n"},
    });
    int w, h, c;
    uint8_t* p = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, BMP_LOAD("/nonexistent/x.bmp", &w, &h, &c, &p));
    EXPECT_EQ("BMP_LOAD: Could not open file \"/nonexistent/x.bmp\" for reading.\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, BMP_LOAD(nullptr, &w, &h, &c, &p));
}

TEST(ReadersOutOfMemory, EachGivesItsMessageAndNothing) {
    struct { ImageReader reader; Bytes file; const char* message; } cases[] = {
        {BMP_LOAD, [] { Bytes f = bmp_header(2, 2, 24); f.resize(f.size() + 16); return f; }(),
         "BMP_LOAD: Out of memory error.\n"},
    };
    for (auto& c : cases) {
        ScratchDir dir;
        std::string path = dir.file("image");
        ASSERT_TRUE(write_bytes(path, c.file));
        int w, h, ch;
        uint8_t* p = nullptr;
        FailAllocations fail;
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, c.reader(path.c_str(), &w, &h, &ch, &p));
        EXPECT_EQ(c.message, testing::internal::GetCapturedStderr());
        EXPECT_EQ(nullptr, p);
    }
}

// ---- TGA ----

Bytes tga_header(int type, int width, int height, int depth, int descriptor, int id_length = 0, int map_type = 0,
                 int map_length = 0, int entry_bits = 0) {
    Bytes b;
    put8(b, (unsigned)id_length); put8(b, (unsigned)map_type); put8(b, (unsigned)type);
    put16(b, 0); put16(b, (unsigned)map_length); put8(b, (unsigned)entry_bits);
    put16(b, 0); put16(b, 0);
    put16(b, (unsigned)width); put16(b, (unsigned)height);
    put8(b, (unsigned)depth); put8(b, (unsigned)descriptor);
    return b;
}

void add_footer(Bytes& b) {
    put32(b, 0); put32(b, 0);
    const char* signature = "TRUEVISION-XFILE.";
    b.insert(b.end(), signature, signature + 17);
    put8(b, 0);
}

TEST(TgaLoad, OriginBitPlacesTheFirstRow) {
    for (int descriptor : {0x20, 0x00}) {
        Bytes f = tga_header(2, 2, 2, 24, descriptor);
        Bytes data = {0, 0, 255, 1, 1, 1, 2, 2, 2, 3, 3, 3};
        f.insert(f.end(), data.begin(), data.end());
        Read r;
        run(TGA_LOAD, f, &r);
        ASSERT_EQ(1, r.result) << r.err;
        Bytes red = {255, 0, 0};
        size_t first = descriptor ? 0 : 6;  // top-left, or bottom-left
        EXPECT_EQ(red, Bytes(r.pixels + first, r.pixels + first + 3)) << descriptor;
    }
}

TEST(TgaLoad, ThirtyTwoBitsGiveFourChannelsWhateverTheAlphaBits) {
    for (int alpha : {8, 0}) {
        Bytes f = tga_header(2, 1, 1, 32, alpha);
        Bytes data = {1, 2, 3, 77};
        f.insert(f.end(), data.begin(), data.end());
        Read r;
        run(TGA_LOAD, f, &r);
        ASSERT_EQ(1, r.result);
        EXPECT_EQ(4, r.channels);
        EXPECT_EQ((Bytes{3, 2, 1, 77}), r.bytes());
    }
}

TEST(TgaLoad, RunLengthPacketsCrossRowsAndAreCutAtTheEnd) {
    // 3 x 2, top first: raw packet of 2, run of 3 across the row end, then a run of 128 of
    // which only one pixel fits.
    Bytes f = tga_header(10, 3, 2, 24, 0x20);
    Bytes data = {0x01, 1, 1, 1, 2, 2, 2, 0x82, 3, 3, 3, 0xFF, 4, 4, 4, 0x00, 9, 9, 9};
    f.insert(f.end(), data.begin(), data.end());
    Read r;
    run(TGA_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    EXPECT_EQ((Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4}), r.bytes());
}

TEST(TgaLoad, DataEndingEarlyRepeatsTheLastPixelInBothBranches) {
    // 3 x 3 bottom-up; the file ends after two pixels (the second cut after its B byte).
    for (int type : {2, 10}) {
        Bytes f = tga_header(type, 3, 3, 24, 0);
        if (type == 10) put8(f, 0x02);  // raw packet of 3, of which the file holds less
        Bytes data = {10, 20, 30, 40};
        f.insert(f.end(), data.begin(), data.end());
        Read r;
        run(TGA_LOAD, f, &r);
        ASSERT_EQ(1, r.result) << r.err;
        Bytes expect;
        for (int i = 0; i < 9; i++) { put8(expect, 30); put8(expect, 20); put8(expect, 40); }
        // The first file row is the bottom image row: its first pixel is the whole one read.
        expect[18] = 30; expect[19] = 20; expect[20] = 10;
        EXPECT_EQ(expect, r.bytes()) << type;
    }
}

TEST(TgaLoad, FullSizePacketsAndRightToLeftRows) {
    // 128 x 2 bottom-up, right to left: raw packet of 128 (header 0x7F), run of 128 (0xFF).
    Bytes f = tga_header(10, 128, 2, 24, 0x10);
    put8(f, 0x7F);
    for (int i = 0; i < 128; i++) { put8(f, 0); put8(f, 0); put8(f, (unsigned)i); }
    put8(f, 0xFF); put8(f, 5); put8(f, 6); put8(f, 7);
    Read r;
    run(TGA_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    // Bottom row (the first file row) mirrored: column x holds file pixel 127 - x.
    const uint8_t* bottom = r.pixels + 128 * 3;
    for (int x = 0; x < 128; x++) EXPECT_EQ(127 - x, bottom[x * 3]) << x;
    for (int x = 0; x < 128; x++) EXPECT_EQ((Bytes{7, 6, 5}), Bytes(r.pixels + x * 3, r.pixels + x * 3 + 3));
}

TEST(TgaLoad, ColourMapAndImageIdAreSkipped) {
    Bytes f = tga_header(2, 1, 1, 24, 0, 3, 1, 256, 15);
    f.insert(f.end(), 3 + 512, 0xEE);  // ID, then 256 entries of 2 bytes
    Bytes data = {10, 20, 30};
    f.insert(f.end(), data.begin(), data.end());
    Read r;
    run(TGA_LOAD, f, &r);
    ASSERT_EQ(1, r.result);
    EXPECT_EQ((Bytes{30, 20, 10}), r.bytes());
}

TEST(TgaLoad, FooterSkipsThePlausibilityTest) {
    Bytes f = tga_header(2, 1, 1, 24, 0, 0, 7);  // colour map type 7: not plausible
    Bytes data = {1, 2, 3};
    f.insert(f.end(), data.begin(), data.end());
    add_footer(f);
    Read r;
    run(TGA_LOAD, f, &r);
    EXPECT_EQ(1, r.result) << r.err;
}

// Raw images larger than a page, their pixels starting at an offset that is no multiple of a
// page (after an image ID and a colour map), in both depths and both row orders, with and
// without a footer after them: every pixel lands where the row order says. The same file cut
// in its last row keeps every whole pixel before the cut and repeats the last one read.
TEST(TgaLoad, LargeRawImagesInBothOrdersAndDepthsAndCutShort) {
    const int width = 1500, height = 7;  // rows of 4500 and 6000 bytes: more than a page
    auto file_value = [](int file_row, int x, int byte) { return (uint8_t)(file_row * 37 + x * 11 + byte * 101); };
    for (int depth : {24, 32}) {
        for (int descriptor : {0x00, 0x20}) {
            for (bool footer : {false, true}) {
                const int c = depth / 8;
                const int alpha = c == 4 ? 8 : 0;
                Bytes f = tga_header(2, width, height, depth, descriptor | alpha, 200, 1, 2000, 24);
                f.insert(f.end(), 200 + 2000 * 3, 0xEE);
                for (int row = 0; row < height; row++)
                    for (int x = 0; x < width; x++)
                        for (int b = 0; b < c; b++) put8(f, file_value(row, x, b));
                Bytes whole = f;
                if (footer) add_footer(whole);
                Bytes cut(f.begin(), f.end() - (width / 2) * c - 1);  // ends inside a pixel's bytes
                for (bool is_cut : {false, true}) {
                    SCOPED_TRACE("depth " + std::to_string(depth) + ", descriptor " + std::to_string(descriptor) +
                                 (footer ? ", footer" : "") + (is_cut ? ", cut" : ""));
                    if (is_cut && footer) continue;  // a cut file has no footer
                    Read r;
                    run(TGA_LOAD, is_cut ? cut : whole, &r);
                    ASSERT_EQ(1, r.result) << r.err;
                    ASSERT_EQ(c, r.channels);
                    const size_t last_whole = (size_t)width * height - width / 2 - 1;  // in file order
                    Bytes expect((size_t)width * height * c);
                    for (int row = 0; row < height; row++) {
                        const int y = descriptor ? row : height - 1 - row;
                        for (int x = 0; x < width; x++) {
                            const size_t n = (size_t)row * width + x;
                            uint8_t file_pixel[4];
                            for (int b = 0; b < c; b++) {
                                // From the cut on, each byte is the last the file gave for it:
                                // the cut pixel's first c - 1 bytes, the last byte of the one before.
                                size_t from = !is_cut || n < last_whole ? n : b < c - 1 ? last_whole : last_whole - 1;
                                file_pixel[b] = file_value((int)(from / width), (int)(from % width), b);
                            }
                            uint8_t* out = &expect[((size_t)y * width + x) * c];
                            out[0] = file_pixel[2];
                            out[1] = file_pixel[1];
                            out[2] = file_pixel[0];
                            if (c == 4) out[3] = file_pixel[3];
                        }
                    }
                    EXPECT_TRUE(expect == r.bytes());
                }
            }
        }
    }
}

TEST(TgaLoad, Refusals) {
    Bytes not_tga = {0, 5, 2};
    not_tga.resize(40, 0);
    expect_refusals(TGA_LOAD, {
        {"colour map type 5", not_tga, "TGA_LOAD: File \"%s\" is not a TGA image.\n"},
        {"colour-mapped", tga_header(1, 2, 2, 8, 0), "TGA_LOAD: Only true color images are supported.\n"},
        {"alpha bits 1", tga_header(2, 2, 2, 24, 1),
         "_TGA_LOAD_2: Alpha channel bits == 8 is the only supported size, not 1.\n"},
        {"16-bit alpha bits 2", tga_header(2, 2, 2, 16, 2),
         "_TGA_LOAD_2: Alpha channel bits == 8 is the only supported size, not 2.\n"},
        {"alpha bits 4 rle", tga_header(10, 2, 2, 32, 4),
         "_TGA_LOAD_10: Alpha channel bits == 8 is the only supported size, not 4.\n"},
        {"8-bit true colour", tga_header(2, 2, 2, 8, 0), "_TGA_LOAD_2: Pixel depth 8 is not supported.\n"},
        {"zero width", tga_header(10, 0, 2, 24, 0), "_TGA_LOAD_10: Invalid image size 0 x 2.\n"},
        {"too large", tga_header(2, 65535, 65535, 32, 8), "_TGA_LOAD_2: Image too large (65535 x 65535).\n"},
    });
}

// ---- PCX ----

Bytes pcx_file(int bits, int planes, int width, int height, int bytes_per_line, const Bytes& data,
               int encoding = 1, bool palette = true, int palette_marker = 12) {
    Bytes b;
    put8(b, 10); put8(b, 5); put8(b, (unsigned)encoding); put8(b, (unsigned)bits);
    put16(b, 0); put16(b, 0); put16(b, (unsigned)width - 1); put16(b, (unsigned)height - 1);
    b.resize(65, 0);
    put8(b, (unsigned)planes); put16(b, (unsigned)bytes_per_line);
    b.resize(128, 0);
    b.insert(b.end(), data.begin(), data.end());
    if (palette) {
        put8(b, (unsigned)palette_marker);
        for (int i = 0; i < 256; i++) { put8(b, (unsigned)i); put8(b, (unsigned)(255 - i)); put8(b, (unsigned)(i / 2)); }
    }
    return b;
}

Bytes grey(std::initializer_list<int> indices) {  // palette entries of the test palette
    Bytes out;
    for (int i : indices) { put8(out, (unsigned)i); put8(out, (unsigned)(255 - i)); put8(out, (unsigned)(i / 2)); }
    return out;
}

TEST(PcxLoad, EightBitRunsAndPaddingByte) {
    // Width 3, bytes per line 4: line 1 = C3 07 then 3F (four bytes: 7 7 7 63, the last ignored);
    // line 2 = C1 C8, 01, 02, 03.
    Bytes f = pcx_file(8, 1, 3, 2, 4, {0xC3, 0x07, 0x3F, 0xC1, 0xC8, 0x01, 0x02, 0x03});
    Read r;
    run(PCX_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    EXPECT_EQ(3, r.channels);
    Bytes expect = grey({7, 7, 7, 200, 1, 2});
    EXPECT_EQ(expect, r.bytes());
}

TEST(PcxLoad, TwentyFourBitPlanes) {
    // Width 5, bytes per line 6: R from bytes 0-4, G from 6-10, B from 12-16.
    Bytes line;
    for (int i = 0; i < 18; i++) put8(line, (unsigned)i);
    Bytes f = pcx_file(8, 3, 5, 1, 6, line, 1, false);
    Read r;
    run(PCX_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    EXPECT_EQ((Bytes{0, 6, 12, 1, 7, 13, 2, 8, 14, 3, 9, 15, 4, 10, 16}), r.bytes());
}

TEST(PcxLoad, RunPastTheLineEndIsCutThere) {
    // A run of 63 in a line of 2 bytes must not write past the line; the next line starts fresh.
    Bytes f = pcx_file(8, 1, 2, 2, 2, {0xFF, 0x05, 0x06, 0x07});
    Read r;
    run(PCX_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    EXPECT_EQ(grey({5, 5, 6, 7}), r.bytes());
}

TEST(PcxLoad, FileEndingOnZeroCountTerminatesRepeatingIt) {
    Bytes f = pcx_file(8, 3, 2, 3, 2, {0x01, 0xC0}, 1, false);
    Read r;
    run(PCX_LOAD, f, &r);
    ASSERT_EQ(1, r.result) << r.err;
    // Line bytes: 1, then 0xC0 repeated for ever.
    EXPECT_EQ((Bytes{1, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0}), Bytes(r.pixels, r.pixels + 6));
    for (int i = 6; i < 18; i++) EXPECT_EQ(0xC0, r.pixels[i]);
}

TEST(PcxLoad, Refusals) {
    Bytes not_pcx = pcx_file(8, 1, 2, 2, 2, {});
    not_pcx[0] = 11;
    Bytes backwards = pcx_file(8, 1, 2, 2, 2, {});
    backwards[4] = 5;  // x min 5, x max 2
    backwards[8] = 2;
    expect_refusals(PCX_LOAD, {
        {"manufacturer", not_pcx, "PCX_LOAD: File \"%s\" is not a PCX image.\n"},
        {"encoding 0", pcx_file(8, 1, 2, 2, 2, {}, 0), "PCX_LOAD: Encoding scheme 0 is not supported.\n"},
        {"1 bit", pcx_file(1, 1, 8, 2, 2, {}), "PCX_LOAD: Monochrome image loading is not supported.\n"},
        {"2 bits", pcx_file(2, 1, 8, 2, 2, {}), "PCX_LOAD: 2bit image loading is not supported.\n"},
        {"4 planes of 1 bit", pcx_file(1, 4, 8, 2, 2, {}), "PCX_LOAD: 4bit image loading is not supported.\n"},
        {"32 bits", pcx_file(8, 4, 2, 2, 2, {}), "PCX_LOAD: 32 bits per pixel?\n"},
        {"palette marker", pcx_file(8, 1, 2, 2, 2, {1, 2, 3, 4}, 1, true, 0x0B),
         "_PCX_LOAD_8: Invalid palette header 11.\n"},
        {"width past line", pcx_file(8, 1, 5, 2, 4, {}), "_PCX_LOAD_8: Line length 4 is shorter than the width 5.\n"},
        {"width past plane", pcx_file(8, 3, 5, 1, 4, {}, 1, false),
         "_PCX_LOAD_24: Line length 12 is shorter than three planes of the width 5.\n"},
        {"x max below x min", backwards, "PCX_LOAD: Invalid image size -2 x 2.\n"},
    });
}

// Fails only the allocations of one size, so that each buffer's own failure is reached.
static size_t failing_size = 0;
static bool fail_that_size(size_t size) { return size == failing_size; }

TEST(PcxLoad, OutOfMemoryForThePixelsAndTheLine) {
    struct {
        int bits, planes;
        size_t size;
        const char* message;
    } cases[] = {
        {8, 1, 64 * 64 * 3, "PCX_LOAD: Out of memory error.\n"},  // the pixel buffer
        {8, 1, 64, "_PCX_LOAD_8: Out of memory error.\n"},        // the line buffer
        {8, 3, 64 * 64 * 3, "PCX_LOAD: Out of memory error.\n"},
        {8, 3, 64 * 3, "_PCX_LOAD_24: Out of memory error.\n"},
    };
    for (auto& c : cases) {
        Bytes f = pcx_file(c.bits, c.planes, 64, 64, 64, {});
        ScratchDir dir;
        std::string path = dir.file("image.pcx");
        ASSERT_TRUE(write_bytes(path, f));
        int w, h, ch;
        uint8_t* p = nullptr;
        failing_size = c.size;
        ALLOC_SET_HOOK(fail_that_size);
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, PCX_LOAD(path.c_str(), &w, &h, &ch, &p));
        std::string err = testing::internal::GetCapturedStderr();
        ALLOC_SET_HOOK(nullptr);
        EXPECT_EQ(nullptr, p);
        EXPECT_EQ(err, c.message) << c.planes << " planes, failing " << c.size << " bytes";
    }
}

}  // namespace
