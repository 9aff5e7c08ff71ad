// Failure reporting: every failure is one line "OPERATION: text" on stderr.
#pragma once

// Prints the formatted line (the caller's format carries the operation name and the
// newline) to stderr and returns 0, so that a refusal reads `return COMMON_FAIL(...)`.
int COMMON_FAIL(const char* format, ...) __attribute__((format(printf, 1, 2)));
