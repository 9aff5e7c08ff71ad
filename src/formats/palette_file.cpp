// Palette files: reading the GIMP, JASC, Paint.NET and plain hex text formats, writing GIMP
// palettes, and the palette of an image's own colours. The whole file (at most 1 MB) is read
// into memory and walked line by line through one helper that knows where it ends; each
// format's parser then reads only whole, trimmed lines.
#include "formats/palette_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/safe_write.h"

// The largest file read: 256 colour lines with long names and comments fit in a small part of
// it, so anything larger is not a palette, and reading it whole stays cheap.
static const size_t PALETTE_FILE_LIMIT = 1 << 20;

// One line of the file: its text without the line end and the blanks around it, and its
// number counted from 1, for the refusal lines.
struct PaletteLine {
    const char* text;
    size_t      length;
    int         number;
};

struct LineCursor {
    const char* position;
    const char* end;
    int         number;  // of the last line given
};

// What a parser builds: the colours kept (the first 256), how many the file holds, and the
// reason for a refusal.
struct PaletteParse {
    Palette palette;
    size_t  total;
    char    reason[160];
};

static int is_blank(char c) { return c == ' ' || c == '\t'; }

// The next line, ended by LF, CRLF or a lone CR (every writer's line ends are taken); 0 at
// the end of the text.
static int next_line(LineCursor* cursor, PaletteLine* line) {
    if (cursor->position >= cursor->end) return 0;
    const char* start = cursor->position;
    const char* p = start;
    while (p < cursor->end && *p != '\n' && *p != '\r') p++;
    const char* stop = p;
    if (p < cursor->end) p += (*p == '\r' && p + 1 < cursor->end && p[1] == '\n') ? 2 : 1;
    cursor->position = p;
    while (start < stop && is_blank(*start)) start++;
    while (stop > start && is_blank(stop[-1])) stop--;
    line->text = start;
    line->length = (size_t)(stop - start);
    line->number = ++cursor->number;
    return 1;
}

static int line_is(const PaletteLine& line, const char* text) {
    return line.length == strlen(text) && memcmp(line.text, text, line.length) == 0;
}

static int line_starts(const PaletteLine& line, const char* prefix) {
    size_t n = strlen(prefix);
    return line.length >= n && memcmp(line.text, prefix, n) == 0;
}

static int refuse(PaletteParse* parse, const char* format, ...) __attribute__((format(printf, 2, 3)));
static int refuse(PaletteParse* parse, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(parse->reason, sizeof parse->reason, format, args);
    va_end(args);
    return 0;
}

// Counts a colour read and keeps it while there is room.
static void keep_colour(PaletteParse* parse, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    parse->total++;
    if (parse->palette.colours.size() < (size_t)PALETTE_MAX_COLOURS) parse->palette.colours.push_back({r, g, b, a});
}

// A decimal number at *p (an optional minus sign, then digits), saturating far above 255 so
// that a long run of digits cannot overflow; 0 when there is none.
static int take_decimal(const char** p, const char* end, long* value) {
    const char* q = *p;
    int negative = q < end && *q == '-';
    if (negative) q++;
    if (q >= end || *q < '0' || *q > '9') return 0;
    long v = 0;
    for (; q < end && *q >= '0' && *q <= '9'; q++)
        if (v < 100000) v = v * 10 + (*q - '0');
    *value = negative ? -v : v;
    *p = q;
    return 1;
}

