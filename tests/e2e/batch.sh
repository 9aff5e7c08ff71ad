#!/usr/bin/env bash
# End to end: `pavimo --batch` in a scratch folder with no display set (and once with a
# display that does not exist): the help, usage errors (status 2 with the reason and a usage
# line), each command's files read back with Python's standard library (PNG through
# pngfile.py, TSX through xml.etree, JSON through json, the Godot resource line by line), and
# failures (status 1, exactly one line OPERATION: text, an existing output kept).
# Usage: batch.sh PAVIMO [X_WM_DELETE]
set -euo pipefail
source "$(dirname "$0")/lib.sh"

batch() { env -u DISPLAY ${PAVIMO_WRAPPER:-} "$PAVIMO" --batch "$@"; }

# Runs batch with the arguments, expecting status $1; stdout in out.txt, stderr in err.txt.
expect_status() {
  local want=$1; shift
  local status=0
  batch "$@" >out.txt 2>err.txt || status=$?
  [ "$status" -eq "$want" ] || fail "'$*' exited with $status, want $want (stderr: $(cat err.txt))"
}

# 1. The help, on stdout, without a display.
expect_status 0 --help
[ ! -s err.txt ] || fail "--batch --help wrote to stderr: $(cat err.txt)"
for command in "seamless IN OUT.png" "seams IN" "export-tileset IN OUT.png --tile WxH" "convert IN OUT.png"; do
  grep -qF "  $command" out.txt || fail "--batch --help does not list '$command'"
done
env -u DISPLAY "$PAVIMO" --help | grep -q -- "--batch COMMAND" || fail "pavimo --help does not mention --batch"

# 2. Usage errors: status 2, nothing on stdout, the reason then the usage line on stderr.
while IFS='|' read -r reason args; do
  # shellcheck disable=SC2086  # the table's words are split on purpose
  expect_status 2 $args
  [ ! -s out.txt ] || fail "'$args' printed on stdout: $(cat out.txt)"
  [ "$(wc -l <err.txt)" -eq 2 ] || fail "'$args': want the reason and the usage line, got: $(cat err.txt)"
  head -n 1 err.txt | grep -q "^pavimo --batch: .*$reason" || fail "'$args' gave: $(head -n 1 err.txt)"
  tail -n 1 err.txt | grep -q "^Usage: pavimo --batch " || fail "'$args': no usage line: $(cat err.txt)"
done <<'TABLE'
No command|
Unknown command 'frobnicate'|frobnicate in.png out.png
needs an input and an output file|convert in.png
Unexpected argument|seams in.png out.png
must be a .png file|convert in.png out.jpg
Unknown option '--tiles'|seamless in.png out.png --tiles 8x8
takes no option --margin|convert in.png out.png --margin 2
Bad tile '8x8+1'|seamless in.png out.png --tile 8x8+1
needs --tile WxH|export-tileset in.png t.png
Bad tile size|export-tileset in.png t.png --tile 8x8+0+0
Bad value '65' for --margin|export-tileset in.png t.png --tile 8x8 --margin 65
Bad value '9' for --extrude|export-tileset in.png t.png --tile 8x8 --extrude 9
needs a value|export-tileset in.png t.png --tile 8x8 --spacing
name one file|export-tileset in.png t.png --tile 8x8 --tsx t.png
must lie in the folder|export-tileset in.png t.png --tile 8x8 --json sub/t.json
TABLE

# 3. convert: a 24-bit TGA stored bottom row first becomes an RGBA PNG of its own size, alpha
# opaque; an existing output is replaced.
python3 - <<'PY'
import struct
w, h = 5, 3
pixel = lambda x, y: (10 * x + 1, 40 * y + 2, 7 * x * y + 3)
body = b"".join(bytes((b, g, r)) for y in reversed(range(h)) for x in range(w) for r, g, b in [pixel(x, y)])
open("in.tga", "wb").write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 24, 0) + body)
PY
echo "an old file" >converted.png
expect_status 0 convert in.tga converted.png
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "convert printed: $(cat out.txt err.txt)"
python3 - <<'PY' || fail "convert wrote other pixels"
from pngfile import read_png
w, h, rows = read_png("converted.png")
assert (w, h) == (5, 3), (w, h)
for y in range(h):
    for x in range(w):
        got = tuple(rows[y][4 * x:4 * x + 4])
        assert got == (10 * x + 1, 40 * y + 2, 7 * x * y + 3, 255), (x, y, got)
PY

