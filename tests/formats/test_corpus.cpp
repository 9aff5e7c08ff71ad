// Every file of the reader conformance corpus through the reader its manifest row names,
// checked against the row's oracle; and every input that ever broke a reader (fuzz/crashers)
// through every reader.
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/alloc.h"
#include "formats/bmp.h"
#include "formats/image.h"
#include "formats/jpg.h"
#include "formats/pcx.h"
#include "formats/png.h"
#include "formats/tga.h"
#include "formats_support.h"
#include "sha256.h"

namespace {

struct ManifestRow {
    std::string file, reader, expect, width, height, channels, sha256, note;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator)) out.push_back(field);
    if (!text.empty() && text.back() == separator) out.push_back("");
    return out;
}

std::vector<ManifestRow> load_manifest() {
    std::vector<ManifestRow> rows;
    std::ifstream in(std::string(PAVIMO_CORPUS_DIR) + "/manifest.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line, '\t');
        if (f.size() < 7) continue;
        f.resize(8);
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return rows;
}

ImageReader reader_named(const std::string& name) {
    if (name == "png") return PNG_LOAD;
    if (name == "jpeg") return JPG_LOAD;
    if (name == "bmp") return BMP_LOAD;
    if (name == "tga") return TGA_LOAD;
    if (name == "pcx") return PCX_LOAD;
    return nullptr;
}

class Corpus : public testing::TestWithParam<ManifestRow> {};

// The regular files below `directory` (recursively), as paths relative to it.
void list_files(const std::string& directory, const std::string& prefix, std::vector<std::string>& out) {
    DIR* d = opendir((directory + "/" + prefix).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string relative = prefix.empty() ? e->d_name : prefix + "/" + e->d_name;
        struct stat info;
        if (stat((directory + "/" + relative).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            list_files(directory, relative, out);
        } else if (S_ISREG(info.st_mode)) {
            out.push_back(relative);
        }
    }
    closedir(d);
}

// Every image file in the folder has a row and every row a known reader and outcome, so a
// file added without its oracle, or a folder that went missing, fails here.
TEST(CorpusManifest, IsPresentAndComplete) {
    std::vector<ManifestRow> rows = load_manifest();
    ASSERT_EQ(341u, rows.size()) << "manifest at " << PAVIMO_CORPUS_DIR;
    std::vector<std::string> listed;
    for (const auto& row : rows) {
        EXPECT_NE(nullptr, reader_named(row.reader)) << row.file;
        EXPECT_TRUE(row.expect == "decode" || row.expect == "refuse" || row.expect == "either") << row.file;
        listed.push_back(row.file);
    }
    std::vector<std::string> found;
    list_files(PAVIMO_CORPUS_DIR, "", found);
    std::vector<std::string> documents = {"README.md", "manifest.tsv", "sources.tsv"};
    found.erase(std::remove_if(found.begin(), found.end(), [&](const std::string& file) {
                    return std::find(documents.begin(), documents.end(), file) != documents.end();
                }),
                found.end());
    std::sort(listed.begin(), listed.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(listed, found);
}

TEST_P(Corpus, ReaderMeetsOracle) {
    const ManifestRow& row = GetParam();
    ImageReader read = reader_named(row.reader);
    ASSERT_NE(nullptr, read);
    std::string path = std::string(PAVIMO_CORPUS_DIR) + "/" + row.file;
    ASSERT_TRUE(file_exists(path)) << path;

    int width = -1, height = -1, channels = -1;
    uint8_t* pixels = nullptr;
    testing::internal::CaptureStderr();
    int result = read(path.c_str(), &width, &height, &channels, &pixels);
    std::string err = testing::internal::GetCapturedStderr();
    SCOPED_TRACE(row.file + ": " + row.note + "\nstderr: " + err);

    if (row.expect == "refuse") {
        EXPECT_EQ(0, result);
        EXPECT_EQ(nullptr, pixels);
        EXPECT_GE(count_lines(err), 1);
        // Our own readers say one line; libpng and libjpeg may warn before their error.
        if (row.reader != "png" && row.reader != "jpeg") {
            EXPECT_EQ(1, count_lines(err));
        }
        if (result) free(pixels);
        return;
    }
    if (row.expect == "decode") {
        ASSERT_EQ(1, result);
        // A decode that libpng or libjpeg warns about is still a decode; any line must be a
        // library warning, never one of ours.
        EXPECT_EQ(std::string::npos, err.find("_LOAD")) << err;
    }
    if (!result) {  // "either" refused: a message and nothing left
        EXPECT_EQ(nullptr, pixels);
        EXPECT_GE(count_lines(err), 1);
        return;
    }
    ASSERT_NE(nullptr, pixels);
    if (!row.width.empty()) {
        EXPECT_EQ(atoi(row.width.c_str()), width);
    }
    if (!row.height.empty()) {
        EXPECT_EQ(atoi(row.height.c_str()), height);
    }
    if (!row.channels.empty()) {
        EXPECT_EQ(atoi(row.channels.c_str()), channels);
    }
    EXPECT_TRUE(channels == 3 || channels == 4);
    if (row.sha256 != "-" && width > 0 && height > 0 && (channels == 3 || channels == 4)) {
        std::string digest = sha256_hex(pixels, (size_t)width * height * channels);
        std::vector<std::string> accepted = split(row.sha256, '|');
        EXPECT_NE(accepted.end(), std::find(accepted.begin(), accepted.end(), digest)) << digest;
    }
    free(pixels);
}

std::string test_name(const testing::TestParamInfo<ManifestRow>& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Manifest, Corpus, testing::ValuesIn(load_manifest()), test_name);

// Inputs that once broke a reader: every reader must now give a clean 1 (keeping the reader
// contract) or a clean 0 with a message. The test command also runs this in the sanitizer
// build (build-asan), where a read or write outside a buffer ends the test.
TEST(Crashers, EveryReaderSurvivesEveryCrasher) {
    std::string directory = std::string(PAVIMO_SOURCE_DIR) + "/fuzz/crashers";
    std::vector<std::string> files;
    list_files(directory, "", files);
    ASSERT_FALSE(files.empty()) << "no input in " << directory;
    static const ImageReader READERS[] = {PNG_LOAD, JPG_LOAD, BMP_LOAD, PCX_LOAD, TGA_LOAD};
    // The fuzz targets' allocation cap, so a header claiming gigabytes is refused as there.
    struct Cap {
        size_t old = ALLOC_LIMIT();
        Cap() { ALLOC_SET_LIMIT(64u << 20); }
        ~Cap() { ALLOC_SET_LIMIT(old); }
    } cap;
    for (const auto& file : files) {
        const std::string path = directory + "/" + file;
        for (ImageReader read : READERS) {
            int width = -1, height = -1, channels = -1;
            uint8_t* pixels = nullptr;
            testing::internal::CaptureStderr();
            int result = read(path.c_str(), &width, &height, &channels, &pixels);
            std::string err = testing::internal::GetCapturedStderr();
            if (result) {
                EXPECT_TRUE(channels == 3 || channels == 4) << path;
                EXPECT_GT(width, 0) << path;
                EXPECT_GT(height, 0) << path;
                ASSERT_NE(nullptr, pixels) << path;
                // Both ends of the promised size: a short buffer shows under AddressSanitizer.
                size_t bytes = (size_t)width * height * channels;
                volatile uint8_t ends = (uint8_t)(pixels[0] ^ pixels[bytes - 1]);
                (void)ends;
                free(pixels);
            } else {
                EXPECT_EQ(nullptr, pixels) << path;
                EXPECT_GE(count_lines(err), 1) << path;
            }
        }
    }
}

}  // namespace
