// Repeatable pseudo-random numbers for tests and benchmarks: the same seed gives the same
// pixels on every machine, so a failure can be replayed and a benchmark measures the same work.
#pragma once
#include <cstddef>
#include <cstdint>

// Advances `state` (a linear congruential sequence) and returns its next number, 0 to 65535.
inline uint32_t next_random(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 16;
}

// Fills `count` bytes with noise that depends on `seed` alone.
inline void fill_noise(uint8_t* bytes, size_t count, uint32_t seed) {
    for (size_t i = 0; i < count; i++) bytes[i] = (uint8_t)next_random(seed);
}
