// The BMP, TGA and PCX readers' cropped form, their newer kinds against an independent
// decoder (ImageMagick's convert), and the refusal of files that are not regular files.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <jpeglib.h>

#include "formats/bmp.h"
#include "formats/file_input.h"
#include "formats/image.h"
#include "formats/pcx.h"
#include "formats/png.h"
#include "formats/jpg.h"
#include "formats/tga.h"
#include "formats_support.h"
#include "hostile_files.h"
#include "prefs/prefs_file.h"

namespace {

// ---- writers of the kinds read here ----

// A BMP of the given header form. pixels: raw rows as the file stores them (before padding),
// file order. palette: B G R entries (3 bytes for the core header, else 4). masks: after a
// 40-byte header, or inside a 124-byte one (then with the alpha mask).
struct BmpForm {
    int header;  // 12, 40 or 124
    int bits;
    int compression;  // 0 or 3
    uint32_t masks[4];
};

Bytes bmp_file(const BmpForm& form, int width, int height, const Bytes& palette, const std::vector<Bytes>& rows) {
    Bytes b = {'B', 'M'};
    size_t mask_bytes = form.header == 40 && form.compression == 3 ? 12 : 0;
    uint32_t offset = (uint32_t)(14 + form.header + mask_bytes + palette.size());
    put32(b, 0); put32(b, 0); put32(b, offset); put32(b, (uint32_t)form.header);
    if (form.header == 12) {
        put16(b, (unsigned)width); put16(b, (unsigned)height); put16(b, 1); put16(b, (unsigned)form.bits);
    } else {
        put32(b, (uint32_t)width); put32(b, (uint32_t)height); put16(b, 1); put16(b, (unsigned)form.bits);
        put32(b, (uint32_t)form.compression);
        put32(b, 0); put32(b, 2835); put32(b, 2835);
        put32(b, form.bits <= 8 ? (uint32_t)(palette.size() / 4) : 0); put32(b, 0);
        if (form.header == 124) {
            for (int k = 0; k < 4; k++) put32(b, form.masks[k]);
            put32(b, 0x73524742);  // 'sRGB'
            b.resize(14 + 124, 0);
        } else if (mask_bytes) {
            for (int k = 0; k < 3; k++) put32(b, form.masks[k]);
        }
    }
    b.insert(b.end(), palette.begin(), palette.end());
    for (const Bytes& row : rows) {
        b.insert(b.end(), row.begin(), row.end());
        while ((b.size() - offset) % 4) b.push_back(0);
    }
    for (int i = 0; i < 4; i++) b[2 + i] = (uint8_t)(b.size() >> (8 * i));  // the file size
    return b;
}

// A TGA of 16, 24 or 32 bits; pixels given in file order as raw pixel bytes, run-length
// encoded (type 10) by a writer that makes both kinds of packets.
Bytes tga_file(int type, int width, int height, int depth, int descriptor, const Bytes& pixels) {
    Bytes b;
    put8(b, 0); put8(b, 0); put8(b, (unsigned)type);
    put16(b, 0); put16(b, 0); put8(b, 0); put16(b, 0); put16(b, 0);
    put16(b, (unsigned)width); put16(b, (unsigned)height); put8(b, (unsigned)depth); put8(b, (unsigned)descriptor);
    const size_t unit = (size_t)(depth + 7) / 8, n = pixels.size() / unit;
    if (type == 2) {
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
    auto same = [&](size_t i, size_t j) { return memcmp(&pixels[i * unit], &pixels[j * unit], unit) == 0; };
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && run < 128 && same(i, i + run)) run++;
        if (run > 1) {
            put8(b, (unsigned)(0x80 | (run - 1)));
            b.insert(b.end(), pixels.begin() + (long)(i * unit), pixels.begin() + (long)((i + 1) * unit));
        } else {
            size_t raw = 1;
            while (i + raw < n && raw < 128 && !(i + raw + 1 < n && same(i + raw, i + raw + 1))) raw++;
            put8(b, (unsigned)(raw - 1));
            b.insert(b.end(), pixels.begin() + (long)(i * unit), pixels.begin() + (long)((i + raw) * unit));
            run = raw;
        }
        i += run;
    }
    return b;
}

