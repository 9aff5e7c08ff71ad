// Flood fill, span by span from an explicit work list, so that a region of any size (a
// whole 1024 x 1024 tile) needs no call nesting per pixel.
//
// A run of matching pixels is filled as soon as it is found, and pushed together with the
// span of the row it was found from (its parent). A popped run looks for matching runs in
// the row beyond it, across its whole width, and in its parent's row only where it sticks
// out past the parent, since the parent itself is filled already. Each run found there is
// extended to its full length, filled and pushed in turn. A filled pixel never matches again
// (the fill colour differs from the target in a compared channel), so every pixel is found
// once and the result is exactly the 4-connected component of the seed.
//
// The wrap-around fill is the same walk on the torus: the row beyond the last is row 0 and
// the row before row 0 is the last. Runs never cross the right edge; a run that reaches
// column 0 (or the last column) is joined to the run across the edge by filling that one at
// once and pushing it with itself as parent, so that both its neighbouring rows are searched
// in full, as for the seed's run.
#include "ops/flood.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "canvas/alloc.h"
#include "canvas/report.h"
#include "ops/channels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Columns l .. r of row y are filled; their parent is columns pl .. pr of row y - dir.
struct Span { int32_t y, l, r, pl, pr, dir; };

template <bool Wrap>
struct Fill {
    uint8_t* data;
    size_t   stride;
    int      width, height;
    uint32_t mask, target, colour;
    Span*    work;
    size_t   top;

    bool matches(const uint8_t* pixel) const { return (COMMON_LOAD_WORD(pixel) & mask) == target; }
    bool matches(const uint8_t* row, int x) const { return matches(row + (size_t)x * 4); }

    // The first column in [x, end) whose match equals `want`, or end. Four pixels at a time
    // where SSE2 is there: most of a fill's time goes into these scans.
    int scan(const uint8_t* row, int x, int end, bool want) const {
#if defined(__SSE2__)
        const __m128i m = _mm_set1_epi32((int)mask), t = _mm_set1_epi32((int)target);
        const int flip = want ? 0 : 0xF;
        for (; x + 4 <= end; x += 4) {
            const __m128i v = _mm_loadu_si128((const __m128i*)(row + (size_t)x * 4));
            const int bits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, m), t))) ^ flip;
            if (bits) return x + __builtin_ctz((unsigned)bits);
        }
#endif
        for (; x < end; x++)
            if (matches(row, x) == want) return x;
        return end;
    }

    // The row next to row y in direction dir, or -1 past an edge that does not wrap.
    int row_after(int y, int dir) const {
        const int next = y + dir;
        if (next >= 0 && next < height) return next;
        return Wrap ? (next < 0 ? height - 1 : 0) : -1;
    }

    // Whether the left or right neighbour of pixel p in column x matches.
    bool side_matches(const uint8_t* p, int x) const {
        const ptrdiff_t across = (ptrdiff_t)(width - 1) * 4;  // from one edge column to the other
        if (x > 0 ? matches(p - 4) : Wrap && matches(p + across)) return true;
        return x < width - 1 ? matches(p + 4) : Wrap && matches(p - across);
    }

    void paint(uint8_t* row, int l, int r) const {
        for (int i = l; i <= r; i++) {
            uint8_t* p = row + (size_t)i * 4;
            COMMON_STORE_WORD(p, COMMON_MERGE_WORD(COMMON_LOAD_WORD(p), colour, mask));
        }
    }

    // Pushes the filled run l .. r of row y. A run one pixel wide whose next row holds again
    // a run of just that pixel is a step down (or up) a vertical corridor: the steps are
    // filled here in a tight loop, which is exactly what popping each one-pixel run would
    // do, and only the last one goes onto the work list.
    void push(int y, int l, int r, int pl, int pr, int dir) {
        if (l == r) {
            const int x = l;
            for (int next = row_after(y, dir); next >= 0; next = row_after(y, dir)) {
                uint8_t* q = data + (size_t)next * stride + (size_t)x * 4;
                if (!matches(q) || side_matches(q, x)) break;
                COMMON_STORE_WORD(q, COMMON_MERGE_WORD(COMMON_LOAD_WORD(q), colour, mask));
                y = next;
                pl = pr = x;
            }
        }
        work[top++] = Span{y, l, r, pl, pr, dir};
    }

    // Pushes the filled run l .. r of row y, which has no parent, to search both its
    // neighbouring rows in full.
    void push_both_ways(int y, int l, int r) {
        push(y, l, r, l, r, 1);
        push(y, l, r, l, r, -1);
    }

    // Wrap-around only: fills and pushes the run across the edge from the filled run l .. r
    // of row y (its full extent in the row), if there is one. It cannot reach back to l .. r,
    // which is filled, so it needs no joining of its own.
    void join_across(int y, int l, int r) {
        if (!Wrap) return;
        uint8_t* row = data + (size_t)y * stride;
        if (l == 0 && matches(row, width - 1)) {
            int from = width - 1;
            while (from > 0 && matches(row, from - 1)) from--;
            paint(row, from, width - 1);
            push_both_ways(y, from, width - 1);
        }
        if (r == width - 1 && matches(row, 0)) {
            const int to = scan(row, 1, width, false) - 1;
            paint(row, 0, to);
            push_both_ways(y, 0, to);
        }
    }

    // Fills and pushes every run of row y that has a matching pixel among columns a .. b;
    // the runs are children of columns pl .. pr of row y - dir.
    void discover(int y, int a, int b, int pl, int pr, int dir) {
        uint8_t* row = data + (size_t)y * stride;
        for (int x = scan(row, a, b + 1, true); x <= b;) {
            // Only a run found at the very start of the range can reach further left.
            int l = x;
            if (x == a)
                while (l > 0 && matches(row, l - 1)) l--;
            const int r = scan(row, x + 1, width, false) - 1;
            paint(row, l, r);
            push(y, l, r, pl, pr, dir);
            join_across(y, l, r);
            x = scan(row, r + 2, b + 1, true);  // column r + 1 does not match
        }
    }
};

}  // namespace

