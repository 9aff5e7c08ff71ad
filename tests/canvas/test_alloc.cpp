// View buffers: their alignment, refusal like every other allocation, and replacement.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "canvas/alloc.h"
#include "support/test_canvas.h"

namespace {

// Checks the view allocator from three sides: where blocks start, when they are refused, and what
// a resize does to the old block. The failure hook and the size limit outlast a single call, so
// each test confines the hook to a scope or sets the limit back.
struct AlignCase { size_t bytes, alignment; };

TEST(AllocView, AlignedToCacheLinesAndLargeOnesToHugePages) {
    // The pair around 2 MiB pins the switch: one byte less needs only 64. 5 MiB is no multiple of
    // 2 MiB but must still start on one.
    const AlignCase cases[] = {{1, 64}, {100, 64}, {(2 << 20) - 1, 64}, {2 << 20, 2 << 20}, {5 << 20, 2 << 20}};
    for (const auto& k : cases) {
        uint8_t* view = (uint8_t*)ALLOC_VIEW(k.bytes);
        ASSERT_NE(view, nullptr) << k.bytes;
        EXPECT_EQ((uintptr_t)view % k.alignment, 0u) << k.bytes;
        memset(view, 1, k.bytes);  // all of it is ours
        free(view);                // released like every other buffer
    }
}

TEST(AllocView, RefusedByTheHookAndTheLimitLikeOtherAllocations) {
    {
        FailAllocations fail(1000);
        EXPECT_EQ(ALLOC_VIEW(1000), nullptr);
        void* small = ALLOC_VIEW(999);
        EXPECT_NE(small, nullptr);
        free(small);
    }
    ALLOC_SET_LIMIT(4096);
    EXPECT_EQ(ALLOC_VIEW(4097), nullptr);
    // Later tests ask for megabytes, which a limit left at 4096 would refuse.
    ALLOC_SET_LIMIT(0);
}

TEST(AllocView, ResizeReplacesTheBlockOrLeavesItWhole) {
    uint8_t* view = (uint8_t*)ALLOC_VIEW(300);
    ASSERT_NE(view, nullptr);
    memset(view, 7, 300);
    {
        FailAllocations fail(301);
        EXPECT_EQ(ALLOC_VIEW_RESIZE(view, 600), nullptr);
    }
    for (int i = 0; i < 300; i++) ASSERT_EQ(view[i], 7);  // still ours and untouched
    // A successful resize takes the old block over, so only bigger is freed below.
    uint8_t* bigger = (uint8_t*)ALLOC_VIEW_RESIZE(view, 3 << 20);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ((uintptr_t)bigger % (2 << 20), 0u);
    memset(bigger, 1, 3 << 20);
    free(bigger);
}

}  // namespace