Bytes pcx_file(int planes, int width, int height, const Bytes& lines_raw, int bytes_per_line) {
    Bytes b;
    put8(b, 10); put8(b, 5); put8(b, 1); put8(b, 8);
    put16(b, 0); put16(b, 0); put16(b, (unsigned)width - 1); put16(b, (unsigned)height - 1);
    b.resize(65, 0);
    put8(b, (unsigned)planes); put16(b, (unsigned)bytes_per_line);
    b.resize(128, 0);
    for (uint8_t v : lines_raw) {  // every byte as a run of one when it looks like a count
        if ((v & 0xC0) == 0xC0) put8(b, 0xC1);
        put8(b, v);
    }
    if (planes == 1) {
        put8(b, 12);
        for (int i = 0; i < 768; i++) put8(b, (unsigned)(i * 7 + 3));
    }
    return b;
}

// Random content for a kind: a few colours repeated, so that run-length packets and palette
// indices both occur.
struct Kind {
    const char* name;
    const char* reader;  // "bmp", "tga", "pcx", "jpg"
    int channels;        // what the reader gives
    int tolerance;       // largest difference allowed against ImageMagick (5-bit fields)
    Bytes (*make)(std::mt19937& random, int width, int height);
};

uint8_t pick(std::mt19937& random, int spread) { return (uint8_t)(random() % 4 * 85 + (random() % 2) * spread); }

Bytes random_rows_bmp(std::mt19937& random, int width, int height, BmpForm form, size_t palette_entries,
                      bool top_down = false) {
    Bytes palette;
    for (size_t i = 0; i < palette_entries; i++) {
        for (int k = 0; k < 3; k++) put8(palette, pick(random, 17));
        if (form.header != 12) put8(palette, 0);
    }
    std::vector<Bytes> rows;
    size_t bytes = ((size_t)width * form.bits + 7) / 8;
    for (int y = 0; y < height; y++) {
        Bytes row(bytes);
        for (size_t i = 0; i < bytes; i++) row[i] = form.bits <= 8 && palette_entries < 256 && form.bits == 8
                                                        ? (uint8_t)(random() % palette_entries)
                                                        : (uint8_t)(random() % 2 ? random() : pick(random, 1));
        if (form.bits == 32 && form.compression == 0)
            for (size_t i = 3; i < bytes; i += 4) row[i] = (uint8_t)random();  // ignored
        rows.push_back(row);
    }
    return bmp_file(form, width, top_down ? -height : height, palette, rows);
}

const BmpForm CORE_24 = {12, 24, 0, {}}, CORE_8 = {12, 8, 0, {}}, INFO_8 = {40, 8, 0, {}}, INFO_4 = {40, 4, 0, {}},
              INFO_1 = {40, 1, 0, {}}, INFO_32 = {40, 32, 0, {}}, INFO_16 = {40, 16, 0, {}},
              INFO_16_565 = {40, 16, 3, {0xF800, 0x07E0, 0x001F, 0}},
              V5_32_ALPHA = {124, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};

Bytes tga16(std::mt19937& random, int width, int height, int type, int descriptor) {
    Bytes pixels;
    for (int i = 0; i < width * height; i++) {
        uint16_t v = random() % 3 ? (uint16_t)random() : (uint16_t)0x7FFF;
        put16(pixels, v);
        if (i > 0 && random() % 3 == 0) { pixels[pixels.size() - 2] = pixels[pixels.size() - 4]; pixels.back() = pixels[pixels.size() - 3]; }
    }
    return tga_file(type, width, height, 16, descriptor, pixels);
}

// A CMYK JPEG of random inks, with Adobe's marker (kept as CMYK or turned into YCCK) or
// without it.
enum CmykForm { ADOBE_CMYK, ADOBE_YCCK, PLAIN_CMYK };
Bytes cmyk_jpeg(std::mt19937& random, int width, int height, CmykForm form) {
    JpegForm how{JCS_CMYK, 4};
    how.stored = form == ADOBE_YCCK ? JCS_YCCK : JCS_CMYK;
    how.adobe_marker = form != PLAIN_CMYK;
    return jpeg_file(width, height, how, [&](int, uint8_t* row) {
        for (int i = 0; i < width * 4; i++) row[i] = pick(random, 40);
    });
}

