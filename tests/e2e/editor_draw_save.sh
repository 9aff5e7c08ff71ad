#!/usr/bin/env bash
# End to end, on the real binary with real pointer and keys (xdotool): select a tile with the
# Editor's arrow keys, draw a line and a filled rectangle, save the tile through the save
# dialog, check the written file's pixels, then quit through the confirmation dialog.
# Usage: editor_draw_save.sh PAVIMO_BINARY X_WM_DELETE_BINARY  (DISPLAY must be set)
set -euo pipefail
binary=$1
fail() { echo "editor_draw_save: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"
# pngfile.py beside this file reads the screenshots.
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
cat > pavimo.conf <<'EOF'
Version 1
MemoryWindowOrigin 0 0
EditorWindowOrigin 500 0
TiledViewWindow 0
PaletteWindow 0
EOF

# Polls (10 ms) until the command prints something; prints it. Fails after about 10 s.
wait_output() {
  local what=$1; shift
  for _ in $(seq 1000); do
    out=$("$@" 2>/dev/null || true)
    if [ -n "$out" ]; then echo "$out"; return 0; fi
    sleep 0.01
  done
  fail "timed out waiting for $what"
}

"$binary" 2>pavimo.err &
pid=$!
editor=$(wait_output "the Editor window" xdotool search --onlyvisible --name '^TILE: ' | head -n1)

# The drawing area: the 160 x 160 block of the white tile (254 in RGBA view) in the window.
read -r wx wy < <(xdotool getwindowgeometry "$editor" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
locate_area() {
  import -window "$editor" -depth 8 area.ppm
  python3 - area.ppm <<'PY'
import sys
from pngfile import read_ppm, rgb_at
shot = read_ppm(sys.argv[1])
w, h = shot[0], shot[1]
def px(x, y):
    return rgb_at(shot, x, y)
for y in range(h):
    for x in range(w - 160):
        if px(x, y) == (254, 254, 254) and px(x + 159, y) == (254, 254, 254) and \
           (y + 159 < h and px(x, y + 159) == (254, 254, 254)) and (x == 0 or px(x - 1, y) != (254, 254, 254)):
            print(x, y)
            sys.exit(0)
sys.exit(1)
PY
}
# The window is mapped before the main loop first paints it: look until the tile is drawn.
read -r ax ay < <(wait_output "the 160x160 tile drawn in the Editor window" locate_area) ||
  fail "no 160x160 tile found in the Editor window"
ox=$((wx + ax)); oy=$((wy + ay))

# Pointer to the middle of tile pixel (x, y); keys go to the window under the pointer.
to() { xdotool mousemove --sync $((ox + $1 * 10 + 5)) $((oy + $2 * 10 + 5)); }
click_at() { to "$1" "$2"; xdotool click 1; }

to 8 8
xdotool windowfocus --sync "$editor" 2>/dev/null || true
# Select the tile one cell right and one down with the arrow keys: tile 9 of the sheet.
xdotool key Right Down
sleep 0.2

# Line from (2, 2) to (10, 2).
xdotool key alt+6
click_at 2 2
click_at 10 2
# Filled rectangle from (3, 5) to (9, 10): the first click only sets the anchor (no Shift).
xdotool key alt+7
click_at 3 5
to 9 10
xdotool keydown shift keydown ctrl
xdotool click 1
xdotool keyup ctrl keyup shift

# Save: no name yet, so Control+S opens the save dialog; type a name and press Return.
to 8 8
xdotool key ctrl+s
dialog=$(wait_output "the save dialog" xdotool search --onlyvisible --name '^Save PNG Image$' | head -n1)
read -r dx dy < <(xdotool getwindowgeometry "$dialog" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
xdotool mousemove --sync $((dx + 40)) $((dy + 40))
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 5 "$work/drawn.png"
xdotool key Return
for _ in $(seq 500); do [ -s drawn.png ] && break; sleep 0.01; done
[ -s drawn.png ] || fail "the tile was not saved (stderr: $(cat pavimo.err))"

# The file: 16 x 16; the line and the rectangle black, everything else white.
python3 - drawn.png <<'PY' || fail "the saved pixels are wrong"
import subprocess, sys
out = subprocess.run(['convert', sys.argv[1], '-depth', '8', 'rgba:-'], capture_output=True, check=True).stdout
size = subprocess.run(['identify', '-format', '%w %h', sys.argv[1]], capture_output=True, check=True).stdout.split()
w, h = int(size[0]), int(size[1])
if (w, h) != (16, 16):
    print('size', w, h, file=sys.stderr); sys.exit(1)
bad = 0
for y in range(16):
    for x in range(16):
        p = tuple(out[(y * 16 + x) * 4:(y * 16 + x) * 4 + 4])
        black = (y == 2 and 2 <= x <= 10) or (3 <= x <= 9 and 5 <= y <= 10)
        want = (0, 0, 0, 255) if black else (255, 255, 255, 255)
        if p != want:
            print('pixel', x, y, p, 'want', want, file=sys.stderr); bad += 1
sys.exit(1 if bad else 0)
PY

# The tile is tile 9 of the sheet: the title says where it is when snapping is on; here the
# size is what it shows.
title=$(xdotool getwindowname "$editor")
case "$title" in "TILE: ? | 16x16 | RGBA | Rect |"*) ;; *) fail "unexpected Editor title: $title";; esac

# Quit: the sheet holds unsaved changes, so the confirmation dialog asks first.
memory=$(xdotool search --onlyvisible --name '^Pavimo v' | head -n1)
xdotool mousemove --sync 100 100
xdotool windowfocus --sync "$memory" 2>/dev/null || true
xdotool key ctrl+q
confirm=$(wait_output "the quit dialog" xdotool search --onlyvisible --name '^Really quit\?$' | head -n1)
read -r qx qy < <(xdotool getwindowgeometry "$confirm" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
xdotool mousemove --sync $((qx + 20)) $((qy + 20))
xdotool windowfocus --sync "$confirm" 2>/dev/null || true
xdotool key Return
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
if kill -0 "$pid" 2>/dev/null; then fail "the program did not quit"; fi
wait "$pid" || fail "the program exited with an error"
pid=
echo "editor_draw_save: ok"
