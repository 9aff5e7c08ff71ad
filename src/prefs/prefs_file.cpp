// The configuration file pavimo.conf: the table of its keys, and the reader, the sanitiser and
// the writer that all walk that one table, so the order, the formats, the read-time checks and
// the defaults of a key are written down in a single row.
#include "prefs/prefs_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "canvas/limits.h"
#include "canvas/report.h"
#include "formats/file_input.h"
#include "formats/safe_write.h"

// The only version this program reads and writes.
static const int32_t PREFS_VERSION = 1;

// Longest path kept, leaving room for the terminating zero of a 256-byte field.
static const size_t PATH_MAX_CHARS = 255;

// The X protocol carries window positions as signed 16-bit numbers, so an origin beyond this
// lands somewhere else (or nowhere) on every screen; GDK refuses window sizes beyond it too.
static const int32_t X_COORD_MAX = 32767;

// How a key's values are read and written.
enum PrefsKind {
    KIND_TEXT,       // no key: the format is written as it stands (header, blank lines)
    KIND_VERSION,    // one integer that must be PREFS_VERSION
    KIND_INT,        // one integer
    KIND_PAIR,       // two integers, each stored as read
    KIND_PAIR_KEPT,  // two integers, stored only when both were read and both are 0 up to high
    KIND_COLOUR,     // four integers, each stored as its low 8 bits (R, G, B, A)
    KIND_PATH,       // text between double quotes, at most PATH_MAX_CHARS kept
};

// What PREFS_SANITISE does with a key's values (low and high are the row's bounds).
enum PrefsCheck {
    CHECK_NONE,
    CHECK_CLAMP,  // clamped into low..high, also when read
    CHECK_RANGE,  // any value outside low..high puts back the default of the whole key
    CHECK_FLAG,   // any nonzero value becomes 1
    CHECK_SHEET,  // a square with a side in SHEET_SIZES, else the default
    CHECK_TILE,   // each side 1 up to the sheet's side (checked after the sheet), else the default
};

struct PrefsKey {
    const char* name;         // the key as written; nullptr on a text-only row
    PrefsKind   kind;
    PrefsCheck  check;
    int32_t     low, high;    // bounds for CHECK_CLAMP and CHECK_RANGE
    size_t      offset;       // the field in Preferences
    int32_t     defaults[4];  // as many as the kind has values
    const char* format;       // the exact line written, one %d per value or %s for a path
};

#define FIELD(name) offsetof(Preferences, name)
static const int32_t ANY = INT32_MAX;  // no upper bound

