// PREFS_SANITISE: values that the menus cannot produce fall back to their defaults, the rest
// is kept as it is.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "prefs/prefs_file.h"
#include "prefs_support.h"

namespace {

using namespace prefs_test;

// One row of the table test. Both functions start from their own fresh defaults, so after does not
// see what before did and must repeat each change that is meant to survive. They are plain
// function pointers, which rules out lambdas with captures.
struct SanitiseCase {
    const char* name;
    void (*before)(Preferences*);  // changes from the defaults given to PREFS_SANITISE
    void (*after)(Preferences*);   // changes from the defaults expected afterwards
};

// As the after function it means that the whole input fell back to the defaults, or was turned
// into a value equal to them.
void nothing(Preferences*) {}

// Width and height are separate so that a sheet that is not square can be given too.
void sheet(Preferences* p, int w, int h) { p->memory_size[0] = w; p->memory_size[1] = h; }
// Changes the tile alone. Unless the row also calls sheet, it is measured against the default
// sheet of 128.
void tile(Preferences* p, int w, int h) { p->editor_size[0] = w; p->editor_size[1] = h; }

// Three kinds of repair appear here. Sizes, modes and origins fall back to the default, zooms and
// undo depths move to the nearest bound, and flags become 0 or 1. Which one applies matters for
// the expected side: editor zoom 0 becomes 1, but tool 8 becomes the default tool and not 7.
TEST(PrefsSanitise, Table) {
    // A pair falls back as a whole: a tile of 129 by 16 loses its valid 16, and a grid of 0 by 32
    // loses its 32. The order of the checks shows in the row with sheet 300 and tile 256. The
    // sheet first returns to 128, and 256 no longer fits; measured against 300 the tile would have
    // stayed, larger than its sheet. Some flag rows expect nothing although the value is changed:
    // -1 for the memory grid becomes 1, which is its default. Path "/a/b\nc/" is cut back to
    // "/a/", the last slash before the line break.
    const SanitiseCase cases[] = {
        // The sheet: a square of one of the six sheet sizes.
        {"sheet 64", [](Preferences* p) { sheet(p, 64, 64); }, [](Preferences* p) { sheet(p, 64, 64); }},
        {"sheet 2048", [](Preferences* p) { sheet(p, 2048, 2048); }, [](Preferences* p) { sheet(p, 2048, 2048); }},
        {"sheet 100", [](Preferences* p) { sheet(p, 100, 100); }, nothing},
        {"sheet 4096", [](Preferences* p) { sheet(p, 4096, 4096); }, nothing},
        {"sheet 32", [](Preferences* p) { sheet(p, 32, 32); }, nothing},
        {"sheet not square", [](Preferences* p) { sheet(p, 256, 512); }, nothing},
        {"sheet 0", [](Preferences* p) { sheet(p, 0, 0); }, nothing},
        {"sheet negative", [](Preferences* p) { sheet(p, -128, -128); }, nothing},
        // The tile: each side from 1 to the sheet's side; not necessarily square.
        {"tile 20 20", [](Preferences* p) { tile(p, 20, 20); }, [](Preferences* p) { tile(p, 20, 20); }},
        {"tile 8 32", [](Preferences* p) { tile(p, 8, 32); }, [](Preferences* p) { tile(p, 8, 32); }},
        {"tile 1 1", [](Preferences* p) { tile(p, 1, 1); }, [](Preferences* p) { tile(p, 1, 1); }},
        {"tile as large as the sheet", [](Preferences* p) { tile(p, 128, 128); }, [](Preferences* p) { tile(p, 128, 128); }},
        {"tile wider than the sheet", [](Preferences* p) { tile(p, 129, 16); }, nothing},
        {"tile taller than the sheet", [](Preferences* p) { tile(p, 16, 129); }, nothing},
        {"tile width 0", [](Preferences* p) { tile(p, 0, 16); }, nothing},
        {"tile height negative", [](Preferences* p) { tile(p, 16, -16); }, nothing},
        {"tile 1024 on a sheet of 2048", [](Preferences* p) { sheet(p, 2048, 2048); tile(p, 1024, 1024); },
         [](Preferences* p) { sheet(p, 2048, 2048); tile(p, 1024, 1024); }},
        {"tile measured against the sheet after the sheet's own fallback",
         [](Preferences* p) { sheet(p, 300, 300); tile(p, 256, 256); }, nothing},
        // The grid: both sides at least 1.
        {"grid 1 1", [](Preferences* p) { p->memory_grid_size[0] = p->memory_grid_size[1] = 1; },
         [](Preferences* p) { p->memory_grid_size[0] = p->memory_grid_size[1] = 1; }},
        {"grid 0 wide", [](Preferences* p) { p->memory_grid_size[0] = 0; p->memory_grid_size[1] = 32; }, nothing},
        {"grid negative high", [](Preferences* p) { p->memory_grid_size[0] = 32; p->memory_grid_size[1] = -8; }, nothing},
        {"grid larger than the sheet is harmless", [](Preferences* p) { p->memory_grid_size[0] = 999; },
         [](Preferences* p) { p->memory_grid_size[0] = 999; }},
        // View modes, each on its own.
        {"memory view 0", [](Preferences* p) { p->memory_view_mode = 0; }, [](Preferences* p) { p->memory_view_mode = 0; }},
        {"memory view 3", [](Preferences* p) { p->memory_view_mode = 3; }, nothing},
        {"editor view 1", [](Preferences* p) { p->editor_view_mode = 1; }, [](Preferences* p) { p->editor_view_mode = 1; }},
        {"editor view -1", [](Preferences* p) { p->editor_view_mode = -1; }, nothing},
        {"tiled view 0", [](Preferences* p) { p->tiled_view_view_mode = 0; }, [](Preferences* p) { p->tiled_view_view_mode = 0; }},
        {"tiled view INT_MIN", [](Preferences* p) { p->tiled_view_view_mode = INT_MIN; }, nothing},
        // The tool.
        {"tool 0", [](Preferences* p) { p->editor_tool_mode = 0; }, [](Preferences* p) { p->editor_tool_mode = 0; }},
        {"tool 7", [](Preferences* p) { p->editor_tool_mode = 7; }, [](Preferences* p) { p->editor_tool_mode = 7; }},
        {"tool 8", [](Preferences* p) { p->editor_tool_mode = 8; }, nothing},
        {"tool -1", [](Preferences* p) { p->editor_tool_mode = -1; }, nothing},
        // Tiled View copies: 1 to 9 each, not necessarily a menu size.
        {"copies 2 3", [](Preferences* p) { p->tiled_view_size[0] = 2; p->tiled_view_size[1] = 3; },
         [](Preferences* p) { p->tiled_view_size[0] = 2; p->tiled_view_size[1] = 3; }},
        {"copies 1 9", [](Preferences* p) { p->tiled_view_size[0] = 1; p->tiled_view_size[1] = 9; },
         [](Preferences* p) { p->tiled_view_size[0] = 1; p->tiled_view_size[1] = 9; }},
        {"copies 0 across", [](Preferences* p) { p->tiled_view_size[0] = 0; p->tiled_view_size[1] = 5; }, nothing},
        {"copies 10 down", [](Preferences* p) { p->tiled_view_size[0] = 5; p->tiled_view_size[1] = 10; }, nothing},
        // Toggles and shown flags: nonzero is on.
        {"snap 2", [](Preferences* p) { p->memory_snap_to_grid = 2; }, [](Preferences* p) { p->memory_snap_to_grid = 1; }},
        {"memory grid -1", [](Preferences* p) { p->memory_show_grid = -1; }, nothing},
        {"memory grid 0", [](Preferences* p) { p->memory_show_grid = 0; }, [](Preferences* p) { p->memory_show_grid = 0; }},
        {"memory real time 7", [](Preferences* p) { p->memory_updated_in_real_time = 7; },
         [](Preferences* p) { p->memory_updated_in_real_time = 1; }},
        {"editor grid INT_MIN", [](Preferences* p) { p->editor_show_grid = INT_MIN; }, nothing},
        {"tiled real time 0", [](Preferences* p) { p->tiled_view_updated_in_real_time = 0; },
         [](Preferences* p) { p->tiled_view_updated_in_real_time = 0; }},
        {"tiled window 5, palette 0", [](Preferences* p) { p->tiled_view_window = 5; p->palette_window = 0; },
         [](Preferences* p) { p->palette_window = 0; }},
        // Window size: GTK cannot make a window 0 wide.
        {"window size 0 wide", [](Preferences* p) { p->memory_window_size[0] = 0; }, nothing},
        {"window size 1 1", [](Preferences* p) { p->memory_window_size[0] = p->memory_window_size[1] = 1; },
         [](Preferences* p) { p->memory_window_size[0] = p->memory_window_size[1] = 1; }},
        // Zooms and depths are clamped here as when read.
        {"memory zoom 9", [](Preferences* p) { p->memory_zoom = 9; }, [](Preferences* p) { p->memory_zoom = 4; }},
        {"editor zoom 0", [](Preferences* p) { p->editor_zoom = 0; }, [](Preferences* p) { p->editor_zoom = 1; }},
        {"tiled zoom 11", [](Preferences* p) { p->tiled_view_zoom = 11; }, [](Preferences* p) { p->tiled_view_zoom = 10; }},
        {"editor depth -3", [](Preferences* p) { p->editor_undo_depth = -3; }, [](Preferences* p) { p->editor_undo_depth = 1; }},
        // Window places the window system cannot take: beyond its signed 16-bit coordinates.
        {"origin 32767 kept", [](Preferences* p) { p->memory_window_origin[0] = p->memory_window_origin[1] = 32767; },
         [](Preferences* p) { p->memory_window_origin[0] = p->memory_window_origin[1] = 32767; }},
        {"origin x 32768", [](Preferences* p) { p->memory_window_origin[0] = 32768; }, nothing},
        {"origin y 40000", [](Preferences* p) { p->editor_window_origin[1] = 40000; }, nothing},
        {"origin negative", [](Preferences* p) { p->tiled_view_window_origin[0] = -1; }, nothing},
        {"origin INT_MAX", [](Preferences* p) { p->palette_window_origin[1] = INT_MAX; }, nothing},
        {"window size 32768 wide", [](Preferences* p) { p->memory_window_size[0] = 32768; }, nothing},
        {"window size 32767 kept", [](Preferences* p) { p->memory_window_size[0] = p->memory_window_size[1] = 32767; },
         [](Preferences* p) { p->memory_window_size[0] = p->memory_window_size[1] = 32767; }},
        // Paths that could not be read back as they are: cut to the directory above.
        {"path with a line break", [](Preferences* p) { snprintf(p->memory_file_path, 256, "/a/b\nc/"); },
         [](Preferences* p) { snprintf(p->memory_file_path, 256, "/a/"); }},
        {"path with a quote", [](Preferences* p) { snprintf(p->editor_file_path, 256, "/a/b/my\"x/"); },
         [](Preferences* p) { snprintf(p->editor_file_path, 256, "/a/b/"); }},
        {"path with a CR and nothing above", [](Preferences* p) { snprintf(p->editor_file_path, 256, "x\ry/"); }, nothing},
        // What has no check is kept.
        {"origins and colours kept",
         [](Preferences* p) { p->editor_window_origin[0] = 9999; p->palette_fg_color[2] = 77; },
         [](Preferences* p) { p->editor_window_origin[0] = 9999; p->palette_fg_color[2] = 77; }},
    };
    for (const SanitiseCase& k : cases) {
        SCOPED_TRACE(k.name);
        Preferences actual = defaults();
        k.before(&actual);
        // The expected record never passes through PREFS_SANITISE. A mistake in the sanitiser
        // therefore cannot repair both sides alike and hide itself.
        Preferences expected = defaults();
        k.after(&expected);
        PREFS_SANITISE(&actual);
        // The whole record is compared, so a row also fails when a repair disturbs a field that
        // the row does not mention.
        EXPECT_EQ(describe(actual), describe(expected));
    }
}

// The defaults are what bad values are replaced with, so they have to pass the same checks. A
// default outside its own range would be changed here, and a fallback to it would not hold in a
// second pass.
TEST(PrefsSanitise, DefaultsAreKept) {
    Preferences p = defaults();
    PREFS_SANITISE(&p);
    EXPECT_EQ(describe(p), describe(defaults()));
}

// Covers a path field filled to its last byte, with no zero to end it. The last byte is given up
// for the terminator and the other 255 are kept. There is no slash in these paths, so this also
// shows that a missing terminator does not cause the cut to the directory above.
TEST(PrefsSanitise, UnterminatedPathIsCutTo255) {
    Preferences p = defaults();
    memset(p.memory_file_path, 'm', sizeof p.memory_file_path);
    memset(p.editor_file_path, 'e', sizeof p.editor_file_path);
    PREFS_SANITISE(&p);
    // Building the string from the array reads up to the first zero byte, so the expected length
    // of 255 proves that the terminator sits in the last place of the field.
    EXPECT_EQ(std::string(p.memory_file_path), std::string(255, 'm'));
    EXPECT_EQ(std::string(p.editor_file_path), std::string(255, 'e'));
}

// The set of values the program can work with, written out independently of the sanitiser.
::testing::AssertionResult usable(const Preferences& p) {
    // Both bounds are included, as in the ranges the table test uses.
    auto in = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
    // The six doublings from 64 to 2048, listed one by one instead of computed, so a size such as
    // 192 cannot slip through a loose rule.
    auto sheet_side = [](int32_t v) { return v == 64 || v == 128 || v == 256 || v == 512 || v == 1024 || v == 2048; };
    // These must be exactly 0 or 1 afterwards; nonzero is not enough.
    const int32_t flags[] = {p.memory_snap_to_grid, p.memory_show_grid, p.memory_updated_in_real_time,
                             p.editor_show_grid, p.tiled_view_updated_in_real_time, p.tiled_view_window,
                             p.palette_window};
    for (int32_t f : flags)
        if (f != 0 && f != 1) return ::testing::AssertionFailure() << "flag " << f;
    // Checked before the tile, because the sheet's side is the tile's upper bound. With a bad
    // sheet the next check would have no meaning.
    if (p.memory_size[0] != p.memory_size[1] || !sheet_side(p.memory_size[0]))
        return ::testing::AssertionFailure() << "sheet";
    if (!in(p.editor_size[0], 1, p.memory_size[0]) || !in(p.editor_size[1], 1, p.memory_size[1]))
        return ::testing::AssertionFailure() << "tile";
    // No upper bound, in line with the table row that keeps a grid larger than the sheet.
    if (p.memory_grid_size[0] < 1 || p.memory_grid_size[1] < 1) return ::testing::AssertionFailure() << "grid";
    if (!in(p.memory_view_mode, 0, 2) || !in(p.editor_view_mode, 0, 2) || !in(p.tiled_view_view_mode, 0, 2))
        return ::testing::AssertionFailure() << "view mode";
    if (!in(p.editor_tool_mode, 0, 7)) return ::testing::AssertionFailure() << "tool";
    if (!in(p.tiled_view_size[0], 1, 9) || !in(p.tiled_view_size[1], 1, 9)) return ::testing::AssertionFailure() << "copies";
    if (!in(p.memory_window_size[0], 1, 32767) || !in(p.memory_window_size[1], 1, 32767))
        return ::testing::AssertionFailure() << "window";
    // Each entry points at the first number of a pair, so o[0] is x and o[1] is y.
    const int32_t* origins[] = {p.memory_window_origin, p.editor_window_origin, p.tiled_view_window_origin,
                                p.palette_window_origin};
    for (const int32_t* o : origins)
        if (!in(o[0], 0, 32767) || !in(o[1], 0, 32767)) return ::testing::AssertionFailure() << "origin";
    if (!in(p.memory_zoom, 1, 4) || !in(p.editor_zoom, 1, 20) || !in(p.tiled_view_zoom, 1, 10))
        return ::testing::AssertionFailure() << "zoom";
    if (p.memory_undo_depth < 1 || p.editor_undo_depth < 1) return ::testing::AssertionFailure() << "depth";
    // Looks for the terminator within the 256 bytes of the field. A strlen would run past the
    // field in the very case this is meant to catch.
    if (!memchr(p.memory_file_path, 0, 256) || !memchr(p.editor_file_path, 0, 256))
        return ::testing::AssertionFailure() << "path";
    return ::testing::AssertionSuccess();
}

// Any record at all comes out usable, and a second pass changes nothing.
TEST(PrefsSanitise, AnyRecordBecomesUsableAndStaysSo) {
    // The seed is fixed, so with the same standard library a run repeats the same records, and the
    // round number in a failure is enough to get back to the failing one.
    std::mt19937 random(1);
    // Small values hit the edges of the checks; full-range ones the rest.
    std::uniform_int_distribution<int32_t> small(-3, 12), any(INT32_MIN, INT32_MAX), coin(0, 3);
    // Each round fills the whole record with random bytes, puts a more useful mix over the
    // numbers, sanitises, and then checks two things: the record is usable, and sanitising it
    // again changes nothing.
    for (int round = 0; round < 2000; round++) {
        Preferences p;
        uint8_t* bytes = (uint8_t*)&p;
        // The cast keeps the low 8 bits, so every byte value can occur. This is the only source
        // for the paths and colours, which are not overwritten below. About 37 in 100 of the
        // 256-byte paths come out without any zero byte, and many hold quotes or line breaks.
        for (size_t i = 0; i < sizeof p; i++) bytes[i] = (uint8_t)any(random);
        // Overwrite each 32-bit field, skipping the paths and the two colours, with a mix.
        int32_t* fields[] = {
            &p.memory_size[0], &p.memory_size[1], &p.memory_snap_to_grid, &p.memory_show_grid,
            &p.memory_grid_size[0], &p.memory_grid_size[1], &p.memory_updated_in_real_time,
            &p.memory_view_mode, &p.memory_window_size[0], &p.memory_window_size[1], &p.memory_zoom,
            &p.memory_undo_depth, &p.editor_size[0], &p.editor_size[1], &p.editor_tool_mode,
            &p.editor_view_mode, &p.editor_zoom, &p.editor_show_grid, &p.editor_undo_depth,
            &p.tiled_view_size[0], &p.tiled_view_size[1], &p.tiled_view_updated_in_real_time,
            &p.tiled_view_view_mode, &p.tiled_view_window, &p.tiled_view_zoom, &p.palette_window,
            &p.memory_window_origin[0], &p.memory_window_origin[1], &p.editor_window_origin[0],
            &p.editor_window_origin[1], &p.tiled_view_window_origin[0], &p.tiled_view_window_origin[1],
            &p.palette_window_origin[0], &p.palette_window_origin[1]};
        // One value in four spans the full 32 bits and the others lie from -3 to 12. With
        // full-range numbers alone, hardly any would fall inside a range such as 1 to 9 or 0 to 2,
        // and the "keep it" side of the checks would go untested.
        for (int32_t* f : fields) *f = coin(random) == 0 ? any(random) : small(random);
        // The mix above almost never yields a valid sheet, as its small values end at 12 and both
        // sides must match. This gives one in about a quarter of the rounds: round 7 has remainder
        // 1, so 64 is shifted once to 128, and remainder 5 gives 2048. Without it nearly every
        // tile would be measured against the default sheet.
        if (coin(random) == 0) p.memory_size[0] = p.memory_size[1] = 64 << (round % 6);
        // Window places near the window system's limit.
        if (coin(random) == 0) p.memory_window_origin[round % 2] = 32766 + (round % 4);
        // Gives 32766 to 32769, two values inside the limit and two beyond. The side changes with
        // the round: width gets 32766 and 32768, height gets 32767 and 32769, so each side is
        // tried on both sides of the limit.
        if (coin(random) == 0) p.memory_window_size[round % 2] = 32766 + (round % 4);
        PREFS_SANITISE(&p);
        // An ASSERT, so the test stops at the first bad round instead of reporting the same fault
        // many times.
        ASSERT_TRUE(usable(p)) << "round " << round;
        Preferences again = p;
        // A repair must not produce something that a later check would repair again, such as a
        // path still holding a quote after its cut. Otherwise settings would drift with each
        // further pass.
        PREFS_SANITISE(&again);
        // Compares raw bytes, including what lies behind a path's terminator. This works because
        // the record has no padding: the static_assert in prefs_support.h holds its size to the
        // sum of its fields.
        ASSERT_EQ(memcmp(&again, &p, sizeof p), 0) << "round " << round;
    }
}

}  // namespace
