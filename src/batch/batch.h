// The command line for asset pipelines: `pavimo --batch COMMAND ...` runs one command on
// image files and ends, without a display. Each command is the core's own operation on the
// image read through the document: Make Seamless, the seam meter, the tile set export, and
// writing the image as PNG. No GTK: main() calls it before GTK sees the arguments.
#pragma once
#include <cstdint>

enum BatchCommand {
    BATCH_USAGE_ERROR = 0,  // the arguments are refused (BatchArgs::error says why)
    BATCH_HELP = 1,         // --help: the command list
    BATCH_SEAMLESS = 2,     // seamless IN OUT [--tile WxH+X+Y]
    BATCH_SEAMS = 3,        // seams IN [--tile WxH+X+Y]
    BATCH_EXPORT = 4,       // export-tileset IN OUT.png --tile WxH [layout, cells, metadata files]
    BATCH_CONVERT = 5,      // convert IN OUT.png
};

// A region of the image: w x h pixels from (x, y).
struct BatchRegion {
    int32_t given;  // 0: the whole image
    int32_t w, h, x, y;
};

// What the arguments ask for. Texts point into argv.
struct BatchArgs {
    int32_t command;  // BatchCommand
    const char* in;
    const char* out;  // the image written (seamless, export-tileset, convert), else null
    BatchRegion tile; // seamless and seams: the tile inside the image; export-tileset: the
                      // cell size (x, y unused)
    int32_t margin, spacing, extrude;     // export-tileset, 0 unless given
    int32_t only_differing;  // export-tileset: 1 to keep only the cells with a pixel unlike
    uint8_t background[4];   // this colour (RGBA)
    const char* tsx;  // export-tileset: metadata files to write in the image's folder, or null
    const char* json;
    const char* tres;
    char error[200];  // BATCH_USAGE_ERROR: the reason, one sentence without a newline
};

// Reads the words after --batch: COMMAND, its files and options in any order ("--" ends the
// options; an option's value follows it or is joined by '='); --help or -h anywhere asks for
// the command list. A command, file or option that is unknown, missing, repeated or out of
// range (export-tileset's are the tile set builder's, TILESET_MAX_*), two outputs naming one
// file, export-tileset writing over its input or a metadata file
// outside OUT.png's folder give BATCH_USAGE_ERROR with the reason.
BatchArgs BATCH_PARSE(int argc, char** argv);

// Runs a parsed command (BATCH_SEAMLESS .. BATCH_CONVERT). 0 on success (seams prints its
// line on stdout); 1 on failure with exactly one line "OPERATION: text" on stderr, written
// files being replaced whole or not at all (the safe writer), so nothing is half-written.
int BATCH_RUN(const BatchArgs& args);

// The whole of `pavimo --batch ...`: parse, then help (stdout, 0), a usage error (the reason
// and the usage line on stderr, 2) or the command's own status.
int BATCH_MAIN(int argc, char** argv);
