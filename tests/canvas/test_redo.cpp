// Redo beside the undo stack: what UNDO_POP takes back, UNDO_REDO reapplies; a new snapshot
// forgets it; both lists share the depth and are freed together.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/undo.h"
#include "support/test_canvas.h"

namespace {

// A state of the canvas: every byte of its pixels, its size and its origin.
struct State {
    uint8_t byte;
    int w, h, x, y;
};

// Gives the canvas state s, with a view buffer of its size at the canvas's zoom.
void set_state(OwnedCanvas& c, const State& s) {
    free(c->data);
    free(c->view);
    c->width = s.w;
    c->height = s.h;
    c->x = s.x;
    c->y = s.y;
    c->data = (uint8_t*)malloc((size_t)s.w * s.h * 4);
    memset(c->data, s.byte, (size_t)s.w * s.h * 4);
    c->view = (uint8_t*)malloc((size_t)s.w * c->zoom * s.h * c->zoom * 3);
}

// Whether the canvas holds state s in full.
::testing::AssertionResult holds(OwnedCanvas& c, const State& s) {
    if (c->width != s.w || c->height != s.h || c->x != s.x || c->y != s.y)
        return ::testing::AssertionFailure() << "size " << c->width << "x" << c->height << " origin " << c->x << ","
                                             << c->y << " instead of state " << (int)s.byte;
    for (size_t i = 0; i < (size_t)s.w * s.h * 4; i++)
        if (c->data[i] != s.byte)
            return ::testing::AssertionFailure() << "byte " << i << " is " << (int)c->data[i] << " instead of "
                                                 << (int)s.byte;
    return ::testing::AssertionSuccess();
}

const State A{'A', 4, 4, 0, 0}, B{'B', 8, 6, 16, 8}, C{'C', 2, 3, 5, 7};

// A stack holding snapshots of A and B, the canvas in state C.
struct History {
    OwnedCanvas c{4, 4, 2};
    UndoStack stack;
    explicit History(int depth = 10) {
        UNDO_INIT(depth, &stack);
        for (const State& s : {A, B}) {
            set_state(c, s);
            UNDO_PUSH(c.get(), &stack);
        }
        set_state(c, C);
    }
    ~History() { UNDO_CLEAR(&stack); }
};

// A step's mark goes with it to the redo list and back; a dropped snapshot leaves the rest.
TEST(Redo, AStepsMarkTravelsWithItAndDropForgetsOnlyTheNewest) {
    History h;
    UNDO_MARK(&h.stack, 7);  // the step from B to C
    ASSERT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);
    ASSERT_NE(h.stack.redo, nullptr);
    EXPECT_EQ(h.stack.redo->mark, 7);
    EXPECT_EQ(h.stack.head->mark, 0);  // the step from A to B
    ASSERT_EQ(UNDO_REDO(h.c.get(), &h.stack), 1);
    EXPECT_EQ(h.stack.head->mark, 7);
    EXPECT_TRUE(holds(h.c, C));
    ASSERT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);  // B, C to redo
    UNDO_DROP(&h.stack);  // A's snapshot gone, C still to redo
    EXPECT_EQ(h.stack.count, 0);
    EXPECT_EQ(h.stack.head, nullptr);
    EXPECT_EQ(h.stack.redo_count, 1);
    EXPECT_TRUE(holds(h.c, B));
    ASSERT_EQ(UNDO_REDO(h.c.get(), &h.stack), 1);
    EXPECT_TRUE(holds(h.c, C));
}

}  // namespace

TEST(Redo, UndoAndRedoWalkTheHistoryBothWays) {
    // Each step: the operation, what it returns, the state after, the two list lengths.
    struct Step { char op; int result; State after; int count, redo_count; };
    const Step steps[] = {
        {'u', 1, B, 1, 1}, {'u', 1, A, 0, 2}, {'u', 0, A, 0, 2},  // undo to the oldest and past it
        {'r', 1, B, 1, 1}, {'u', 1, A, 0, 2}, {'r', 1, B, 1, 1},  // back and forth
        {'r', 1, C, 2, 0}, {'r', 0, C, 2, 0},                     // redo to the newest and past it
        {'u', 1, B, 1, 1},
    };
    History h;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        const Step& s = steps[i];
        h.c->zoom = 1 + (int)i % 3;  // the view must follow the zoom in force
        const int result = s.op == 'u' ? UNDO_POP(h.c.get(), &h.stack) : UNDO_REDO(h.c.get(), &h.stack);
        EXPECT_EQ(result, s.result) << "step " << i;
        EXPECT_TRUE(holds(h.c, s.after)) << "step " << i;
        EXPECT_EQ(h.stack.count, s.count) << "step " << i;
        EXPECT_EQ(h.stack.redo_count, s.redo_count) << "step " << i;
        if (result) COMMON_RENDER_VIEW(h.c.get());  // writes the whole view: ASan checks its size
    }
}

TEST(Redo, ANewSnapshotForgetsWhatCanBeRedone) {
    // Also when the snapshot itself fails for lack of memory: the change goes ahead anyway.
    for (bool fails : {false, true}) {
        History h;
        ASSERT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);
        ASSERT_EQ(h.stack.redo_count, 1);
        testing::internal::CaptureStderr();
        {
            FailAllocations fail(fails ? 0 : SIZE_MAX);
            UNDO_PUSH(h.c.get(), &h.stack);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, fails ? "UNDO_PUSH: Out of memory error.\n" : "");
        EXPECT_EQ(h.stack.redo_count, 0);
        EXPECT_EQ(h.stack.redo, nullptr);
        EXPECT_EQ(UNDO_REDO(h.c.get(), &h.stack), 0);
        EXPECT_TRUE(holds(h.c, B));
    }
}

