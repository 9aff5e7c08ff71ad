// Tiled maps: a map saved and read back, maps written by hand in the documented TMX form (CSV
// and base64 layer data, uncompressed, zlib and gzip), cropping and padding to the view's
// size, and hostile files, each refused with one line and the map left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/report.h"
#include "canvas/tile_map.h"
#include "formats/tmx.h"
#include "support/scratch_dir.h"
#include "support/test_canvas.h"

namespace {

std::vector<int> cells(const TileMap& m) { return {m.cells, m.cells + m.columns * m.rows}; }

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = (uint32_t)(uint8_t)bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= (uint32_t)(uint8_t)bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) v |= (uint8_t)bytes[i + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// A map file in the documented form: 3 x 2 cells of 16 x 16 tiles, an embedded tile set of
// a 64 x 64 image (4 columns, 16 tiles) with firstgid 1, and the given <data> element.
std::string documented_map(const std::string& data, const std::string& map_size = "width=\"3\" height=\"2\"",
                           const std::string& tileset_extra = "tilecount=\"16\" columns=\"4\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" " +
           map_size +
           " tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
           " <tileset firstgid=\"1\" name=\"grass\" tilewidth=\"16\" tileheight=\"16\" " +
           tileset_extra +
           ">\n"
           "  <image source=\"grass.png\" width=\"64\" height=\"64\"/>\n"
           " </tileset>\n"
           " <layer id=\"1\" name=\"Tile Layer 1\" " +
           map_size + ">\n  " + data +
           "\n </layer>\n"
           "</map>\n";
}

// The gids 1 2 3 / 9 10 (2 flipped horizontally), as Tiled writes them each way.
const char* const CSV_DATA = "<data encoding=\"csv\">\n1,2,3,\n9,10,2147483650\n</data>";
const char* const BASE64_DATA = "<data encoding=\"base64\">\n   AQAAAAIAAAADAAAACQAAAAoAAAACAACA\n  </data>";
const char* const ZLIB_DATA = "<data encoding=\"base64\" compression=\"zlib\">eJxjZGBgYAJiZiDmBGIuCL8BAAHMAJw=</data>";
const char* const GZIP_DATA =
    "<data encoding=\"base64\" compression=\"gzip\">H4sIAAAAAAACA2NkYGBgAmJmIOYEYi4IvwEAiwA6ihgAAAA=</data>";

class Tmx : public ::testing::Test {
protected:
    ScratchDir dir{"pavimo-tmx"};
    OwnedCanvas sheet{64, 64};
    TileMap map;

    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        TILE_MAP_INIT(3, 2, 16, 16, 0, &map);
        COMMON_FORGET_FAIL();
    }

    // Reads text as a map file into `map`, counting the lines on stderr.
    int load(const std::string& text, int* lines, int fill = 7) {
        const std::string path = dir.file("map.tmx");
        write_file(path, text);
        testing::internal::CaptureStderr();
        const int ok = TMX_LOAD(path.c_str(), sheet.get(), fill, &map);
        const std::string err = testing::internal::GetCapturedStderr();
        *lines = (int)std::count(err.begin(), err.end(), '\n');
        return ok;
    }
};