// The file, top to bottom. Reading looks keys up here, writing walks it in order.
static const PrefsKey KEYS[] = {
    // name                         kind            check        low high  field                                defaults              format
    {nullptr,                       KIND_TEXT,      CHECK_NONE,  0, 0,     0,                                   {},                   "\n;\n; Pavimo Configuration File\n;\n\n"},
    {"Version",                     KIND_VERSION,   CHECK_NONE,  0, 0,     0,                                   {},                   "Version %d\n"},
    {nullptr,                       KIND_TEXT,      CHECK_NONE,  0, 0,     0,                                   {},                   "\n"},
    {"MemoryFilePath",              KIND_PATH,      CHECK_NONE,  0, 0,     FIELD(memory_file_path),             {},                   "MemoryFilePath \"%s\"\n"},
    {"MemorySize",                  KIND_PAIR,      CHECK_SHEET, 0, 0,     FIELD(memory_size),                  {128, 128},           "MemorySize %d %d\n"},
    {"MemorySnapToGrid",            KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(memory_snap_to_grid),          {0},                  "MemorySnapToGrid %d\n"},
    {"MemoryShowGrid",              KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(memory_show_grid),             {1},                  "MemoryShowGrid %d\n"},
    {"MemoryGridSize",              KIND_PAIR,      CHECK_RANGE, 1, ANY,   FIELD(memory_grid_size),             {16, 16},             "MemoryGridSize %d %d\n"},
    {"MemoryUpdatedInRealTime",     KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(memory_updated_in_real_time),  {0},                  "MemoryUpdatedInRealTime %d\n"},
    {"MemoryViewMode",              KIND_INT,       CHECK_RANGE, 0, 2,     FIELD(memory_view_mode),             {2},                  "MemoryViewMode %d\n"},
    {"MemoryWindowOrigin",          KIND_PAIR_KEPT, CHECK_RANGE, 0, X_COORD_MAX, FIELD(memory_window_origin),   {40, 40},             "MemoryWindowOrigin %d %d\n"},
    // GTK refuses to resize a window to 0, which reading alone would let through.
    {"MemoryWindowSize",            KIND_PAIR_KEPT, CHECK_RANGE, 1, X_COORD_MAX, FIELD(memory_window_size),     {256, 256},           "MemoryWindowSize %d %d\n"},
    {"MemoryZoom",                  KIND_INT,       CHECK_CLAMP, MEMORY_ZOOM_MIN, MEMORY_ZOOM_MAX, FIELD(memory_zoom),                  {2},                  "MemoryZoom %d\n"},
    {"MemoryUndoStackMaxDepth",     KIND_INT,       CHECK_CLAMP, 1, ANY,   FIELD(memory_undo_depth),            {10},                 "MemoryUndoStackMaxDepth %d\n"},
    {nullptr,                       KIND_TEXT,      CHECK_NONE,  0, 0,     0,                                   {},                   "\n"},
    {"EditorFilePath",              KIND_PATH,      CHECK_NONE,  0, 0,     FIELD(editor_file_path),             {},                   "EditorFilePath \"%s\"\n"},
    {"EditorSize",                  KIND_PAIR,      CHECK_TILE,  0, 0,     FIELD(editor_size),                  {16, 16},             "EditorSize %d %d\n"},
    {"EditorToolMode",              KIND_INT,       CHECK_RANGE, 0, 7,     FIELD(editor_tool_mode),             {3},                  "EditorToolMode %d\n"},
    {"EditorViewMode",              KIND_INT,       CHECK_RANGE, 0, 2,     FIELD(editor_view_mode),             {2},                  "EditorViewMode %d\n"},
    {"EditorWindowOrigin",          KIND_PAIR_KEPT, CHECK_RANGE, 0, X_COORD_MAX, FIELD(editor_window_origin),   {70, 70},             "EditorWindowOrigin %d %d\n"},
    {"EditorZoom",                  KIND_INT,       CHECK_CLAMP, EDITOR_ZOOM_MIN, EDITOR_ZOOM_MAX, FIELD(editor_zoom),                  {10},                 "EditorZoom %d\n"},
    {"EditorShowGrid",              KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(editor_show_grid),             {1},                  "EditorShowGrid %d\n"},
    {"EditorUndoStackMaxDepth",     KIND_INT,       CHECK_CLAMP, 1, ANY,   FIELD(editor_undo_depth),            {100},                "EditorUndoStackMaxDepth %d\n"},
    {nullptr,                       KIND_TEXT,      CHECK_NONE,  0, 0,     0,                                   {},                   "\n"},
    {"TiledViewSize",               KIND_PAIR,      CHECK_RANGE, TILED_COPIES_MIN, TILED_COPIES_MAX, FIELD(tiled_view_size),              {3, 3},               "TiledViewSize %d %d\n"},
    {"TiledViewUpdatedInRealTime",  KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(tiled_view_updated_in_real_time), {1},               "TiledViewUpdatedInRealTime %d\n"},
    {"TiledViewViewMode",           KIND_INT,       CHECK_RANGE, 0, 2,     FIELD(tiled_view_view_mode),         {2},                  "TiledViewViewMode %d\n"},
    {"TiledViewWindow",             KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(tiled_view_window),            {1},                  "TiledViewWindow %d\n"},
    {"TiledViewWindowOrigin",       KIND_PAIR_KEPT, CHECK_RANGE, 0, X_COORD_MAX, FIELD(tiled_view_window_origin), {100, 100},         "TiledViewWindowOrigin %d %d\n"},
    {"TiledViewZoom",               KIND_INT,       CHECK_CLAMP, TILED_ZOOM_MIN, TILED_ZOOM_MAX, FIELD(tiled_view_zoom),              {2},                  "TiledViewZoom %d\n"},
    {"TiledViewMap",                KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(tiled_view_map),               {0},                  "TiledViewMap %d\n"},
    {nullptr,                       KIND_TEXT,      CHECK_NONE,  0, 0,     0,                                   {},                   "\n"},
    {"PaletteWindow",               KIND_INT,       CHECK_FLAG,  0, 0,     FIELD(palette_window),               {1},                  "PaletteWindow %d\n"},
    {"PaletteWindowBGColor",        KIND_COLOUR,    CHECK_NONE,  0, 0,     FIELD(palette_bg_color),             {255, 255, 255, 255}, "PaletteWindowBGColor %d %d %d %d\n"},
    {"PaletteWindowFGColor",        KIND_COLOUR,    CHECK_NONE,  0, 0,     FIELD(palette_fg_color),             {0, 0, 0, 255},       "PaletteWindowFGColor %d %d %d %d\n"},
    {"PaletteWindowFile",           KIND_PATH,      CHECK_NONE,  0, 0,     FIELD(palette_window_file),          {},                   "PaletteWindowFile \"%s\"\n"},
    {"PaletteWindowOrigin",         KIND_PAIR_KEPT, CHECK_RANGE, 0, X_COORD_MAX, FIELD(palette_window_origin),  {140, 140},           "PaletteWindowOrigin %d %d\n"},
    {nullptr,                       KIND_TEXT,      CHECK_NONE,  0, 0,     0,                                   {},                   "\n"},
};
#undef FIELD