TEST(Redo, ClearRedoForgetsOnlyTheRedoList) {
    History h;
    ASSERT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);
    UNDO_CLEAR_REDO(&h.stack);
    EXPECT_EQ(h.stack.redo_count, 0);
    EXPECT_EQ(UNDO_REDO(h.c.get(), &h.stack), 0);
    EXPECT_EQ(h.stack.count, 1);
    EXPECT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);
    EXPECT_TRUE(holds(h.c, A));
}

TEST(Redo, BoundedByTheDepthAndFreedWithTheStack) {
    OwnedCanvas c(4, 4, 1);
    UndoStack stack;
    UNDO_INIT(3, &stack);
    for (uint8_t v = 1; v <= 6; v++) {
        set_state(c, State{v, 4, 4, v, 0});
        UNDO_PUSH(c.get(), &stack);
    }
    set_state(c, State{7, 4, 4, 7, 0});
    for (int i = 0; i < 5; i++) UNDO_POP(c.get(), &stack);  // only three can be undone
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.redo_count, 3);
    EXPECT_TRUE(holds(c, State{4, 4, 4, 4, 0}));
    for (int i = 0; i < 5; i++) UNDO_REDO(c.get(), &stack);
    EXPECT_TRUE(holds(c, State{7, 4, 4, 7, 0}));
    EXPECT_EQ(stack.count, 3);
    EXPECT_EQ(stack.redo_count, 0);
    UNDO_POP(c.get(), &stack);
    UNDO_POP(c.get(), &stack);
    UNDO_CLEAR(&stack);
    EXPECT_EQ(stack.head, nullptr);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.redo, nullptr);
    EXPECT_EQ(stack.redo_count, 0);
}

TEST(Redo, OutOfMemoryForTheViewChangesNothing) {
    // The new view is the one allocation Undo and Redo make; without it both refuse with one
    // line, the canvas keeping its own buffers and both lists their entries.
    struct Case { bool redo; const char* err; };
    const Case cases[] = {{false, "UNDO_POP: Out of memory error.\n"}, {true, "UNDO_REDO: Out of memory error.\n"}};
    for (const auto& k : cases) {
        History h;
        ASSERT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);  // A B | C  ->  A | B, C to redo
        uint8_t* data = h.c->data;
        uint8_t* view = h.c->view;
        std::string err;
        testing::internal::CaptureStderr();
        {
            FailAllocations fail;
            EXPECT_EQ(k.redo ? UNDO_REDO(h.c.get(), &h.stack) : UNDO_POP(h.c.get(), &h.stack), 0);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.err);
        EXPECT_EQ(h.c->data, data);
        EXPECT_EQ(h.c->view, view);
        EXPECT_TRUE(holds(h.c, B));
        EXPECT_EQ(h.stack.count, 1);
        EXPECT_EQ(h.stack.redo_count, 1);
        // Nothing was lost: both directions still work.
        ASSERT_EQ(UNDO_REDO(h.c.get(), &h.stack), 1);
        EXPECT_TRUE(holds(h.c, C));
        ASSERT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);
        ASSERT_EQ(UNDO_POP(h.c.get(), &h.stack), 1);
        EXPECT_TRUE(holds(h.c, A));
    }
}

TEST(Redo, KeepingTheUndoneStateNeedsNoMemory) {
    // Every allocation smaller than the view fails: an entry record or a pixel copy would.
    // Undo and Redo still keep the state they replace.
    static size_t view_bytes;
    struct SmallFail {
        static bool hook(size_t size) { return size < view_bytes; }
    };
    History h;
    view_bytes = (size_t)2 * 2 * 3 * 2 * 2;  // the smallest view of the history: A and B are larger
    ALLOC_SET_HOOK(&SmallFail::hook);
    testing::internal::CaptureStderr();
    const int undone = UNDO_POP(h.c.get(), &h.stack);
    const int redone = UNDO_REDO(h.c.get(), &h.stack);
    const int undone_again = UNDO_POP(h.c.get(), &h.stack);
    ALLOC_SET_HOOK(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(undone + redone + undone_again, 3);
    EXPECT_TRUE(holds(h.c, B));
    EXPECT_EQ(h.stack.redo_count, 1);
    ASSERT_EQ(UNDO_REDO(h.c.get(), &h.stack), 1);
    EXPECT_TRUE(holds(h.c, C));
}

TEST(Redo, ACanvasWithoutPixelsLeavesNothingToRedo) {
    OwnedCanvas c(4, 4, 1);
    UndoStack stack;
    UNDO_INIT(10, &stack);
    UNDO_PUSH(c.get(), &stack);
    free(c->data);
    c->data = nullptr;
    ASSERT_EQ(UNDO_POP(c.get(), &stack), 1);
    EXPECT_NE(c->data, nullptr);
    EXPECT_EQ(stack.redo_count, 0);
    EXPECT_EQ(UNDO_REDO(c.get(), &stack), 0);
    EXPECT_EQ(UNDO_POP(nullptr, &stack), 0);
    EXPECT_EQ(UNDO_REDO(c.get(), nullptr), 0);
    UNDO_CLEAR(&stack);
}
