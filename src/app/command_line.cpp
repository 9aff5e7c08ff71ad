// The command line and the file it names.
#include "app/command_line.h"

#include <cstring>

#include "app/dialogs.h"
#include "canvas/report.h"
#include "document/document.h"
#include "memory/memory.h"
#include "memory/memory_commands.h"

CommandLine APP_READ_COMMAND_LINE(int argc, char** argv) {
    CommandLine line = {COMMAND_RUN, nullptr, nullptr};
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            // With options off, a later "--" falls through to the last branch and is taken as a
            // file name.
            options = false;
        } else if (options && (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)) {
            return CommandLine{COMMAND_HELP, nullptr, nullptr};
        } else if (options && strcmp(arg, "--version") == 0) {
            return CommandLine{COMMAND_VERSION, nullptr, nullptr};
        } else if ((options && arg[0] == '-' && arg[1] != '\0') || line.file) {
            return CommandLine{COMMAND_BAD, nullptr, arg};
        } else {
            line.file = arg;
        }
    }
    return line;
}

const char* APP_USAGE() {
    return "Usage: pavimo [OPTION] [FILE]\n"
           "Edit small repeating images (tiles). FILE (PNG, JPEG, BMP, TGA or PCX) is opened as the sheet.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "      --batch COMMAND ...\n"
           "                 run seamless, seams, export-tileset or convert on image files without\n"
           "                 a display and exit (pavimo --batch --help lists them); must come first\n";
}

const char* APP_VERSION() { return "Pavimo v2.1\n"; }

int APP_OPEN_FILE(const char* path) {
    // While a file named at start-up is still being decoded, the windows get their first
    // paint (no input is taken meanwhile), so that once it is read only the sheet is drawn.
    while (DOCUMENT_READING_AHEAD()) {
        gdk_window_process_all_updates();
        g_usleep(500);
    }
    COMMON_FORGET_FAIL();
    if (MEMORY_LOAD(path)) return 1;
    DIALOG_SHOW_FAILURE(MEMORY_TOPLEVEL());
    return 0;
}