// Number of integer values a key of this kind holds in its field.
static int value_count(PrefsKind kind) {
    switch (kind) {
    case KIND_INT: return 1;
    case KIND_PAIR:
    case KIND_PAIR_KEPT: return 2;
    case KIND_COLOUR: return 4;
    default: return 0;
    }
}

static int32_t* int_field(const PrefsKey& key, Preferences* prefs) {
    return (int32_t*)((char*)prefs + key.offset);
}

static uint8_t* byte_field(const PrefsKey& key, Preferences* prefs) {
    return (uint8_t*)((char*)prefs + key.offset);
}

static int32_t clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// Puts back the key's defaults in every value of its field.
static void set_default(const PrefsKey& key, Preferences* prefs) {
    if (key.kind == KIND_PATH) {
        byte_field(key, prefs)[0] = 0;
    } else if (key.kind == KIND_COLOUR) {
        for (int i = 0; i < 4; i++) byte_field(key, prefs)[i] = (uint8_t)key.defaults[i];
    } else {
        for (int i = 0; i < value_count(key.kind); i++) int_field(key, prefs)[i] = key.defaults[i];
    }
}

static const PrefsKey* find_key(const char* token) {
    for (const PrefsKey& key : KEYS)
        if (key.name && strcmp(key.name, token) == 0) return &key;
    return nullptr;
}

// Reads the next whitespace-separated token of at most 255 bytes. 1 when one was read and it
// holds no zero byte (such a token could only match a key by its prefix, so it is replaced by
// an empty text that matches none).
static int read_token(FILE* file, char* token) {
    int start = 0, end = 0;
    if (fscanf(file, " %n%255s%n", &start, token, &end) != 1) return 0;
    if ((size_t)(end - start) != strlen(token)) token[0] = 0;
    return 1;
}

// Reads one decimal integer, as "%d" does, into value. Numbers beyond 32 bits are held at the
// nearest 32-bit value instead of wrapping, so that the read-time clamps still see them as
// too large or too small. When the text is not a number the stream is put back where it was,
// so that the whole text (a lone sign included, which the C library would swallow) is read
// as the next token.
static int read_number(FILE* file, int32_t* value) {
    long position = ftell(file);
    long long number = 0;
    if (fscanf(file, "%lld", &number) == 1) {
        *value = number < INT32_MIN ? INT32_MIN : number > INT32_MAX ? INT32_MAX : (int32_t)number;
        return 1;
    }
    if (position >= 0) fseek(file, position, SEEK_SET);
    return 0;
}

static int is_line_end(int c) { return c == '\n' || c == '\r'; }

// Reads a quoted path. Its value starts at the first non-blank character after the key and
// never leaves that line, so a path that lost its closing quote cannot swallow the keys below
// it. Text before the opening quote is skipped; then characters are stored until the next
// double quote or the end of the line (CR or LF) or of the file, at most PATH_MAX_CHARS of
// them; after that many the path ends and the rest is left for the token reader, closing
// quote included. When no opening quote comes within PATH_MAX_CHARS characters on that line,
// there is no path: it keeps its value and the text is read again as tokens, as after a value
// that is not a number. (The bound keeps a long line of path keys without quotes from being
// scanned once per key.)
static void read_path(FILE* file, char* path) {
    int c = EOF;
    if (fscanf(file, " ") == EOF) return;
    long start = ftell(file);
    for (size_t skipped = 0; skipped <= PATH_MAX_CHARS; skipped++)
        if ((c = getc(file)) == EOF || c == '"' || is_line_end(c)) break;
    if (c != '"') {
        if (start >= 0) fseek(file, start, SEEK_SET);
        return;
    }
    size_t length = 0;
    while (length < PATH_MAX_CHARS && (c = getc(file)) != EOF && c != '"' && !is_line_end(c))
        path[length++] = (char)c;
    path[length] = 0;
}

