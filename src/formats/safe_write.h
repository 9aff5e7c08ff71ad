// Saving without destroying: a file is written in full to a temporary beside it and only then
// renamed over the target, so a failed save leaves the old file byte for byte as it was.
// Used by the PNG writer and the configuration file writer.
#pragma once
#include <cstdio>

// Writes a file through a temporary in the same directory, renamed over the target only
// after everything was written, flushed to the disk (fsync) and closed; keeps an existing
// target's permission bits. The temporary has no name while it is written where the file system allows it
// (O_TMPFILE), so a process killed midway leaves nothing; elsewhere it is a hidden
// ".NAME.XXXXXX" beside the target. On failure removes the temporary, leaves the target as it was, prints one line
// beginning with `operation` and returns 0.
// When the directory refuses new files but the target exists and may be written, the target
// is overwritten in place instead (same file, bits kept); a write failing midway there leaves
// it cut short, the one case in which a failed save loses the old contents.
// The write callback returns 1 on success, 0 on failure (it prints no line of its own for an
// I/O failure: SAFE_WRITE reports it). When the temporary cannot be created the line is
// "OPERATION: Could not open file \"PATH\" for writing."; other failures print
// "OPERATION: Could not write file \"PATH\".".
int SAFE_WRITE(const char* path, const char* operation, int (*write)(FILE* file, void* context), void* context);

// The same with the open-failure line given as a format taking the operation and the path
// (both %s, in that order), for callers whose open-failure wording differs.
int SAFE_WRITE_FORMAT(const char* path, const char* operation, const char* open_failure_format,
                      int (*write)(FILE* file, void* context), void* context);

// Replaces fsync, for tests that make it fail or watch when it runs; null puts fsync back.
void SAFE_WRITE_SET_SYNC(int (*sync)(int fd));
