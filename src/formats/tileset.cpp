// Tile set export: building the laid-out image from a sheet, and writing it with the Tiled
// (TSX, JSON) and Godot 4 (.tres) metadata files that cut it back into the same tiles.
//
// Layout along one axis, n tiles of size t, margin m, spacing s, extrude e:
//   tile i's own pixels start at m + e + i * (t + 2e + s);
//   image size = 2m + n * (t + 2e) + (n - 1) * s.
// An engine that knows nothing of extrusion sees margin m + e and spacing s + 2e, which puts
// its cuts exactly on the tiles' own pixels.
#include "formats/tileset.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "formats/image.h"
#include "formats/png.h"
#include "formats/safe_write.h"
#include "formats/xml_text.h"

// The largest side an image may have: every pixel offset then fits an int32 with room to spare.
static const int64_t MAX_SIDE = 1 << 30;

// One line for a layout field outside its range; 1 when every field is in range.
static int check_layout(const TilesetLayout& layout) {
    struct Field { const char* name; int32_t value, low, high; };
    const Field fields[] = {
        {"tile width", layout.tile_w, 1, TILESET_MAX_TILE},  {"tile height", layout.tile_h, 1, TILESET_MAX_TILE},
        {"margin", layout.margin, 0, TILESET_MAX_GAP},       {"spacing", layout.spacing, 0, TILESET_MAX_GAP},
        {"extrude", layout.extrude, 0, TILESET_MAX_EXTRUDE}, {"only differing", layout.only_differing, 0, 1},
    };
    for (const Field& f : fields)
        if (f.value < f.low || f.value > f.high)
            return COMMON_FAIL("TILESET_EXPORT: The %s %d is outside %d..%d.\n", f.name, (int)f.value, (int)f.low,
                               (int)f.high);
    return 1;
}

// The image size along one axis for n tiles (n >= 1) of size `tile`.
static int64_t side_for(int64_t n, int tile, const TilesetLayout& layout) {
    return 2 * (int64_t)layout.margin + n * (tile + 2 * (int64_t)layout.extrude) + (n - 1) * (int64_t)layout.spacing;
}

// Where tile i's own pixels start along one axis.
static int64_t tile_origin(int64_t i, int tile, const TilesetLayout& layout) {
    return layout.margin + layout.extrude + i * (tile + 2 * (int64_t)layout.extrude + layout.spacing);
}

// Whether sheet cell (cx, cy) holds a pixel whose four bytes are not all the background's.
static bool cell_differs(const Canvas& sheet, int cx, int cy, int tile_w, int tile_h, const uint8_t* background) {
    for (int y = 0; y < tile_h; y++) {
        const uint8_t* row = sheet.data + ((size_t)(cy * tile_h + y) * sheet.width + (size_t)cx * tile_w) * 4;
        for (int x = 0; x < tile_w; x++)
            if (memcmp(row + (size_t)x * 4, background, 4) != 0) return true;
    }
    return false;
}

static int clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// Copies sheet cell (cx, cy) to the place of tile (tx, ty), with its extruded ring: each
// pixel of the (tile + 2e) square takes the tile pixel nearest to it, so the ring repeats
// the edge and the corners repeat the corner pixel.
static void place_tile(const Canvas& sheet, int cx, int cy, int tx, int ty, const TilesetLayout& layout,
                       Tileset* set) {
    const int e = layout.extrude;
    const int64_t left = tile_origin(tx, layout.tile_w, layout) - e;
    const int64_t top = tile_origin(ty, layout.tile_h, layout) - e;
    for (int y = 0; y < layout.tile_h + 2 * e; y++) {
        const int sy = cy * layout.tile_h + clamp(y - e, 0, layout.tile_h - 1);
        uint8_t* to = set->pixels + ((size_t)(top + y) * set->width + (size_t)left) * 4;
        for (int x = 0; x < layout.tile_w + 2 * e; x++) {
            const int sx = cx * layout.tile_w + clamp(x - e, 0, layout.tile_w - 1);
            memcpy(to + (size_t)x * 4, sheet.data + ((size_t)sy * sheet.width + sx) * 4, 4);
        }
    }
}

// Whether a built tile set has the shape its layout gives (the writers describe it from both).
static int check_tileset(const TilesetLayout& layout, const Tileset& set) {
    if (!check_layout(layout)) return 0;
    if (set.columns < 1 || set.rows < 1 || set.tile_count < 1 || set.columns > MAX_SIDE || set.rows > MAX_SIDE ||
        (int64_t)set.tile_count > (int64_t)set.columns * set.rows ||
        (int64_t)set.tile_count <= (int64_t)set.columns * (set.rows - 1) ||
        set.width != side_for(set.columns, layout.tile_w, layout) ||
        set.height != side_for(set.rows, layout.tile_h, layout))
        return COMMON_FAIL("TILESET_EXPORT: The tile set does not match its layout.\n");
    return 1;
}

