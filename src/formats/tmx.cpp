// TMX maps: writing the map as Tiled's XML with CSV layer data through the safe writer, and
// reading one back with libxml2, the layer's gids streamed from CSV, base64 or base64 with
// zlib or gzip compression into the cells the map keeps.
#include "formats/tmx.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/image.h"
#include "formats/safe_write.h"
#include "formats/xml_text.h"

namespace {

// The flip and rotation flags in a gid's top bits (horizontal, vertical, diagonal, and the
// hexagonal 120 degree rotation).
constexpr uint32_t GID_FLAGS = 0xF0000000u;
// Largest side and cell count of a map read: far more than a map here keeps, small enough
// that no count below overflows.
constexpr int64_t MAP_SIDE_LIMIT = 65536;
constexpr int64_t MAP_CELL_LIMIT = 1 << 24;
// Largest file read. libxml2 refuses a text node over 10 MB anyway (without its "huge" option,
// which would lift its guards against entity expansion too), so no layer beyond that opens.
constexpr size_t FILE_LIMIT = 64u << 20;

// ---- Writing

struct SaveJob {
    const TileMap* map;
    const int* gids;  // columns * rows, row by row
    int sheet_w, sheet_h, whole_columns, whole_tiles;
    std::string image_source, name, tileset_source;
};

int write_map(FILE* f, void* context) {
    const SaveJob& job = *(const SaveJob*)context;
    const TileMap& m = *job.map;
    fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(f,
            "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"%d\" height=\"%d\" "
            "tilewidth=\"%d\" tileheight=\"%d\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n",
            m.columns, m.rows, m.tile_w, m.tile_h);
    if (!job.tileset_source.empty()) {
        fprintf(f, " <tileset firstgid=\"1\" source=\"%s\"/>\n", XML_ESCAPED(job.tileset_source).c_str());
    } else {
        fprintf(f,
                " <tileset firstgid=\"1\" name=\"%s\" tilewidth=\"%d\" tileheight=\"%d\" tilecount=\"%d\" "
                "columns=\"%d\">\n",
                XML_ESCAPED(job.name).c_str(), m.tile_w, m.tile_h, job.whole_tiles, job.whole_columns);
        fprintf(f, "  <image source=\"%s\" width=\"%d\" height=\"%d\"/>\n", XML_ESCAPED(job.image_source).c_str(),
                job.sheet_w, job.sheet_h);
        fprintf(f, " </tileset>\n");
    }
    fprintf(f, " <layer id=\"1\" name=\"Tile Layer 1\" width=\"%d\" height=\"%d\">\n", m.columns, m.rows);
    fprintf(f, "  <data encoding=\"csv\">\n");
    for (int r = 0; r < m.rows; r++) {
        for (int c = 0; c < m.columns; c++) {
            const bool last = r + 1 == m.rows && c + 1 == m.columns;
            fprintf(f, "%d%s", job.gids[r * m.columns + c], last ? "" : ",");
        }
        fprintf(f, "\n");
    }
    fprintf(f, "</data>\n </layer>\n</map>\n");
    return !ferror(f);
}

// The folder part of path, with its '/'; "" when there is none.
std::string folder_of(const char* path) {
    std::string folder(strlen(path) + 1, '\0');  // COMMON_PATH_DIRECTORY's room: path and its end
    COMMON_PATH_DIRECTORY(path, &folder[0]);
    folder.resize(strlen(folder.c_str()));
    return folder;
}

// ---- Reading

// A failure line of the reader.
int refuse(const char* path, const char* why) { return COMMON_FAIL("MAP_OPEN: \"%s\" %s\n", path, why); }

// The whole file in memory, or false with the line printed (quiet: without it).
bool read_whole(const char* path, std::string* text, bool quiet = false) {
    auto fail = [&](const char* why) { return quiet ? false : (bool)refuse(path, why); };
    int not_regular = 0;
    FILE* f = INPUT_OPEN_REGULAR(path, &not_regular);
    if (!f) return fail(not_regular ? "is not a regular file." : "could not be opened.");
    char buffer[1 << 16];
    bool ok = true;
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) {
        if (text->size() + n > FILE_LIMIT) {
            ok = fail("is too large for a map.");
            break;
        }
        text->append(buffer, n);
    }
    if (ok && ferror(f)) ok = fail("could not be read.");
    fclose(f);
    return ok;
}

