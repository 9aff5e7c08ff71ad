// Start-up: every module's defaults, the configuration file, then the windows, in a fixed
// order, because each step reads what an earlier one left.
#include "app/startup.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cstdlib>

#include "app/change.h"
#include "app/quit.h"
#include "canvas/shared.h"
#include "document/document.h"
#include "editor/editor.h"
#include "memory/memory.h"
#include "palette/palette.h"
#include "tiled/tiled.h"
#include "tools/tools.h"
#include "app/settings.h"

int APP_STARTUP(int* argc, char*** argv) {
    srand(1);  // the stochastic operations repeat from run to run
    gtk_set_locale();
    gtk_init(argc, argv);
    // Making the font map starts Pango's own reading of the font configuration, on a thread
    // of Pango's. Started here, that reading goes on while the windows are built instead of
    // holding up the first text layout (the Editor's status label) by about 3 ms, where a
    // processor core is free for it (on two cores the X server keeps the second one busy).
    pango_cairo_font_map_get_default();
    SHARED_DEFAULTS();
    DOCUMENT_DEFAULTS();
    MEMORY_DEFAULTS();
    EDITOR_DEFAULTS();
    TOOL_DEFAULTS();
    TILED_DEFAULTS();
    PALETTE_DEFAULTS();
    SETTINGS_LOAD();
    DOCUMENT_INIT_HISTORY();
    MEMORY_CREATE();
    EDITOR_CREATE();
    TILED_CREATE();
    PALETTE_CREATE();
    SETTINGS_APPLY();
    // The windows' map requests go to the X server before the rest is built (the menus, the
    // quit dialog, the file selections, the picker's icon), which takes as long as everything
    // before, so the windows appear sooner. The rest, and the menu marks that mirror the
    // settings, come before the main loop paints anything or takes any input, so the user
    // sees no difference.
    gdk_flush();
    PALETTE_SHOW_ICONS();
    QUIT_DIALOG_CREATE();
    MEMORY_CREATE_REST();
    EDITOR_CREATE_REST();
    TILED_CREATE_REST();
    PALETTE_CREATE_REST();
    SETTINGS_MARK_MENUS();
    SETTINGS_PRIME_DIALOGS();
    // Whatever the menu activations did, start clean.
    CHANGE_NOTIFY(DOCUMENT_SET_MODIFIED(0));
    return 1;
}
