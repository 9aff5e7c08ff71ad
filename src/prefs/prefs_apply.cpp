// Loading, saving and applying the settings.
#include "prefs/prefs_apply.h"

#include <gtk/gtk.h>

#include <cstring>

#include "canvas/alloc.h"
#include "canvas/canvas.h"
#include "canvas/shared.h"
#include "memory/memory.h"

int PREFS_LOAD() { return 0; }

int PREFS_SAVE() { return 0; }

int PREFS_APPLY() {
    Canvas& s = memory.sheet;
    s.data = (uint8_t*)ALLOC_MALLOC(COMMON_DATA_BYTES(&s));
    if (s.data)
        for (size_t i = 0; i < (size_t)s.width * s.height; i++) memcpy(s.data + i * 4, shared.background, 4);
    MEMORY_RESIZE_VIEW(s.zoom);
    COMMON_RENDER_VIEW(&s);
    gtk_window_move(GTK_WINDOW(memory.window), 40, 40);
    gtk_window_resize(GTK_WINDOW(memory.window), 256, 256);
    gtk_widget_show_all(memory.window);
    return 1;
}
