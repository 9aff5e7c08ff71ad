// Settings bound to live values: collecting copies each bound value into its field of the
// configuration record, distributing copies the fields back; unbound fields are left alone.
#include <gtest/gtest.h>

#include <cstring>

#include "prefs/prefs_bind.h"
#include "prefs/prefs_file.h"
#include "prefs_support.h"

namespace {

using namespace prefs_test;

// Live values of every kind a binding holds: an int, a path, a colour, a pair kept in one
// array and a pair kept in two separate values.
struct Live {
    int32_t zoom;
    char folder[256];
    uint8_t colour[4];
    int32_t origin[2];
    int32_t width, height;
};

Preferences blank() {
    Preferences p;
    memset(&p, 0, sizeof p);
    PREFS_DEFAULTS(&p);
    return p;
}

struct Bound {
    Live live{};
    PrefsBinding bindings[5];
    Bound()
        : bindings{PREFS_BIND(editor_zoom, live.zoom), PREFS_BIND(editor_file_path, live.folder),
                   PREFS_BIND(palette_fg_color, live.colour), PREFS_BIND(palette_window_origin, live.origin),
                   PREFS_BIND_PAIR(tiled_view_size, live.width, live.height)} {}
};

TEST(PrefsBind, CollectCopiesEachBoundValueIntoItsFieldOnly) {
    Bound b;
    b.live.zoom = 7;
    snprintf(b.live.folder, sizeof b.live.folder, "/some/folder/");
    const uint8_t colour[4] = {10, 20, 30, 40};
    memcpy(b.live.colour, colour, 4);
    b.live.origin[0] = 123;
    b.live.origin[1] = -5;
    b.live.width = 640;
    b.live.height = 480;

    Preferences collected = blank();
    collected.memory_zoom = 3;  // not bound: must stay
    PREFS_COLLECT(b.bindings, 5, &collected);

    Preferences expected = blank();
    expected.memory_zoom = 3;
    expected.editor_zoom = 7;
    snprintf(expected.editor_file_path, sizeof expected.editor_file_path, "/some/folder/");
    memcpy(expected.palette_fg_color, colour, 4);
    expected.palette_window_origin[0] = 123;
    expected.palette_window_origin[1] = -5;
    expected.tiled_view_size[0] = 640;
    expected.tiled_view_size[1] = 480;
    EXPECT_EQ(describe(collected), describe(expected));
    EXPECT_EQ(memcmp(&collected, &expected, sizeof expected), 0);
}

TEST(PrefsBind, DistributeSetsEachBoundValueAndCollectGivesTheSameRecordBack) {
    Preferences prefs = blank();
    prefs.editor_zoom = 12;
    snprintf(prefs.editor_file_path, sizeof prefs.editor_file_path, "/elsewhere/");
    const uint8_t colour[4] = {1, 2, 3, 250};
    memcpy(prefs.palette_fg_color, colour, 4);
    prefs.palette_window_origin[0] = 9;
    prefs.palette_window_origin[1] = 8;
    prefs.tiled_view_size[0] = 300;
    prefs.tiled_view_size[1] = 200;

    Bound b;
    b.live.zoom = -1;
    PREFS_DISTRIBUTE(b.bindings, 5, &prefs);
    EXPECT_EQ(b.live.zoom, 12);
    EXPECT_STREQ(b.live.folder, "/elsewhere/");
    EXPECT_EQ(memcmp(b.live.colour, colour, 4), 0);
    EXPECT_EQ(b.live.origin[0], 9);
    EXPECT_EQ(b.live.origin[1], 8);
    EXPECT_EQ(b.live.width, 300);
    EXPECT_EQ(b.live.height, 200);

    Preferences back = blank();
    PREFS_COLLECT(b.bindings, 5, &back);
    EXPECT_EQ(describe(back), describe(prefs));
}

// Only the given number of bindings is walked.
TEST(PrefsBind, ACountBelowTheTablesLengthLeavesTheRestAlone) {
    Bound b;
    b.live.zoom = 5;
    b.live.width = 77;
    Preferences prefs = blank();
    const Preferences before = prefs;
    PREFS_COLLECT(b.bindings, 1, &prefs);
    EXPECT_EQ(prefs.editor_zoom, 5);
    EXPECT_EQ(prefs.tiled_view_size[0], before.tiled_view_size[0]);
    EXPECT_EQ(memcmp(prefs.editor_file_path, before.editor_file_path, sizeof prefs.editor_file_path), 0);
}

}  // namespace
