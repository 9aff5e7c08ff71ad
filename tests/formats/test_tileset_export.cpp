// One tile set export as a whole: the metadata files named after the PNG, an export that is
// refused writing nothing (the files there keep their bytes), the area of the sheet cut, and
// which files a failing write leaves written.
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "formats/safe_write.h"
#include "formats/tileset_export.h"
#include "formats_support.h"
#include "support/png_pixels.h"
#include "support/test_canvas.h"

namespace {

struct SideCase {
    const char* png;
    const char* tsx;
};

TEST(TilesetExportFiles, MetadataFilesTakeThePngsNameWithTheirOwnExtension) {
    const SideCase cases[] = {
        {"tiles.png", "tiles.tsx"},           {"dir/tiles.png", "dir/tiles.tsx"},
        {"tiles", "tiles.tsx"},               {"a.b/tiles", "a.b/tiles.tsx"},
        {"t.v2.png", "t.v2.tsx"},             {"TILES.PNG", "TILES.tsx"},
        {".png", ".png.tsx"},                 {"dir/.png", "dir/.png.tsx"},
        {"/abs/x.y/t.png", "/abs/x.y/t.tsx"}, {"tiles.", "tiles.tsx"},
    };
    for (const SideCase& k : cases) EXPECT_EQ(TILESET_SIDE_FILE(k.png, ".tsx"), k.tsx) << k.png;

    const TilesetFiles all = TILESET_FILES_FOR("d/set.png", 1, 1, 1);
    EXPECT_EQ(TILESET_FILE_LIST(all), (std::vector<std::string>{"d/set.tsx", "d/set.tsj", "d/set.tres", "d/set.png"}));
    const TilesetFiles only_godot = TILESET_FILES_FOR("d/set.png", 0, 0, 1);
    EXPECT_EQ(TILESET_FILE_LIST(only_godot), (std::vector<std::string>{"d/set.tres", "d/set.png"}));
}

const uint8_t WHITE[4] = {255, 255, 255, 255};

struct RefusedCase {
    const char* name;
    const char* png;  // in the scratch folder
    TilesetLayout layout;
    bool blank_sheet;  // every pixel the background
};

// Every refusal comes before the first write: the files the export would replace keep their
// bytes, nothing new appears, and one line says why.
TEST(TilesetExportFiles, ARefusedExportWritesNothing) {
    const RefusedCase cases[] = {
        {"image named like its metadata file", "set.tsx", {8, 8, 0, 0, 0, 0}, false},
        {"image name not UTF-8", "set\xff.png", {8, 8, 0, 0, 0, 0}, false},
        {"tile larger than the sheet", "set.png", {64, 64, 0, 0, 0, 0}, false},
        {"extrusion out of range", "set.png", {8, 8, 0, 0, 9, 0}, false},
        {"only background cells", "set.png", {8, 8, 0, 0, 0, 1}, true},
        {"a folder named, no file", "sub/", {8, 8, 0, 0, 0, 0}, false},
        {"a folder named without its '/'", "sub", {8, 8, 0, 0, 0, 0}, false},
    };
    for (const RefusedCase& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir dir;
        mkdir(dir.file("sub").c_str(), 0755);
        OwnedCanvas sheet(32, 32, 1, RGBA, 0xFFFFFFFFu);
        if (!k.blank_sheet) sheet.noise(7);
        const TilesetFiles files = TILESET_FILES_FOR(dir.file(k.png), 1, 1, 1);
        // The files there already; a folder's name is no file to fill.
        std::set<std::string> names;
        for (const std::string& name : TILESET_FILE_LIST(files))
            if (name != dir.file("sub") && name != dir.file("sub/")) names.insert(name);
        const Bytes old = {1, 2, 3};
        for (const std::string& name : names) ASSERT_TRUE(write_bytes(name, old));
        std::vector<std::string> written = {"stale"};
        testing::internal::CaptureStderr();
        EXPECT_EQ(TILESET_EXPORT(*sheet.get(), 32, 32, k.layout, WHITE, files, &written), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("TILESET_EXPORT: ", 0), 0u) << err;
        EXPECT_EQ(count_lines(err), 1) << err;
        EXPECT_TRUE(written.empty());
        for (const std::string& name : names) EXPECT_EQ(read_bytes(name), old) << name;
        EXPECT_EQ(count_entries(dir.path) - 1 + count_entries(dir.file("sub")), (int)names.size()) << "nothing new";
    }
}

// The top-left area is what is cut: a narrower area is read with the sheet's row length, and
// the tiles beyond it are left out; an area of no size or past the sheet is the whole sheet.
TEST(TilesetExportFiles, TheAreaOfTheSheetIsCut) {
    struct AreaCase { int area_w, area_h, columns, rows; };
    const AreaCase cases[] = {{24, 16, 3, 2}, {32, 8, 4, 1}, {0, 0, 4, 4}, {99, 99, 4, 4}};
    for (const AreaCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.area_w) + "x" + std::to_string(k.area_h));
        ScratchDir dir;
        OwnedCanvas sheet(32, 32);
        sheet.noise(11);
        const TilesetFiles files = TILESET_FILES_FOR(dir.file("cut.png"), 0, 0, 0);
        ASSERT_EQ(TILESET_EXPORT(*sheet.get(), k.area_w, k.area_h, {8, 8, 0, 0, 0, 0}, WHITE, files, nullptr), 1);
        int w = 0, h = 0;
        const std::vector<uint8_t> png = png_pixels(files.png, &w, &h);
        ASSERT_EQ(w, k.columns * 8);
        ASSERT_EQ(h, k.rows * 8);
        // Without margin, spacing or extrusion the image is the area itself.
        for (int y = 0; y < h; y++)
            ASSERT_EQ(memcmp(&png[(size_t)y * w * 4], sheet.px(0, y), (size_t)w * 4), 0) << "row " << y;
    }
}