// An integer attribute in [low, high]; false when it is missing or not such a number.
bool int_attribute(xmlNode* node, const char* name, int64_t low, int64_t high, int64_t* value) {
    xmlChar* text = xmlGetProp(node, (const xmlChar*)name);
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll((const char*)text, &end, 10);
    const bool ok = end != (char*)text && *end == '\0' && errno == 0 && v >= low && v <= high;
    xmlFree(text);
    if (ok) *value = v;
    return ok;
}

// A text attribute, or "" when missing.
std::string text_attribute(xmlNode* node, const char* name) {
    xmlChar* text = xmlGetProp(node, (const xmlChar*)name);
    std::string s = text ? (const char*)text : "";
    xmlFree(text);
    return s;
}

xmlNode* first_child(xmlNode* node, const char* name) {
    for (xmlNode* c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && !xmlStrcmp(c->name, (const xmlChar*)name)) return c;
    return nullptr;
}

// The columns an external tile set file says (source, relative to the map's folder unless it
// begins with '/'): 0 when it cannot be read or does not say them (the sheet's own are taken
// then), -1 when its tiles are not tw x th.
int external_columns(const char* map_path, const std::string& source, int tw, int th) {
    const std::string folder = source[0] != '/' ? folder_of(map_path) : "";
    std::string text;
    if (!read_whole((folder + source).c_str(), &text, true) || text.size() > (size_t)INT32_MAX) return 0;
    xmlDoc* doc = xmlReadMemory(text.data(), (int)text.size(), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        xmlResetLastError();
        return 0;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    int64_t columns = 0, w = 0, h = 0;
    int result = 0;
    if (root && !xmlStrcmp(root->name, (const xmlChar*)"tileset")) {
        if (int_attribute(root, "tilewidth", 1, INT32_MAX, &w) && int_attribute(root, "tileheight", 1, INT32_MAX, &h) &&
            (w != tw || h != th))
            result = -1;
        else if (int_attribute(root, "columns", 1, INT32_MAX, &columns))
            result = (int)columns;
    }
    xmlFreeDoc(doc);
    return result;
}

// Where the layer's gids go: counted, checked against the sheet, and those of the cells the
// map keeps stored.
struct Layer {
    int64_t width, height;     // the file's map, in cells
    int64_t count;             // gids taken so far
    uint32_t firstgid;
    int file_columns;          // the tile set's columns, or the sheet's whole columns
    int sheet_columns, sheet_rows;  // the sheet's cells (partly covered ones counted)
    int keep_columns, keep_rows;
    int cells[TILE_MAP_MAX_CELLS];  // -1: empty
    uint32_t bad_gid;          // the first gid beyond the sheet; 0 none
    bool bad;
};

void take_gid(uint32_t gid, Layer* layer) {
    const int64_t i = layer->count++;
    if (i >= layer->width * layer->height) return;  // too many: counted, refused at the end
    gid &= ~GID_FLAGS;
    int tile = -1;
    if (gid != 0) {
        bool inside = gid >= layer->firstgid;
        if (inside) {
            const uint32_t id = gid - layer->firstgid;
            const uint32_t column = id % (uint32_t)layer->file_columns, row = id / (uint32_t)layer->file_columns;
            inside = column < (uint32_t)layer->sheet_columns && row < (uint32_t)layer->sheet_rows;
            if (inside) tile = (int)(row * (uint32_t)layer->sheet_columns + column);
        }
        if (!inside) {
            if (!layer->bad) layer->bad_gid = gid;
            layer->bad = true;
            return;
        }
    }
    const int64_t column = i % layer->width, row = i / layer->width;
    if (column < layer->keep_columns && row < layer->keep_rows)
        layer->cells[row * layer->keep_columns + column] = tile;
}

// CSV: decimal numbers separated by commas, with any white space around them.
bool take_csv(const char* text, Layer* layer) {
    const char* p = text;
    bool expect_number = true;
    while (*p) {
        if (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') {
            p++;
            continue;
        }
        if (*p == ',') {
            if (expect_number) return false;  // an empty field
            expect_number = true;
            p++;
            continue;
        }
        if (!expect_number || *p < '0' || *p > '9') return false;
        uint64_t v = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            v = v * 10 + (uint64_t)(*p - '0');
            if (v > 0xFFFFFFFFu) return false;
        }
        take_gid((uint32_t)v, layer);
        expect_number = false;
    }
    return !expect_number || layer->count == 0;
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes base64 (white space ignored, '=' padding at the end only) into bytes.
bool decode_base64(const char* text, std::string* bytes) {
    uint32_t bits = 0;
    int held = 0, padding = 0;
    for (const char* p = text; *p; p++) {
        const char c = *p;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding++;
            continue;
        }
        const int v = base64_value(c);
        if (v < 0 || padding) return false;
        bits = bits << 6 | (uint32_t)v;
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes->push_back((char)(bits >> held & 0xFF));
        }
    }
    return padding <= 2 && held < 6;
}

