"""The user journey's knowledge of its pictures (tests/e2e/user_journey.sh): the model views of
each window rendered as the program renders them, matching a window's drawing area in a
screenshot against a model, finding a palette swatch, writing the BMP the journey opens and
checking the PNG it saves. Run as `python3 -m journey_views COMMAND ARGS...` from the journey's
scratch folder, which holds the state (state.json) that the commands share."""
import json, os, struct, subprocess, sys, zlib
from pngfile import read_png, read_ppm

STATE = "state.json"
def state():
    return json.load(open(STATE)) if os.path.exists(STATE) else {}
def save_state(s):
    json.dump(s, open(STATE, "w"))

# The pen stroke, in tile pixels: along row 3 from column 2 to 12, then down column 12 to row 9.
STROKE = [(x, 3) for x in range(2, 13)] + [(12, y) for y in range(4, 10)]
WHITE, BLACK = (255, 255, 255, 255), (0, 0, 0, 255)
BMP_W, BMP_H = 150, 40
def bmp_pixel(x, y):
    return ((5 * x + y) % 256, (6 * y + 17) % 256, (255 - x) % 256)

# --- rendering, as the canvas renders a view buffer --------------------------------------------
F255 = struct.unpack("<f", struct.pack("<I", 0x3B808081))[0]   # single-precision 1/255
def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]
def render(pixels, w, h, zoom, mode):
    vw = w * zoom
    view = bytearray(vw * h * zoom * 3)
    cache = {}
    for y in range(h):
        for x in range(w):
            p = pixels[y * w + x]
            for j in range(zoom):
                vy = y * zoom + j
                for i in range(zoom):
                    vx = x * zoom + i
                    if mode == 0:
                        out = p[:3]
                    elif mode == 1:
                        out = (p[3],) * 3
                    else:
                        dark = ((vx >> 3) & 1) == ((vy >> 3) & 1)
                        key = (p, dark)
                        out = cache.get(key)
                        if out is None:
                            a = p[3] * F255
                            grey = f32((1 - a) * (128 if dark else 192))
                            out = tuple(int(int(c * a) + grey) for c in p[:3])
                            cache[key] = out
                    o = (vy * vw + vx) * 3
                    view[o:o + 3] = bytes(out)
    return view
def put(view, vw, u, v, rgb):
    o = (v * vw + u) * 3
    view[o:o + 3] = bytes(rgb)
def grid_column(view, vw, vh, u):
    for v in range(vh - 1):
        put(view, vw, u, v, (0, 0, 0) if v % 2 == 0 else (255, 255, 255))
def grid_row(view, vw, vh, v):
    for u in range(vw - 1):
        put(view, vw, u, v, (0, 0, 0) if u % 2 == 0 else (255, 255, 255))
def invert_block(view, vw, x, y, zoom):
    for j in range(zoom):
        for i in range(zoom):
            o = ((y * zoom + j) * vw + x * zoom + i) * 3
            for k in range(3):
                view[o + k] = 255 - view[o + k]

def memory_view(sheet, size, zoom, tile, grid=16):
    """The sheet rendered in RGBA, the tile's outline inverted, then the grid drawn over it."""
    view = render(sheet, size, size, zoom, 2)
    vw = vh = size * zoom
    tx, ty, tw, th = tile
    border = [(tx + i, ty) for i in range(tw)] + [(tx + i, ty + th - 1) for i in range(tw)]
    border += [(tx, ty + i) for i in range(1, th - 1)] + [(tx + tw - 1, ty + i) for i in range(1, th - 1)]
    for x, y in border:
        invert_block(view, vw, x, y, zoom)
    for g in range(grid, size, grid):
        grid_column(view, vw, vh, g * zoom)
    for g in range(grid, size, grid):
        grid_row(view, vw, vh, g * zoom)
    return view, vw, vh

