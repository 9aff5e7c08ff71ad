// Failure reporting: every failure is one line "OPERATION: text" on stderr.
#pragma once

// Prints the formatted line (the caller's format carries the operation name and the
// newline) to stderr and returns 0, so that a refusal reads `return COMMON_FAIL(...)`.
// The line is also kept, without its newline, for COMMON_LAST_FAIL.
int COMMON_FAIL(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last line COMMON_FAIL printed since COMMON_FORGET_FAIL, without its newline; "" when
// none. A window that shows a failure on screen shows this same text. Valid until the next
// call of either.
const char* COMMON_LAST_FAIL();
void COMMON_FORGET_FAIL();
