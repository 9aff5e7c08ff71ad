// The configuration file seen from the windows: reading it into the document's and the
// windows' bound settings, writing them at quit, and applying them to the built windows at
// start-up.
#pragma once

// Reads pavimo.conf into the settings. 1 when read to its end.
int SETTINGS_LOAD();
// Writes the settings (with the windows' places) once per run: 1 when written; 0 when the
// write failed or the file was already written in this run (later quit paths write nothing).
// A file that reading refused is first moved aside to pavimo.conf.bak; when it cannot be,
// nothing is written over it and 0 is given.
int SETTINGS_SAVE();
// Gives the canvases their buffers, places the windows and shows those stored as shown. 1.
int SETTINGS_APPLY();
// Marks the menu items that mirror the settings, running their handlers as a user's choice
// would; the windows' menus must be complete (their *_CREATE_REST).
void SETTINGS_MARK_MENUS();
// Opens the file dialogs in the stored directories (once the dialogs exist).
void SETTINGS_PRIME_DIALOGS();
