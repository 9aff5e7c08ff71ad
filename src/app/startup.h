// The start-up sequence, kept apart from main() so that window tests can run it without
// entering the main loop.
#pragma once

// Seeds the generator, initialises GTK, sets every module's defaults, builds the windows
// and brings the sheet on screen. Returns 1.
int APP_STARTUP(int* argc, char*** argv);
