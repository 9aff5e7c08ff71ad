// Entry point: the batch commands; otherwise the command line, the start-up sequence, the
// file named on the command line, then the GTK main loop.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/startup.h"
#include "batch/batch.h"
#include "document/document.h"

int main(int argc, char** argv) {
    // `pavimo --batch ...` runs a command without a display: GTK never sees the arguments,
    // so no X connection is ever opened.
    if (argc >= 2 && strcmp(argv[1], "--batch") == 0) return BATCH_MAIN(argc - 2, argv + 2);
    // GTK's own options (--display and the like) go first, without opening a display, so
    // that what is left is ours and --help answers on a machine without one.
    gtk_parse_args(&argc, &argv);
    const CommandLine line = APP_READ_COMMAND_LINE(argc, argv);
    switch (line.action) {
        case COMMAND_HELP: fputs(APP_USAGE(), stdout); return 0;
        case COMMAND_VERSION: fputs(APP_VERSION(), stdout); return 0;
        case COMMAND_BAD:
            fprintf(stderr, "pavimo: unrecognised argument '%s'\n%s", line.bad, APP_USAGE());
            return 2;
        default: break;
    }
    // The file is decoded while the windows are built.
    if (line.file) DOCUMENT_READ_SHEET_AHEAD(line.file);
    APP_STARTUP(&argc, &argv);
    if (line.file) APP_OPEN_FILE(line.file);
    gtk_main();
    return 0;
}
