// `pavimo --batch`: the arguments, the commands, and the one failure line each failure
// gives. The image is read into the document's sheet as File/Open reads it; each command
// then runs the core's operation on the image's own area (never the sheet's padding) and
// writes through the safe writer.
#include "batch/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/limits.h"
#include "canvas/report.h"
#include "canvas/tile.h"
#include "document/document.h"
#include "formats/image.h"
#include "formats/png.h"
#include "formats/tileset.h"
#include "formats/tileset_export.h"
#include "ops/seamless.h"
#include "ops/seams.h"

// ---- Arguments

namespace {

// What each command takes on its line.
struct CommandForm {
    const char* name;
    int kind;        // BatchCommand
    int files;       // IN, then OUT when 2
    unsigned options;  // the OptionForm bits it takes
    int tile_needed;
};

enum {
    OPTION_TILE = 1, OPTION_MARGIN = 2, OPTION_SPACING = 4, OPTION_EXTRUDE = 8,
    OPTION_TSX = 16, OPTION_JSON = 32, OPTION_TRES = 64, OPTION_ONLY = 128,
};

struct OptionForm {
    const char* name;
    unsigned bit;
};

const CommandForm COMMANDS[] = {
    {"seamless", BATCH_SEAMLESS, 2, OPTION_TILE, 0},
    {"seams", BATCH_SEAMS, 1, OPTION_TILE, 0},
    {"export-tileset", BATCH_EXPORT, 2,
     OPTION_TILE | OPTION_MARGIN | OPTION_SPACING | OPTION_EXTRUDE | OPTION_TSX | OPTION_JSON | OPTION_TRES |
         OPTION_ONLY,
     1},
    {"convert", BATCH_CONVERT, 2, 0, 0},
};

const OptionForm OPTIONS[] = {
    {"--tile", OPTION_TILE},       {"--margin", OPTION_MARGIN}, {"--spacing", OPTION_SPACING},
    {"--extrude", OPTION_EXTRUDE}, {"--tsx", OPTION_TSX},       {"--json", OPTION_JSON},
    {"--tres", OPTION_TRES},       {"--only-differing", OPTION_ONLY},
};
constexpr int OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];

// A text that came in with a file name stays on one line: its control characters (a name may
// hold a newline) are shown as '?'.
void keep_on_one_line(char* text) {
    for (; *text; text++)
        if ((unsigned char)*text < 32 || *text == 127) *text = '?';
}

BatchArgs refused(const char* format, ...) __attribute__((format(printf, 1, 2)));
BatchArgs refused(const char* format, ...) {
    BatchArgs args = {};
    args.command = BATCH_USAGE_ERROR;
    va_list list;
    va_start(list, format);
    vsnprintf(args.error, sizeof args.error, format, list);
    va_end(list);
    keep_on_one_line(args.error);
    return args;
}

// Reads decimal digits (no sign, no spaces) at *text up to a character that is not one;
// false when there are none or the value passes `high`.
bool read_number(const char** text, int high, int32_t* value) {
    const char* p = *text;
    long long v = 0;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > high) return false;
    }
    *value = (int32_t)v;
    *text = p;
    return true;
}

// A whole text that is a number from 0 to high.
bool parse_number(const char* text, int high, int32_t* value) {
    return read_number(&text, high, value) && *text == '\0';
}

// "WxH" with sides 1..side_max, then "+X+Y" (0..side_max each) when a position is allowed;
// without it the position is 0, 0.
bool parse_region(const char* text, int side_max, bool position, BatchRegion* region) {
    BatchRegion r = {1, 0, 0, 0, 0};
    if (!read_number(&text, side_max, &r.w) || r.w < 1 || (*text != 'x' && *text != 'X')) return false;
    text++;
    if (!read_number(&text, side_max, &r.h) || r.h < 1) return false;
    if (position && *text == '+') {
        text++;
        if (!read_number(&text, side_max, &r.x) || *text != '+') return false;
        text++;
        if (!read_number(&text, side_max, &r.y)) return false;
    }
    if (*text != '\0') return false;
    *region = r;
    return true;
}

// "RRGGBB" or "RRGGBBAA" in hexadecimal, an optional '#' first; without alpha it is opaque.
bool parse_colour(const char* text, uint8_t* rgba) {
    if (*text == '#') text++;
    const size_t n = strlen(text);
    if (n != 6 && n != 8) return false;
    uint8_t colour[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n; i++) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        colour[i / 2] = (uint8_t)(i % 2 ? colour[i / 2] * 16 + digit : digit);
    }
    memcpy(rgba, colour, 4);
    return true;
}

