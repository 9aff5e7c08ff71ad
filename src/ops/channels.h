// Whole-pixel access for the image operations: a pixel as one 32-bit word and the mask of
// the channels a view mode selects, so that an operation acts on the selected channels of a
// pixel in one step instead of looping over them (or being written once per view mode).
#pragma once
#include <cstdint>
#include <cstring>

#include "canvas/canvas.h"

// A word whose bytes are 0xFF at the channels COMMON_VIEW_CHANNELS selects, in memory order,
// so that (word & mask) keeps exactly the selected channels of a pixel read with
// COMMON_LOAD_WORD. Any view mode outside the three gives 0: nothing selected.
inline uint32_t COMMON_CHANNEL_MASK(int view_mode) {
    const ChannelSpan span = COMMON_VIEW_CHANNELS(view_mode);
    uint8_t bytes[4] = {0, 0, 0, 0};
    for (int c = span.first; c < span.end; c++) bytes[c] = 0xFF;
    uint32_t mask;
    memcpy(&mask, bytes, 4);
    return mask;
}

// The 4 bytes of a pixel (or colour) as one word, and back.
inline uint32_t COMMON_LOAD_WORD(const uint8_t* p) {
    uint32_t word;
    memcpy(&word, p, 4);
    return word;
}
inline void COMMON_STORE_WORD(uint8_t* p, uint32_t word) { memcpy(p, &word, 4); }

// The selected channels (mask) from `from`, the other channels from `into`.
inline uint32_t COMMON_MERGE_WORD(uint32_t into, uint32_t from, uint32_t mask) {
    return (into & ~mask) | (from & mask);
}
