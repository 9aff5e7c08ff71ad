// The configuration file seen from the windows: loading it into the modules' settings,
// saving them at quit, and applying them to the built windows at start-up.
#pragma once
#include <cstdint>

// Where the windows go: read from the file, applied at start-up, updated when the Tiled
// View or Palette is hidden, and captured from the windows when the file is written.
struct WindowPlaces {
    int32_t memory_origin[2];
    int32_t memory_size[2];
    int32_t editor_origin[2];
    int32_t tiled_origin[2];
    int32_t palette_origin[2];
};

extern WindowPlaces window_places;
// 1 once the file was written in this run; later quit paths write nothing.
extern int32_t prefs_saved;

// Reads pavimo.conf into the modules' settings. 1 when read to its end.
int PREFS_LOAD();
// Writes the settings (with the windows' geometry) once per run. 1 when written.
int PREFS_SAVE();
// Gives the canvases their buffers, marks the menus, places and shows the windows. 1.
int PREFS_APPLY();
// Opens the file dialogs in the stored directories (once the dialogs exist).
void PREFS_PRIME_DIALOGS();
