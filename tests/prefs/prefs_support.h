// Helpers for the configuration file tests: a scratch directory, whole-file reads and writes,
// and a field-by-field rendering of a Preferences record so a mismatch names the field.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "prefs/prefs_file.h"
#include "support/scratch_dir.h"

// Every field is listed in describe() below; a new field must be added there too.
// In a namespace of its own: other test folders have helpers of the same names, and inline
// functions of one name are merged at link time.
namespace prefs_test {

static_assert(sizeof(Preferences) == 3 * 256 + 35 * 4 + 2 * 4, "describe() must list every field");

inline std::string describe(const Preferences& p) {
    char text[2048];
    std::string memory_path(p.memory_file_path, strnlen(p.memory_file_path, sizeof p.memory_file_path));
    std::string editor_path(p.editor_file_path, strnlen(p.editor_file_path, sizeof p.editor_file_path));
    std::string palette_file(p.palette_window_file, strnlen(p.palette_window_file, sizeof p.palette_window_file));
    snprintf(text, sizeof text,
             "memory_file_path=[%s]\nmemory_size=%d,%d\nmemory_snap_to_grid=%d\nmemory_show_grid=%d\n"
             "memory_grid_size=%d,%d\nmemory_updated_in_real_time=%d\nmemory_view_mode=%d\n"
             "memory_window_origin=%d,%d\nmemory_window_size=%d,%d\nmemory_zoom=%d\nmemory_undo_depth=%d\n"
             "editor_file_path=[%s]\neditor_size=%d,%d\neditor_tool_mode=%d\neditor_view_mode=%d\n"
             "editor_window_origin=%d,%d\neditor_zoom=%d\neditor_show_grid=%d\neditor_undo_depth=%d\n"
             "tiled_view_size=%d,%d\ntiled_view_updated_in_real_time=%d\ntiled_view_view_mode=%d\n"
             "tiled_view_window=%d\ntiled_view_window_origin=%d,%d\ntiled_view_zoom=%d\ntiled_view_map=%d\n"
             "palette_window=%d\npalette_bg_color=%d,%d,%d,%d\npalette_fg_color=%d,%d,%d,%d\n"
             "palette_window_file=[%s]\npalette_window_origin=%d,%d\n",
             memory_path.c_str(), p.memory_size[0], p.memory_size[1], p.memory_snap_to_grid,
             p.memory_show_grid, p.memory_grid_size[0], p.memory_grid_size[1],
             p.memory_updated_in_real_time, p.memory_view_mode, p.memory_window_origin[0],
             p.memory_window_origin[1], p.memory_window_size[0], p.memory_window_size[1], p.memory_zoom,
             p.memory_undo_depth, editor_path.c_str(), p.editor_size[0], p.editor_size[1],
             p.editor_tool_mode, p.editor_view_mode, p.editor_window_origin[0], p.editor_window_origin[1],
             p.editor_zoom, p.editor_show_grid, p.editor_undo_depth, p.tiled_view_size[0],
             p.tiled_view_size[1], p.tiled_view_updated_in_real_time, p.tiled_view_view_mode,
             p.tiled_view_window, p.tiled_view_window_origin[0], p.tiled_view_window_origin[1],
             p.tiled_view_zoom, p.tiled_view_map, p.palette_window, p.palette_bg_color[0], p.palette_bg_color[1],
             p.palette_bg_color[2], p.palette_bg_color[3], p.palette_fg_color[0], p.palette_fg_color[1],
             p.palette_fg_color[2], p.palette_fg_color[3], palette_file.c_str(), p.palette_window_origin[0],
             p.palette_window_origin[1]);
    return text;
}

inline Preferences defaults() {
    Preferences p;
    PREFS_DEFAULTS(&p);
    return p;
}

inline bool write_bytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

inline std::string read_bytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return "<missing>";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

}  // namespace prefs_test
