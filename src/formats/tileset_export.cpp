// One tile set export as a whole: naming the metadata files after the PNG, and writing them and
// the PNG in the order that keeps every refusal ahead of the first write.
#include "formats/tileset_export.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/image.h"

std::string TILESET_SIDE_FILE(const std::string& png, const char* extension) {
    const size_t slash = png.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = png.rfind('.');
    // A dot before the name's start belongs to a folder; one at its start makes a hidden name.
    if (dot == std::string::npos || dot <= name) return png + extension;
    return png.substr(0, dot) + extension;
}

TilesetFiles TILESET_FILES_FOR(const std::string& png, int tsx, int tsj, int tres) {
    TilesetFiles files;
    files.png = png;
    if (tsx) files.tsx = TILESET_SIDE_FILE(png, ".tsx");
    if (tsj) files.tsj = TILESET_SIDE_FILE(png, ".tsj");
    if (tres) files.tres = TILESET_SIDE_FILE(png, ".tres");
    return files;
}

std::vector<std::string> TILESET_FILE_LIST(const TilesetFiles& files) {
    std::vector<std::string> list;
    for (const std::string* name : {&files.tsx, &files.tsj, &files.tres, &files.png})
        if (!name->empty()) list.push_back(*name);
    return list;
}

// Frees what TILESET_BUILD made, whichever way the export ends.
struct BuiltTileset {
    Tileset set{};
    ~BuiltTileset() { free(set.pixels); }
};

int TILESET_EXPORT(const Canvas& sheet, int area_w, int area_h, const TilesetLayout& layout,
                   const uint8_t* background, const TilesetFiles& files, std::vector<std::string>* written) {
    if (written) written->clear();
    // A name ending in '/' is the folder a file dialog gives when no file was named; a folder
    // named without it would have its metadata files written beside it, outside it.
    if (files.png.empty() || files.png.back() == '/') return COMMON_FAIL("TILESET_EXPORT: No file name given.\n");
    struct stat st;
    if (stat(files.png.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return COMMON_FAIL("TILESET_EXPORT: \"%s\" is a folder; no file name given.\n", files.png.c_str());
    const std::vector<std::string> list = TILESET_FILE_LIST(files);
    for (size_t i = 0; i < list.size(); i++)
        for (size_t j = i + 1; j < list.size(); j++)
            if (list[i] == list[j])
                return COMMON_FAIL("TILESET_EXPORT: The image and its metadata file would both be \"%s\".\n",
                                   list[i].c_str());
    if (!sheet.data || sheet.width < 1 || sheet.height < 1) return COMMON_FAIL("TILESET_EXPORT: No sheet to cut.\n");

    // The area's rows lie sheet.width pixels apart: a narrower area is copied out first, so that
    // the builder sees a canvas of its own.
    Canvas area = sheet;
    area.width = area_w < 1 || area_w > sheet.width ? sheet.width : area_w;
    area.height = area_h < 1 || area_h > sheet.height ? sheet.height : area_h;
    uint8_t* copy = nullptr;
    if (area.width < sheet.width) {
        copy = (uint8_t*)ALLOC_MALLOC(ALLOC_PRODUCT((size_t)area.width, (size_t)area.height, 4));
        if (!copy) return COMMON_FAIL("TILESET_EXPORT: Out of memory error.\n");
        for (int y = 0; y < area.height; y++)
            memcpy(copy + (size_t)y * area.width * 4, sheet.data + (size_t)y * sheet.width * 4, (size_t)area.width * 4);
        area.data = copy;
    }
    BuiltTileset built;
    const int made = TILESET_BUILD(area, layout, background, &built.set);
    free(copy);
    if (!made) return 0;

    const char* image = COMMON_PATH_BASE_NAME(files.png.c_str());
    struct MetadataFile {
        const std::string& path;
        int (*write)(const char*, const char*, const TilesetLayout&, const Tileset&);
    };
    const MetadataFile metadata[] = {
        {files.tsx, TILESET_WRITE_TSX}, {files.tsj, TILESET_WRITE_JSON}, {files.tres, TILESET_WRITE_TRES}};
    for (const MetadataFile& d : metadata) {
        if (d.path.empty()) continue;
        if (!d.write(d.path.c_str(), image, layout, built.set)) return 0;
        if (written) written->push_back(d.path);
    }
    if (!TILESET_WRITE_PNG(files.png.c_str(), built.set)) return 0;
    if (written) written->push_back(files.png);
    return 1;
}
