#!/usr/bin/env bash
# End to end, with the keyboard alone: the real program opens a sheet of four 32 x 32 tiles,
# Ctrl+E in the Memory window, the Export Tile Set dialog filled in by Tab, typing and Space
# (margin 2, spacing 1, extrusion 1, all three metadata files), Return exports and the PNG's
# name is typed into the file dialog. The PNG is checked pixel by pixel, the TSX, JSON and
# Godot metadata files are parsed by Python's standard library and cut the PNG back into the
# tiles; a second export to the same name meets the Replace question, whose default (Return)
# keeps every file. Usage: tileset_export.sh PAVIMO X_WM_DELETE
source "$(dirname "$0")/lib.sh"

write_memory_conf "MemoryWindowSize 300 300" "EditorSize 32 32"
# Four tiles, each unlike the others in every pixel; alpha varies too.
python3 - <<'PY' || fail "could not write the sheet"
from pngfile import write_png
def pixel(x, y):
    tile = (y // 32) * 2 + x // 32
    return (x * 4 % 256, y * 4 % 256, 40 + 50 * tile, 255 - (x + y) % 7 - 10 * tile)
write_png("sheet.png", 64, 64, pixel)
PY

${PAVIMO_WRAPPER:-} "$PAVIMO" sheet.png 2>"$WORK/stderr.txt" &
PAVIMO_PID=$!
memory=$(wait_window '^Pavimo v2\.1 \| sheet\.png')

export_tiles() {
  keys_to "$memory" ctrl+e
  local dialog files
  dialog=$(wait_window '^Export Tile Set$')
  # Tile width (focused, the Editor's 32), tile height, then margin, spacing and extrusion,
  # each typed over its selected text; past the cells to the metadata files: TSX is marked,
  # Space marks JSON and Godot. Return exports. A second time the marks are kept as they were.
  keys_to "$dialog" Tab Tab
  xdotool type 2; xdotool key Tab; xdotool type 1; xdotool key Tab; xdotool type 1
  if [ "$1" = first ]; then xdotool key Tab Tab Tab space Tab space; fi
  xdotool key Return
  files=$(wait_window '^Export Tile Set PNG Image$')
  keys_to "$files" ctrl+a
  xdotool type --delay 5 "$WORK/tiles.png"
  xdotool key Return
}

export_tiles first
for _ in $(seq "$PAVIMO_POLLS"); do [ -s tiles.png ] && break; sleep 0.01; done
[ -s tiles.png ] || fail "no tiles.png (stderr: $(head -c 300 stderr.txt))"

python3 - <<'PY' || fail "the exported tile set is wrong"
import json, re
import xml.etree.ElementTree as ET
from pngfile import read_png
sw, sh, sheet = read_png("sheet.png")
w, h, rows = read_png("tiles.png")
T, M, S, E = 32, 2, 1, 1
def px(rows, x, y):
    return rows[y][4 * x:4 * x + 4]
assert (w, h) == (2 * M + 2 * (T + 2 * E) + S,) * 2, (w, h)
# Every pixel: a tile's own pixel, its ring repeating the nearest edge pixel, or transparent.
pitch = T + 2 * E + S
for y in range(h):
    for x in range(w):
        want = bytes(4)
        cx, ox = divmod(x - M, pitch)
        cy, oy = divmod(y - M, pitch)
        if x >= M and y >= M and cx < 2 and cy < 2 and ox < T + 2 * E and oy < T + 2 * E:
            sx = cx * T + min(max(ox - E, 0), T - 1)
            sy = cy * T + min(max(oy - E, 0), T - 1)
            want = px(sheet, sx, sy)
        assert px(rows, x, y) == want, (x, y, px(rows, x, y), want)
# Each metadata file, cut as Tiled and Godot cut, gives back the four tiles.
root = ET.parse("tiles.tsx").getroot()
tsx = {k: int(v) for k, v in root.attrib.items() if v.isdigit()}
assert root.find("image").attrib["source"] == "tiles.png"
with open("tiles.tsj", encoding="utf-8") as f:
    tsj = json.load(f)
assert tsj["image"] == "tiles.png" and (tsj["imagewidth"], tsj["imageheight"]) == (w, h)
text = open("tiles.tres", encoding="utf-8").read()
vec = lambda key: tuple(map(int, re.search(r"^%s = Vector2i\((\d+), (\d+)\)$" % key, text, re.M).groups()))
assert 'path="res://tiles.png"' in text
tiles = re.findall(r"^(\d+):(\d+)/0 = 0$", text, re.M)
tres = dict(tilewidth=vec("texture_region_size")[0], margin=vec("margins")[0], spacing=vec("separation")[0],
            tilecount=len(tiles), columns=max(int(c) for c, r in tiles) + 1)
for name, d in (("tsx", tsx), ("tsj", tsj), ("tres", tres)):
    assert (d["tilewidth"], d["margin"], d["spacing"], d["tilecount"], d["columns"]) == (T, M + E, S + 2 * E, 4, 2), (name, d)
    for i in range(4):
        left = d["margin"] + i % 2 * (T + d["spacing"])
        top = d["margin"] + i // 2 * (T + d["spacing"])
        for y in range(T):
            got = rows[top + y][4 * left:4 * (left + T)]
            want = sheet[i // 2 * T + y][4 * (i % 2 * T):4 * (i % 2 * T + T)]
            assert got == want, (name, i, y)
PY

# The same name again: the Replace question names the files, and Return (Cancel) keeps them.
before=$(sha256sum tiles.png tiles.tsx tiles.tsj tiles.tres)
export_tiles again
question=$(wait_window '^Replace File$')
keys_to "$question" Return
wait_window_gone '^Replace File$'
[ "$(sha256sum tiles.png tiles.tsx tiles.tsj tiles.tres)" = "$before" ] || fail "Cancel replaced a file"

keys_to "$memory" ctrl+q
wait_exit
[ ! -s "$WORK/stderr.txt" ] || fail "stderr: $(head -c 300 "$WORK/stderr.txt")"
echo "tileset_export: ok"
