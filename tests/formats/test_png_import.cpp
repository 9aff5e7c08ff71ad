// PNG writer and reader, the JPEG reader's own messages, and the import helpers.
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include "canvas/report.h"
#include "canvas/shared.h"
#include "formats/image.h"
#include "formats/jpg.h"
#include "formats/png.h"
#include "formats_support.h"
#include "support/noise.h"
#include "support/test_canvas.h"

namespace {

// Drives the image code through real files in scratch directories and compares pixels, return
// codes and the exact text on stderr. Seeded noise serves as image content, so the expected result
// is usually the source buffer itself. Failures are provoked with bad paths, junk bytes, refused
// allocations or a file-size limit, after which the tests look at what is left in the output
// pointer or on disk. The background colour, the allocation hook and the last failure text outlive
// a single call, so tests that depend on them set or clear them first.
Bytes noise(size_t size, uint32_t seed) {
    Bytes b(size);
    fill_noise(b.data(), b.size(), seed);
    return b;
}

// PNG stores its integers most significant byte first. The casts come before the shifts because a
// plain byte would promote to signed int, where 0x80 << 24 does not fit. Bytes 00 00 01 01 give
// 257.
uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

TEST(PngSave, SaveThenLoadGivesBackTheBytes) {
    ScratchDir dir;
    // The uneven sizes would expose swapped width and height, and 1 x 1 is the smallest image the
    // writer accepts. The width also seeds the noise, so the four images differ.
    for (auto size : std::vector<std::pair<int, int>>{{1, 1}, {3, 5}, {64, 64}, {257, 13}}) {
        Bytes pixels = noise((size_t)size.first * size.second * 4, (uint32_t)size.first);
        std::string path = dir.file("round.png");
        ASSERT_EQ(1, PNG_SAVE(path.c_str(), size.first, size.second, pixels.data()));
        int w, h, c;
        uint8_t* p = nullptr;
        ASSERT_EQ(1, PNG_LOAD(path.c_str(), &w, &h, &c, &p));
        EXPECT_EQ(size.first, w); EXPECT_EQ(size.second, h); EXPECT_EQ(4, c);
        EXPECT_EQ(pixels, Bytes(p, p + pixels.size()));
        // The loader hands over a malloc'ed buffer that the caller must free.
        free(p);
    }
}

// Walks the chunks of a saved file by hand, then inflates the pixel data, because a round trip
// through the reader could not show extra chunks or filtered rows.
TEST(PngSave, FileHoldsOnlyIhdrIdatIendWithUnfilteredRows) {
    ScratchDir dir;
    std::string path = dir.file("layout.png");
    const int w = 7, h = 4;
    Bytes pixels = noise(w * h * 4, 3);
    ASSERT_EQ(1, PNG_SAVE(path.c_str(), w, h, pixels.data()));
    Bytes file = read_bytes(path);
    // 33 bytes are the 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC.
    ASSERT_GT(file.size(), 33u);
    size_t at = 8;
    std::vector<std::string> chunks;
    Bytes idat;
    // A chunk takes 12 bytes besides its data: length, type and CRC. The bound makes sure the
    // length and type can be read before they are used.
    while (at + 12 <= file.size()) {
        uint32_t length = be32(&file[at]);
        std::string type(file.begin() + at + 4, file.begin() + at + 8);
        chunks.push_back(type);
        if (type == "IHDR") {
            EXPECT_EQ((uint32_t)w, be32(&file[at + 8]));
            EXPECT_EQ((uint32_t)h, be32(&file[at + 12]));
            // Bit depth 8, colour type 6 (RGBA), then compression, filter method and interlace all
            // 0.
            EXPECT_EQ((Bytes{8, 6, 0, 0, 0}), Bytes(file.begin() + at + 16, file.begin() + at + 21));
        }
        // The IDAT chunks together carry one zlib stream that may be split anywhere, so they are
        // joined before inflating.
        if (type == "IDAT") idat.insert(idat.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        at += 12 + length;
    }
    EXPECT_EQ("IHDR", chunks.front());
    EXPECT_EQ("IEND", chunks.back());
    for (size_t i = 1; i + 1 < chunks.size(); i++) EXPECT_EQ("IDAT", chunks[i]);
    // One filter byte precedes the pixels of a row: 4 rows of 1 + 28 bytes make 116, with filter
    // bytes at 0, 29, 58 and 87.
    Bytes raw(h * (1 + w * 4));
    uLongf raw_size = raw.size();
    ASSERT_EQ(Z_OK, uncompress(raw.data(), &raw_size, idat.data(), idat.size()));
    ASSERT_EQ(raw.size(), raw_size);
    for (int y = 0; y < h; y++) EXPECT_EQ(0, raw[y * (1 + w * 4)]) << "filter byte of row " << y;
}

TEST(PngSave, BadArgumentsTouchNoFile) {
    ScratchDir dir;
    std::string path = dir.file("none.png");
    uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, PNG_SAVE(nullptr, 1, 1, pixel));
    EXPECT_EQ(0, PNG_SAVE(path.c_str(), 0, 1, pixel));
    EXPECT_EQ(0, PNG_SAVE(path.c_str(), 1, 0, pixel));
    EXPECT_EQ(0, PNG_SAVE(path.c_str(), -4, 2, pixel));
    // An empty directory also rules out a temporary file left behind by a refused call.
    EXPECT_EQ(0, count_entries(dir.path));
}

TEST(PngSave, UnopenableTargetGivesItsMessage) {
    uint8_t pixel[4] = {1, 2, 3, 4};
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, PNG_SAVE("/nonexistent-dir/tile.png", 1, 1, pixel));
    EXPECT_EQ("PNG_SAVE: Can't open file \"/nonexistent-dir/tile.png\"\n", testing::internal::GetCapturedStderr());
}

