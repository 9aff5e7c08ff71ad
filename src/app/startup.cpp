// Start-up: each module's defaults, then its window, in a fixed order.
#include "app/startup.h"

#include <gtk/gtk.h>

#include <cstdlib>

int APP_STARTUP(int* argc, char*** argv) {
    srand(1);
    gtk_set_locale();
    gtk_init(argc, argv);
    return 1;
}