// Whether `text` is UTF-8 without control characters: anything else cannot be carried by an
// XML 1.0 attribute and would be mangled or refused by the engines' readers.
static bool printable_utf8(const char* text) {
    const unsigned char* p = (const unsigned char*)text;
    while (*p) {
        unsigned c = *p;
        int follow;
        unsigned code;
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80) { p++; continue; }
        if (c >= 0xC2 && c <= 0xDF) { follow = 1; code = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { follow = 2; code = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { follow = 3; code = c & 0x07; }
        else return false;
        for (int i = 1; i <= follow; i++) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong three- and four-byte forms, surrogates, and values past U+10FFFF.
        if ((follow == 2 && code < 0x800) || (follow == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code <= 0x9F))
            return false;
        p += follow + 1;
    }
    return true;
}

// The checks every descriptor writer makes before touching the file system.
static int check_descriptor(const char* path, const char* image_file, const TilesetLayout& layout,
                            const Tileset& set) {
    if (!path || !*path || !image_file || !*COMMON_PATH_BASE_NAME(image_file))
        return COMMON_FAIL("TILESET_EXPORT: No file name or no image file name.\n");
    if (!printable_utf8(image_file))
        return COMMON_FAIL("TILESET_EXPORT: The image file name holds a control character or is not UTF-8.\n");
    return check_tileset(layout, set);
}

// The Tiled name: the image's base name without its last extension (the whole base name when
// that would leave nothing, as for ".png").
static std::string tiled_name(const char* image_file) {
    std::string base = COMMON_PATH_BASE_NAME(image_file);
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// JSON and Godot strings both take a backslash before '"' and '\'; control characters never
// reach here (check_descriptor refuses them).
static std::string backslash_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static std::string format(const char* fmt, ...) {
    char line[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return line;
}

static int write_text(FILE* file, void* context) {
    const std::string* text = (const std::string*)context;
    return fwrite(text->data(), 1, text->size(), file) == text->size();
}

static int save_text(const char* path, const std::string& text) {
    // The writer only reads the text; the cast is for SAFE_WRITE's untyped context.
    return SAFE_WRITE(path, "TILESET_EXPORT", write_text, (void*)&text);
}

int TILESET_BUILD(const Canvas& sheet, const TilesetLayout& layout, const uint8_t* background, Tileset* out) {
    if (!out) return COMMON_FAIL("TILESET_EXPORT: No tile set to fill.\n");
    if (!check_layout(layout)) return 0;
    if (!sheet.data || sheet.width < 1 || sheet.height < 1) return COMMON_FAIL("TILESET_EXPORT: No sheet to cut.\n");
    if (layout.only_differing && !background) return COMMON_FAIL("TILESET_EXPORT: No background colour given.\n");
    const int columns = sheet.width / layout.tile_w, sheet_rows = sheet.height / layout.tile_h;
    if (columns < 1 || sheet_rows < 1)
        return COMMON_FAIL("TILESET_EXPORT: No %dx%d tile fits in the %dx%d sheet.\n", (int)layout.tile_w,
                           (int)layout.tile_h, (int)sheet.width, (int)sheet.height);

    int64_t kept = (int64_t)columns * sheet_rows;
    if (layout.only_differing) {
        kept = 0;
        for (int cy = 0; cy < sheet_rows; cy++)
            for (int cx = 0; cx < columns; cx++)
                kept += cell_differs(sheet, cx, cy, layout.tile_w, layout.tile_h, background);
        if (kept == 0) return COMMON_FAIL("TILESET_EXPORT: Every tile is the background colour; no tile to export.\n");
    }
    const int64_t rows = (kept + columns - 1) / columns;
    const int64_t width = side_for(columns, layout.tile_w, layout), height = side_for(rows, layout.tile_h, layout);
    if (width > MAX_SIDE || height > MAX_SIDE)
        return COMMON_FAIL("TILESET_EXPORT: The tile set image would be too large.\n");

    Tileset set = {(int32_t)width, (int32_t)height, columns, (int32_t)rows, (int32_t)kept, nullptr};
    const size_t bytes = ALLOC_PRODUCT((size_t)width, (size_t)height, 4);
    set.pixels = (uint8_t*)ALLOC_MALLOC(bytes);
    if (!set.pixels) return COMMON_FAIL("TILESET_EXPORT: Out of memory error.\n");
    memset(set.pixels, 0, bytes);  // margin, spacing and unused places stay transparent

    int64_t placed = 0;
    for (int cy = 0; cy < sheet_rows; cy++)
        for (int cx = 0; cx < columns; cx++) {
            if (layout.only_differing && !cell_differs(sheet, cx, cy, layout.tile_w, layout.tile_h, background))
                continue;
            place_tile(sheet, cx, cy, (int)(placed % columns), (int)(placed / columns), layout, &set);
            placed++;
        }
    *out = set;
    return 1;
}

int TILESET_WRITE_PNG(const char* path, const Tileset& tileset) {
    if (!path || !*path) return COMMON_FAIL("TILESET_EXPORT: No file name.\n");
    if (!tileset.pixels || tileset.width < 1 || tileset.height < 1)
        return COMMON_FAIL("TILESET_EXPORT: No tile set image to write.\n");
    return PNG_SAVE(path, tileset.width, tileset.height, tileset.pixels);
}

int TILESET_WRITE_TSX(const char* path, const char* image_file, const TilesetLayout& layout, const Tileset& tileset) {
    if (!check_descriptor(path, image_file, layout, tileset)) return 0;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<tileset version=\"1.10\" name=\"" + XML_ESCAPED(tiled_name(image_file)) + "\"";
    text += format(" tilewidth=\"%d\" tileheight=\"%d\" spacing=\"%d\" margin=\"%d\" tilecount=\"%d\" columns=\"%d\">\n",
                   (int)layout.tile_w, (int)layout.tile_h, (int)(layout.spacing + 2 * layout.extrude),
                   (int)(layout.margin + layout.extrude), (int)tileset.tile_count, (int)tileset.columns);
    text += " <image source=\"" + XML_ESCAPED(image_file) + "\"";
    text += format(" width=\"%d\" height=\"%d\"/>\n", (int)tileset.width, (int)tileset.height);
    text += "</tileset>\n";
    return save_text(path, text);
}

int TILESET_WRITE_JSON(const char* path, const char* image_file, const TilesetLayout& layout, const Tileset& tileset) {
    if (!check_descriptor(path, image_file, layout, tileset)) return 0;
    std::string text = "{\n";
    text += format(" \"columns\": %d,\n", (int)tileset.columns);
    text += " \"image\": \"" + backslash_escaped(image_file) + "\",\n";
    text += format(" \"imageheight\": %d,\n \"imagewidth\": %d,\n", (int)tileset.height, (int)tileset.width);
    text += format(" \"margin\": %d,\n", (int)(layout.margin + layout.extrude));
    text += " \"name\": \"" + backslash_escaped(tiled_name(image_file)) + "\",\n";
    text += format(" \"spacing\": %d,\n \"tilecount\": %d,\n \"tileheight\": %d,\n \"tilewidth\": %d,\n",
                   (int)(layout.spacing + 2 * layout.extrude), (int)tileset.tile_count, (int)layout.tile_h,
                   (int)layout.tile_w);
    text += " \"type\": \"tileset\",\n \"version\": \"1.10\"\n}\n";
    return save_text(path, text);
}

int TILESET_WRITE_TRES(const char* path, const char* image_file, const TilesetLayout& layout, const Tileset& tileset) {
    if (!check_descriptor(path, image_file, layout, tileset)) return 0;
    const int margin = layout.margin + layout.extrude, separation = layout.spacing + 2 * layout.extrude;
    // load_steps: the texture, the atlas source and the TileSet itself.
    std::string text = "[gd_resource type=\"TileSet\" load_steps=3 format=3]\n\n";
    text += "[ext_resource type=\"Texture2D\" path=\"res://" + backslash_escaped(COMMON_PATH_BASE_NAME(image_file)) +
            "\" id=\"1_texture\"]\n\n";
    text += "[sub_resource type=\"TileSetAtlasSource\" id=\"TileSetAtlasSource_1\"]\n";
    text += "texture = ExtResource(\"1_texture\")\n";
    text += format("margins = Vector2i(%d, %d)\n", margin, margin);
    text += format("separation = Vector2i(%d, %d)\n", separation, separation);
    text += format("texture_region_size = Vector2i(%d, %d)\n", (int)layout.tile_w, (int)layout.tile_h);
    for (int32_t i = 0; i < tileset.tile_count; i++)
        text += format("%d:%d/0 = 0\n", (int)(i % tileset.columns), (int)(i / tileset.columns));
    text += "\n[resource]\n";
    text += format("tile_size = Vector2i(%d, %d)\n", (int)layout.tile_w, (int)layout.tile_h);
    text += "sources/0 = SubResource(\"TileSetAtlasSource_1\")\n";
    return save_text(path, text);
}