TEST(PngSave, OutOfMemoryLeavesTheOldFile) {
    ScratchDir dir;
    std::string path = dir.file("old.png");
    Bytes old = {1, 2, 3};
    ASSERT_TRUE(write_bytes(path, old));
    Bytes pixels = noise(16 * 16 * 4, 1);
    // Declared after the old file is written, and in force until the test returns.
    FailAllocations fail;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, PNG_SAVE(path.c_str(), 16, 16, pixels.data()));
    EXPECT_EQ("PNG_SAVE: Out of memory error.\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(old, read_bytes(path));
}

// A libpng write error midway (the file-size limit reached) jumps back, gives 0 with one line,
// and the previous file stays byte for byte; the child reports through its exit status.
TEST(PngSave, WriteErrorMidwayKeepsTheOldFile) {
    ScratchDir dir;
    std::string path = dir.file("sheet.png");
    Bytes old = noise(5000, 9);
    ASSERT_TRUE(write_bytes(path, old));
    // An unusual mode, so that the check after the failed save would notice a file that was
    // replaced by a new one with default permissions.
    ASSERT_EQ(0, chmod(path.c_str(), 0600));
    Bytes pixels = noise(256 * 256 * 4, 5);  // noise does not compress: far past the limit
    // The child's stderr goes to a directory of its own, since the entries of the first one are
    // counted below.
    ScratchDir err_dir;
    std::string err_path = err_dir.file("stderr");
    // The size limit, the ignored signal and the redirected stderr last for the life of a process,
    // so they are confined to a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process when the limit is passed. Ignored, it lets the write
        // fail with an error that PNG_SAVE can handle.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {30000, 30000};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!freopen(err_path.c_str(), "w", stderr)) _exit(3);
        // _exit does not flush stdio buffers, so without this the message could be lost before the
        // parent reads it.
        setvbuf(stderr, nullptr, _IONBF, 0);
        // Exit status 0 means the save failed as wanted, 1 that it succeeded, 3 that stderr could
        // not be redirected. _exit also skips the destructors of the child's copies of the scratch
        // directories, which still belong to the parent.
        _exit(PNG_SAVE(path.c_str(), 256, 256, pixels.data()) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(old, read_bytes(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    // The old file alone remains, with no half-written temporary beside it.
    EXPECT_EQ(1, count_entries(dir.path));
    // One line: libpng's own "Write Error" is not printed beside it.
    Bytes err = read_bytes(err_path);
    EXPECT_EQ("PNG_SAVE: Could not write file \"" + path + "\".\n", std::string(err.begin(), err.end()));
}

TEST(PngLoad, NotAPngAndMissingFile) {
    ScratchDir dir;
    std::string path = dir.file("fake.png");
    ASSERT_TRUE(write_bytes(path, Bytes(100, 'x')));
    int w = -7, h = -7, c;
    uint8_t* p = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, PNG_LOAD(path.c_str(), &w, &h, &c, &p));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("PNG_LOAD: File \"" + path + "\": Not a PNG file.\n", err);
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(-7, w);  // outputs untouched on failure
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, PNG_LOAD("/nonexistent/a.png", &w, &h, &c, &p));
    EXPECT_EQ("PNG_LOAD: Can't open file \"/nonexistent/a.png\"\n", testing::internal::GetCapturedStderr());
}

TEST(PngLoad, OutOfMemoryFreesEverything) {
    ScratchDir dir;
    std::string path = dir.file("a.png");
    Bytes pixels = noise(32 * 32 * 4, 2);
    ASSERT_EQ(1, PNG_SAVE(path.c_str(), 32, 32, pixels.data()));
    int w, h, c;
    uint8_t* p = nullptr;
    // Must come after PNG_SAVE, which needs its own allocations to succeed.
    FailAllocations fail;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, PNG_LOAD(path.c_str(), &w, &h, &c, &p));
    EXPECT_EQ("PNG_LOAD: Out of memory error.\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(nullptr, p);
}

TEST(JpgLoad, OwnMessages) {
    int w, h, c;
    uint8_t* p = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, JPG_LOAD("/nonexistent/a.jpg", &w, &h, &c, &p));
    EXPECT_EQ("JPG_LOAD: Can't open file \"/nonexistent/a.jpg\"\n", testing::internal::GetCapturedStderr());
    std::string jpeg = std::string(PAVIMO_CORPUS_DIR) + "/jpeg/pillow/hopper.jpg";
    // The threshold is 49152 bytes, the size of 128 x 128 pixels of three bytes, so the failure is
    // aimed at the pixel buffer and not at smaller requests made earlier.
    FailAllocations fail(128 * 128 * 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, JPG_LOAD(jpeg.c_str(), &w, &h, &c, &p));
    EXPECT_EQ("JPG_LOAD: Out of memory error.\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(nullptr, p);
}

// ---- import helpers ----

TEST(ImportHelpers, ReaderSetByExtension) {
    // Case is ignored and just the part after the last dot of the file name counts, so a dot in a
    // directory name chooses nothing. A bare "png" without a dot still selects the PNG reader,
    // while an empty extension selects them all.
    struct { const char* path; int set; } cases[] = {
        {"TILE.PNG", READER_PNG}, {"tile.Png", READER_PNG}, {"tile.jpeg", READER_JPEG},
        {"tile.JPG", READER_JPEG}, {"a.bmp", READER_BMP}, {"a.PCX", READER_PCX}, {"a.tga", READER_TGA},
        {"tile.gif", READER_ALL}, {"tile", READER_ALL}, {"dir.png/tile", READER_ALL},
        {"a.dir/tile", READER_ALL}, {"tile.png.bak", READER_ALL}, {"png", READER_PNG}, {"x.", READER_ALL},
    };
    for (auto& c : cases) EXPECT_EQ(c.set, COMMON_READERS_FOR_PATH(c.path)) << c.path;
}

TEST(ImportHelpers, LoadImageTriesOnlyTheChosenReaders) {
    ScratchDir dir;
    Bytes pixels = noise(5 * 3 * 4, 4);
    std::string png = dir.file("tile.png");
    ASSERT_EQ(1, PNG_SAVE(png.c_str(), 5, 3, pixels.data()));
    Bytes file = read_bytes(png);
    // The same PNG bytes are stored under every name, so the extension alone decides the outcome.
    // min_lines is compared for equality: one chosen reader that refuses prints exactly one line.
    struct { const char* name; int result; int set; int min_lines; } cases[] = {
        {"tile.PNG", 1, READER_PNG, 0},
        {"tile.gif", 1, READER_ALL, 0},
        {"tile", 1, READER_ALL, 0},
        {"tile.bmp", 0, 0, 1},
        {"tile.jpg", 0, 0, 1},
    };
    for (auto& c : cases) {
        std::string path = dir.file(c.name);
        ASSERT_TRUE(write_bytes(path, file));
        int w = 0, h = 0, ch = 0, set = 0;
        uint8_t* p = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, COMMON_LOAD_IMAGE(path.c_str(), &w, &h, &ch, &p, &set)) << c.name;
        std::string err = testing::internal::GetCapturedStderr();
        if (c.result) {
            EXPECT_EQ(c.set, set) << c.name;
            EXPECT_EQ(pixels, Bytes(p, p + pixels.size()));
            // With all readers allowed, this also shows that no refusal was printed on the way to
            // the PNG reader.
            EXPECT_EQ("", err);
        } else {
            EXPECT_EQ(nullptr, p);
            EXPECT_EQ(c.min_lines, count_lines(err)) << c.name << err;
        }
        if (std::string(c.name) == "tile.jpg") {
            EXPECT_NE(std::string::npos, err.find("Not a JPEG file")) << err;
        }
        free(p);
    }
    // Unreadable under an unknown extension: every one of the five readers says why, in one line.
    std::string junk = dir.file("junk.dat");
    ASSERT_TRUE(write_bytes(junk, Bytes(10, 0x55)));
    int w, h, ch, set;
    uint8_t* p = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, COMMON_LOAD_IMAGE(junk.c_str(), &w, &h, &ch, &p, &set));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(5, count_lines(err)) << err;
    for (const char* who : {"PNG_LOAD", "JPG_LOAD", "BMP_LOAD", "PCX_LOAD", "TGA_LOAD"})
        EXPECT_NE(std::string::npos, err.find(who)) << who;
}

