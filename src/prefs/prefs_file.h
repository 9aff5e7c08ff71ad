// The configuration file pavimo.conf: one record holding every stored setting, and reading,
// checking and writing it. No window code: the windows copy their settings into a Preferences
// record before writing and out of it after reading.
#pragma once
#include <cstdint>

// One field per key of the file, in the order the file lists them. Pairs are x, y or
// width, height; colours are R, G, B, A; paths are zero-terminated: directories, except the
// Palette window's file.
struct Preferences {
    char    memory_file_path[256];
    int32_t memory_size[2];
    int32_t memory_snap_to_grid;
    int32_t memory_show_grid;
    int32_t memory_grid_size[2];
    int32_t memory_updated_in_real_time;
    int32_t memory_view_mode;
    int32_t memory_window_origin[2];
    int32_t memory_window_size[2];
    int32_t memory_zoom;
    int32_t memory_undo_depth;

    char    editor_file_path[256];
    int32_t editor_size[2];
    int32_t editor_tool_mode;
    int32_t editor_view_mode;
    int32_t editor_window_origin[2];
    int32_t editor_zoom;
    int32_t editor_show_grid;
    int32_t editor_undo_depth;

    int32_t tiled_view_size[2];
    int32_t tiled_view_updated_in_real_time;
    int32_t tiled_view_view_mode;
    int32_t tiled_view_window;
    int32_t tiled_view_window_origin[2];
    int32_t tiled_view_zoom;
    int32_t tiled_view_map;  // /View/Map: the view shows a map of the sheet's tiles

    int32_t palette_window;
    uint8_t palette_bg_color[4];
    uint8_t palette_fg_color[4];
    char    palette_window_file[256];  // the palette file the window shows (a file, not a folder)
    int32_t palette_window_origin[2];
};

// Fills every field with its start-up default (empty paths).
void PREFS_DEFAULTS(Preferences* prefs);

// Reads the file into prefs; keys the file lacks keep the values prefs held (the paths are
// emptied first). Out-of-range zooms and depths are clamped, window origins and sizes that are
// negative or beyond the X protocol's 32767 ignored, colours cut to their low 8 bits, and
// PREFS_SANITISE runs on what was read. A path's value ends at the end of its line.
// Returns 1 when the file was read to its end; 0 with no message when it cannot be opened or
// read or is not text (it holds a zero byte), 0 with one line when its Version is not 1 (or
// not a number) or when it is not a regular file (a folder, a FIFO, a device: never opened
// in a way that could block). When refused is given, *refused is 1 when a file is there but gave 0, so that
// it is kept (PREFS_MOVE_ASIDE) rather than written over; 0 when read or not there at all.
int PREFS_READ_FILE(const char* path, Preferences* prefs, int* refused = nullptr);

// Puts back the default of every setting that the program's menus could not have produced:
// a sheet that is not a square of 64 to 2048, a tile that does not fit in the sheet, a grid
// cell below 1, a window origin outside 0..32767 or size outside 1..32767, a view mode outside
// 0..2, a tool outside 0..7, Tiled View copies outside 1..9; toggles and shown flags other than
// 0 become 1; zooms and depths are clamped as when read; paths are zero-terminated and cut as
// the writer cuts them. A record it has passed is written by PREFS_WRITE_FILE as a file that
// PREFS_READ_FILE reads back to the same record.
void PREFS_SANITISE(Preferences* prefs);

// Writes the whole file through a temporary renamed over path, so a failed write leaves an
// existing file as it was. The values are written as they stand, but a path holding a double
// quote or a line break is written as the directory above it, so that it reads back as one
// path. Returns 1 when written; 0 with one line "PREFS_SAVE: ..." otherwise.
int PREFS_WRITE_FILE(const char* path, const Preferences* prefs);

// Renames the file at path to path + ".bak" before a write would replace it, with one line
// "PREFS_SAVE: Moved ..." on stderr. Returns 1 when moved or when no file is there any more;
// 0 with one line when it cannot be moved or the ".bak" name is already taken, in which case
// the caller must not write over the file.
int PREFS_MOVE_ASIDE(const char* path);

// Copies the file's name, "pavimo.conf", into a buffer of 256 bytes.
void PREFS_FILENAME(char* buffer);
