// Failure lines on the standard error stream.
#include "canvas/report.h"

#include <cstdarg>
#include <cstdio>

int COMMON_FAIL(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    return 0;
}
