// libFuzzer target: TMX_LOAD, the Tiled map reader, into a 3 x 3 map of 16 x 16 tiles on a
// 64 x 64 sheet. The reader takes a path, so each input is written to a scratch file first.
// Beyond memory safety it checks what was read: a refused file leaves the map as it was, an
// accepted one names only the sheet's tiles, and writing it out and reading that back gives
// the same cells.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas/tile_map.h"
#include "formats/tmx.h"

static std::string scratch_path(const char* name) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/pavimo_fuzz_" + std::to_string(getpid()) + name;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = scratch_path("_map_in.tmx");
    static const std::string output = scratch_path("_map_out.tmx");
    static uint8_t pixels[64 * 64 * 4];
    Canvas sheet{};
    sheet.width = sheet.height = 64;
    sheet.data = pixels;
    FILE* file = fopen(input.c_str(), "wb");
    if (!file) return 0;
    if (size) fwrite(data, 1, size, file);
    fclose(file);

    const int fill = 5;
    TileMap map;
    TILE_MAP_INIT(3, 3, 16, 16, 2, &map);
    const TileMap before = map;
    const int read = TMX_LOAD(input.c_str(), &sheet, fill, &map);
    unlink(input.c_str());
    if (!read) {
        if (memcmp(&map, &before, sizeof map) != 0) abort();
        return 0;
    }
    for (int i = 0; i < 9; i++)
        if (map.cells[i] < 0 || map.cells[i] >= 16) abort();
    if (TMX_SAVE(output.c_str(), &map, &sheet, "sheet.png", nullptr) != 1) abort();
    TileMap back;
    TILE_MAP_INIT(3, 3, 16, 16, 9, &back);
    if (TMX_LOAD(output.c_str(), &sheet, 9, &back) != 1) abort();
    unlink(output.c_str());
    if (memcmp(back.cells, map.cells, sizeof map.cells[0] * 9) != 0) abort();
    return 0;
}
