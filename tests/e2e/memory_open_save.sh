#!/usr/bin/env bash
# End to end: the real program opens a PNG through the Memory window's open dialog (its path
# typed in), the sheet is made 256 x 256 from the Size menu, and Save As writes it under a new
# name; the written file's pixels are checked. Usage: memory_open_save.sh PAVIMO X_WM_DELETE
set -uo pipefail
pavimo=$(realpath "$1")
# pngfile.py beside this script reads and writes the PNG files.
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
work=$(mktemp -d /tmp/pavimo-e2e-memory-XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "memory_open_save: $*" >&2; exit 1; }
cd "$work" || fail "no work folder"

# The other windows out of the way so that keys and clicks land on the Memory window.
cat > pavimo.conf <<CONF
MemoryWindowOrigin 0 0
MemoryWindowSize 500 500
EditorWindowOrigin 700 0
TiledViewWindow 0
PaletteWindow 0
CONF

# A 100 x 80 RGBA image: pixel (x, y) = (2x, 3y, 77, 255).
python3 - <<'PY' || fail "could not write the input image"
from pngfile import write_png
write_png("in.png", 100, 80, lambda x, y: (2 * x, 3 * y, 77, 255))
PY

# Polls (10 ms steps, 10 s at most) until the command prints something; prints it.
wait_for() {
  local out
  for _ in $(seq 1000); do
    out=$("$@" 2>/dev/null | head -n1)
    [ -n "$out" ] && { echo "$out"; return 0; }
    sleep 0.01
  done
  return 1
}
title_matches() { xdotool getwindowname "$memwin" 2>/dev/null | grep -E "$1"; }

"$pavimo" 2>"$work/stderr.txt" &
pid=$!
memwin=$(wait_for xdotool search --onlyvisible --name '^Pavimo v2\.1 \|') || fail "the Memory window did not appear"

# File/Open (Ctrl+O), type the path, Return.
xdotool windowfocus --sync "$memwin" key ctrl+o
openwin=$(wait_for xdotool search --onlyvisible --name '^Open BMP/JPG/PCX/PNG/TGA Image$') || fail "no open dialog"
xdotool windowfocus --sync "$openwin" key ctrl+a
xdotool type --delay 5 "$work/in.png"
xdotool key Return
wait_for title_matches 'in\.png \| 128x128' >/dev/null || fail "not opened: $(xdotool getwindowname "$memwin")"

# Size/256x256 from the keyboard: Alt+S opens the Size menu on its first item (64x64).
xdotool windowfocus --sync "$memwin" key alt+s
sleep 0.2
xdotool key Down Down Return
wait_for title_matches '\*in\.png \| 256x256' >/dev/null || fail "size not changed: $(xdotool getwindowname "$memwin")"

# File/Save As: Alt+F opens File on New; down past Open and Save (separators are skipped).
xdotool windowfocus --sync "$memwin" key alt+f
sleep 0.2
xdotool key Down Down Down Return
savewin=$(wait_for xdotool search --onlyvisible --name '^Save PNG Image$') || fail "no save dialog"
xdotool windowfocus --sync "$savewin" key ctrl+a
xdotool type --delay 5 "$work/out.png"
xdotool key Return
wait_for title_matches '^Pavimo v2\.1 \| out\.png \| 256x256 \| RGBA$' >/dev/null ||
  fail "not saved: $(xdotool getwindowname "$memwin")"

# The written file: 256 x 256, the image top-left, the rest the background (opaque white).
python3 - "$work/out.png" <<'PY' || fail "the saved file is wrong"
import sys
from pngfile import read_png
w, h, rows = read_png(sys.argv[1])
assert (w, h) == (256, 256), (w, h)
bad = 0
for y in range(h):
    for x in range(w):
        want = (2 * x, 3 * y, 77, 255) if x < 100 and y < 80 else (255, 255, 255, 255)
        got = tuple(rows[y][x * 4:x * 4 + 4])
        if got != want:
            bad += 1
            if bad <= 3: print("pixel", x, y, "is", got, "want", want, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

# Quit with Ctrl+Q: the sheet is saved, so nothing asks.
xdotool windowfocus --sync "$memwin" key ctrl+q
for _ in $(seq 500); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
wait "$pid"; rc=$?; pid=
[ "$rc" -eq 0 ] || fail "the program exited with $rc"
[ -s pavimo.conf ] || fail "no configuration written at quit"
echo "memory_open_save: ok"