bool ends_with_png(const char* path) {
    const size_t n = strlen(path);
    return n > 4 && COMMON_COMPARE_NOCASE(path + n - 4, ".png") == 0 && path[n - 5] != '/';
}

// Two names of one file: the same text, or the same existing file however named.
bool same_file(const char* a, const char* b) {
    return strcmp(a, b) == 0 || DOCUMENT_SAME_FILE(a, b);
}

// The folder part of a path, "." when it has none.
std::string folder_of(const char* path) {
    const char* slash = strrchr(path, '/');
    if (!slash) return ".";
    return slash == path ? "/" : std::string(path, slash - path);
}

// Two files in one folder: the same folder text, or one existing folder however named.
bool same_folder(const char* a, const char* b) {
    const std::string fa = folder_of(a), fb = folder_of(b);
    return fa == fb || DOCUMENT_SAME_FILE(fa.c_str(), fb.c_str());
}

}  // namespace

BatchArgs BATCH_PARSE(int argc, char** argv) {
    const char* words[3] = {nullptr, nullptr, nullptr};
    int word_count = 0;
    const char* values[OPTION_COUNT] = {};
    unsigned given = 0;
    bool options = true;
    for (int i = 0; i < argc; i++)
        if (strcmp(argv[i], "--") == 0) break;
        else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            BatchArgs help = {};
            help.command = BATCH_HELP;
            return help;
        }
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            options = false;
            continue;
        }
        if (!(options && arg[0] == '-' && arg[1] != '\0')) {
            if (word_count == 3) return refused("Unexpected argument '%s'.", arg);
            words[word_count++] = arg;
            continue;
        }
        const char* equals = strchr(arg, '=');
        const size_t name_length = equals ? (size_t)(equals - arg) : strlen(arg);
        int found = -1;
        for (int k = 0; k < OPTION_COUNT; k++)
            if (strlen(OPTIONS[k].name) == name_length && strncmp(arg, OPTIONS[k].name, name_length) == 0) found = k;
        if (found < 0) return refused("Unknown option '%.*s'.", (int)name_length, arg);
        if (given & OPTIONS[found].bit) return refused("The option %s is given twice.", OPTIONS[found].name);
        const char* value = equals ? equals + 1 : (i + 1 < argc ? argv[++i] : nullptr);
        if (!value) return refused("The option %s needs a value.", OPTIONS[found].name);
        given |= OPTIONS[found].bit;
        values[found] = value;
    }
    if (word_count == 0) return refused("No command given.");
    const CommandForm* command = nullptr;
    for (const CommandForm& c : COMMANDS)
        if (strcmp(words[0], c.name) == 0) command = &c;
    if (!command) return refused("Unknown command '%s'.", words[0]);
    if (word_count - 1 < command->files)
        return refused("%s needs %s.", command->name, command->files == 2 ? "an input and an output file" : "an input file");
    if (word_count - 1 > command->files) return refused("Unexpected argument '%s'.", words[command->files + 1]);
    for (int k = 0; k < OPTION_COUNT; k++)
        if ((given & OPTIONS[k].bit) && !(command->options & OPTIONS[k].bit))
            return refused("%s takes no option %s.", command->name, OPTIONS[k].name);
    if (command->tile_needed && !(given & OPTION_TILE)) return refused("%s needs --tile WxH.", command->name);

    BatchArgs args = {};
    args.command = command->kind;
    args.in = words[1];
    args.out = command->files == 2 ? words[2] : nullptr;
    if (!args.in[0] || (args.out && !args.out[0])) return refused("An empty file name.");
    if (args.out && !ends_with_png(args.out)) return refused("The output '%s' must be a .png file.", args.out);
    if (given & OPTION_TILE) {
        const char* text = values[0];
        const bool cells = command->kind == BATCH_EXPORT;
        // A cell of the export is at most the builder's largest tile; a region at most the
        // largest image.
        const int side_max = cells ? TILESET_MAX_TILE : LARGEST_SHEET;
        if (!parse_region(text, side_max, !cells, &args.tile))
            return refused(cells ? "Bad tile size '%s' (want WxH, 1 to %d each)."
                                 : "Bad tile '%s' (want WxH+X+Y, sides 1 to %d).",
                           text, side_max);
    }
    struct Number { unsigned bit; int index; int high; int32_t* field; };
    const Number numbers[] = {
        {OPTION_MARGIN, 1, TILESET_MAX_GAP, &args.margin},
        {OPTION_SPACING, 2, TILESET_MAX_GAP, &args.spacing},
        {OPTION_EXTRUDE, 3, TILESET_MAX_EXTRUDE, &args.extrude},
    };
    for (const Number& n : numbers)
        if ((given & n.bit) && !parse_number(values[n.index], n.high, n.field))
            return refused("Bad value '%s' for %s (want 0 to %d).", values[n.index], OPTIONS[n.index].name, n.high);
    if ((given & OPTION_ONLY) && !parse_colour(values[7], args.background))
        return refused("Bad colour '%s' for --only-differing (want RRGGBB or RRGGBBAA).", values[7]);
    args.only_differing = (given & OPTION_ONLY) ? 1 : 0;
    args.tsx = values[4];
    args.json = values[5];
    args.tres = values[6];
    // Every file written is a file of its own, and export-tileset never writes over its input.
    const char* outputs[] = {args.out, args.tsx, args.json, args.tres};
    for (int a = 0; a < 4; a++) {
        if (!outputs[a]) continue;
        if (!outputs[a][0]) return refused("An empty file name.");
        if (command->kind == BATCH_EXPORT && same_file(outputs[a], args.in))
            return refused("'%s' is the input; export-tileset does not write over it.", outputs[a]);
        if (a > 0 && !same_folder(outputs[a], args.out))
            return refused("'%s' must lie in the folder of '%s', which it names without a folder.", outputs[a],
                           args.out);
        for (int b = a + 1; b < 4; b++)
            if (outputs[b] && same_file(outputs[a], outputs[b]))
                return refused("'%s' and '%s' name one file.", outputs[a], outputs[b]);
    }
    return args;
}

