// The configuration file seen from the windows: loading it into the modules' settings,
// saving them at quit, and applying them to the built windows at start-up.
#pragma once
#include <cstdint>

// The two windows that can be hidden, whose place is kept while they are.
enum PlacedWindow { PLACE_TILED, PLACE_PALETTE };

// Reads pavimo.conf into the modules' settings. 1 when read to its end.
int PREFS_LOAD();
// Writes the settings (with the windows' geometry) once per run: 1 when written; 0 when the
// write failed or the file was already written in this run (later quit paths write nothing).
int PREFS_SAVE();
// Keeps (x, y) as the window's place, for its next showing and for the file: the window is
// being hidden, and a hidden window's position can no longer be asked.
void PREFS_KEEP_ORIGIN(PlacedWindow which, int x, int y);
// Gives the canvases their buffers, places the windows and shows those stored as shown. 1.
int PREFS_APPLY();
// Marks the menu items that mirror the settings, running their handlers as a user's choice
// would; the windows' menus must be complete (their *_CREATE_REST).
void PREFS_MARK_MENUS();
// Opens the file dialogs in the stored directories (once the dialogs exist).
void PREFS_PRIME_DIALOGS();