const Kind KINDS[] = {
    {"OS/2 core header, 24 bits", "bmp", 3, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, CORE_24, 0); }},
    {"OS/2 core header, 8-bit palette", "bmp", 3, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, CORE_8, 256); }},
    {"8-bit palette", "bmp", 3, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, INFO_8, 256); }},
    {"8-bit palette of 20 colours, top down", "bmp", 3, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, INFO_8, 20, true); }},
    {"4-bit palette", "bmp", 3, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, INFO_4, 16); }},
    {"1-bit palette", "bmp", 3, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, INFO_1, 2); }},
    {"32 bits, fourth byte unused", "bmp", 3, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, INFO_32, 0); }},
    {"32 bits with an alpha mask (V5 header)", "bmp", 4, 0, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, V5_32_ALPHA, 0); }},
    {"16 bits 5-5-5", "bmp", 3, 1, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, INFO_16, 0); }},
    {"16 bits 5-6-5 bit fields", "bmp", 3, 1, [](std::mt19937& r, int w, int h) { return random_rows_bmp(r, w, h, INFO_16_565, 0); }},
    {"TGA 16 bits, attribute as alpha", "tga", 4, 1, [](std::mt19937& r, int w, int h) { return tga16(r, w, h, 2, 0x21); }},
    {"TGA 16 bits run-length, bottom up", "tga", 4, 1, [](std::mt19937& r, int w, int h) { return tga16(r, w, h, 10, 0x01); }},
    {"TGA 16 bits without alpha", "tga", 3, 1, [](std::mt19937& r, int w, int h) { return tga16(r, w, h, 10, 0x20); }},
    {"JPEG CMYK, Adobe", "jpg", 3, 1, [](std::mt19937& r, int w, int h) { return cmyk_jpeg(r, w, h, ADOBE_CMYK); }},
    {"JPEG YCCK, Adobe", "jpg", 3, 1, [](std::mt19937& r, int w, int h) { return cmyk_jpeg(r, w, h, ADOBE_YCCK); }},
    {"JPEG CMYK without the Adobe marker", "jpg", 3, 1, [](std::mt19937& r, int w, int h) { return cmyk_jpeg(r, w, h, PLAIN_CMYK); }},
};

ImageReader whole_reader(const std::string& name) {
    return name == "bmp" ? BMP_LOAD : name == "tga" ? TGA_LOAD : name == "jpg" ? JPG_LOAD : PCX_LOAD;
}
CroppedImageReader cropped_reader(const std::string& name) {
    return name == "bmp" ? BMP_READ : name == "tga" ? TGA_READ : name == "jpg" ? JPG_READ : PCX_READ;
}

std::string convert_path() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string path = std::string(dir) + "/convert";
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// ---- the differential check ----

