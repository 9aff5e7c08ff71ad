// The settings between the document, the windows and pavimo.conf: each module binds its
// values to their fields of the file's record (prefs/prefs_bind.h) once, and this file only
// walks those tables, so that one key table (prefs_file) knows the file's format.
#include "app/settings.h"

#include <gtk/gtk.h>

#include "app/change.h"
#include "document/document.h"
#include "editor/editor.h"
#include "memory/memory.h"
#include "palette/palette.h"
#include "prefs/prefs_bind.h"
#include "prefs/prefs_file.h"
#include "tiled/tiled.h"
#include "tools/tools.h"

static int settings_saved = 0;  // 1 once the file was written in this run
// 1 while pavimo.conf is a file that reading refused (its Version, not text, unreadable): it is
// left alone during the run and moved aside before the settings are written over it.
static int file_refused = 0;

// Every module's bound settings, in turn.
template <typename Visit>
static void each_table(Visit visit) {
    const PrefsBinding* (*const tables[])(size_t*) = {DOCUMENT_SETTINGS, MEMORY_SETTINGS, EDITOR_SETTINGS,
                                                      TOOL_SETTINGS,     TILED_SETTINGS, PALETTE_SETTINGS};
    for (auto table : tables) {
        size_t count = 0;
        const PrefsBinding* bindings = table(&count);
        visit(bindings, count);
    }
}

static void collect(Preferences* p) {
    each_table([p](const PrefsBinding* b, size_t n) { PREFS_COLLECT(b, n, p); });
}

int SETTINGS_LOAD() {
    char name[256];
    PREFS_FILENAME(name);
    Preferences p;
    collect(&p);  // the modules' defaults stand for every key the file lacks
    const int result = PREFS_READ_FILE(name, &p, &file_refused);
    each_table([&p](const PrefsBinding* b, size_t n) { PREFS_DISTRIBUTE(b, n, &p); });
    return result;
}

int SETTINGS_SAVE() {
    if (settings_saved == 1) return 0;
    MEMORY_CAPTURE_PLACE();
    EDITOR_CAPTURE_PLACE();
    TILED_CAPTURE_PLACE();
    PALETTE_CAPTURE_PLACE();
    char name[256];
    PREFS_FILENAME(name);
    Preferences p;
    collect(&p);
    // What is written must read back as it is: a captured place that no window could be
    // moved to again is written as its default, as reading would make it.
    PREFS_SANITISE(&p);
    if (file_refused) {
        if (!PREFS_MOVE_ASIDE(name)) return 0;
        file_refused = 0;
    }
    if (!PREFS_WRITE_FILE(name, &p)) return 0;
    settings_saved = 1;
    return 1;
}

int SETTINGS_APPLY() {
    DOCUMENT_ALLOCATE();
    TILED_ALLOCATE();
    TILED_PLACE();
    PALETTE_PLACE();
    MEMORY_PLACE_AND_SHOW();
    EDITOR_PLACE_AND_SHOW();
    // A window stored as shown is shown as its /Windows item shows it.
    if (PALETTE_SHOWN()) PALETTE_SET_SHOWN(1);
    if (TILED_SHOWN()) TILED_SET_SHOWN(1);
    PALETTE_SYNC();
    return 1;
}

void SETTINGS_MARK_MENUS() {
    TILED_MARK_MENUS();
    MEMORY_MARK_MENUS();
    EDITOR_MARK_MENUS();
    MEMORY_MARK_WINDOWS(TILED_SHOWN(), PALETTE_SHOWN());
}

void SETTINGS_PRIME_DIALOGS() {
    MEMORY_PRIME_DIALOGS();
    EDITOR_PRIME_DIALOGS();
}