// "R G B" in decimal, blanks between; with_name lets a blank and any text follow (the GIMP
// colour name, which the palette does not keep).
static int decimal_colour(const PaletteLine& line, int with_name, uint8_t rgb[3], PaletteParse* parse) {
    const char* p = line.text;
    const char* end = line.text + line.length;
    for (int i = 0; i < 3; i++) {
        if (i > 0) {
            if (p >= end || !is_blank(*p)) return refuse(parse, "line %d is not a colour", line.number);
            while (p < end && is_blank(*p)) p++;
        }
        long value;
        if (!take_decimal(&p, end, &value)) return refuse(parse, "line %d is not a colour", line.number);
        if (value < 0 || value > 255) return refuse(parse, "line %d: a value outside 0..255", line.number);
        rgb[i] = (uint8_t)value;
    }
    if (p == end || (with_name && is_blank(*p))) return 1;
    return refuse(parse, "line %d is not a colour", line.number);
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A line of exactly 2 * count hex digits (either case) into count bytes.
static int hex_colour(const PaletteLine& line, size_t count, uint8_t* bytes, PaletteParse* parse) {
    if (line.length != 2 * count) return refuse(parse, "line %d is not a colour", line.number);
    for (size_t i = 0; i < count; i++) {
        int high = hex_digit(line.text[2 * i]), low = hex_digit(line.text[2 * i + 1]);
        if (high < 0 || low < 0) return refuse(parse, "line %d is not a colour", line.number);
        bytes[i] = (uint8_t)(high * 16 + low);
    }
    return 1;
}

// GIMP: after the header, "Name:" and "Columns:" lines, '#' comments and "R G B [name]".
// The column count only lays the palette out in GIMP's own window: it is not kept.
static int parse_gpl(LineCursor* cursor, PaletteParse* parse) {
    PaletteLine line;
    while (next_line(cursor, &line)) {
        if (line.length == 0 || line.text[0] == '#' || line_starts(line, "Columns:")) continue;
        if (line_starts(line, "Name:")) {
            PaletteLine value = {line.text + 5, line.length - 5, line.number};
            while (value.length > 0 && is_blank(*value.text)) value.text++, value.length--;
            parse->palette.name.assign(value.text, value.length);
            continue;
        }
        uint8_t rgb[3];
        if (!decimal_colour(line, 1, rgb, parse)) return 0;
        keep_colour(parse, rgb[0], rgb[1], rgb[2], 255);
    }
    return 1;
}

// JASC: after the header, the version "0100" and the number of colours on lines of their own,
// then exactly that many "R G B" lines.
static int parse_jasc(LineCursor* cursor, PaletteParse* parse) {
    PaletteLine line;
    if (!next_line(cursor, &line) || !line_is(line, "0100")) return refuse(parse, "line 2: the version is not 0100");
    if (!next_line(cursor, &line) || line.length == 0) return refuse(parse, "line 3: the count is not a number");
    // Nine digits at most: the count then fits an int, and no file of 1 MB holds more lines.
    if (line.length > 9) return refuse(parse, "line 3: the count is too large");
    long count = 0;
    for (size_t i = 0; i < line.length; i++) {
        if (line.text[i] < '0' || line.text[i] > '9') return refuse(parse, "line 3: the count is not a number");
        count = count * 10 + (line.text[i] - '0');
    }
    while (next_line(cursor, &line)) {
        if (line.length == 0) continue;
        uint8_t rgb[3];
        if (!decimal_colour(line, 0, rgb, parse)) return 0;
        keep_colour(parse, rgb[0], rgb[1], rgb[2], 255);
    }
    if ((size_t)count != parse->total)
        return refuse(parse, "the count is %ld but %zu colours follow", count, parse->total);
    return 1;
}

// Paint.NET: ';' comments and lines of eight hex digits AARRGGBB.
static int parse_paint_net(LineCursor* cursor, PaletteParse* parse) {
    PaletteLine line;
    while (next_line(cursor, &line)) {
        if (line.length == 0 || line.text[0] == ';') continue;
        uint8_t argb[4];
        if (!hex_colour(line, 4, argb, parse)) return 0;
        keep_colour(parse, argb[1], argb[2], argb[3], argb[0]);
    }
    return 1;
}

// Plain hex, as palette sites offer their palettes for download: lines of six hex digits RRGGBB.
static int parse_hex(LineCursor* cursor, PaletteParse* parse) {
    PaletteLine line;
    while (next_line(cursor, &line)) {
        if (line.length == 0) continue;
        uint8_t rgb[3];
        if (!hex_colour(line, 3, rgb, parse)) return 0;
        keep_colour(parse, rgb[0], rgb[1], rgb[2], 255);
    }
    return 1;
}

// The extension of the path's last component, lower-cased, "" when it has none.
static std::string extension_of(const char* path) {
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    const char* dot = strrchr(base, '.');
    std::string extension;
    if (dot && dot != base)
        for (const char* c = dot + 1; *c; c++) extension += (char)(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    return extension;
}

// The last component of the path without its extension: the name of a palette whose file
// names none.
static std::string base_name_of(const char* path) {
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    const char* dot = strrchr(base, '.');
    return dot && dot != base ? std::string(base, dot) : std::string(base);
}

// Tells the format by the first line, else by the extension, and parses the text.
static int parse_palette(const char* text, size_t length, const char* path, PaletteParse* parse) {
    // A byte-order mark before the first line is an editor's, not the format's.
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3, length -= 3;
    LineCursor cursor = {text, text + length, 0};
    parse->palette.name = base_name_of(path);
    PaletteLine first;
    if (next_line(&cursor, &first)) {
        if (line_is(first, "GIMP Palette")) return parse_gpl(&cursor, parse);
        if (line_is(first, "JASC-PAL")) return parse_jasc(&cursor, parse);
    }
    const std::string extension = extension_of(path);
    cursor = {text, text + length, 0};
    if (extension == "txt") return parse_paint_net(&cursor, parse);
    if (extension == "hex") return parse_hex(&cursor, parse);
    if (extension == "gpl") return refuse(parse, "no \"GIMP Palette\" header");
    if (extension == "pal") return refuse(parse, "no \"JASC-PAL\" header");
    return refuse(parse, "neither a GIMP or JASC header nor a .txt or .hex name");
}

static int write_gpl(FILE* file, void* context) {
    const Palette& palette = *(const Palette*)context;
    // A line break or NUL in the name would end the Name line early.
    std::string name = palette.name;
    for (char& c : name)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    if (fprintf(file, "GIMP Palette\nName: ") < 0) return 0;
    if (!name.empty() && fwrite(name.data(), 1, name.size(), file) != name.size()) return 0;
    if (fprintf(file, "\n#\n") < 0) return 0;
    // Each colour is named by its hex code, so that GIMP's list shows something useful.
    for (const auto& c : palette.colours)
        if (fprintf(file, "%3d %3d %3d\t%02x%02x%02x\n", c[0], c[1], c[2], c[0], c[1], c[2]) < 0) return 0;
    return 1;
}

int PALETTE_READ(const char* path, Palette* out) {
    if (!path || !out) return 0;
    int not_regular = 0;
    FILE* file = INPUT_OPEN_REGULAR(path, &not_regular);
    if (!file) {
        if (not_regular) return COMMON_FAIL("PALETTE_OPEN: \"%s\" is not a palette file (not a regular file).\n", path);
        return COMMON_FAIL("PALETTE_OPEN: Could not open file \"%s\" for reading.\n", path);
    }
    // One byte past the limit tells a file of exactly 1 MB from a larger one.
    std::vector<char> text(PALETTE_FILE_LIMIT + 1);
    size_t length = 0, n;
    while (length < text.size() && (n = fread(text.data() + length, 1, text.size() - length, file)) > 0) length += n;
    const int failed = ferror(file);
    fclose(file);
    if (failed) return COMMON_FAIL("PALETTE_OPEN: Could not read file \"%s\".\n", path);
    if (length > PALETTE_FILE_LIMIT)
        return COMMON_FAIL("PALETTE_OPEN: \"%s\" is not a palette file (larger than 1 MB).\n", path);

    PaletteParse parse;
    parse.total = 0;
    parse.reason[0] = '\0';
    if (parse_palette(text.data(), length, path, &parse) && parse.total == 0) refuse(&parse, "no colours");
    if (parse.reason[0]) return COMMON_FAIL("PALETTE_OPEN: \"%s\" is not a palette file (%s).\n", path, parse.reason);
    // More colours than a palette holds: the file is a palette, and its first 256 are of use.
    if (parse.total > (size_t)PALETTE_MAX_COLOURS)
        fprintf(stderr, "PALETTE_OPEN: \"%s\" has %zu colours; the first %d are kept.\n", path, parse.total,
                PALETTE_MAX_COLOURS);
    *out = std::move(parse.palette);
    return 1;
}

int PALETTE_WRITE_GPL(const char* path, const Palette& palette) {
    if (!path) return 0;
    if (palette.colours.empty()) return COMMON_FAIL("PALETTE_SAVE: No colours to save in \"%s\".\n", path);
    return SAFE_WRITE(path, "PALETTE_SAVE", write_gpl, (void*)&palette);
}

void PALETTE_FROM_PIXELS(const uint8_t* rgba, size_t count, Palette* out) {
    if (!out) return;
    if (!rgba) count = 0;
    struct Seen {
        std::array<uint8_t, 4> colour;
        size_t                 count;
    };
    std::vector<Seen> seen;  // in order of first appearance
    std::unordered_map<uint32_t, size_t> where;
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = rgba + i * 4;
        const uint32_t key = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
        auto found = where.emplace(key, seen.size());
        if (found.second) seen.push_back({{p[0], p[1], p[2], p[3]}, 0});
        seen[found.first->second].count++;
    }
    // Stable: colours seen as often keep the order they first appeared in.
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.count > b.count; });
    if (seen.size() > (size_t)PALETTE_MAX_COLOURS) seen.resize(PALETTE_MAX_COLOURS);
    out->colours.clear();
    for (const Seen& s : seen) out->colours.push_back(s.colour);
}
