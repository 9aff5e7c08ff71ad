// Files that declare more than they hold: refused before anything large is allocated, and
// every failure of the PNG and JPEG readers in exactly one line (a success in none).
#include <cstring>
#include <zlib.h>

#include "canvas/alloc.h"
#include "canvas/shared.h"
#include "formats/bmp.h"
#include "formats/image.h"
#include "formats/jpg.h"
#include "formats/pcx.h"
#include "formats/png.h"
#include "formats/tga.h"
#include "formats_support.h"
#include "hostile_files.h"

namespace {

// Records every allocation request made through ALLOC_MALLOC while alive (refusing none).
struct AllocationLog {
    static inline std::vector<size_t> sizes;
    static bool record(size_t size) {
        sizes.push_back(size);
        return false;
    }
    AllocationLog() {
        sizes.clear();
        ALLOC_SET_HOOK(record);
    }
    ~AllocationLog() { ALLOC_SET_HOOK(nullptr); }
    size_t largest() const {
        size_t most = 0;
        for (size_t s : sizes) most = s > most ? s : most;
        return most;
    }
};

struct Outcome {
    int result;
    std::string err;
};

Outcome load_with(ImageReader reader, const Bytes& file) {
    ScratchDir dir;
    std::string path = dir.file("image");
    if (!write_bytes(path, file)) return {-1, "could not write the file"};
    int w = 0, h = 0, c = 0;
    uint8_t* pixels = nullptr;
    testing::internal::CaptureStderr();
    int result = reader(path.c_str(), &w, &h, &c, &pixels);
    std::string err = testing::internal::GetCapturedStderr();
    if (!result && pixels) err += "(pixels left set)";
    free(pixels);
    return {result, err};
}

TEST(HostileFiles, HugeDeclaredSizesAreRefusedInOneLineWithoutAllocating) {
    struct {
        const char* name;
        ImageReader reader;
        Bytes file;
        const char* line;
    } cases[] = {
        {"progressive JPEG 26000 x 65500", JPG_LOAD, jpeg_declaring(26000, 65500, true),
         "JPG_LOAD: Image too large (26000 x 65500).\n"},
        {"progressive JPEG 26000 x 26000", JPG_LOAD, jpeg_declaring(26000, 26000, true),
         "JPG_LOAD: Image too large (26000 x 26000).\n"},
        {"baseline JPEG 26000 x 26000", JPG_LOAD, jpeg_declaring(26000, 26000, false),
         "JPG_LOAD: Image too large (26000 x 26000).\n"},
        {"BMP header 26755 x 26754", BMP_LOAD, bmp_declaring(26755, 26754),
         "BMP_LOAD: Image too large (26755 x 26754).\n"},
        {"BMP header 16385 x 1", BMP_LOAD, bmp_declaring(16385, 1), "BMP_LOAD: Image too large (16385 x 1).\n"},
        {"TGA header 65535 x 8191", TGA_LOAD, tga_declaring(65535, 8191),
         "_TGA_LOAD_2: Image too large (65535 x 8191).\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationLog log;
        Outcome out = load_with(c.reader, c.file);
        EXPECT_EQ(0, out.result);
        EXPECT_EQ(c.line, out.err);
        EXPECT_LT(log.largest(), (size_t)1 << 20);
    }
}

// Within the limit the import holds the reader's buffer and one sheet: the part that lands on
// the sheet is converted straight into it, never through a full-size RGBA copy.
TEST(HostileFiles, ImportWithinTheLimitCropsWhileConverting) {
    SHARED_DEFAULTS();
    const int side = 4096;  // a header with no pixels: the whole image repeats the last value
    ScratchDir dir;
    std::string path = dir.file("header.bmp");
    ASSERT_TRUE(write_bytes(path, bmp_declaring(side, side)));
    AllocationLog log;
    int w = 0, h = 0, c = 0, readers = 0;
    uint8_t* pixels = nullptr;
    ASSERT_EQ(1, COMMON_LOAD_IMAGE(path.c_str(), &w, &h, &c, &pixels, &readers));
    ASSERT_EQ(1, COMMON_REFORMAT_IMAGE(&w, &h, &c, &pixels));
    EXPECT_EQ(2048, w);
    const std::vector<size_t> expected = {(size_t)side * side * 3, (size_t)2048 * 2048 * 4};
    EXPECT_EQ(expected, log.sizes);
    const uint8_t black[4] = {0, 0, 0, 255};
    EXPECT_EQ(0, memcmp(pixels + ((size_t)2047 * 2048 + 2047) * 4, black, 4));
    free(pixels);
}

// libjpeg's own buffers are held to what the declared image needs, and never past the bound
// of every other buffer: with that bound lowered, a progressive file declaring 16384 x 16384
// (about 800 MB of coefficients) is refused by libjpeg in one line instead of decoded.
TEST(HostileFiles, JpegCoefficientBuffersStayUnderTheAllocationBound) {
    struct Cap {
        size_t old = ALLOC_LIMIT();
        Cap() { ALLOC_SET_LIMIT(64u << 20); }
        ~Cap() { ALLOC_SET_LIMIT(old); }
    } cap;
    Outcome out = load_with(JPG_LOAD, jpeg_declaring(16384, 16384, true));
    EXPECT_EQ(0, out.result);
    EXPECT_EQ(1, count_lines(out.err)) << out.err;
    EXPECT_EQ(0u, out.err.find("JPG_LOAD: ")) << out.err;
}

// Headers alone, declaring the largest image the readers take, as measured before the readers
// kept only their crop: an 18-byte TGA of 32 bits (1 GB decoded), a 54-byte BMP and a
// 128-byte PCX (768 MB each).
Bytes tga32_declaring(int width, int height) {
    Bytes b = tga_declaring(width, height);
    b[16] = 32;
    b[17] = 0x08;  // bottom-up, 8 alpha bits
    return b;
}
Bytes pcx_declaring(int width, int height) {
    Bytes b = {10, 5, 1, 8, 0, 0, 0, 0};
    b.push_back((uint8_t)(width - 1)); b.push_back((uint8_t)((width - 1) >> 8));
    b.push_back((uint8_t)(height - 1)); b.push_back((uint8_t)((height - 1) >> 8));
    b.resize(65, 0);
    b.push_back(3);  // planes: 24 bits, no palette needed
    b.push_back((uint8_t)width); b.push_back((uint8_t)(width >> 8));
    b.resize(128, 0);
    return b;
}

// A read with the sheet's crop costs the crop's buffer and little more, whatever the header
// declares; the whole read under a 300 MB limit either refuses in one line or stays within it.
TEST(HostileFiles, HeaderOnlyFilesCostTheirCropNotTheirDeclaredSize) {
    struct {
        const char* name;
        CroppedImageReader cropped;
        ImageReader whole;
        Bytes file;
    } cases[] = {
        {"TGA 18 bytes, 16384 x 16384 x 32 bits", TGA_READ, TGA_LOAD, tga32_declaring(16384, 16384)},
        {"BMP 54 bytes, 16384 x 16384 x 24 bits", BMP_READ, BMP_LOAD, bmp_declaring(16384, 16384)},
        {"BMP 54 bytes, top down", BMP_READ, BMP_LOAD, bmp_declaring(16384, -16384)},
        {"PCX 128 bytes, 16384 x 16384 x 24 bits", PCX_READ, PCX_LOAD, pcx_declaring(16384, 16384)},
    };
    const size_t crop_bytes = (size_t)2048 * 2048 * 4, slack = (size_t)64 << 20;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir.file("header");
        ASSERT_TRUE(write_bytes(path, c.file));
        {
            AllocationLog log;
            ImageData image = {};
            testing::internal::CaptureStderr();
            int ok = c.cropped(path.c_str(), {2048, 2048}, &image);
            std::string err = testing::internal::GetCapturedStderr();
            ASSERT_EQ(1, ok) << err;
            EXPECT_EQ(16384, image.width);
            EXPECT_EQ(2048, image.kept_width);
            EXPECT_EQ(2048, image.kept_height);
            size_t total = 0;
            for (size_t s : log.sizes) total += s;
            EXPECT_LE(total, crop_bytes + slack);
            free(image.pixels);
        }
        struct Cap {
            size_t old = ALLOC_LIMIT();
            Cap() { ALLOC_SET_LIMIT((size_t)300 << 20); }
            ~Cap() { ALLOC_SET_LIMIT(old); }
        } cap;
        AllocationLog log;
        Outcome out = load_with(c.whole, c.file);
        size_t total = 0;
        for (size_t s : log.sizes) total += s;
        if (out.result) {
            EXPECT_LE(total, (size_t)300 << 20);
        } else {
            EXPECT_EQ(1, count_lines(out.err)) << out.err;
        }
    }
}

// ---- one line per failure ----

void put_be32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back((uint8_t)(v >> shift));
}