// On screen a failed load shows its last line, except for a file that no extension sent to
// one reader and that none of the five can read: one sentence names the formats instead,
// while stderr keeps every reader's line.
TEST(ImportHelpers, AFileNoReaderCanReadIsExplainedInOneSentence) {
    ScratchDir dir;
    const std::string none = " is not a PNG, JPEG, BMP, PCX or TGA image Pavimo can read.";
    // An empty shown means that the screen text equals the last line on stderr.
    struct { const char* name; bool written; int lines; std::string shown; } cases[] = {
        {"junk.dat", true, 5, "\"junk.dat\"" + none},
        {"junk", true, 5, "\"junk\"" + none},
        {"junk.png", true, 1, ""},  // its reader's line
        {"junk.TGA", true, 1, ""},
        {"missing.dat", false, 5, ""},  // the readers' line: the file cannot be opened
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.written) {
            ASSERT_TRUE(write_bytes(path, Bytes(40, 0x55)));
        }
        int w, h, ch, set;
        uint8_t* p = nullptr;
        // Clears the failure of the previous case, so that an old text cannot satisfy the checks
        // below.
        COMMON_FORGET_FAIL();
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, COMMON_LOAD_IMAGE(path.c_str(), &w, &h, &ch, &p, &set));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.lines, count_lines(err)) << err;
        // Searching from size - 2 passes over the final newline: "a\nb\n" gives "b\n". With a
        // single line rfind returns npos, and npos + 1 wraps to 0, which takes the whole text.
        const std::string last_line = err.substr(err.rfind('\n', err.size() - 2) + 1);
        EXPECT_EQ(std::string(COMMON_LAST_FAIL()) + "\n", last_line);
        EXPECT_EQ(std::string(COMMON_SHOWN_FAIL()), c.shown.empty() ? COMMON_LAST_FAIL() : c.shown);
    }
    // A later failure is shown as itself.
    testing::internal::CaptureStderr();
    // Checks that the summary sentence does not stick: the capture merely keeps this line out of
    // the test output.
    COMMON_FAIL("TEST: Later.\n");
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(COMMON_SHOWN_FAIL(), "TEST: Later.");
}