// The Version message shows the value as it stood in the file; control bytes would garble the
// terminal, so they are shown as '?'.
static int refuse_version(const char* text) {
    char shown[256];
    snprintf(shown, sizeof shown, "%s", text);
    for (char* c = shown; *c; c++)
        if ((unsigned char)*c < 0x20 || *c == 0x7F) *c = '?';
    return COMMON_FAIL("PREFS_LOAD: Configuration file version %s is not supported.\n", shown);
}

// Reads the values that follow a key. 0 only when the key is Version and refuses the file.
static int read_values(FILE* file, const PrefsKey& key, Preferences* prefs) {
    int32_t a, b;
    switch (key.kind) {
    case KIND_VERSION:
        if (read_number(file, &a)) {
            if (a == PREFS_VERSION) return 1;
            return COMMON_FAIL("PREFS_LOAD: Configuration file version %d is not supported.\n", a);
        } else {
            // Not a number: a version this program cannot know either.
            char text[256];
            return refuse_version(read_token(file, text) ? text : "(missing)");
        }
    case KIND_INT:
        if (read_number(file, &a))
            *int_field(key, prefs) = key.check == CHECK_CLAMP ? clamp(a, key.low, key.high) : a;
        return 1;
    case KIND_PAIR:
        if (read_number(file, &a)) {
            int_field(key, prefs)[0] = a;
            if (read_number(file, &b)) int_field(key, prefs)[1] = b;
        }
        return 1;
    case KIND_PAIR_KEPT:
        if (read_number(file, &a) && read_number(file, &b) && a >= 0 && b >= 0 && a <= key.high &&
            b <= key.high) {
            int_field(key, prefs)[0] = a;
            int_field(key, prefs)[1] = b;
        }
        return 1;
    case KIND_COLOUR:
        // Four separate reads: a component that is not a number keeps its value, and so do
        // the ones after it, since the same text stands in their place.
        for (int i = 0; i < 4; i++)
            if (read_number(file, &a)) byte_field(key, prefs)[i] = (uint8_t)(uint32_t)a;
        return 1;
    case KIND_PATH:
        read_path(file, (char*)byte_field(key, prefs));
        return 1;
    case KIND_TEXT:
        break;
    }
    return 1;
}

// A configuration file is text: one holding a zero byte (an image saved under its name, say)
// or that cannot be read through is not read at all. Leaves a text file's stream at its start.
static int is_text(FILE* file) {
    int c;
    while ((c = getc(file)) != EOF)
        if (c == 0) return 0;
    if (ferror(file)) return 0;
    rewind(file);
    return 1;
}

static int is_sheet_side(int32_t side) { return LIMITS_LISTED(side, SHEET_SIZES); }

// How much of a stored path can be written so that it reads back the same. A double quote or
// a line break would end it early when read back and leave its tail to be read as keys; such
// a path is written as the directory above the first of them (the longest leading part
// ending in '/'), or empty when there is none.
static size_t writable_length(const char* stored) {
    size_t length = strnlen(stored, PATH_MAX_CHARS);
    size_t end = strcspn(stored, "\"\r\n");
    if (end < length) {
        length = end;
        while (length > 0 && stored[length - 1] != '/') length--;
    }
    return length;
}

static int write_keys(FILE* file, void* context) {
    Preferences* prefs = (Preferences*)context;
    for (const PrefsKey& key : KEYS) {
        const int32_t* v = int_field(key, prefs);
        const uint8_t* c = byte_field(key, prefs);
        switch (key.kind) {
        case KIND_TEXT: fputs(key.format, file); break;
        case KIND_VERSION: fprintf(file, key.format, PREFS_VERSION); break;
        case KIND_INT: fprintf(file, key.format, v[0]); break;
        case KIND_PAIR:
        case KIND_PAIR_KEPT: fprintf(file, key.format, v[0], v[1]); break;
        case KIND_COLOUR: fprintf(file, key.format, c[0], c[1], c[2], c[3]); break;
        case KIND_PATH: {
            char path[PATH_MAX_CHARS + 1];
            size_t length = writable_length((const char*)c);
            memcpy(path, c, length);
            path[length] = 0;
            fprintf(file, key.format, path);
            break;
        }
        }
    }
    return !ferror(file);
}

void PREFS_DEFAULTS(Preferences* prefs) {
    if (!prefs) return;
    memset(prefs, 0, sizeof *prefs);
    for (const PrefsKey& key : KEYS)
        if (key.name && key.kind != KIND_VERSION) set_default(key, prefs);
}