TEST_F(Tmx, ASavedMapReadsBackAndIsInTheDocumentedForm) {
    const int placed[6] = {0, 5, 15, 3, 3, 12};
    memcpy(map.cells, placed, sizeof placed);
    const std::string path = dir.file("map.tmx");
    ASSERT_EQ(TMX_SAVE(path.c_str(), &map, sheet.get(), dir.file("sheet.png").c_str(), nullptr), 1);
    const std::string text = read_file(path);
    for (const char* part : {"<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"3\" "
                             "height=\"2\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\"",
                             "<tileset firstgid=\"1\" name=\"sheet\" tilewidth=\"16\" tileheight=\"16\" "
                             "tilecount=\"16\" columns=\"4\">",
                             "<image source=\"sheet.png\" width=\"64\" height=\"64\"/>",
                             "<layer id=\"1\" name=\"Tile Layer 1\" width=\"3\" height=\"2\">",
                             "<data encoding=\"csv\">\n1,6,16,\n4,4,13\n</data>"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    TileMap back;
    TILE_MAP_INIT(3, 2, 16, 16, 9, &back);
    ASSERT_EQ(TMX_LOAD(path.c_str(), sheet.get(), 9, &back), 1);
    EXPECT_EQ(cells(back), cells(map));

    // An external tile set is referenced, and read back by the sheet's own columns.
    ASSERT_EQ(TMX_SAVE(path.c_str(), &map, sheet.get(), "elsewhere/sheet.png", "tiles & more.tsx"), 1);
    EXPECT_NE(read_file(path).find("<tileset firstgid=\"1\" source=\"tiles &amp; more.tsx\"/>"), std::string::npos);
    TILE_MAP_FILL(9, &back);
    ASSERT_EQ(TMX_LOAD(path.c_str(), sheet.get(), 9, &back), 1);
    EXPECT_EQ(cells(back), cells(map));
    // An image outside the map's folder keeps its path.
    ASSERT_EQ(TMX_SAVE(path.c_str(), &map, sheet.get(), "/elsewhere/a<b.png", nullptr), 1);
    EXPECT_NE(read_file(path).find("source=\"/elsewhere/a&lt;b.png\""), std::string::npos);
}

// Python's own XML parser's view of a written map: one line per fact.
std::string python_view(const std::string& path) {
    const std::string command =
        "python3 -c \"import sys, xml.etree.ElementTree as ET\n"
        "m = ET.parse(sys.argv[1]).getroot()\n"
        "t = m.find('tileset'); i = t.find('image'); l = m.find('layer'); d = l.find('data')\n"
        "print(m.tag, m.get('orientation'), m.get('width'), m.get('height'), m.get('tilewidth'), m.get('tileheight'))\n"
        "print(t.get('firstgid'), t.get('name'), t.get('tilecount'), t.get('columns'))\n"
        "print(i.get('source'), i.get('width'), i.get('height'))\n"
        "print(l.get('width'), l.get('height'), d.get('encoding'), [int(g) for g in d.text.split(',')])\n"
        "\" '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "could not run python3";
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "python3 refused the file:\n" + out;
}

TEST_F(Tmx, AnotherXmlParserReadsTheWrittenMapAsTiledWould) {
    const int placed[6] = {0, 5, 15, 3, 3, 12};
    memcpy(map.cells, placed, sizeof placed);
    const std::string path = dir.file("map.tmx");
    // A name with the characters XML gives meaning to.
    ASSERT_EQ(TMX_SAVE(path.c_str(), &map, sheet.get(), dir.file("a&b <\"c\">.png").c_str(), nullptr), 1);
    EXPECT_EQ(python_view(path),
              "map orthogonal 3 2 16 16\n"
              "1 a&b <\"c\"> 16 4\n"
              "a&b <\"c\">.png 64 64\n"
              "3 2 csv [1, 6, 16, 4, 4, 13]\n");
}

TEST_F(Tmx, HandWrittenMapsOfEveryLayerEncodingOpen) {
    // gid 9 is the tile set's id 8: column 0, row 2 of 4 columns, the sheet's tile 8; the
    // flipped 2 is tile 1.
    const std::vector<int> expected = {0, 1, 2, 8, 9, 1};
    for (const char* data : {CSV_DATA, BASE64_DATA, ZLIB_DATA, GZIP_DATA}) {
        SCOPED_TRACE(data);
        TILE_MAP_FILL(0, &map);
        int lines = 0;
        ASSERT_EQ(load(documented_map(data), &lines), 1);
        EXPECT_EQ(lines, 0);
        EXPECT_EQ(cells(map), expected);
    }
    // Another first gid shifts every number; 0 is an empty cell, which gets the fill tile.
    std::string shifted = documented_map("<data encoding=\"csv\">5,0,7,8,9,10</data>");
    shifted.replace(shifted.find("firstgid=\"1\""), 12, "firstgid=\"5\"");
    int lines = 0;
    ASSERT_EQ(load(shifted, &lines, 7), 1);
    EXPECT_EQ(cells(map), (std::vector<int>{0, 7, 2, 3, 4, 5}));
    // A tile set of 8 columns (a wider image) names its tiles by its own rows: id 9 is
    // column 1 of row 1, the sheet's tile 5; id 8 is tile 4.
    ASSERT_EQ(load(documented_map("<data encoding=\"csv\">10,1,2,3,9,10</data>", "width=\"3\" height=\"2\"",
                                  "tilecount=\"16\" columns=\"8\""),
                   &lines),
              1);
    EXPECT_EQ(cells(map), (std::vector<int>{5, 0, 1, 2, 4, 5}));
    // An external tile set file beside the map says its columns the same way.
    std::string external = documented_map("<data encoding=\"csv\">10,1,2,3,9,10</data>");
    const size_t from = external.find(" <tileset"), to = external.find("</tileset>") + 10;
    external.replace(from, to - from, " <tileset firstgid=\"1\" source=\"wide.tsx\"/>");
    write_file(dir.file("wide.tsx"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<tileset version=\"1.10\" name=\"wide\" tilewidth=\"16\" tileheight=\"16\" "
                                     "tilecount=\"32\" columns=\"8\">\n"
                                     " <image source=\"wide.png\" width=\"128\" height=\"64\"/>\n</tileset>\n");
    ASSERT_EQ(load(external, &lines), 1);
    EXPECT_EQ(cells(map), (std::vector<int>{5, 0, 1, 2, 4, 5}));
    // Without that file the sheet's own columns: gid 10 is the sheet's tile 9.
    remove(dir.file("wide.tsx").c_str());
    ASSERT_EQ(load(external, &lines), 1);
    EXPECT_EQ(cells(map), (std::vector<int>{9, 0, 1, 2, 8, 9}));
    // A tile set file of another tile size is refused.
    write_file(dir.file("wide.tsx"), "<tileset tilewidth=\"32\" tileheight=\"32\" columns=\"2\"/>");
    TILE_MAP_FILL(4, &map);
    EXPECT_EQ(load(external, &lines), 0);
    EXPECT_EQ(lines, 1);
    EXPECT_NE(std::string(COMMON_LAST_FAIL()).find("has a tile set file \"wide.tsx\" of tiles other than the sheet's 16x16"),
              std::string::npos)
        << COMMON_LAST_FAIL();
    EXPECT_EQ(cells(map), std::vector<int>(6, 4));
}

TEST_F(Tmx, MapsOfAnotherSizeAreCroppedOrPadded) {
    int lines = 0;
    // 4 x 3 in a 3 x 2 view: the top-left cells.
    ASSERT_EQ(load(documented_map("<data encoding=\"csv\">1,2,3,4,\n5,6,7,8,\n9,10,11,12</data>",
                                  "width=\"4\" height=\"3\""),
                   &lines),
              1);
    EXPECT_EQ(cells(map), (std::vector<int>{0, 1, 2, 4, 5, 6}));
    // 2 x 1 in a 3 x 2 view: the rest padded with the fill tile.
    ASSERT_EQ(load(documented_map("<data encoding=\"csv\">4,5</data>", "width=\"2\" height=\"1\""), &lines, 11), 1);
    EXPECT_EQ(cells(map), (std::vector<int>{3, 4, 11, 11, 11, 11}));
}

TEST_F(Tmx, HostileFilesAreRefusedInOneLineAndChangeNothing) {
    const std::string good = documented_map(CSV_DATA);
    std::string zlib_bomb;
    {
        // 8 MiB of zeros (2 million gids) for a 3 x 2 map.
        std::string zeros(8 << 20, '\0');
        uLongf size = compressBound((uLong)zeros.size());
        std::string packed(size, '\0');
        compress2((Bytef*)&packed[0], &size, (const Bytef*)zeros.data(), (uLong)zeros.size(), 9);
        packed.resize(size);
        zlib_bomb = documented_map("<data encoding=\"base64\" compression=\"zlib\">" + base64(packed) + "</data>");
    }
    std::string other_size = good;
    other_size.replace(other_size.find("tilewidth=\"16\" tileheight=\"16\""), 30, "tilewidth=\"32\" tileheight=\"32\"");
    std::string isometric = good;
    isometric.replace(isometric.find("orthogonal"), 10, "isometric");
    std::string infinite = good;
    infinite.replace(infinite.find("infinite=\"0\""), 12, "infinite=\"1\"");
    struct Case { const char* what; std::string text; const char* says; };
    const Case cases[] = {
        {"truncated XML", good.substr(0, good.size() / 2), "is not well-formed XML"},
        {"not XML", "\x89PNG\r\n\x1a\n", "is not well-formed XML"},
        {"empty file", "", "is not well-formed XML"},
        {"another root", "<tileset/>", "is not a Tiled map"},
        {"isometric", isometric, "is not an orthogonal map"},
        {"infinite", infinite, "infinite"},
        {"huge width and height", documented_map(CSV_DATA, "width=\"100000\" height=\"100000\""), "width and height"},
        {"huge cell count", documented_map(CSV_DATA, "width=\"60000\" height=\"60000\""), "width and height"},
        {"negative width", documented_map(CSV_DATA, "width=\"-3\" height=\"2\""), "width and height"},
        {"large map, little data", documented_map(CSV_DATA, "width=\"4096\" height=\"4096\""),
         "has 6 tiles in its layer, not the 4096 x 4096"},
        {"too much data", documented_map("<data encoding=\"csv\">1,1,1,1,1,1,1</data>"), "has more tiles in its layer than the 3 x 2"},
        {"decompresses beyond the map", zlib_bomb, "has more tiles in its layer than the 3 x 2"},
        {"gid beyond the sheet", documented_map("<data encoding=\"csv\">1,2,3,4,5,17</data>"),
         "names gid 17, beyond the sheet's 16 tiles"},
        {"gid beyond the sheet's columns", documented_map("<data encoding=\"csv\">1,2,3,4,5,6</data>",
                                                           "width=\"3\" height=\"2\"", "columns=\"8\""),
         "names gid 5, beyond"},
        {"gid below firstgid", [&] {
             std::string t = documented_map("<data encoding=\"csv\">1,2,3,4,5,6</data>");
             return t.replace(t.find("firstgid=\"1\""), 12, "firstgid=\"3\"");
         }(), "names gid 1, beyond"},
        {"missing data", documented_map(""), "has a layer without data"},
        {"empty data", documented_map("<data encoding=\"csv\"></data>"), "has 0 tiles"},
        {"no layer", "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
                     "<tileset firstgid=\"1\" source=\"a.tsx\"/></map>", "has no tile layer"},
        {"no tile set", "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
                        "<layer><data encoding=\"csv\">1</data></layer></map>", "has no tile set"},
        {"another tile size", other_size, "has 32x32 tiles, not the sheet's 16x16"},
        {"damaged CSV", documented_map("<data encoding=\"csv\">1,,2,3,4,5</data>"), "damaged CSV"},
        {"words in CSV", documented_map("<data encoding=\"csv\">1,2,x,3,4,5</data>"), "damaged CSV"},
        {"gid past 32 bits", documented_map("<data encoding=\"csv\">1,2,4294967297,3,4,5</data>"), "damaged CSV"},
        {"damaged base64", documented_map("<data encoding=\"base64\">AQAA*AAA</data>"), "damaged base64"},
        {"base64 of a part of a gid", documented_map("<data encoding=\"base64\">AQAAAAI=</data>"), "whole tile"},
        {"damaged zlib", documented_map("<data encoding=\"base64\" compression=\"zlib\">eJxjZGBgYAJi</data>"),
         "damaged compressed"},
        {"zstd", documented_map("<data encoding=\"base64\" compression=\"zstd\">AQAAAA==</data>"), "compressed in a way"},
        {"XML tiles", documented_map("<data><tile gid=\"1\"/></data>"), "<tile> elements"},
        {"unknown encoding", documented_map("<data encoding=\"hex\">01</data>"), "encoding not read here"},
        {"entities that expand a billion times", [] {
             std::string entities = "<!ENTITY a0 \"1,\">";
             for (int i = 1; i < 10; i++) {
                 entities += "<!ENTITY a" + std::to_string(i) + " \"";
                 for (int k = 0; k < 10; k++) entities += "&a" + std::to_string(i - 1) + ";";
                 entities += "\">";
             }
             return "<?xml version=\"1.0\"?><!DOCTYPE map [" + entities + "]>" +
                    documented_map("<data encoding=\"csv\">&a9;</data>").substr(39);
         }(), "Detected an entity reference loop"},
    };
    const std::vector<int> before = {4, 4, 4, 4, 4, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TILE_MAP_FILL(4, &map);
        int lines = 0;
        EXPECT_EQ(load(c.text, &lines), 0);
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(std::string(COMMON_LAST_FAIL()).rfind("MAP_OPEN: \"", 0), 0u) << COMMON_LAST_FAIL();
        EXPECT_NE(std::string(COMMON_LAST_FAIL()).find(c.says), std::string::npos) << COMMON_LAST_FAIL();
        EXPECT_EQ(cells(map), before);
    }
}

TEST_F(Tmx, FilesThatAreNotThereOrNotRegularAreRefused) {
    struct Case { std::string path; const char* says; };
    const Case cases[] = {
        {dir.file("missing.tmx"), "could not be opened"},
        {dir.path, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TILE_MAP_FILL(4, &map);
        EXPECT_EQ(TMX_LOAD(c.path.c_str(), sheet.get(), 0, &map), 0);
        EXPECT_NE(std::string(COMMON_LAST_FAIL()).find(c.says), std::string::npos) << COMMON_LAST_FAIL();
        EXPECT_EQ(cells(map), std::vector<int>(6, 4));
    }
}

TEST_F(Tmx, ARefusedSaveLeavesTheFileThatWasThere) {
    const std::string path = dir.file("map.tmx");
    write_file(path, "the old map");
    // A 100 x 64 sheet has 6 whole 16 x 16 columns and a partly covered seventh: tile 6 is
    // that column's, which a Tiled tile set of the image does not have.
    OwnedCanvas odd(100, 64);
    TILE_MAP_FILL(6, &map);
    EXPECT_EQ(TMX_SAVE(path.c_str(), &map, odd.get(), "sheet.png", nullptr), 0);
    EXPECT_STREQ(COMMON_LAST_FAIL(),
                 "MAP_SAVE: Tile 6 is not a whole 16x16 tile of the sheet, which a Tiled map cannot name.");
    EXPECT_EQ(read_file(path), "the old map");
    // The whole tiles of such a sheet are numbered as Tiled numbers them: 7 -> column 0 of
    // row 1, gid 1 + 6.
    TILE_MAP_FILL(7, &map);
    ASSERT_EQ(TMX_SAVE(path.c_str(), &map, odd.get(), "sheet.png", nullptr), 1);
    EXPECT_NE(read_file(path).find("tilecount=\"24\" columns=\"6\""), std::string::npos);
    EXPECT_NE(read_file(path).find("7,7,7,\n7,7,7\n"), std::string::npos);
    // An embedded tile set must name the sheet's image: a sheet never saved has none.
    for (const char* image : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(TMX_SAVE(path.c_str(), &map, sheet.get(), image, nullptr), 0);
        EXPECT_STREQ(COMMON_LAST_FAIL(),
                     "MAP_SAVE: The sheet has no file for the map's tile set to name; save the sheet first.");
    }
    EXPECT_EQ(TMX_SAVE(path.c_str(), &map, sheet.get(), nullptr, "tiles.tsx"), 1);
    // A folder that does not exist: the writer's line.
    EXPECT_EQ(TMX_SAVE(dir.file("none/map.tmx").c_str(), &map, sheet.get(), "sheet.png", nullptr), 0);
    EXPECT_EQ(std::string(COMMON_LAST_FAIL()).rfind("MAP_SAVE: ", 0), 0u);
}

}  // namespace