TEST(ImportHelpers, ReformatToSheetSizes) {
    SHARED_DEFAULTS();
    const uint8_t bg[4] = {10, 20, 30, 40};
    memcpy(shared.background, bg, 4);
    // The side is the smallest power of two from 64 to 2048 that holds the longer edge: 300 x 100
    // gives 512 and 1025 x 1 gives 2048. 3000 x 3000 exceeds the largest sheet and is cropped to
    // its top left 2048 x 2048.
    struct { int w, h, channels, side; } cases[] = {
        {16, 16, 4, 64}, {300, 100, 3, 512}, {128, 64, 4, 128}, {1025, 1, 3, 2048}, {200, 50, 4, 256},
        {3000, 3000, 3, 2048}, {64, 64, 3, 64}, {1, 2048, 4, 2048},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Bytes source = noise((size_t)c.w * c.h * c.channels, (uint32_t)c.w);
        // The buffer has to come from malloc, because the call may free it and put another in its
        // place.
        uint8_t* p = (uint8_t*)malloc(source.size());
        memcpy(p, source.data(), source.size());
        int w = c.w, h = c.h, ch = c.channels;
        ASSERT_EQ(1, COMMON_REFORMAT_IMAGE(&w, &h, &ch, &p));
        EXPECT_EQ(c.side, w);
        EXPECT_EQ(c.side, h);
        // The count still describes the source: after an RGB image it stays 3 although the pixels
        // now take four bytes each.
        EXPECT_EQ(c.channels, ch);  // not rewritten
        // Every pixel: the source's (alpha 255 for RGB) inside its rectangle, background outside.
        bool ok = true;
        // Both loops stop at the first wrong pixel, since a 2048 sheet could otherwise report over
        // four million failures.
        for (int y = 0; y < h && ok; y++)
            for (int x = 0; x < w && ok; x++) {
                const uint8_t* got = p + ((size_t)y * w + x) * 4;
                uint8_t want[4];
                if (x < c.w && y < c.h) {
                    const uint8_t* s = source.data() + ((size_t)y * c.w + x) * c.channels;
                    memcpy(want, s, 3);
                    want[3] = c.channels == 4 ? s[3] : 255;
                } else {
                    memcpy(want, bg, 4);
                }
                ok = memcmp(got, want, 4) == 0;
                EXPECT_TRUE(ok) << x << "," << y;
            }
        free(p);
    }
    // Puts the shared background back for the tests that follow.
    SHARED_DEFAULTS();
}

