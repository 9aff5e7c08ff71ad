// The command line: `pavimo [FILE]`, `--help`, `--version`. Read before any display is
// opened, so that the two informational options work without one.
#pragma once

enum CommandAction { COMMAND_RUN = 0, COMMAND_HELP = 1, COMMAND_VERSION = 2, COMMAND_BAD = 3 };

struct CommandLine {
    int action;        // CommandAction
    const char* file;  // the file to open after start-up (an argv entry), or null
    const char* bad;   // for COMMAND_BAD: the argument refused
};

// Reads argv[1 ..]: --help or -h, --version, at most one FILE; "--" ends the options, so a
// file named like an option can be given after it. Any other argument starting with '-'
// (save "-" alone) is refused, as is a second FILE. GTK's own options must have been taken
// out first (gtk_parse_args).
CommandLine APP_READ_COMMAND_LINE(int argc, char** argv);
// The usage text, ending in a newline.
const char* APP_USAGE();
// The version line, ending in a newline.
const char* APP_VERSION();
// Opens FILE into the sheet as File/Open does; when it cannot be read, the reader's line is
// on stderr already and the message dialog of a failed open follows, and the sheet stays as
// it was. 1 when opened.
int APP_OPEN_FILE(const char* path);