// ---- The commands

namespace {

// The image as read: its own area of the sheet, as a canvas of its own (take_image).
struct Image {
    std::vector<uint8_t> pixels;  // the area copied out, when its rows are not the sheet's own
    Canvas canvas{};
};

Canvas canvas_of(int width, int height, uint8_t* pixels) {
    Canvas c = {};
    c.width = width;
    c.height = height;
    c.zoom = 1;
    c.view_mode = RGBA;  // every channel: a batch command has no view to mask it
    c.data = pixels;
    return c;
}

// Reads path into the document's sheet through File/Open's path (the same readers, checks
// and conversion); the file's own area is its top-left document.sheet_file size.
int read_image(const char* operation, const char* path) {
    DOCUMENT_DEFAULTS();
    DOCUMENT_SHEET()->zoom = 1;  // the sheet's view buffer is made at its zoom; nobody shows it
    unsigned changes = 0;
    if (!DOCUMENT_OPEN_SHEET(path, 0, &changes)) return 0;
    const Canvas& sheet = document.sheet;
    const int w = document.sheet_file.width, h = document.sheet_file.height;
    if (w > sheet.width || h > sheet.height)
        return COMMON_FAIL("%s: \"%s\" is %dx%d; images up to %dx%d are read.\n", operation, path, w, h,
                           LARGEST_SHEET, LARGEST_SHEET);
    return 1;
}

// The file's own area of the sheet as a canvas of its own, for the commands that work on a
// canvas (export and convert take the sheet and the size). An image as wide as the sheet is
// the sheet's first rows, used as they are; a narrower one is copied out of the padding.
void take_image(Image* image) {
    const Canvas& sheet = document.sheet;
    const int w = document.sheet_file.width, h = document.sheet_file.height;
    if (w == sheet.width) {
        image->canvas = canvas_of(w, h, sheet.data);
        return;
    }
    image->pixels.resize((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        memcpy(image->pixels.data() + (size_t)y * w * 4, sheet.data + (size_t)y * sheet.width * 4, (size_t)w * 4);
    image->canvas = canvas_of(w, h, image->pixels.data());
}

// The region of the image a command works on, copied out, its parent the image (so Make
// Seamless finds the material around it); without --tile, the image itself, which nothing
// reads after the command (Make Seamless changes it in place).
int take_region(const char* operation, const BatchRegion& r, Image* image, std::vector<uint8_t>* pixels,
                Canvas* tile) {
    take_image(image);
    const Canvas& whole = image->canvas;
    if (!r.given) {
        *tile = whole;
        return 1;
    }
    if ((int64_t)r.x + r.w > whole.width || (int64_t)r.y + r.h > whole.height)
        return COMMON_FAIL("%s: The tile %dx%d+%d+%d does not lie inside the %dx%d image.\n", operation, (int)r.w,
                           (int)r.h, (int)r.x, (int)r.y, whole.width, whole.height);
    pixels->resize((size_t)r.w * r.h * 4);
    *tile = canvas_of(r.w, r.h, pixels->data());
    tile->parent = &image->canvas;
    tile->x = r.x;
    tile->y = r.y;
    return COMMON_COPY_TILE_OUT(tile);  // inside the image (checked above): no background fill
}

int run_seamless(const BatchArgs& args, Image* image) {
    std::vector<uint8_t> pixels;
    Canvas tile;
    if (!take_region("BATCH_SEAMLESS", args.tile, image, &pixels, &tile)) return 0;
    if (!COMMON_MAKE_SEAMLESS(&tile)) return 0;
    return PNG_SAVE(args.out, tile.width, tile.height, tile.data);
}

int run_seams(const BatchArgs& args, Image* image, bool stdout_open) {
    std::vector<uint8_t> pixels;
    Canvas tile;
    if (!take_region("BATCH_SEAMS", args.tile, image, &pixels, &tile)) return 0;
    if (!stdout_open) return COMMON_FAIL("BATCH_SEAMS: The standard output is closed.\n");
    const SeamRatios wrap = COMMON_SEAM_RATIOS(&tile, tile.view_mode);
    const SeamLines lines = COMMON_SEAM_LINES(&tile, tile.view_mode, nullptr, nullptr);
    printf("wrap_vertical=%.3f wrap_horizontal=%.3f worst=%.3f worst_between=%s worst_after=%d smoothest=%.3f "
           "over_smoothed=%d stands_out=%d softest_band=%.3f\n",
           wrap.vertical, wrap.horizontal, lines.worst, lines.worst_vertical ? "columns" : "rows", lines.worst_at,
           lines.smoothest, lines.over_smoothed, lines.worst > SEAM_LINE_STANDS_OUT ? 1 : 0, lines.softest_band);
    if (fflush(stdout) != 0 || ferror(stdout))
        return COMMON_FAIL("BATCH_SEAMS: Could not write the figures to the standard output.\n");
    return 1;
}

int run_export(const BatchArgs& args) {
    const TilesetLayout layout = {args.tile.w, args.tile.h, args.margin, args.spacing, args.extrude,
                                  args.only_differing};
    TilesetFiles files;
    files.png = args.out;
    files.tsx = args.tsx ? args.tsx : "";
    files.tsj = args.json ? args.json : "";
    files.tres = args.tres ? args.tres : "";
    // The sheet's top-left area of the file's size is the image as read.
    return TILESET_EXPORT(document.sheet, document.sheet_file.width, document.sheet_file.height, layout,
                          args.background, files, nullptr);
}

int run_convert(const BatchArgs& args) {
    unsigned changes = 0;
    return DOCUMENT_SAVE_SHEET(args.out, document.sheet_file.width, document.sheet_file.height, &changes);
}

const char* operation_of(int command) {
    switch (command) {
        case BATCH_SEAMLESS: return "BATCH_SEAMLESS";
        case BATCH_SEAMS: return "BATCH_SEAMS";
        case BATCH_EXPORT: return "BATCH_EXPORT_TILESET";
        case BATCH_CONVERT: return "BATCH_CONVERT";
        default: return "BATCH_RUN";
    }
}

// Holds what is written to stderr (file descriptor 2) while a command runs: a reader whose
// name chose every format has each of them refuse in a line of its own, and a command's
// failure is to be one line. The text held is kept for a failure that printed no line
// through COMMON_FAIL.
struct HeldErrors {
    int saved = -1;
    FILE* sink = nullptr;

    void hold() {
        fflush(stderr);
        sink = tmpfile();
        if (!sink) return;
        saved = dup(2);
        if (saved < 0 || dup2(fileno(sink), 2) < 0) {
            if (saved >= 0) close(saved);
            saved = -1;
            fclose(sink);
            sink = nullptr;
        }
    }
    // Gives stderr back; the last non-empty line written while held.
    std::string release() {
        if (!sink) return "";
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::string text;
        char chunk[4096];
        rewind(sink);
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, sink)) > 0;) text.append(chunk, n);
        fclose(sink);
        sink = nullptr;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t start = text.rfind('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }
    ~HeldErrors() { release(); }
};

}  // namespace

int BATCH_RUN(const BatchArgs& args) {
    const char* operation = operation_of(args.command);
    // A standard stream the caller closed keeps its number taken (by /dev/null), so that no
    // file opened here gets it: a line meant for stderr would otherwise land in an output.
    const bool stdout_open = fcntl(1, F_GETFD) != -1;
    // Taken in order, each gets the lowest free number, the closed one's.
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
    HeldErrors held;
    held.hold();
    COMMON_FORGET_FAIL();
    Image image;
    int ok = 0;
    try {
        if (args.command < BATCH_SEAMLESS || args.command > BATCH_CONVERT) {
            COMMON_FAIL("BATCH_RUN: No command to run.\n");
        } else if (read_image(operation, args.in)) {
            switch (args.command) {
                case BATCH_SEAMLESS: ok = run_seamless(args, &image); break;
                case BATCH_SEAMS: ok = run_seams(args, &image, stdout_open); break;
                case BATCH_EXPORT: ok = run_export(args); break;
                case BATCH_CONVERT: ok = run_convert(args); break;
            }
        }
    } catch (const std::bad_alloc&) {  // the copies of the image and of the tile
        ok = COMMON_FAIL("%s: Out of memory error.\n", operation);
    }
    DOCUMENT_FREE();
    const std::string last_held = held.release();
    if (ok) return 0;
    // One line: the failure as the core reported it; for a file that every reader refused,
    // the one sentence that says what it is not.
    std::string line = COMMON_LAST_FAIL();
    if (line != COMMON_SHOWN_FAIL())
        line = std::string(operation) + ": " + COMMON_SHOWN_FAIL();
    else if (line.empty())
        line = !last_held.empty() ? last_held : std::string(operation) + ": The command failed.";
    keep_on_one_line(&line[0]);
    fprintf(stderr, "%s\n", line.c_str());
    return 1;
}

// The command list for --batch --help, ending in a newline; its numbers are the ranges the
// commands check.
static std::string format_help() {
    static const char FORM[] =
        "Usage: pavimo --batch COMMAND ARGUMENTS...\n"
        "Runs one command on image files without a display and exits: 0 on success, 1 on a failure\n"
        "(one line on stderr), 2 for a usage error. Images are read as File/Open reads them (PNG,\n"
        "JPEG, BMP, TGA or PCX, up to %dx%d); an existing output is replaced, and only once the\n"
        "new file is complete.\n"
        "\n"
        "Commands:\n"
        "  seamless IN OUT.png [--tile WxH+X+Y]\n"
        "      Make Seamless: OUT is IN changed so that it repeats without a seam. With --tile, OUT\n"
        "      is that part of IN, healed with the image around it as material.\n"
        "  seams IN [--tile WxH+X+Y]\n"
        "      The seam meter, on one line of key=value pairs: wrap_vertical and wrap_horizontal (the\n"
        "      wrap edges, 1.000 = as smooth as inside), worst (the line that changes most, anywhere,\n"
        "      against the typical line), worst_between (columns or rows) and worst_after (the column\n"
        "      or row it follows), smoothest, over_smoothed (1: mirrored or blurred), stands_out (1:\n"
        "      the worst line shows), softest_band (a band of three lines smoothed over, against the\n"
        "      typical band; below 0.300 the tile reads over-smoothed).\n"
        "  export-tileset IN OUT.png --tile WxH [--margin N] [--spacing N] [--extrude N]\n"
        "                 [--only-differing RRGGBB[AA]] [--tsx FILE] [--json FILE] [--tres FILE]\n"
        "      Cuts IN into WxH tiles laid out with a margin and spacing (0 to %d pixels) and each\n"
        "      tile's edge pixels repeated outward (--extrude, 0 to %d); --only-differing keeps only\n"
        "      the cells with a pixel unlike that colour (the background). Written as OUT.png with a\n"
        "      Tiled tile set (TSX or JSON) or a Godot 4 TileSet resource (.tres) describing it, in\n"
        "      OUT.png's folder (they name it without one). The metadata files are written first, so a\n"
        "      refusal leaves OUT.png as it was.\n"
        "  convert IN OUT.png\n"
        "      Writes IN as an 8-bit RGBA PNG.\n";
    char text[sizeof FORM + 4 * 11];  // four numbers of at most 11 characters each
    snprintf(text, sizeof text, FORM, LARGEST_SHEET, LARGEST_SHEET, TILESET_MAX_GAP, TILESET_MAX_EXTRUDE);
    return text;
}

static const char* help_text() {
    static const std::string text = format_help();
    return text.c_str();
}

// The one usage line given after a usage error, ending in a newline.
static const char* usage_line() {
    return "Usage: pavimo --batch seamless|seams|export-tileset|convert ARGUMENTS... (--batch --help lists them)\n";
}

int BATCH_MAIN(int argc, char** argv) {
    const BatchArgs args = BATCH_PARSE(argc, argv);
    if (args.command == BATCH_HELP) {
        fputs(help_text(), stdout);
        return 0;
    }
    if (args.command == BATCH_USAGE_ERROR) {
        fprintf(stderr, "pavimo --batch: %s\n%s", args.error, usage_line());
        return 2;
    }
    return BATCH_RUN(args);
}