size_t allocation_count = 0;
// Returning false lets the allocation go ahead, so this hook counts without failing anything.
bool count_allocations(size_t) { allocation_count++; return false; }

TEST(ImportHelpers, SheetSizedImagesAreNotCopied) {
    // A 64 x 64 RGBA image already has the sheet's form and keeps its buffer. RGB needs one new
    // buffer for the added alpha, and no second one for a sheet.
    struct { int channels; size_t allocations; } cases[] = {{4, 0}, {3, 1}};
    for (auto& c : cases) {
        uint8_t* p = (uint8_t*)malloc((size_t)64 * 64 * c.channels);
        memset(p, 7, (size_t)64 * 64 * c.channels);
        uint8_t* before = p;
        int w = 64, h = 64, ch = c.channels;
        allocation_count = 0;
        // Installed after the test's own buffer is made and removed before the checks, so the
        // count covers the call alone.
        ALLOC_SET_HOOK(count_allocations);
        EXPECT_EQ(1, COMMON_REFORMAT_IMAGE(&w, &h, &ch, &p));
        ALLOC_SET_HOOK(nullptr);
        EXPECT_EQ(c.allocations, allocation_count);
        if (c.channels == 4) {
            EXPECT_EQ(before, p);
            EXPECT_EQ(7, p[3]);
        } else {
            EXPECT_EQ(255, p[3]);  // alpha added to the converted RGB
        }
        free(p);
    }
}