def editor_view(tile, zoom, origin, grid=16):
    """The tile rendered in RGBA with the sheet's grid lines that cross it."""
    view = render(tile, 16, 16, zoom, 2)
    vw = vh = 16 * zoom
    ex = (16 + origin[0]) % grid or grid
    while ex < 16:
        grid_column(view, vw, vh, (16 - ex) * zoom); ex += grid
    ey = (16 + origin[1]) % grid or grid
    while ey < 16:
        grid_row(view, vw, vh, (16 - ey) * zoom); ey += grid
    return view, vw, vh

def tiled_view(tile, copies, zoom, mode):
    w = 16 * copies
    pixels = [tile[(y % 16) * 16 + x % 16] for y in range(w) for x in range(w)]
    return render(pixels, w, w, zoom, mode), w * zoom, w * zoom

def tile_of(sheet, size, ox, oy):
    return [sheet[(oy + y) * size + ox + x] for y in range(16) for x in range(16)]

def sheet_a(s):
    """The first sheet: white, with the stroke painted in black at the picked tile."""
    sheet = [WHITE] * (128 * 128)
    ox, oy = s["tile"]
    for x, y in STROKE:
        sheet[(oy + y) * 128 + ox + x] = BLACK
    return sheet
def sheet_b(s):
    """The BMP fitted into a 256 x 256 sheet, the rest in the background colour."""
    bg = tuple(s["bg"])
    return [bmp_pixel(x, y) + (255,) if x < BMP_W and y < BMP_H else bg
            for y in range(256) for x in range(256)]

# The pen stroke painted in the Tiled View in the third run: along plane row 21 from column
# 14 to 18, across the edge between two copies, so tile row 5 columns 14, 15, 0, 1, 2.
TILED_STROKE = [(x % 16, 5) for x in range(14, 19)]
def tile_d(s):
    tile = tile_of(sheet_b(s), 256, 0, 0)
    for x, y in TILED_STROKE:
        tile[y * 16 + x] = tuple(s["fg"])
    return tile