// The fill on the plane (Wrap false) or on the torus (Wrap true); `name` heads the failure
// lines.
template <bool Wrap>
static void flood_fill(const char* name, int x, int y, const uint8_t* colour, Canvas* canvas) {
    const int w = canvas->width, h = canvas->height;
    if (!canvas->data || x < 0 || y < 0 || x >= w || y >= h) {
        COMMON_FAIL("%s: Seed (%d, %d) outside the %d x %d canvas.\n", name, x, y, w, h);
        return;
    }
    Fill<Wrap> f;
    f.data = canvas->data;
    f.stride = (size_t)w * 4;
    f.width = w;
    f.height = h;
    f.mask = COMMON_CHANNEL_MASK(canvas->view_mode);
    f.target = COMMON_LOAD_WORD(canvas->data + (size_t)y * f.stride + (size_t)x * 4) & f.mask;
    f.colour = COMMON_LOAD_WORD(colour) & f.mask;
    if (f.colour == f.target) return;  // also every unknown view mode: nothing is compared

    // Every entry but one (the seed's run goes in twice) is a different run of freshly filled
    // pixels, so at most w * h + 1 entries ever exist. The wrap-around fill also pushes each
    // run joined across the side edges twice, and a row has at most two such runs (the ones
    // holding its first and its last column): 2 * h more. Reserving that much before the
    // first write makes the fill all or nothing; the pages beyond what the work list really
    // uses are never touched, so the reservation costs address space, not memory.
    const size_t runs = ALLOC_PRODUCT((size_t)w, (size_t)h);
    const size_t capacity = runs == SIZE_MAX ? SIZE_MAX : runs + 1 + (Wrap ? 2 * (size_t)h : 0);
    f.work = (Span*)ALLOC_MALLOC(ALLOC_PRODUCT(capacity, sizeof(Span)));
    if (!f.work) {
        COMMON_FAIL("%s: Out of memory error.\n", name);
        return;
    }
    f.top = 0;

    // The seed's run, with itself as parent so that both neighbouring rows are searched in full.
    // The entry pushed last is walked first. On the torus a large region is mostly reached
    // from it, around the tile: downwards, the way the memory prefetcher follows best (a
    // whole-tile fill walking upwards took about a third longer).
    uint8_t* row = f.data + (size_t)y * f.stride;
    int l = x;
    while (l > 0 && f.matches(row, l - 1)) l--;
    const int r = f.scan(row, x + 1, w, false) - 1;
    f.paint(row, l, r);
    const int first = Wrap ? 1 : -1;
    f.work[f.top++] = Span{y, l, r, l, r, -first};
    f.work[f.top++] = Span{y, l, r, l, r, first};
    f.join_across(y, l, r);

    while (f.top) {
        // Field by field: the entry was often stored a moment ago, field by field, and a
        // wider load of the whole record would have to wait for those stores to retire.
        const Span& s = f.work[--f.top];
        const int sy = s.y, sl = s.l, sr = s.r, pl = s.pl, pr = s.pr, dir = s.dir;
        const int ahead = f.row_after(sy, dir), back = f.row_after(sy, -dir);
        // Along a narrow corridor the next run to come off the list lies a row further on;
        // asking for that row now hides most of its cache miss behind this run's work.
        if (ahead >= 0) {
            const int next = f.row_after(ahead, dir);
            if (next >= 0) __builtin_prefetch(f.data + (size_t)next * f.stride + (size_t)sl * 4);
            f.discover(ahead, sl, sr, sl, sr, dir);
        }
        if (back >= 0) {
            if (sl < pl) f.discover(back, sl, pl - 1, sl, sr, -dir);
            if (sr > pr) f.discover(back, pr + 1, sr, sl, sr, -dir);
        }
    }
    free(f.work);
}

void COMMON_FLOOD_FILL(int x, int y, const uint8_t* colour, Canvas* canvas) {
    flood_fill<false>("COMMON_FLOOD_FILL", x, y, colour, canvas);
}

void COMMON_FLOOD_FILL_WRAP(int x, int y, const uint8_t* colour, Canvas* canvas) {
    flood_fill<true>("COMMON_FLOOD_FILL_WRAP", x, y, colour, canvas);
}