// 100 files of each newer kind, of random sizes, read here and by ImageMagick: the same size,
// channel count and pixels (within 1 where ImageMagick scales 5-bit fields its own way).
TEST(NewerKinds, ReadAsImageMagickReadsThem) {
    std::string convert = convert_path();
    if (convert.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed (tools/install-deps.sh installs it)";
    ScratchDir dir;
    std::mt19937 random(20240601);
    for (const Kind& kind : KINDS) {
        SCOPED_TRACE(kind.name);
        std::vector<std::string> paths;
        Bytes ours;
        for (int i = 0; i < 100; i++) {
            int w = 1 + (int)(random() % 37), h = 1 + (int)(random() % 23);
            std::string path = dir.file("f" + std::to_string(i) + "." + kind.reader);
            ASSERT_TRUE(write_bytes(path, kind.make(random, w, h)));
            int rw = 0, rh = 0, rc = 0;
            uint8_t* pixels = nullptr;
            testing::internal::CaptureStderr();
            int ok = whole_reader(kind.reader)(path.c_str(), &rw, &rh, &rc, &pixels);
            std::string err = testing::internal::GetCapturedStderr();
            ASSERT_EQ(1, ok) << path << ": " << err;
            EXPECT_EQ(w, rw);
            EXPECT_EQ(h, rh);
            ASSERT_EQ(kind.channels, rc);
            ours.insert(ours.end(), pixels, pixels + (size_t)rw * rh * rc);
            free(pixels);
            paths.push_back(path);
        }
        std::string command = convert;
        for (const auto& p : paths) command += " '" + p + "'";
        std::string out = dir.file("out.raw");
        command += std::string(" -auto-orient -depth 8 ") + (kind.channels == 4 ? "rgba:" : "rgb:") + "'" + out + "'";
        ASSERT_EQ(0, system(command.c_str())) << command;
        Bytes theirs = read_bytes(out);
        ASSERT_EQ(ours.size(), theirs.size());
        int worst = 0;
        size_t first_bad = ours.size();
        for (size_t i = 0; i < ours.size(); i++) {
            int d = abs((int)ours[i] - (int)theirs[i]);
            if (d > kind.tolerance && first_bad == ours.size()) first_bad = i;
            worst = d > worst ? d : worst;
        }
        EXPECT_LE(worst, kind.tolerance) << "first at byte " << first_bad;
    }
}

// ---- crops ----

// Files of every form read here, small enough to crop every way.
struct Sample {
    std::string name;
    const char* reader;
    Bytes file;
};

std::vector<Sample> samples() {
    std::vector<Sample> out;
    std::mt19937 random(7);
    for (const Kind& kind : KINDS) out.push_back({kind.name, kind.reader, kind.make(random, 13, 9)});
    auto tga = [&](int type, int depth, int descriptor) {
        Bytes pixels;
        for (int i = 0; i < 13 * 9 * depth / 8; i++) pixels.push_back(pick(random, i % 5 == 0 ? 1 : 0));
        return tga_file(type, 13, 9, depth, descriptor, pixels);
    };
    for (int type : {2, 10})
        for (int depth : {24, 32})
            for (int descriptor : {0x00, 0x20, 0x10, 0x30}) {
                std::string name = "TGA type " + std::to_string(type) + ", " + std::to_string(depth) +
                                   " bits, descriptor " + std::to_string(descriptor);
                out.push_back({name, "tga", tga(type, depth, descriptor | (depth == 32 ? 8 : 0))});
            }
    out.push_back({"TGA 16 bits right to left", "tga", tga16(random, 13, 9, 10, 0x11)});
    out.push_back({"BMP 24 bits", "bmp", random_rows_bmp(random, 13, 9, {40, 24, 0, {}}, 0)});
    out.push_back({"BMP 24 bits top down", "bmp", random_rows_bmp(random, 13, 9, {40, 24, 0, {}}, 0, true)});
    out.push_back({"BMP 24 bits, width 16 (no padding)", "bmp", random_rows_bmp(random, 16, 9, {40, 24, 0, {}}, 0)});
    out.push_back({"BMP 32 bits top down", "bmp", random_rows_bmp(random, 16, 9, INFO_32, 0, true)});
    for (int planes : {1, 3}) {
        Bytes lines;
        for (int i = 0; i < 14 * planes * 9; i++) lines.push_back(pick(random, 3));
        out.push_back({"PCX " + std::to_string(planes * 8) + " bits", "pcx", pcx_file(planes, 13, 9, lines, 14)});
    }
    // Each cut short, at the end of a row and inside one: the end-of-file rule must give the
    // same kept pixels whether or not the rows around them are kept.
    size_t whole = out.size();
    for (size_t i = 0; i < whole; i++) {
        for (size_t keep : {out[i].file.size() * 2 / 3, out[i].file.size() / 3 + 1}) {
            Sample cut = out[i];
            cut.name += ", cut to " + std::to_string(keep) + " bytes";
            if (std::string(cut.reader) == "pcx" && cut.file.size() > 900) continue;  // the palette is at the end
            if (std::string(cut.reader) == "jpg") continue;  // a JPEG cut short is refused, whole or cropped
            cut.file.resize(keep);
            out.push_back(cut);
        }
    }
    return out;
}

// Every crop keeps exactly the top-left pixels of the whole decode, and says the image's own
// size: narrower, shorter, both, one pixel, exactly the size and larger than it.
TEST(CroppedReads, KeepExactlyTheTopLeftOfTheWholeDecode) {
    ScratchDir dir;
    const ImageCrop crops[] = {{1, 1}, {5, 3}, {12, 8}, {13, 9}, {13, 2}, {2, 9}, {100, 4}, {4, 100}, {2048, 2048}, IMAGE_WHOLE};
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        std::string path = dir.file(std::string("sample.") + s.reader);
        ASSERT_TRUE(write_bytes(path, s.file));
        int w = 0, h = 0, c = 0;
        uint8_t* whole = nullptr;
        testing::internal::CaptureStderr();
        int ok = whole_reader(s.reader)(path.c_str(), &w, &h, &c, &whole);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(1, ok) << err;
        for (ImageCrop crop : crops) {
            SCOPED_TRACE(std::to_string(crop.width) + " x " + std::to_string(crop.height));
            ImageData image = {};
            ASSERT_EQ(1, cropped_reader(s.reader)(path.c_str(), crop, &image));
            EXPECT_EQ(w, image.width);
            EXPECT_EQ(h, image.height);
            EXPECT_EQ(c, image.channels);
            int kw = std::min(w, crop.width), kh = std::min(h, crop.height);
            ASSERT_EQ(kw, image.kept_width);
            ASSERT_EQ(kh, image.kept_height);
            Bytes expect;
            for (int y = 0; y < kh; y++)
                expect.insert(expect.end(), whole + (size_t)y * w * c, whole + ((size_t)y * w + kw) * c);
            EXPECT_EQ(expect, Bytes(image.pixels, image.pixels + (size_t)kw * kh * c));
            free(image.pixels);
        }
        free(whole);
    }
}

