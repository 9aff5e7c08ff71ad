// The change notice's plan, change by change: what is copied between the tile and the sheet,
// what each history forgets, and what each view draws again; and the tile rectangles that
// carry a stroke's damage.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "document/change_plan.h"
#include "document/changes.h"

namespace {

// Short names for the table.
constexpr int NO = COPY_NONE, IN = COPY_TILE_INTO_SHEET, OUT = COPY_SHEET_INTO_TILE;
constexpr int N = REDRAW_NONE, D = REDRAW_DAMAGE, T = REDRAW_TILE, A = REDRAW_ALL;
constexpr TileRect NONE{0, 0, 0, 0};

// Every field of a plan, in the order of ChangePlan.
struct Expected {
    int copy, clear_sheet_redo, clear_tile_redo, drop_tile_history, set_modified;
    int memory_title, memory_size, memory_redraw;
    int editor_title, editor_size, editor_redraw;
    int tiled_redraw, tiled_seams, palette_sync;
    int has_damage;
    TileRect damage;
};

// One line naming every field, so that a mismatch says which one differs.
std::string describe(const Expected& e) {
    std::ostringstream out;
    out << "copy=" << e.copy << " clear_sheet_redo=" << e.clear_sheet_redo << " clear_tile_redo=" << e.clear_tile_redo
        << " drop_tile_history=" << e.drop_tile_history << " set_modified=" << e.set_modified
        << " memory_title=" << e.memory_title << " memory_size=" << e.memory_size
        << " memory_redraw=" << e.memory_redraw << " editor_title=" << e.editor_title
        << " editor_size=" << e.editor_size << " editor_redraw=" << e.editor_redraw
        << " tiled_redraw=" << e.tiled_redraw
        << " tiled_seams=" << e.tiled_seams << " palette_sync=" << e.palette_sync << " has_damage=" << e.has_damage;
    if (e.has_damage) out << " damage=" << e.damage.x << "," << e.damage.y << " " << e.damage.w << "x" << e.damage.h;
    return out.str();
}

Expected from_plan(const ChangePlan& p) {
    return Expected{p.copy,          p.clear_sheet_redo, p.clear_tile_redo, p.drop_tile_history, p.set_modified,
                    p.memory_title,  p.memory_size,      p.memory_redraw,   p.editor_title,      p.editor_size,
                    p.editor_redraw, p.tiled_redraw,     p.tiled_seams,     p.palette_sync,
                    p.has_damage,    p.damage};
}

struct PlanCase {
    const char* name;
    unsigned changes;
    const TileRect* damage;  // null: none given
    int sheet_follows, tiled_follows;
    Expected expected;
};

// Damages in a 16 x 16 tile.
const TileRect inner{3, 4, 5, 6};         // no border pixel
const TileRect left_column{0, 5, 2, 2};   // touches column 0
const TileRect right_column{15, 2, 1, 1}; // touches column 15
const TileRect top_row{6, 0, 3, 1};
const TileRect bottom_row{6, 14, 3, 2};
const TileRect past_corner{14, 13, 5, 5}; // clipped to 14,13 2x3, which touches the border
const TileRect before_origin{-2, 3, 4, 2};
const TileRect outside{20, 20, 3, 3};

constexpr unsigned STEP = CHANGE_TILE_STROKE | CHANGE_MODIFIED;
constexpr unsigned RELEASE = CHANGE_TILE_PIXELS | CHANGE_EDITOR_DRAWN;
constexpr unsigned TILE_EDIT = CHANGE_TILE_PIXELS | CHANGE_MODIFIED | CHANGE_EDITOR_STATUS;
constexpr unsigned TILE_STEP = TILE_EDIT | CHANGE_TILE_HISTORY_STEP;
constexpr unsigned SHEET_STEP = CHANGE_SHEET_PIXELS | CHANGE_MODIFIED | CHANGE_SHEET_HISTORY_STEP;
constexpr unsigned OPEN = CHANGE_SHEET_PIXELS | CHANGE_SHEET_SIZE | CHANGE_SHEET_STATUS | CHANGE_SHEET_REPLACED;
constexpr unsigned NEW_SHEET = CHANGE_SHEET_PIXELS | CHANGE_MODIFIED | CHANGE_SHEET_STATUS | CHANGE_SHEET_REPLACED;
constexpr unsigned SHEET_SIZE =
    CHANGE_SHEET_SIZE | CHANGE_SHEET_PIXELS | CHANGE_TILE_PLACE | CHANGE_MODIFIED | CHANGE_EDITOR_STATUS;

// clang-format off
const PlanCase cases[] = {
    // name, changes, damage, sheet follows, tiled follows,
    //   {copy, clear sheet redo, clear tile redo, drop tile history, set modified,
    //    memory title, size, redraw,  editor title, size, redraw,
    //    tiled redraw, seams, palette,  has damage, damage}

    // Each flag alone.
    {"tile pixels", CHANGE_TILE_PIXELS, nullptr, 0, 0,
     {IN, 0, 0, 0, 0,  0, 0, T,  0, 0, A,  A, 1, 0,  0, NONE}},
    {"stroke step, no view follows", CHANGE_TILE_STROKE, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  0, 0, N,  0, 0, A,  N, 0, 0,  0, NONE}},
    {"sheet pixels", CHANGE_SHEET_PIXELS, nullptr, 0, 0,
     {OUT, 0, 0, 0, 0,  0, 0, A,  0, 0, A,  A, 1, 0,  0, NONE}},
    {"tile place", CHANGE_TILE_PLACE, nullptr, 0, 0,
     {OUT, 0, 0, 0, 0,  0, 0, T,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"tile size", CHANGE_TILE_SIZE, nullptr, 0, 0,
     {OUT, 0, 1, 0, 0,  0, 0, A,  1, 1, A,  A, 1, 0,  0, NONE}},
    {"sheet size", CHANGE_SHEET_SIZE, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  1, 1, A,  0, 0, N,  N, 0, 0,  0, NONE}},
    {"grid", CHANGE_GRID, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  0, 0, A,  1, 0, A,  N, 0, 0,  0, NONE}},
    {"modified", CHANGE_MODIFIED, nullptr, 0, 0,
     {NO, 1, 1, 0, 1,  1, 0, N,  0, 0, N,  N, 0, 0,  0, NONE}},
    {"editor drawn", CHANGE_EDITOR_DRAWN, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  0, 0, N,  0, 0, N,  N, 0, 0,  0, NONE}},
    {"editor status", CHANGE_EDITOR_STATUS, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  0, 0, N,  1, 0, N,  N, 0, 0,  0, NONE}},
    {"sheet status", CHANGE_SHEET_STATUS, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  1, 0, N,  0, 0, N,  N, 0, 0,  0, NONE}},
    {"sheet history step", CHANGE_SHEET_HISTORY_STEP, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  0, 0, N,  0, 0, N,  N, 0, 0,  0, NONE}},
    {"tile history step", CHANGE_TILE_HISTORY_STEP, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  0, 0, N,  0, 0, N,  N, 0, 0,  0, NONE}},
    {"sheet replaced", CHANGE_SHEET_REPLACED, nullptr, 0, 0,
     {NO, 0, 0, 1, 0,  0, 0, N,  1, 0, N,  N, 0, 0,  0, NONE}},
    {"colours", CHANGE_COLOURS, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  0, 0, N,  0, 0, N,  N, 0, 1,  0, NONE}},

    // A pen stroke's step (the first one also carries the snapshot's status), with the
    // real-time flags off, on, and each alone.
    {"step, neither follows", STEP, &inner, 0, 0,
     {NO, 1, 1, 0, 1,  1, 0, N,  0, 0, D,  N, 0, 0,  1, inner}},
    {"first step, neither follows", STEP | CHANGE_EDITOR_STATUS, &inner, 0, 0,
     {NO, 1, 1, 0, 1,  1, 0, N,  1, 0, D,  N, 0, 0,  1, inner}},
    {"step, both follow", STEP, &inner, 1, 1,
     {IN, 1, 1, 0, 1,  1, 0, D,  0, 0, D,  D, 0, 0,  1, inner}},
    {"step, the sheet follows", STEP, &inner, 1, 0,
     {IN, 1, 1, 0, 1,  1, 0, D,  0, 0, D,  N, 0, 0,  1, inner}},
    {"step, the Tiled View follows", STEP, &inner, 0, 1,
     {NO, 1, 1, 0, 1,  1, 0, N,  0, 0, D,  D, 0, 0,  1, inner}},
    {"step without damage, both follow", STEP, nullptr, 1, 1,
     {IN, 1, 1, 0, 1,  1, 0, T,  0, 0, A,  A, 1, 0,  0, NONE}},
    // The seams are measured during a stroke only when the damage holds a border pixel.
    {"step on the left column", STEP, &left_column, 0, 1,
     {NO, 1, 1, 0, 1,  1, 0, N,  0, 0, D,  D, 1, 0,  1, left_column}},
    {"step on the right column", STEP, &right_column, 0, 1,
     {NO, 1, 1, 0, 1,  1, 0, N,  0, 0, D,  D, 1, 0,  1, right_column}},
    {"step on the top row", STEP, &top_row, 0, 1,
     {NO, 1, 1, 0, 1,  1, 0, N,  0, 0, D,  D, 1, 0,  1, top_row}},
    {"step on the bottom row", STEP, &bottom_row, 0, 1,
     {NO, 1, 1, 0, 1,  1, 0, N,  0, 0, D,  D, 1, 0,  1, bottom_row}},
    {"step on the border, the Tiled View not following", STEP, &left_column, 1, 0,
     {IN, 1, 1, 0, 1,  1, 0, D,  0, 0, D,  N, 0, 0,  1, left_column}},
    {"step past the corner, clipped", STEP, &past_corner, 1, 1,
     {IN, 1, 1, 0, 1,  1, 0, D,  0, 0, D,  D, 1, 0,  1, TileRect{14, 13, 2, 3}}},

    // The release writes the stroke back; the seams are measured whatever it touched.
    {"release", RELEASE, &inner, 0, 0,
     {IN, 0, 0, 0, 0,  0, 0, D,  0, 0, N,  D, 1, 0,  1, inner}},
    {"release while both follow", RELEASE, &inner, 1, 1,
     {IN, 0, 0, 0, 0,  0, 0, D,  0, 0, N,  D, 1, 0,  1, inner}},
    {"release before the origin, clipped", RELEASE, &before_origin, 0, 0,
     {IN, 0, 0, 0, 0,  0, 0, D,  0, 0, N,  D, 1, 0,  1, TileRect{0, 3, 2, 2}}},
    {"release outside the tile", RELEASE, &outside, 0, 0,
     {IN, 0, 0, 0, 0,  0, 0, D,  0, 0, N,  D, 1, 0,  1, NONE}},

    {"whole-tile edit", TILE_EDIT, nullptr, 0, 0,
     {IN, 1, 1, 0, 1,  1, 0, T,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"tile undo step", TILE_STEP, nullptr, 0, 0,
     {IN, 1, 0, 0, 1,  1, 0, T,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"tile undo step to another size", TILE_STEP | CHANGE_TILE_SIZE, nullptr, 0, 0,
     {IN, 1, 0, 0, 1,  1, 0, A,  1, 1, A,  A, 1, 0,  0, NONE}},
    {"sheet undo step", SHEET_STEP, nullptr, 0, 0,
     {OUT, 0, 1, 0, 1,  1, 0, A,  0, 0, A,  A, 1, 0,  0, NONE}},
    {"sheet undo step across a replaced sheet", SHEET_STEP | CHANGE_SHEET_REPLACED, nullptr, 0, 0,
     {OUT, 0, 1, 1, 1,  1, 0, A,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"sheet undo step across a size change",
     SHEET_STEP | CHANGE_SHEET_REPLACED | CHANGE_SHEET_SIZE | CHANGE_TILE_PLACE, nullptr, 0, 0,
     {OUT, 0, 1, 1, 1,  1, 1, A,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"open", OPEN, nullptr, 0, 0,
     {OUT, 0, 0, 1, 0,  1, 1, A,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"open of another size", OPEN | CHANGE_TILE_PLACE, nullptr, 0, 0,
     {OUT, 0, 0, 1, 0,  1, 1, A,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"new sheet", NEW_SHEET, nullptr, 0, 0,
     {OUT, 1, 1, 1, 1,  1, 0, A,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"sheet size (the tile's history stays)", SHEET_SIZE, nullptr, 0, 0,
     {OUT, 1, 1, 0, 1,  1, 1, A,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"snap to grid on", CHANGE_TILE_PLACE, nullptr, 1, 1,
     {OUT, 0, 0, 0, 0,  0, 0, T,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"grid size", CHANGE_GRID | CHANGE_SHEET_STATUS, nullptr, 0, 0,
     {NO, 0, 0, 0, 0,  1, 0, A,  1, 0, A,  N, 0, 0,  0, NONE}},
    {"picked colour", CHANGE_COLOURS, nullptr, 1, 1,
     {NO, 0, 0, 0, 0,  0, 0, N,  0, 0, N,  N, 0, 1,  0, NONE}},

    // A damage given with a change that moves or resizes the tile, or with the grid, describes
    // no pixels of the tile now shown: it is ignored.
    {"damage with a moved tile", CHANGE_TILE_PIXELS | CHANGE_TILE_PLACE, &inner, 1, 1,
     {IN, 0, 0, 0, 0,  0, 0, T,  1, 0, A,  A, 1, 0,  0, NONE}},
    {"damage with a resized tile", TILE_STEP | CHANGE_TILE_SIZE, &inner, 1, 1,
     {IN, 1, 0, 0, 1,  1, 0, A,  1, 1, A,  A, 1, 0,  0, NONE}},
    {"damage with the sheet's pixels", SHEET_STEP, &inner, 1, 1,
     {OUT, 0, 1, 0, 1,  1, 0, A,  0, 0, A,  A, 1, 0,  0, NONE}},
    {"damage with the grid", CHANGE_GRID, &inner, 1, 1,
     {NO, 0, 0, 0, 0,  0, 0, A,  1, 0, A,  N, 0, 0,  0, NONE}},
};
// clang-format on

TEST(ChangePlan, EachChangeBringsAboutItsPlan) {
    for (const PlanCase& k : cases) {
        SCOPED_TRACE(k.name);
        const ChangePlan plan = CHANGE_PLAN(k.changes, k.damage, 16, 16, k.sheet_follows, k.tiled_follows);
        EXPECT_EQ(describe(from_plan(plan)), describe(k.expected));
    }
}

// The same damage is a border or not depending on the tile's size.
TEST(ChangePlan, SeamsDuringAStrokeFollowTheTilesOwnBorder) {
    struct Case { int tile_w, tile_h; TileRect damage; int seams; };
    const Case seam_cases[] = {
        {16, 16, {15, 3, 1, 1}, 1}, {32, 32, {15, 3, 1, 1}, 0},
        {32, 16, {5, 15, 2, 1}, 1}, {16, 32, {5, 15, 2, 1}, 0},
    };
    for (const Case& k : seam_cases) {
        const ChangePlan plan = CHANGE_PLAN(STEP, &k.damage, k.tile_w, k.tile_h, 0, 1);
        EXPECT_EQ(plan.tiled_seams, k.seams) << k.tile_w << "x" << k.tile_h << " damage " << k.damage.x << ","
                                              << k.damage.y;
    }
}

std::string text(TileRect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

TEST(TileRect, UnionHoldsBothAndAnEmptyOneAddsNothing) {
    struct Case { TileRect a, b, expected; };
    const Case union_cases[] = {
        {{1, 2, 3, 4}, {10, 1, 2, 2}, {1, 1, 11, 5}},  // apart
        {{0, 0, 8, 8}, {2, 2, 3, 3}, {0, 0, 8, 8}},    // one inside the other
        {{4, 4, 4, 4}, {2, 6, 4, 4}, {2, 4, 6, 6}},    // overlapping
        {{0, 0, 0, 0}, {5, 6, 1, 1}, {5, 6, 1, 1}},    // empty first
        {{5, 6, 1, 1}, {9, 9, 0, 3}, {5, 6, 1, 1}},    // empty second (no width)
        {{3, 3, 2, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},    // both empty
    };
    for (const Case& k : union_cases)
        EXPECT_EQ(text(TILE_RECT_UNION(k.a, k.b)), text(k.expected)) << text(k.a) << " + " << text(k.b);
}

TEST(TileRect, ClipKeepsThePartInsideTheTile) {
    struct Case { TileRect r; int w, h; TileRect expected; };
    const Case clip_cases[] = {
        {{2, 3, 4, 5}, 16, 16, {2, 3, 4, 5}},    // inside
        {{14, 12, 5, 5}, 16, 16, {14, 12, 2, 4}},  // past the far corner
        {{-3, -1, 5, 4}, 16, 16, {0, 0, 2, 3}},  // before the origin
        {{-5, -5, 30, 30}, 8, 4, {0, 0, 8, 4}},  // around the whole tile
        {{16, 0, 3, 3}, 16, 16, {0, 0, 0, 0}},   // just right of it
        {{-4, 2, 4, 2}, 16, 16, {0, 0, 0, 0}},   // just left of it
        {{3, 3, 0, 5}, 16, 16, {0, 0, 0, 0}},    // empty
    };
    for (const Case& k : clip_cases)
        EXPECT_EQ(text(TILE_RECT_CLIP(k.r, k.w, k.h)), text(k.expected)) << text(k.r) << " in " << k.w << "x" << k.h;
}

TEST(TileRect, TouchesBorderOnlyWithABorderPixelOfTheTile) {
    struct Case { TileRect r; int touches; };
    const Case border_cases[] = {
        {{1, 1, 14, 14}, 0},  // all but the border
        {{0, 7, 1, 1}, 1},    {{15, 7, 1, 1}, 1}, {{7, 0, 1, 1}, 1}, {{7, 15, 1, 1}, 1},
        {{-3, 7, 4, 1}, 1},   // reaches column 0 from outside
        {{-3, 7, 3, 1}, 0},   // ends just before it
        {{16, 7, 2, 2}, 0},   // outside on the right
        {{0, 0, 0, 0}, 0},    // empty at the corner
    };
    for (const Case& k : border_cases) EXPECT_EQ(TILE_RECT_TOUCHES_BORDER(k.r, 16, 16), k.touches) << text(k.r);
}

}  // namespace