Bytes png_chunk(const char* type, const Bytes& data, bool good_crc = true) {
    Bytes chunk;
    put_be32(chunk, (uint32_t)data.size());
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uint32_t crc = (uint32_t)crc32(0, chunk.data() + 4, (uInt)(chunk.size() - 4));
    put_be32(chunk, good_crc ? crc : crc ^ 1);
    return chunk;
}

// An 8-bit RGB PNG of the given declared size holding one tiny IDAT (width x height only in
// the header), with extra chunks before the IDAT.
Bytes png_file(uint32_t width, uint32_t height, const Bytes& extra = {}, bool cut_after_header = false) {
    Bytes f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(ihdr, width);
    put_be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Bytes chunk = png_chunk("IHDR", ihdr);
    f.insert(f.end(), chunk.begin(), chunk.end());
    f.insert(f.end(), extra.begin(), extra.end());
    if (cut_after_header) return f;
    Bytes raw(1 + 3 * 2, 0);  // a 2 x 1 image: filter byte and two black pixels
    Bytes packed(64);
    uLongf packed_size = packed.size();
    compress(packed.data(), &packed_size, raw.data(), raw.size());
    packed.resize(packed_size);
    chunk = png_chunk("IDAT", packed);
    f.insert(f.end(), chunk.begin(), chunk.end());
    chunk = png_chunk("IEND", {});
    f.insert(f.end(), chunk.begin(), chunk.end());
    return f;
}