// ---- files that are not regular files ----

// Runs body in a child process that the alarm ends after 10 seconds, so that a read that
// blocks fails the test instead of hanging it. Gives the child's exit status, or -signal.
int in_child(const std::function<int()>& body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(NotRegularFiles, AFifoAndAFolderAreRefusedInOneLineWithoutBlocking) {
    ScratchDir dir;
    std::string fifo = dir.file("pipe.bmp"), folder = dir.file("folder.tga");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    // Each reader in its own words: the file readers' open failure, and the library readers'.
    const struct {
        ImageReader read;
        const char* operation;
        const char* before;
        const char* after;
    } readers[] = {
        {BMP_LOAD, "BMP_LOAD", ": Could not open file \"", "\" for reading: not a regular file.\n"},
        {TGA_LOAD, "TGA_LOAD", ": Could not open file \"", "\" for reading: not a regular file.\n"},
        {PCX_LOAD, "PCX_LOAD", ": Could not open file \"", "\" for reading: not a regular file.\n"},
        {PNG_LOAD, "PNG_LOAD", ": Can't open file \"", "\": not a regular file.\n"},
        {JPG_LOAD, "JPG_LOAD", ": Can't open file \"", "\": not a regular file.\n"},
    };
    for (const auto& reader : readers) {
        for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
            SCOPED_TRACE(std::string(reader.operation) + " on " + path);
            const std::string expect = reader.operation + std::string(reader.before) + path + reader.after;
            std::string err_path = dir.file("err.txt");
            int status = in_child([&] {
                if (!freopen(err_path.c_str(), "w", stderr)) return 3;
                int w, h, c;
                uint8_t* p = nullptr;
                int ok = reader.read(path.c_str(), &w, &h, &c, &p);
                fflush(stderr);
                return ok || p ? 1 : 0;
            });
            EXPECT_EQ(0, status);
            Bytes err = read_bytes(err_path);
            EXPECT_EQ(expect, std::string(err.begin(), err.end()));
        }
    }
    // The configuration reader: refused (not read as an empty file), without blocking.
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE("configuration " + path);
        int status = in_child([&] {
            Preferences prefs = {};
            int refused = 0;
            if (!freopen("/dev/null", "w", stderr)) return 3;
            int ok = PREFS_READ_FILE(path.c_str(), &prefs, &refused);
            return ok == 0 && refused == 1 ? 0 : 1;
        });
        EXPECT_EQ(0, status);
    }
    int not_regular = 0;
    EXPECT_EQ(nullptr, INPUT_OPEN_REGULAR(fifo.c_str(), &not_regular));
    EXPECT_EQ(1, not_regular);
    EXPECT_EQ(nullptr, INPUT_OPEN_REGULAR(dir.file("missing").c_str(), &not_regular));
    EXPECT_EQ(0, not_regular);
}

}  // namespace