TEST(ImportHelpers, ReformatOutOfMemoryFailsTheLoad) {
    // A threshold of 0 stops the 800-byte RGBA copy of the 20 x 10 image. At 16384 that copy gets
    // through and the 64 x 64 sheet is refused.
    for (size_t threshold : {(size_t)0, (size_t)64 * 64 * 4}) {  // the RGBA copy, then the sheet
        uint8_t* p = (uint8_t*)malloc(20 * 10 * 3);
        memset(p, 1, 20 * 10 * 3);
        int w = 20, h = 10, ch = 3;
        FailAllocations fail(threshold);
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, COMMON_REFORMAT_IMAGE(&w, &h, &ch, &p));
        EXPECT_EQ("COMMON_REFORMAT_IMAGE: Out of memory error.\n", testing::internal::GetCapturedStderr());
        EXPECT_EQ(nullptr, p);  // freed: nothing of the load can be used
    }
    int w = 1, h = 1, ch = 3;
    EXPECT_EQ(0, COMMON_REFORMAT_IMAGE(&w, &h, &ch, nullptr));
}

TEST(ImportHelpers, PasteTakesTheTopLeftCorner) {
    SHARED_DEFAULTS();
    Bytes big = noise(64 * 64 * 4, 11);
    Bytes tile(16 * 16 * 4, 0);
    EXPECT_EQ(1, COMMON_PASTE_IMAGE(tile.data(), 16, 16, big.data(), 64, 64));
    // A source row is 64 * 4 = 256 bytes and a tile row 16 * 4 = 64, so the first 64 bytes of each
    // of the first 16 source rows must arrive.
    for (int y = 0; y < 16; y++)
        EXPECT_EQ(Bytes(big.begin() + y * 256, big.begin() + y * 256 + 64), Bytes(tile.begin() + y * 64, tile.begin() + y * 64 + 64));
    // Pasted over the tile that the large image has just filled, so the area it does not cover
    // must be overwritten with background and not keep old pixels.
    Bytes small = noise(3 * 2 * 4, 12);
    EXPECT_EQ(1, COMMON_PASTE_IMAGE(tile.data(), 16, 16, small.data(), 3, 2));
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 12), Bytes(tile.begin(), tile.begin() + 12));
    // Bytes 12 to 15 are the pixel at x = 3 of the top row, the first one to the right of the
    // small image.
    EXPECT_EQ(Bytes(shared.background, shared.background + 4), Bytes(tile.begin() + 12, tile.begin() + 16));
    EXPECT_EQ(Bytes(shared.background, shared.background + 4), Bytes(tile.end() - 4, tile.end()));
}

TEST(ImportHelpers, CompareNoCaseAndPathDirectory) {
    // The result says equal (0) or different (1) and gives no order: a prefix differs in both
    // directions, and so does null against a string.
    struct { const char* a; const char* b; unsigned result; } compare[] = {
        {"png", "PNG", 0}, {"Jpeg", "jPEG", 0}, {"", "", 0}, {"png", "pn", 1}, {"pn", "png", 1},
        {"bmp", "bmq", 1}, {nullptr, "x", 1}, {"x", nullptr, 1},
    };
    for (auto& c : compare) EXPECT_EQ(c.result, COMMON_COMPARE_NOCASE(c.a, c.b)) << (c.a ? c.a : "null");
    // The directory keeps its trailing slash, ready for a file name to be appended. A path without
    // a slash gives an empty string, and a backslash does not count as a separator.
    struct { const char* path; const char* directory; } paths[] = {
        {"/home/u/images/tile.png", "/home/u/images/"}, {"tile.png", ""}, {"/tile.png", "/"},
        {"a/b/", "a/b/"}, {"C:\\images\\tile.png", ""},
    };
    for (auto& c : paths) {
        // The function is not told the size of the buffer, so the caller must provide room for the
        // directory and its terminator.
        char out[64];
        EXPECT_EQ(1, COMMON_PATH_DIRECTORY(c.path, out));
        EXPECT_STREQ(c.directory, out) << c.path;
    }
    char out[4];
    EXPECT_EQ(0, COMMON_PATH_DIRECTORY(nullptr, out));
    EXPECT_EQ(0, COMMON_PATH_DIRECTORY("a", nullptr));
}

}  // namespace