TEST(OneLinePerFailure, PngAndJpegRefusals) {
    Bytes bad_ihdr_crc = png_file(2, 1);
    bad_ihdr_crc[29] ^= 0xFF;
    Bytes jpeg = jpeg_declaring(16, 16, false);
    Bytes bogus_huffman = jpeg;
    for (size_t i = 0; i + 4 < bogus_huffman.size(); i++)
        if (bogus_huffman[i] == 0xFF && bogus_huffman[i + 1] == 0xC4) {  // counts of 16 code lengths
            for (int k = 0; k < 16; k++) bogus_huffman[i + 5 + k] = 0xFF;
            break;
        }
    Bytes header_only = jpeg;
    for (size_t i = 0; i + 1 < header_only.size(); i++)
        if (header_only[i] == 0xFF && header_only[i + 1] == 0xC0) {
            header_only.resize(i + 12);  // inside the frame header
            break;
        }
    struct {
        const char* name;
        ImageReader reader;
        Bytes file;
        const char* prefix;
    } cases[] = {
        {"not a PNG", PNG_LOAD, Bytes(100, 'x'), "PNG_LOAD: "},
        {"PNG header CRC", PNG_LOAD, bad_ihdr_crc, "PNG_LOAD: "},
        {"PNG 20000 wide", PNG_LOAD, png_file(20000, 1), "PNG_LOAD: Image too large (20000 x 1).\n"},
        {"PNG past libpng's own width limit", PNG_LOAD, png_file(2000000, 1),
         "PNG_LOAD: Image too large (2000000 x 1).\n"},
        {"PNG ending after its header", PNG_LOAD, png_file(2, 1, {}, true), "PNG_LOAD: "},
        {"PNG without its end chunk", PNG_LOAD, [] { Bytes f = png_file(2, 1); f.resize(f.size() - 12); return f; }(),
         "PNG_LOAD: "},
        {"not a JPEG", JPG_LOAD, Bytes(100, 'x'), "JPG_LOAD: "},
        {"JPEG with a bogus Huffman table", JPG_LOAD, bogus_huffman, "JPG_LOAD: "},
        // libjpeg first warns of the premature end, then fails on the table cut short.
        {"progressive JPEG ending inside a table", JPG_LOAD,
         [] { Bytes f = jpeg_declaring(16, 16, true); f.resize(f.size() * 2 / 3); return f; }(), "JPG_LOAD: "},
        {"JPEG ending inside its frame header", JPG_LOAD, header_only, "JPG_LOAD: "},
        {"JPEG 20000 wide", JPG_LOAD, jpeg_declaring(20000, 16, false), "JPG_LOAD: Image too large (20000 x 16).\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out = load_with(c.reader, c.file);
        EXPECT_EQ(0, out.result);
        EXPECT_EQ(1, count_lines(out.err)) << out.err;
        EXPECT_EQ(0u, out.err.find(c.prefix)) << out.err;
    }
}

// Files the libraries warn about but still read: loaded without a word.
TEST(OneLinePerFailure, SuccessesWithLibraryWarningsWriteNothing) {
    // Cut inside the entropy-coded data of the last scan: libjpeg warns of the premature end
    // and decodes what it has.
    Bytes progressive = jpeg_declaring(16, 16, true);
    size_t last_scan = 0;
    for (size_t i = 0; i + 1 < progressive.size(); i++)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) last_scan = i;
    ASSERT_GT(last_scan, 0u);
    size_t scan_header = (size_t)progressive[last_scan + 2] << 8 | progressive[last_scan + 3];
    Bytes cut_progressive(progressive.begin(), progressive.begin() + last_scan + 2 + scan_header + 2);
    Bytes bad_text = png_file(2, 1, png_chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'}, false));
    struct {
        const char* name;
        ImageReader reader;
        Bytes file;
    } cases[] = {
        {"JPEG ending early", JPG_LOAD, cut_progressive},
        {"PNG text chunk with a bad CRC", PNG_LOAD, bad_text},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out = load_with(c.reader, c.file);
        EXPECT_EQ(1, out.result) << out.err;
        EXPECT_EQ("", out.err);
    }
}

}  // namespace