// Flushes counted; from the one numbered fail_from on, the disk refuses them.
int syncs = 0, fail_from = 0;
int counted_sync(int) { return ++syncs >= fail_from && fail_from > 0 ? -1 : 0; }

// How many flushes an export of these files makes when the disk takes them all.
int flushes_of(const Canvas& sheet, const TilesetLayout& layout, const TilesetFiles& files) {
    syncs = 0;
    fail_from = 0;
    SAFE_WRITE_SET_SYNC(counted_sync);
    EXPECT_EQ(TILESET_EXPORT(sheet, 16, 16, layout, WHITE, files, nullptr), 1);
    SAFE_WRITE_SET_SYNC(nullptr);
    return syncs;
}

// A write that fails part way leaves the files written before it, and says which: here the
// metadata files (written first) are there and the PNG, refused by the disk, is not.
TEST(TilesetExportFiles, AFailingWriteNamesTheFilesWrittenBeforeIt) {
    ScratchDir dir;
    OwnedCanvas sheet(16, 16);
    sheet.noise(3);
    const TilesetLayout layout = {8, 8, 1, 1, 1, 0};
    const TilesetFiles files = TILESET_FILES_FOR(dir.file("set.png"), 1, 0, 1);
    // The metadata files' flushes: the whole export's less the PNG's alone.
    const int png_only = flushes_of(*sheet.get(), layout, TILESET_FILES_FOR(dir.file("probe.png"), 0, 0, 0));
    const int all = flushes_of(*sheet.get(), layout, TILESET_FILES_FOR(dir.file("probe.png"), 1, 0, 1));
    ASSERT_GT(png_only, 0);
    ASSERT_GT(all, png_only);
    std::vector<std::string> written;
    syncs = 0;
    fail_from = all - png_only + 1;
    SAFE_WRITE_SET_SYNC(counted_sync);
    testing::internal::CaptureStderr();
    const int exported = TILESET_EXPORT(*sheet.get(), 16, 16, layout, WHITE, files, &written);
    const std::string err = testing::internal::GetCapturedStderr();
    SAFE_WRITE_SET_SYNC(nullptr);
    EXPECT_EQ(exported, 0);
    EXPECT_EQ(count_lines(err), 1) << err;
    EXPECT_EQ(written, (std::vector<std::string>{files.tsx, files.tres}));
    EXPECT_TRUE(file_exists(files.tsx));
    EXPECT_TRUE(file_exists(files.tres));
    EXPECT_FALSE(file_exists(files.png));

    // The same export to a free name writes all of them, the PNG last.
    const TilesetFiles free_name = TILESET_FILES_FOR(dir.file("other.png"), 1, 1, 1);
    EXPECT_EQ(TILESET_EXPORT(*sheet.get(), 16, 16, layout, WHITE, free_name, &written), 1);
    EXPECT_EQ(written, TILESET_FILE_LIST(free_name));
    int w = 0, h = 0;
    EXPECT_FALSE(png_pixels(free_name.png, &w, &h).empty());
    EXPECT_EQ(w, 2 * 1 + 2 * (8 + 2) + 1);
}

}  // namespace
