// Entry point: the start-up sequence, then the GTK main loop.
#include "app/startup.h"

#include <gtk/gtk.h>

int main(int argc, char** argv) {
    APP_STARTUP(&argc, &argv);
    gtk_main();
    return 0;
}