# 4. seams: the figures of constructed tiles, worked out here from the meter's definitions.
python3 - <<'PY'
from pngfile import write_png
# A ramp across (R) and down (G): each inside step the same, the wrap a long step back.
write_png("ramp.png", 32, 24, lambda x, y: (4 * x, 5 * y, 90, 255))
# A mirrored ramp: the two middle columns are equal, a line that does not change at all.
write_png("mirror.png", 32, 24, lambda x, y: (8 * x if x < 16 else 8 * (31 - x), 5 * y, 90, 255))
PY
cat >figures.py <<'PY'
import re, sys
def figures(text):
    line = text.strip()
    assert "\n" not in line, line
    assert re.fullmatch(r"(\w+=[\w.]+ )*\w+=[\w.]+", line), line
    return dict(pair.split("=") for pair in line.split())
def wrap_ratios(path):
    from pngfile import read_png
    w, h, rows = read_png(path)
    p = lambda x, y: rows[y][4 * x:4 * x + 4]
    d = lambda a, b: sum(abs(i - j) for i, j in zip(a, b))
    inside_v = sum(d(p(x, y), p(x + 1, y)) for y in range(h) for x in range(w - 1)) / ((w - 1) * h)
    inside_h = sum(d(p(x, y), p(x, y + 1)) for y in range(h - 1) for x in range(w)) / ((h - 1) * w)
    wrap_v = sum(d(p(w - 1, y), p(0, y)) for y in range(h)) / h
    wrap_h = sum(d(p(x, h - 1), p(x, 0)) for x in range(w)) / w
    return wrap_v / inside_v, wrap_h / inside_h
PY
expect_status 0 seams ramp.png
[ ! -s err.txt ] || fail "seams wrote to stderr: $(cat err.txt)"
python3 - <<'PY' || fail "seams of the ramp: $(cat out.txt)"
from figures import figures, wrap_ratios
f = figures(open("out.txt").read())
v, h = wrap_ratios("ramp.png")
assert abs(float(f["wrap_vertical"]) - v) < 0.0006 and abs(float(f["wrap_horizontal"]) - h) < 0.0006, (f, v, h)
# Column lines: 31 of 4 and the wrap of 124, so the worst is 31 times the median, after column 31.
assert abs(float(f["worst"]) - 31) < 0.0006, f
assert (f["worst_between"], f["worst_after"], f["over_smoothed"], f["stands_out"]) == ("columns", "31", "0", "1"), f
PY
expect_status 0 seams mirror.png
python3 - <<'PY' || fail "seams of the mirrored tile: $(cat out.txt)"
from figures import figures
f = figures(open("out.txt").read())
assert f["over_smoothed"] == "1" and float(f["smoothest"]) == 0, f
# The band figure is printed too (its values are the meter's, tested in the core).
assert float(f["softest_band"]) >= 0, f
PY
# A tile inside the image: the ramp's middle holds no wrap step.
expect_status 0 seams ramp.png --tile 8x8+4+4
python3 -c 'from figures import figures; f = figures(open("out.txt").read()); assert f["stands_out"] == "1", f' \
  || fail "seams of a tile inside the ramp: $(cat out.txt)"