void PREFS_SANITISE(Preferences* prefs) {
    if (!prefs) return;
    // In table order, so the sheet is settled before the tile is measured against it.
    for (const PrefsKey& key : KEYS) {
        int32_t* values = int_field(key, prefs);
        int count = value_count(key.kind);
        switch (key.check) {
        case CHECK_NONE:
            break;
        case CHECK_CLAMP:
            for (int i = 0; i < count; i++) values[i] = clamp(values[i], key.low, key.high);
            break;
        case CHECK_RANGE:
            for (int i = 0; i < count; i++)
                if (values[i] < key.low || values[i] > key.high) {
                    set_default(key, prefs);
                    break;
                }
            break;
        case CHECK_FLAG:
            for (int i = 0; i < count; i++) values[i] = values[i] != 0;
            break;
        case CHECK_SHEET:
            if (values[0] != values[1] || !is_sheet_side(values[0])) set_default(key, prefs);
            break;
        case CHECK_TILE:
            if (values[0] < 1 || values[0] > prefs->memory_size[0] || values[1] < 1 ||
                values[1] > prefs->memory_size[1])
                set_default(key, prefs);
            break;
        }
        if (key.kind == KIND_PATH) {
            char* path = (char*)byte_field(key, prefs);
            path[PATH_MAX_CHARS] = 0;
            path[writable_length(path)] = 0;
        }
    }
}

int PREFS_READ_FILE(const char* path, Preferences* prefs, int* refused) {
    if (refused) *refused = 0;
    if (!prefs) return 0;
    for (const PrefsKey& key : KEYS)
        if (key.kind == KIND_PATH) set_default(key, prefs);
    if (!path) return 0;
    // A missing or unreadable file is no error: the settings stand as they are. Only one that
    // is not there at all may be written over without a trace.
    // Only a regular file is read, and opening never blocks: a FIFO or a device in its place
    // would stall the start-up or feed the reader without end. It is refused like a file that
    // cannot be read (kept, not written over), and said so, since nothing else would tell why
    // the settings are not there.
    int not_regular = 0;
    FILE* file = INPUT_OPEN_REGULAR(path, &not_regular);
    if (!file) {
        if (refused) *refused = not_regular || (errno != ENOENT && errno != ENOTDIR);
        if (not_regular) COMMON_FAIL("PREFS_LOAD: \"%s\" is not a regular file.\n", path);
        return 0;
    }

    int result = is_text(file);
    // Anything that is not a key (the header, comments, stray values) is skipped.
    char token[256];
    while (result && read_token(file, token)) {
        const PrefsKey* key = find_key(token);
        if (key && !read_values(file, *key, prefs)) result = 0;
    }
    // A read error (a directory opens but cannot be read) is not the end of the file.
    if (ferror(file)) result = 0;
    fclose(file);
    PREFS_SANITISE(prefs);
    if (refused) *refused = !result;
    return result;
}

int PREFS_WRITE_FILE(const char* path, const Preferences* prefs) {
    if (!path || !prefs) return COMMON_FAIL("PREFS_SAVE: No file name or no settings to write.\n");
    // The writer only reads the record; the cast is for SAFE_WRITE's untyped context.
    return SAFE_WRITE(path, "PREFS_SAVE", write_keys, (void*)prefs);
}

int PREFS_MOVE_ASIDE(const char* path) {
    if (!path) return COMMON_FAIL("PREFS_SAVE: No file name to move aside.\n");
    char aside[4096];
    if ((size_t)snprintf(aside, sizeof aside, "%s.bak", path) >= sizeof aside)
        return COMMON_FAIL("PREFS_SAVE: Could not move \"%s\" aside: the name is too long; the settings were not saved.\n", path);
    struct stat status;
    // Gone since it was read: there is nothing left to keep.
    if (lstat(path, &status) != 0 && errno == ENOENT) return 1;
    // An earlier file moved aside is not replaced by this one.
    if (lstat(aside, &status) == 0)
        return COMMON_FAIL("PREFS_SAVE: Could not move \"%s\" aside: \"%s\" already exists; the settings were not saved.\n",
                           path, aside);
    if (rename(path, aside) != 0)
        return COMMON_FAIL("PREFS_SAVE: Could not move \"%s\" aside to \"%s\" (%s); the settings were not saved.\n",
                           path, aside, strerror(errno));
    fprintf(stderr, "PREFS_SAVE: Moved \"%s\" aside to \"%s\".\n", path, aside);
    return 1;
}

void PREFS_FILENAME(char* buffer) {
    if (buffer) snprintf(buffer, 256, "%s", "pavimo.conf");
}
