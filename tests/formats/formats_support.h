// Helpers shared by the image-file tests: a scratch directory, whole-file reads and writes,
// and little-endian byte builders for hand-made files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

typedef std::vector<uint8_t> Bytes;

inline bool write_bytes(const std::string& path, const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0 && n == bytes.size();
}

inline Bytes read_bytes(const std::string& path) {
    Bytes out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    fclose(f);
    return out;
}

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline void put8(Bytes& b, unsigned v) { b.push_back((uint8_t)v); }
inline void put16(Bytes& b, unsigned v) { put8(b, v & 0xFF); put8(b, (v >> 8) & 0xFF); }
inline void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }

// Counts the entries of a directory other than . and ..
int count_entries(const std::string& directory);

// Lines (ending in '\n') in a captured stderr text.
inline int count_lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}