# 5. seamless: a sloped, noisy picture becomes a tile whose wraps read as the inside (the
# meter's own bounds), of the same size; the result applied again stays as it is.
python3 - <<'PY'
import random
from pngfile import write_png
random.seed(3)
noise = [[random.randrange(24) for x in range(96)] for y in range(80)]
write_png("photo.png", 96, 80, lambda x, y: (2 * x + noise[y][x], 2 * y + noise[y][x], 60 + x + noise[y][x] // 2, 255))
PY
cp photo.png photo.orig
expect_status 0 seamless photo.png healed.png
cmp -s photo.png photo.orig || fail "seamless changed its input"
expect_status 0 seamless healed.png again.png
expect_status 0 seamless photo.png tile.png --tile 48x40+20+16
python3 - <<'PY' || fail "seamless did not heal the seams"
from pngfile import read_png
from figures import wrap_ratios
before = wrap_ratios("photo.png")
assert min(before) > 3, before
for name, size in (("healed.png", (96, 80)), ("tile.png", (48, 40))):
    w, h, rows = read_png(name)
    assert (w, h) == size, (name, w, h)
    after = wrap_ratios(name)
    assert all(0.8 <= r <= 1.25 for r in after), (name, after)
assert read_png("again.png") == read_png("healed.png"), "a second Make Seamless changed the tile"
PY

# 6. export-tileset: 3 x 2 tiles of 4 x 3 with margin 2, spacing 1, extrude 1. Every pixel of
# the PNG is checked against the layout, and each metadata file, parsed back, cuts the PNG into
# the sheet's own tiles.
python3 - <<'PY'
from pngfile import write_png
write_png("sheet.png", 13, 7, lambda x, y: (20 * x, 35 * y, 7 * (x + y), 255 - x))  # a last partial column and row
PY
mkdir set
expect_status 0 export-tileset sheet.png set/tiles.png --tile 4x3 --margin 2 --spacing 1 --extrude 1 \
  --tsx set/tiles.tsx --json set/tiles.json --tres set/tiles.tres
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "export-tileset printed: $(cat out.txt err.txt)"
python3 - <<'PY' || fail "the exported tile set does not agree with the sheet"
import json, os, re
import xml.etree.ElementTree as ET
from pngfile import read_png
TW, TH, M, S, E, COLS, ROWS = 4, 3, 2, 1, 1, 3, 2
sheet = lambda x, y: (20 * x, 35 * y, 7 * (x + y), 255 - x)
w, h, rows = read_png("set/tiles.png")
assert (w, h) == (2 * M + COLS * (TW + 2 * E) + (COLS - 1) * S, 2 * M + ROWS * (TH + 2 * E) + (ROWS - 1) * S), (w, h)
png = lambda x, y: tuple(rows[y][4 * x:4 * x + 4])
# Along one axis: which tile and which of its pixels position p shows, or None for margin and spacing.
def place(p, tile, count):
    p -= M
    if p < 0 or p // (tile + 2 * E + S) >= count or p % (tile + 2 * E + S) >= tile + 2 * E:
        return None
    return p // (tile + 2 * E + S), min(max(p % (tile + 2 * E + S) - E, 0), tile - 1)
for y in range(h):
    for x in range(w):
        a, b = place(x, TW, COLS), place(y, TH, ROWS)
        want = (0, 0, 0, 0) if a is None or b is None else sheet(a[0] * TW + a[1], b[0] * TH + b[1])
        assert png(x, y) == want, (x, y, png(x, y), want)
# What an engine does with a metadata file: cut tile (c, r) at margin + (c, r) * (size + spacing).
def cuts_back(tw, th, margin, spacing, columns, count):
    assert (tw, th, columns, count) == (TW, TH, COLS, COLS * ROWS), (tw, th, columns, count)
    for i in range(count):
        c, r = i % columns, i // columns
        for y in range(th):
            for x in range(tw):
                got = png(margin + c * (tw + spacing) + x, margin + r * (th + spacing) + y)
                assert got == sheet(c * TW + x, r * TH + y), (i, x, y)
tsx = ET.parse("set/tiles.tsx").getroot()
assert tsx.tag == "tileset"
image = tsx.find("image")
assert os.path.samefile(os.path.join("set", image.get("source")), "set/tiles.png"), image.get("source")
assert (int(image.get("width")), int(image.get("height"))) == (w, h)
cuts_back(*(int(tsx.get(k)) for k in ("tilewidth", "tileheight", "margin", "spacing", "columns", "tilecount")))
js = json.load(open("set/tiles.json"))
assert os.path.samefile(os.path.join("set", js["image"]), "set/tiles.png"), js["image"]
assert (js["imagewidth"], js["imageheight"]) == (w, h)
cuts_back(*(js[k] for k in ("tilewidth", "tileheight", "margin", "spacing", "columns", "tilecount")))
tres = open("set/tiles.tres").read()
vector = lambda key: tuple(int(v) for v in re.search(r"^%s = Vector2i\((\d+), (\d+)\)$" % key, tres, re.M).groups())
assert 'path="res://tiles.png"' in tres, tres
region, margins, separation = vector("texture_region_size"), vector("margins"), vector("separation")
assert margins[0] == margins[1] and separation[0] == separation[1], (margins, separation)
tiles = re.findall(r"^(\d+):(\d+)/0 = 0$", tres, re.M)
assert sorted((int(r), int(c)) for c, r in tiles) == [(r, c) for r in range(ROWS) for c in range(COLS)], tiles
cuts_back(region[0], region[1], margins[0], separation[0], COLS, len(tiles))
PY

# Only the cells unlike the background: the sheet's second cell, all of that colour, is left
# out, and the rest are laid out in their order, as the metadata files count and cut them.
python3 - <<'PY'
from pngfile import write_png
write_png("holes.png", 12, 6, lambda x, y: (250, 250, 250, 255) if 4 <= x < 8 and y < 3 else (20 * x, 35 * y, 9, 255))
PY
expect_status 0 export-tileset holes.png set/holes.png --tile 4x3 --extrude 1 --only-differing fafafa \
  --tsx set/holes.tsx
python3 - <<'PY' || fail "the export of the differing cells does not agree with the sheet"
import xml.etree.ElementTree as ET
from pngfile import read_png
tsx = ET.parse("set/holes.tsx").getroot()
assert (tsx.get("tilecount"), tsx.get("columns"), tsx.get("margin"), tsx.get("spacing")) == ("5", "3", "1", "2"), tsx.attrib
w, h, rows = read_png("set/holes.png")
assert (w, h) == (18, 10), (w, h)
kept = [0, 2, 3, 4, 5]  # the sheet's cells, row by row, less the background one
for i, cell in enumerate(kept):
    for y in range(3):
        for x in range(4):
            px, py = 1 + (i % 3) * 6 + x, 1 + (i // 3) * 5 + y
            sx, sy = (cell % 3) * 4 + x, (cell // 3) * 3 + y
            assert tuple(rows[py][4 * px:4 * px + 4]) == (20 * sx, 35 * sy, 9, 255), (i, x, y)
assert all(b == 0 for y in range(5, 10) for b in rows[y][4 * 12:]), "the empty place of the last row is not clear"
PY

# 7. Failures:# 7. Failures: status 1, one line OPERATION: text, the existing output byte for byte kept.
echo "neither of the five formats" >noise.dat
echo "the old output" >kept.png
while IFS='|' read -r begins args; do
  # shellcheck disable=SC2086
  expect_status 1 $args
  [ ! -s out.txt ] || fail "'$args' printed on stdout: $(cat out.txt)"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "'$args': want one line on stderr, got: $(cat err.txt)"
  grep -q "^$begins" err.txt || fail "'$args' gave: $(cat err.txt)"
  [ "$(cat kept.png)" = "the old output" ] || fail "'$args' changed the existing output"
done <<'TABLE'
PNG_LOAD: |convert missing.png kept.png
BATCH_CONVERT: "noise.dat" is not a PNG, JPEG, BMP, PCX or TGA image|convert noise.dat kept.png
MEMORY_LOAD: |seamless set kept.png
BATCH_SEAMLESS: The tile 64x64+40+0 does not lie inside the 96x80 image|seamless photo.png kept.png --tile 64x64+40+0
TILESET_EXPORT: No 16x16 tile fits in the 13x7|export-tileset sheet.png kept.png --tile 16x16
PNG_SAVE: |convert in.tga no/such/folder/out.png
TABLE

# A closed standard output is a failure of seams, whose figures would be lost; with stderr
# closed the files come out as before (no file takes its number).
status=0
batch seams ramp.png >&- 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "seams with stdout closed exited with $status"
[ "$(cat err.txt)" = "BATCH_SEAMS: The standard output is closed." ] || fail "seams with stdout closed: $(cat err.txt)"
batch convert in.tga closed.png 2>&- || fail "convert with stderr closed exited with $?"
cmp -s closed.png converted.png || fail "convert with stderr closed wrote another file"

# 8. No X connection: with DISPLAY naming a listener on a TCP port, which notes every client
# that connects, the batch commands never connect, while the windows' start-up does (which
# shows the listener hears a connection).
python3 - <<'PY' &
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
for n in range(40, 100):
    try:
        server.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        continue
else:
    sys.exit("no free port")
server.listen(8)
open("display.txt", "w").write("127.0.0.1:%d" % n)
while True:
    client, _ = server.accept()
    open("connections.txt", "a").write("connected\n")
    client.close()
PY
listener=$!
trap 'kill "$listener" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 500); do [ -s display.txt ] && break; sleep 0.01; done
[ -s display.txt ] || fail "the display listener did not start"
display=$(cat display.txt)
DISPLAY=$display "$PAVIMO" --batch seamless photo.png listened.png 2>err.txt || fail "seamless with DISPLAY=$display: $(cat err.txt)"
DISPLAY=$display "$PAVIMO" --batch seams photo.png >/dev/null 2>err.txt || fail "seams with DISPLAY=$display: $(cat err.txt)"
DISPLAY=$display "$PAVIMO" --batch export-tileset sheet.png listened-set.png --tile 4x3 2>err.txt \
  || fail "export-tileset with DISPLAY=$display: $(cat err.txt)"
DISPLAY=$display "$PAVIMO" --batch convert in.tga listened.png 2>err.txt || fail "convert with DISPLAY=$display: $(cat err.txt)"
[ ! -e connections.txt ] || fail "a batch command connected to the X display"
[ ! -e pavimo.conf ] || fail "a batch command wrote pavimo.conf"
DISPLAY=$display timeout 10 "$PAVIMO" >/dev/null 2>&1 || true
for _ in $(seq 500); do [ -s connections.txt ] && break; sleep 0.01; done
kill "$listener"
trap cleanup EXIT
[ -s connections.txt ] || fail "the windows' start-up did not connect to the listener either"

# 9. A display named that does not exist: the commands never try to open it.
DISPLAY=:4711 "$PAVIMO" --batch convert in.tga display.png 2>err.txt || fail "with DISPLAY=:4711: $(cat err.txt)"
[ ! -s err.txt ] || fail "with DISPLAY=:4711 stderr got: $(cat err.txt)"
cmp -s display.png converted.png || fail "with DISPLAY=:4711 convert wrote another file"
DISPLAY=:4711 "$PAVIMO" --batch seams ramp.png >/dev/null 2>err.txt || fail "seams with DISPLAY=:4711: $(cat err.txt)"
echo "batch: ok"
