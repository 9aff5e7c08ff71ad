// libFuzzer target: PREFS_READ_FILE. The reader takes a path, so each input is written to a
// scratch file first. Beyond memory safety it checks two properties of whatever was read:
// every setting is one the program can work with, and writing it out and reading that back
// gives the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "prefs/prefs_file.h"

static std::string scratch_path(const char* name) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/pavimo_fuzz_" + std::to_string(getpid()) + name;
}

static bool in(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

static bool usable(const Preferences& p) {
    const int32_t flags[] = {p.memory_snap_to_grid, p.memory_show_grid, p.memory_updated_in_real_time,
                             p.editor_show_grid, p.tiled_view_updated_in_real_time, p.tiled_view_window,
                             p.palette_window};
    for (int32_t f : flags)
        if (f != 0 && f != 1) return false;
    int32_t side = p.memory_size[0];
    bool sheet = p.memory_size[1] == side &&
                 (side == 64 || side == 128 || side == 256 || side == 512 || side == 1024 || side == 2048);
    return sheet && in(p.editor_size[0], 1, side) && in(p.editor_size[1], 1, side) &&
           p.memory_grid_size[0] >= 1 && p.memory_grid_size[1] >= 1 && in(p.memory_view_mode, 0, 2) &&
           in(p.editor_view_mode, 0, 2) && in(p.tiled_view_view_mode, 0, 2) && in(p.editor_tool_mode, 0, 7) &&
           in(p.tiled_view_size[0], 1, 9) && in(p.tiled_view_size[1], 1, 9) && p.memory_window_size[0] >= 1 &&
           p.memory_window_size[1] >= 1 && in(p.memory_zoom, 1, 4) && in(p.editor_zoom, 1, 20) &&
           in(p.tiled_view_zoom, 1, 10) && p.memory_undo_depth >= 1 && p.editor_undo_depth >= 1 &&
           p.memory_window_origin[0] >= 0 && p.memory_window_origin[1] >= 0 && p.editor_window_origin[0] >= 0 &&
           p.editor_window_origin[1] >= 0 && p.tiled_view_window_origin[0] >= 0 &&
           p.tiled_view_window_origin[1] >= 0 && p.palette_window_origin[0] >= 0 &&
           p.palette_window_origin[1] >= 0 && memchr(p.memory_file_path, 0, sizeof p.memory_file_path) &&
           memchr(p.editor_file_path, 0, sizeof p.editor_file_path);
}

// Clears what follows each path's terminator, so that two records compare with memcmp.
static void normalise(Preferences* p) {
    size_t n = strlen(p->memory_file_path);
    memset(p->memory_file_path + n, 0, sizeof p->memory_file_path - n);
    n = strlen(p->editor_file_path);
    memset(p->editor_file_path + n, 0, sizeof p->editor_file_path - n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = scratch_path("_prefs_in.conf");
    static const std::string output = scratch_path("_prefs_out.conf");
    FILE* file = fopen(input.c_str(), "wb");
    if (!file) return 0;
    if (size) fwrite(data, 1, size, file);
    fclose(file);

    Preferences read;
    PREFS_DEFAULTS(&read);
    PREFS_READ_FILE(input.c_str(), &read);
    unlink(input.c_str());
    if (!usable(read)) abort();

    if (PREFS_WRITE_FILE(output.c_str(), &read) != 1) abort();
    Preferences back;
    PREFS_DEFAULTS(&back);
    if (PREFS_READ_FILE(output.c_str(), &back) != 1) abort();
    unlink(output.c_str());
    normalise(&read);
    normalise(&back);
    if (memcmp(&read, &back, sizeof read) != 0) abort();
    return 0;
}