// Little-endian 32-bit gids from a byte stream; false when it does not end on a whole gid.
struct GidBytes {
    uint8_t partial[4];
    int held = 0;
    void take(const uint8_t* p, size_t n, Layer* layer) {
        for (size_t i = 0; i < n; i++) {
            partial[held++] = p[i];
            if (held == 4) {
                take_gid((uint32_t)partial[0] | (uint32_t)partial[1] << 8 | (uint32_t)partial[2] << 16 |
                             (uint32_t)partial[3] << 24,
                         layer);
                held = 0;
            }
        }
    }
};

// Inflates zlib or gzip data (the header tells which), stopping once more bytes came out than
// the map's cells need, so that a small bomb costs no memory.
bool take_compressed(const std::string& in, Layer* layer) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, 32 + MAX_WBITS) != Z_OK) return false;
    z.next_in = (Bytef*)in.data();
    z.avail_in = (uInt)in.size();
    const uint64_t needed = (uint64_t)layer->width * layer->height * 4;
    uint64_t produced = 0;
    GidBytes gids;
    uint8_t out[1 << 15];
    int status = Z_OK;
    while (status == Z_OK && produced <= needed) {
        z.next_out = out;
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const size_t n = sizeof out - z.avail_out;
        produced += n;
        gids.take(out, n, layer);
        if (status == Z_OK && n == 0 && z.avail_in == 0) break;  // cut short
    }
    inflateEnd(&z);
    // Stopped for giving more than the map needs: the count refuses it.
    if (produced > needed) return true;
    return status == Z_STREAM_END && gids.held == 0;
}

// Reads the layer's <data> into layer; a reason on failure, null on success.
const char* take_data(xmlNode* data, Layer* layer) {
    const std::string encoding = text_attribute(data, "encoding");
    const std::string compression = text_attribute(data, "compression");
    if (first_child(data, "tile") || first_child(data, "chunk"))
        return "holds its layer as XML <tile> elements or chunks, which are not read here; save it with CSV or base64 layer data.";
    xmlChar* content = xmlNodeGetContent(data);
    const char* text = content ? (const char*)content : "";
    const char* why = nullptr;
    if (encoding == "csv") {
        if (!compression.empty()) why = "has compressed CSV layer data, which Tiled does not write.";
        else if (!take_csv(text, layer)) why = "has damaged CSV layer data.";
    } else if (encoding == "base64") {
        std::string bytes;
        if (!decode_base64(text, &bytes)) {
            why = "has damaged base64 layer data.";
        } else if (compression.empty()) {
            if (bytes.size() % 4) why = "has base64 layer data that does not end on a whole tile.";
            else GidBytes().take((const uint8_t*)bytes.data(), bytes.size(), layer);
        } else if (compression == "zlib" || compression == "gzip") {
            if (!take_compressed(bytes, layer)) why = "has damaged compressed layer data.";
        } else {
            why = "has layer data compressed in a way not read here (zlib and gzip are).";
        }
    } else {
        why = encoding.empty() ? "holds its layer as XML <tile> elements, which are not read here."
                               : "has layer data in an encoding not read here (CSV and base64 are).";
    }
    xmlFree(content);
    return why;
}

}  // namespace

