// The configuration file seen from the windows: loading it into the modules' settings,
// saving them at quit, and applying them to the built windows at start-up.
#pragma once

// Reads pavimo.conf into the modules' settings. 1 when read to its end.
int PREFS_LOAD();
// Writes the settings (with the windows' geometry) once per run. 1 when written.
int PREFS_SAVE();
// Gives the canvases their buffers, marks the menus, places and shows the windows. 1.
int PREFS_APPLY();