def seam_marks(tile, w, h, channels):
    """The seam pixels to mark: pairs across a seam differing by more than the 95th
    percentile (nearest rank) of the neighbouring pairs inside."""
    def diff(a, b): return sum(abs(a[c] - b[c]) for c in channels)
    def limit(values):
        values = sorted(values)
        return values[(95 * len(values) + 99) // 100 - 1]
    across = limit(diff(tile[y * w + x], tile[y * w + x + 1]) for y in range(h) for x in range(w - 1))
    down = limit(diff(tile[y * w + x], tile[(y + 1) * w + x]) for y in range(h - 1) for x in range(w))
    rows = [y for y in range(h) if diff(tile[y * w + w - 1], tile[y * w]) > across]
    columns = [x for x in range(w) if diff(tile[(h - 1) * w + x], tile[x]) > down]
    return rows, columns

def line_marks(tile, w, h, channels):
    """The pairs to mark along every line that stands out: lines (between neighbouring
    columns or rows, the wrap included) whose summed difference is more than 1.5 times the
    median line's of their direction; on them the pairs differing by more than the 95th
    percentile (nearest rank) of all pairs of that direction, the wrap's included."""
    def diff(a, b): return sum(abs(a[c] - b[c]) for c in channels)
    def limit(values):
        values = sorted(values)
        return values[(95 * len(values) + 99) // 100 - 1]
    def standing(sums):
        ordered = sorted(sums)
        n = len(ordered)
        median = ordered[n // 2] if n % 2 else (ordered[n // 2] + ordered[n // 2 - 1]) / 2
        def ratio(v): return v / median if median > 0 else (1000.0 if v else 1.0)
        return [ratio(v) > 1.5 for v in sums]
    right = lambda x, y: tile[y * w + (x + 1) % w]
    below = lambda x, y: tile[((y + 1) % h) * w + x]
    across_d = {(x, y): diff(tile[y * w + x], right(x, y)) for y in range(h) for x in range(w)}
    down_d = {(x, y): diff(tile[y * w + x], below(x, y)) for y in range(h) for x in range(w)}
    columns_out = standing([sum(across_d[(x, y)] for y in range(h)) for x in range(w)])
    rows_out = standing([sum(down_d[(x, y)] for x in range(w)) for y in range(h)])
    la, ld = limit(across_d.values()), limit(down_d.values())
    across = {(x, y) for (x, y), d in across_d.items() if columns_out[x] and d > la}
    down = {(x, y) for (x, y), d in down_d.items() if rows_out[y] and d > ld}
    return across, down

def draw_line_marks(view, vw, vh, across, down, copies, zoom, w=16, h=16):
    """Dots on both sides of each marked line pair's boundary, every copy, pixel by pixel
    row by row, before the seam's own marks (as the view draws them)."""
    dots = [(255, 0, 0), (0, 0, 0)]
    def dot(u, v, c):
        if u < vw and v < vh: put(view, vw, u, v, c)
    for y in range(h):
        for x in range(w):
            if (x, y) not in across and (x, y) not in down: continue
            for cy in range(copies):
                for cx in range(copies):
                    left, top = cx * w + x, cy * h + y
                    if (x, y) in across:
                        for v in range(top * zoom, (top + 1) * zoom):
                            dot((left + 1) * zoom - 1, v, dots[v & 1])
                            dot((left + 1) * zoom, v, dots[v & 1])
                    if (x, y) in down:
                        for u in range(left * zoom, (left + 1) * zoom):
                            dot(u, (top + 1) * zoom - 1, dots[u & 1])
                            dot(u, (top + 1) * zoom, dots[u & 1])

def draw_seam_marks(view, vw, rows, columns, copies, zoom, w=16, h=16):
    """A dotted line (red, black) on the seam side of each marked pixel's block, every copy."""
    dots = [(255, 0, 0), (0, 0, 0)]
    for cy in range(copies):
        for cx in range(copies):
            for y in rows:
                for v in range((cy * h + y) * zoom, (cy * h + y + 1) * zoom):
                    put(view, vw, cx * w * zoom, v, dots[v & 1])
                    put(view, vw, (cx * w + w) * zoom - 1, v, dots[v & 1])
            for x in columns:
                for u in range((cx * w + x) * zoom, (cx * w + x + 1) * zoom):
                    put(view, vw, u, cy * h * zoom, dots[u & 1])
                    put(view, vw, u, (cy * h + h) * zoom - 1, dots[u & 1])

# The tile set of the fourth run: 256 x 128, its first tile opaque (the Editor shows it), the
# rest with alpha of every kind, so that the saved file is compared to the byte.
SET_W, SET_H = 256, 128
SET_DOT = (3, 4)
def set_pixel(x, y):
    alpha = 255 if x < 16 and y < 16 else (x * 3 + y * 7) % 256
    return ((7 * x + 3 * y) % 256, (5 * y + 2 * x) % 256, (x * y) % 256, alpha)
def set_tile():
    return [set_pixel(x, y) for y in range(16) for x in range(16)]

def model(name):
    s = state()
    if name == "editor_set":
        return editor_view(set_tile(), 9, (0, 0))
    if name == "tiled_d":
        return tiled_view(tile_d(s), 5, 3, 0)
    if name == "editor_d":
        return editor_view(tile_d(s), 9, (0, 0))
    if name == "tiled_d_seams":
        view, vw, vh = tiled_view(tile_d(s), 5, 3, 0)
        rows, columns = seam_marks(tile_d(s), 16, 16, (0, 1, 2))
        if not rows and not columns:
            raise SystemExit("the painted tile has no seam marks to show")
        across, down = line_marks(tile_d(s), 16, 16, (0, 1, 2))
        draw_line_marks(view, vw, vh, across, down, 5, 3)
        draw_seam_marks(view, vw, rows, columns, 5, 3)
        return view, vw, vh
    if name == "memory_start":
        return memory_view([WHITE] * (128 * 128), 128, 2, (0, 0, 16, 16))
    if name == "editor_start":
        return editor_view([WHITE] * 256, 10, (0, 0))
    if name == "memory_a":
        return memory_view(sheet_a(s), 128, 2, tuple(s["tile"]) + (16, 16))
    if name == "editor_picked":
        return editor_view([WHITE] * 256, 10, s["tile"])
    if name == "editor_a":
        return editor_view(tile_of(sheet_a(s), 128, *s["tile"]), 9, s["tile"])
    if name == "tiled_a":
        return tiled_view(tile_of(sheet_a(s), 128, *s["tile"]), 5, 3, 0)
    if name == "memory_b":
        return memory_view(sheet_b(s), 256, 2, (0, 0, 16, 16))
    if name == "editor_b":
        return editor_view(tile_of(sheet_b(s), 256, 0, 0), 9, (0, 0))
    if name == "tiled_b":
        return tiled_view(tile_of(sheet_b(s), 256, 0, 0), 5, 3, 0)
    bg = tuple(s.get("bg", WHITE))
    if name == "memory_c":
        return memory_view([bg] * (256 * 256), 256, 2, (0, 0, 16, 16))
    if name == "editor_c":
        return editor_view([bg] * 256, 9, (0, 0))
    if name == "tiled_c":
        return tiled_view([bg] * 256, 5, 3, 0)
    raise SystemExit("unknown model " + name)

# --- the screen -------------------------------------------------------------------------------
def find_view(shot, rect, view, vw, vh):
    """Where the model view sits on the screen inside the window's rectangle, and how many of
    its pixels differ there. Candidates come from exact matches of a few model rows."""
    sw, sh, pix = shot
    wx, wy, ww, wh = rect
    cands = set()
    for r in sorted({0, 1, vh // 3, vh // 2, (2 * vh) // 3, vh - 1}):
        row = bytes(view[r * vw * 3:(r + 1) * vw * 3])
        for y in range(max(wy, 0), min(wy + wh, sh)):
            line = pix[y * sw * 3 + max(wx, 0) * 3:y * sw * 3 + min(wx + ww, sw) * 3]
            start = 0
            while True:
                i = line.find(row, start)
                if i < 0: break
                if i % 3 == 0: cands.add((max(wx, 0) + i // 3, y - r))
                start = i + 1
    best = None
    for cx, cy in cands:
        if cx < 0 or cy < 0 or cx + vw > sw or cy + vh > sh: continue
        bad = 0
        for r in range(vh):
            a = pix[((cy + r) * sw + cx) * 3:((cy + r) * sw + cx + vw) * 3]
            b = view[r * vw * 3:(r + 1) * vw * 3]
            if a != b:
                bad += sum(1 for i in range(vw) if a[i * 3:i * 3 + 3] != b[i * 3:i * 3 + 3])
                if best is not None and bad >= best[2]: break
        if best is None or bad < best[2]:
            best = (cx, cy, bad)
    return best

def cmd_check(name, shot_path, wx, wy, ww, wh, out_key=None):
    view, vw, vh = model(name)
    shot = read_ppm(shot_path)
    best = find_view(shot, (int(wx), int(wy), int(ww), int(wh)), view, vw, vh)
    if best is None:
        print("%s: the expected %dx%d view appears nowhere in the window" % (name, vw, vh))
        return 1
    cx, cy, bad = best
    if bad:
        sw, sh, pix = shot
        shown = 0
        for v in range(vh):
            for u in range(vw):
                o = ((cy + v) * sw + cx + u) * 3
                got, want = tuple(pix[o:o + 3]), tuple(view[(v * vw + u) * 3:(v * vw + u) * 3 + 3])
                if got != want and shown < 5:
                    print("%s: view pixel (%d, %d) shows %s, want %s" % (name, u, v, got, want))
                    shown += 1
        print("%s: %d of %d view pixels differ (view at %d, %d)" % (name, bad, vw * vh, cx, cy))
        return 1
    if out_key:
        s = state(); s[out_key] = [cx, cy]; save_state(s)
    print(cx, cy)
    return 0

def cmd_swatch(shot_path, wx, wy, ww, wh, kind):
    """A palette swatch: a solid block of at least 12 x 10 pixels of a purple or blue colour.
    Prints its centre and colour."""
    sw, sh, pix = read_ppm(shot_path)
    wx, wy, ww, wh = int(wx), int(wy), int(ww), int(wh)
    def want(c):
        r, g, b = c
        if kind == "purple": return r > 96 and g < 64 and b > 96 and abs(r - b) < 64
        return r < 64 and 100 < g < 200 and b > 200
    def at(x, y):
        o = (y * sw + x) * 3
        return tuple(pix[o:o + 3])
    for y in range(wy, wy + wh - 10):
        for x in range(wx, wx + ww - 12):
            c = at(x, y)
            if want(c) and all(at(x + i, y + j) == c for j in range(10) for i in range(12)):
                print(x + 6, y + 5, *c)
                return 0
    print("no %s swatch in the Palette window" % kind)
    return 1

# --- files ------------------------------------------------------------------------------------
def cmd_write_bmp(path):
    pad = (4 - (3 * BMP_W) % 4) % 4
    rows = b"".join(b"".join(bytes(bmp_pixel(x, y)[::-1]) for x in range(BMP_W)) + b"\0" * pad
                    for y in reversed(range(BMP_H)))
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, BMP_W, BMP_H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    open(path, "wb").write(header + rows)
    return 0


def cmd_check_png(path):
    w, h, rows = read_png(path)
    if (w, h) != (256, 256):
        print("the saved PNG is %dx%d, want 256x256" % (w, h)); return 1
    want = sheet_b(state())
    bad = 0
    for y in range(h):
        for x in range(w):
            got = tuple(rows[y][x * 4:x * 4 + 4])
            if got != want[y * 256 + x]:
                bad += 1
                if bad <= 5: print("saved pixel (%d, %d) is %s, want %s" % (x, y, got, want[y * 256 + x]))
    if bad: print("%d saved pixels differ" % bad)
    return 1 if bad else 0

def cmd_check_export(path):
    """The exported file: the painted tile repeated 5 x 5, 1:1, RGBA as stored."""
    w, h, rows = read_png(path)
    if (w, h) != (80, 80):
        print("the exported PNG is %dx%d, want 80x80" % (w, h)); return 1
    tile = tile_d(state())
    bad = [(x, y) for y in range(h) for x in range(w)
           if tuple(rows[y][x * 4:x * 4 + 4]) != tuple(tile[(y % 16) * 16 + x % 16])]
    if bad: print("%d exported pixels differ, first %s" % (len(bad), bad[:3]))
    return 1 if bad else 0

def cmd_write_set(path):
    from pngfile import write_png
    write_png(path, SET_W, SET_H, set_pixel)
    return 0

def cmd_check_set(path):
    """The tile set saved back: its own size, the dot in the foreground colour, every other
    pixel as it was, alpha included."""
    w, h, rows = read_png(path)
    if (w, h) != (SET_W, SET_H):
        print("the saved tile set is %dx%d, want %dx%d" % (w, h, SET_W, SET_H)); return 1
    fg = tuple(state()["fg"])
    bad = [(x, y) for y in range(h) for x in range(w)
           if tuple(rows[y][x * 4:x * 4 + 4]) != (fg if (x, y) == SET_DOT else set_pixel(x, y))]
    if bad: print("%d saved pixels differ, first %s" % (len(bad), bad[:3]))
    return 1 if bad else 0

def cmd_set(key, *values):
    s = state(); s[key] = [int(v) for v in values]; save_state(s)
    return 0

if __name__ == "__main__":
    cmd = sys.argv[1]
    sys.exit({"check": cmd_check, "swatch": cmd_swatch, "write_bmp": cmd_write_bmp,
              "check_png": cmd_check_png, "check_export": cmd_check_export,
              "write_set": cmd_write_set, "check_set": cmd_check_set,
              "set": cmd_set}[cmd](*sys.argv[2:]))
