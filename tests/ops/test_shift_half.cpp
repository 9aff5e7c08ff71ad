// Shifts by half the tile: the same as floor(side / 2) one-pixel shifts right (down), in the
// view mode's channels, on odd sides as well as even ones.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ops/geometry.h"
#include "ops_support.h"

using namespace ops_test;

namespace {

struct HalfShift {
    const char* name;
    void (*half)(Canvas*);
    void (*one_forward)(Canvas*);   // the one-pixel shift it repeats
    void (*one_backward)(Canvas*);  // the opposite one
    bool across;                    // shifts along the width
};

const HalfShift SHIFTS[] = {
    {"half width", COMMON_SHIFT_HALF_WIDTH, COMMON_SHIFT_RIGHT, COMMON_SHIFT_LEFT, true},
    {"half height", COMMON_SHIFT_HALF_HEIGHT, COMMON_SHIFT_DOWN, COMMON_SHIFT_UP, false},
};

const std::pair<int, int> SIZES[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}, {4, 7}, {7, 4}, {16, 16}, {33, 9}};

}  // namespace

TEST(ShiftHalf, EqualsRepeatedOnePixelShifts) {
    // Mode 5 selects no channel: nothing may move.
    uint32_t seed = 1;
    for (const auto& s : SHIFTS)
        for (auto [w, h] : SIZES)
            for (int mode : {(int)RGB, (int)ALPHA, (int)RGBA, 5}) {
                OwnedCanvas c(w, h, 1, mode, 0), want(w, h, 1, mode, 0);
                c.noise(seed);
                want.noise(seed++);
                const int half = (s.across ? w : h) / 2;
                for (int i = 0; i < half; i++) s.one_forward(want.get());
                s.half(c.get());
                ASSERT_EQ(c.pixels(), want.pixels()) << s.name << " " << w << "x" << h << " mode " << mode;
            }
}

TEST(ShiftHalf, WorkedLines) {
    // Column 0 (row 0) lands on the middle index floor(n / 2).
    const WorkedCase cases[] = {
        {COMMON_SHIFT_HALF_WIDTH, 4, 1, "abcd", "cdab"},
        {COMMON_SHIFT_HALF_WIDTH, 5, 1, "abcde", "deabc"},
        {COMMON_SHIFT_HALF_WIDTH, 2, 1, "ab", "ba"},
        {COMMON_SHIFT_HALF_WIDTH, 1, 3, "abc", "abc"},
        {COMMON_SHIFT_HALF_HEIGHT, 1, 5, "abcde", "deabc"},
        {COMMON_SHIFT_HALF_HEIGHT, 1, 6, "abcdef", "defabc"},
        {COMMON_SHIFT_HALF_HEIGHT, 3, 1, "abc", "abc"},
        {COMMON_SHIFT_HALF_HEIGHT, 2, 3, "abcdef", "efabcd"},
    };
    for (const WorkedCase& k : cases) expect_worked_case(k);
}

TEST(ShiftHalf, TwiceIsAWholeTurnOnEvenSidesAndOnePixelShortOnOddOnes) {
    for (const auto& s : SHIFTS)
        for (auto [w, h] : SIZES)
            for (int mode : MODES) {
                OwnedCanvas c(w, h, 1, mode, 0);
                c.noise((uint32_t)(w * 100 + h + mode));
                const auto before = c.pixels();
                s.half(c.get());
                s.half(c.get());
                if ((s.across ? w : h) % 2) s.one_forward(c.get());
                ASSERT_EQ(c.pixels(), before) << s.name << " " << w << "x" << h << " mode " << mode;
                // On an even side the opposite direction is the same move.
                if ((s.across ? w : h) % 2 == 0) {
                    OwnedCanvas back(w, h, 1, mode, 0);
                    memcpy(back->data, c->data, before.size());
                    for (int i = 0; i < (s.across ? w : h) / 2; i++) s.one_backward(back.get());
                    s.half(c.get());
                    ASSERT_EQ(c.pixels(), back.pixels()) << s.name << " backward " << w << "x" << h;
                }
            }
}
