// Failure lines on the standard error stream.
#include "canvas/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Long enough for a failure line naming a path of 255 characters.
static char last_line[1024];
// The sentence shown in its place, "" when the line itself is shown.
static char explained[1024];
static thread_local bool silenced = false;

void COMMON_SILENCE_FAILS(int silent) { silenced = silent != 0; }

int COMMON_FAIL(const char* format, ...) {
    if (silenced) return 0;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    vfprintf(stderr, format, args);
    va_end(args);
    vsnprintf(last_line, sizeof last_line, format, copy);
    va_end(copy);
    last_line[strcspn(last_line, "\n")] = '\0';
    explained[0] = '\0';
    return 0;
}

const char* COMMON_LAST_FAIL() { return last_line; }

void COMMON_FORGET_FAIL() {
    last_line[0] = '\0';
    explained[0] = '\0';
}

void COMMON_EXPLAIN_FAIL(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(explained, sizeof explained, format, args);
    va_end(args);
}

const char* COMMON_SHOWN_FAIL() { return explained[0] ? explained : last_line; }