int TMX_SAVE(const char* path, const TileMap* map, const Canvas* sheet, const char* image_path,
             const char* tileset_source) {
    if (!path || !*path) return COMMON_FAIL("MAP_SAVE: No file name was given.\n");
    const bool embedded = !tileset_source || !*tileset_source;
    if (embedded && (!image_path || !*image_path))
        return COMMON_FAIL("MAP_SAVE: The sheet has no file for the map's tile set to name; save the sheet first.\n");
    const int tw = map->tile_w, th = map->tile_h;
    const int whole_columns = sheet->width / tw, whole_rows = sheet->height / th;
    const int columns = TILE_MAP_SHEET_COLUMNS(sheet, tw);
    int gids[TILE_MAP_MAX_CELLS];
    for (int i = 0; i < map->columns * map->rows; i++) {
        const int tile = map->cells[i];
        const int column = columns ? tile % columns : 0, row = columns ? tile / columns : 0;
        if (tile < 0 || column >= whole_columns || row >= whole_rows)
            return COMMON_FAIL("MAP_SAVE: Tile %d is not a whole %dx%d tile of the sheet, which a Tiled map cannot name.\n",
                               tile, tw, th);
        gids[i] = 1 + row * whole_columns + column;
    }
    SaveJob job;
    job.map = map;
    job.gids = gids;
    job.sheet_w = sheet->width;
    job.sheet_h = sheet->height;
    job.whole_columns = whole_columns;
    job.whole_tiles = whole_columns * whole_rows;
    job.image_source = image_path ? image_path : "";
    const std::string folder = folder_of(path);
    if (!folder.empty() && job.image_source.compare(0, folder.size(), folder) == 0)
        job.image_source.erase(0, folder.size());
    // The tile set's name: the image's file name without its extension.
    std::string name = COMMON_PATH_BASE_NAME(job.image_source.c_str());
    if (name.rfind('.') != std::string::npos && name.rfind('.') > 0) name.erase(name.rfind('.'));
    job.name = name.empty() ? "sheet" : name;
    job.tileset_source = embedded ? "" : tileset_source;
    return SAFE_WRITE(path, "MAP_SAVE", write_map, &job);
}

