// One tile set export as a whole: the files it writes (the PNG and the metadata files beside it,
// named after it) and the order that keeps a refusal from touching any of them.
#pragma once
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "formats/tileset.h"

// The files of one export; an empty metadata file name is not written.
struct TilesetFiles {
    std::string png;
    std::string tsx, tsj, tres;  // Tiled XML, Tiled JSON, Godot 4 TileSet resource
};

// The name of a file beside png with its own extension (".tsx"): png's last extension replaced
// ("tiles.png" gives "tiles.tsx"), or the extension added when png's name has none (a leading
// dot, as in ".png", starts the name and is no extension).
std::string TILESET_SIDE_FILE(const std::string& png, const char* extension);
// The files an export to png writes with the chosen metadata files (each 0 or 1): .tsx, .tsj, .tres.
TilesetFiles TILESET_FILES_FOR(const std::string& png, int tsx, int tsj, int tres);
// Every file of the export, in the order TILESET_EXPORT writes them: metadata files, then the PNG.
std::vector<std::string> TILESET_FILE_LIST(const TilesetFiles& files);

// Cuts the top-left area_w x area_h pixels of sheet (clamped to the sheet) into a tile set with
// TILESET_BUILD and writes it: first the metadata files, then the PNG, each through the safe
// writer, so that a layout, a name or a sheet the export refuses writes nothing at all, and a
// failing write leaves the file it was replacing as it was. The metadata files refer to the PNG
// by its base name (they lie beside it). 1 on success. 0 with one line "TILESET_EXPORT: ..."
// (PNG_SAVE's own for the image) on a refusal, when two of the files would be the same one, or
// on a failed write; the files written before the failure stay written. `written`, when given,
// receives the files written, in order, either way.
int TILESET_EXPORT(const Canvas& sheet, int area_w, int area_h, const TilesetLayout& layout,
                   const uint8_t* background, const TilesetFiles& files, std::vector<std::string>* written);
