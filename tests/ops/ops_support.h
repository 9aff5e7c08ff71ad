// Helpers shared by the image-operation tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "support/test_canvas.h"

namespace ops_test {

// The three view modes, for tables that run a case in each.
inline const int MODES[] = {RGB, ALPHA, RGBA};

// Gives every pixel one of `colours` RGBA values picked pseudo-randomly, so that regions of
// equal pixels (for fills and erosion) appear; the values differ in every channel.
inline void few_colours(OwnedCanvas& c, uint32_t seed, int colours) {
    for (int i = 0; i < c->width * c->height; i++) {
        const int k = (int)(next_random(seed) % (uint32_t)colours);
        uint8_t* p = c->data + (size_t)i * 4;
        p[0] = (uint8_t)(40 * k + 1);
        p[1] = (uint8_t)(40 * k + 2);
        p[2] = (uint8_t)(40 * k + 3);
        p[3] = (uint8_t)(40 * k + 4);
    }
}

// Channel c of pixel (x, y) of a saved pixel vector of a canvas w pixels wide.
inline uint8_t at(const std::vector<uint8_t>& pixels, int w, int x, int y, int c) {
    return pixels[((size_t)y * w + x) * 4 + c];
}

// Runs f with stderr captured and returns what it printed.
template <typename F>
std::string stderr_of(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// Whether channel c is among those the view mode selects.
inline bool selected(int mode, int c) {
    const ChannelSpan s = COMMON_VIEW_CHANNELS(mode);
    return c >= s.first && c < s.end;
}

}  // namespace ops_test