int TMX_LOAD(const char* path, const Canvas* sheet, int fill_tile, TileMap* map) {
    std::string text;
    if (!read_whole(path, &text)) return 0;
    if (text.size() > (size_t)INT32_MAX) return refuse(path, "is too large for a map.");
    // No network, no entity substitution, no DTD: the parser reads only the file's own bytes.
    // Its messages are kept for the one line here instead of printed.
    xmlDoc* doc = xmlReadMemory(text.data(), (int)text.size(), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        // The parser's own words, on one line and without its newline.
        const xmlError* e = xmlGetLastError();
        std::string message = e && e->message ? e->message : "";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        std::replace(message.begin(), message.end(), '\n', ' ');
        if (message.size() > 100) message.resize(100);
        char why[200];
        snprintf(why, sizeof why, "is not well-formed XML (line %d: %s).", e ? e->line : 0, message.c_str());
        xmlResetLastError();
        return refuse(path, why);
    }
    const char* why = nullptr;
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode *tileset = nullptr, *layer_node = nullptr, *data = nullptr;
    int64_t width = 0, height = 0, tile_w = 0, tile_h = 0, firstgid = 1, infinite = 0, columns = 0;
    char size_line[160];
    if (!root || xmlStrcmp(root->name, (const xmlChar*)"map")) why = "is not a Tiled map (no <map> element).";
    else if (text_attribute(root, "orientation") != "orthogonal") why = "is not an orthogonal map.";
    else if (int_attribute(root, "infinite", 0, 1, &infinite) && infinite) why = "is an infinite map, which is not read here.";
    else if (!int_attribute(root, "width", 1, MAP_SIDE_LIMIT, &width) ||
             !int_attribute(root, "height", 1, MAP_SIDE_LIMIT, &height) || width * height > MAP_CELL_LIMIT)
        why = "has no width and height of 1 to 65536 cells (at most 16777216 in all).";
    else if (!int_attribute(root, "tilewidth", 1, INT32_MAX, &tile_w) ||
             !int_attribute(root, "tileheight", 1, INT32_MAX, &tile_h))
        why = "has no tile size.";
    else if (tile_w != map->tile_w || tile_h != map->tile_h) {
        snprintf(size_line, sizeof size_line, "has %lldx%lld tiles, not the sheet's %dx%d.", (long long)tile_w,
                 (long long)tile_h, map->tile_w, map->tile_h);
        why = size_line;
    } else if (!(tileset = first_child(root, "tileset")))
        why = "has no tile set.";
    else if (!int_attribute(tileset, "firstgid", 1, 0x0FFFFFFF, &firstgid))
        why = "has a tile set without a first gid.";
    else if (!(layer_node = first_child(root, "layer")))
        why = "has no tile layer.";
    else if (!(data = first_child(layer_node, "data")))
        why = "has a layer without data.";

    // An external tile set says its layout in its own file.
    const std::string source = tileset && !why ? text_attribute(tileset, "source") : "";
    const int source_columns = source.empty() ? 0 : external_columns(path, source, map->tile_w, map->tile_h);
    char source_line[400];
    if (source_columns < 0) {
        snprintf(source_line, sizeof source_line, "has a tile set file \"%.300s\" of tiles other than the sheet's %dx%d.",
                 source.c_str(), map->tile_w, map->tile_h);
        why = source_line;
    }
    const int sheet_columns = TILE_MAP_SHEET_COLUMNS(sheet, map->tile_w);
    const int sheet_rows = sheet_columns ? TILE_MAP_SHEET_TILES(sheet, map->tile_w, map->tile_h) / sheet_columns : 0;
    Layer layer;
    memset(&layer, 0, sizeof layer);
    if (!why) {
        // A tile set says how its tiles are laid out, in the map or in its own file; one that
        // does not is taken to be the sheet itself, cut into its whole tiles as Tiled cuts an
        // image.
        const int whole_columns = std::max(sheet->width / map->tile_w, 1);
        layer.file_columns = source_columns > 0 ? source_columns
                             : int_attribute(tileset, "columns", 1, INT32_MAX, &columns) ? (int)columns
                                                                                          : whole_columns;
        layer.width = width;
        layer.height = height;
        layer.firstgid = (uint32_t)firstgid;
        layer.sheet_columns = sheet_columns;
        layer.sheet_rows = sheet_rows;
        layer.keep_columns = map->columns;
        layer.keep_rows = map->rows;
        std::fill(layer.cells, layer.cells + TILE_MAP_MAX_CELLS, -1);
        why = take_data(data, &layer);
    }
    char count_line[200];
    if (!why && layer.count != width * height) {
        if (layer.count > width * height)
            snprintf(count_line, sizeof count_line, "has more tiles in its layer than the %lld x %lld of the map.",
                     (long long)width, (long long)height);
        else
            snprintf(count_line, sizeof count_line, "has %lld tiles in its layer, not the %lld x %lld of the map.",
                     (long long)layer.count, (long long)width, (long long)height);
        why = count_line;
    }
    char gid_line[200];
    if (!why && layer.bad) {
        snprintf(gid_line, sizeof gid_line, "names gid %u, beyond the sheet's %d tiles of %dx%d.",
                 layer.bad_gid & ~GID_FLAGS, sheet_columns * sheet_rows, map->tile_w, map->tile_h);
        why = gid_line;
    }
    xmlFreeDoc(doc);
    if (why) return refuse(path, why);
    for (int i = 0; i < map->columns * map->rows; i++) map->cells[i] = layer.cells[i] >= 0 ? layer.cells[i] : fill_tile;
    return 1;
}
