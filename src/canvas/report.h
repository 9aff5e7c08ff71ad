// Failure reporting: every failure is one line "OPERATION: text" on stderr.
#pragma once

// Prints the formatted line (the caller's format carries the operation name and the
// newline) to stderr and returns 0, so that a refusal reads `return COMMON_FAIL(...)`.
// The line is also kept, without its newline, for COMMON_LAST_FAIL.
int COMMON_FAIL(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Makes COMMON_FAIL on the calling thread print and keep nothing (silent 1) or behave as
// usual (0): for work done ahead on a thread of its own, whose failures are reported, if at
// all, when the main thread does that work itself.
void COMMON_SILENCE_FAILS(int silent);

// The last line COMMON_FAIL printed since COMMON_FORGET_FAIL, without its newline; "" when
// none. Valid until the next call of any of these.
const char* COMMON_LAST_FAIL();
void COMMON_FORGET_FAIL();

// Gives the failure just reported a sentence for the screen, printing nothing: for a failure
// whose lines on stderr name causes a user cannot act on (every reader's refusal of a file
// that none of them can read). The next COMMON_FAIL or COMMON_FORGET_FAIL drops it.
void COMMON_EXPLAIN_FAIL(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What a window shows for the last failure: its sentence from COMMON_EXPLAIN_FAIL when it
// has one, else COMMON_LAST_FAIL.
const char* COMMON_SHOWN_FAIL();
