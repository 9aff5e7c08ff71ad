#!/usr/bin/env bash
# End to end: `pavimo tileset.png` run in one folder, with a pavimo.conf that remembers another
# folder, saves into the file's own folder. The 256 x 128 tile set is scaled (Edit/Scale/50%),
# Ctrl+S writes it back at 256 x 128 in its folder, Save As starts there too (Return on the
# primed name asks before replacing, Return again cancels), and at quit the configuration
# remembers the file's folder. The other folder never receives a file.
# Usage: file_folder.sh PAVIMO X_WM_DELETE
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/remembered" "$WORK/project"
cd "$WORK/project"
write_memory_conf "MemoryFilePath \"$WORK/remembered/\"" "MemoryWindowSize 560 560"

# One colour all over: scaled by half it stays that colour in the top-left quarter.
python3 - <<'PY' || fail "could not write the tile set"
from pngfile import write_png
write_png("tileset.png", 256, 128, lambda x, y: (10, 20, 30, 255))
PY

${PAVIMO_WRAPPER:-} "$PAVIMO" tileset.png 2>"$WORK/stderr.txt" &
PAVIMO_PID=$!
memwin=$(wait_window '^Pavimo v2\.1 \| tileset\.png \| 256x256')
title_is() {
  for _ in $(seq "$PAVIMO_POLLS"); do
    [[ "$(xdotool getwindowname "$memwin" 2>/dev/null)" =~ $1 ]] && return 0
    sleep 0.01
  done
  return 1
}

# Edit/Scale/50%: Alt+E opens Edit on Undo; Down twice reaches Scale (the separator is
# skipped), Right opens it on 50%.
keys_to "$memwin" alt+e
sleep 0.2
xdotool key Down Down Right Return
title_is '^Pavimo v2\.1 \| \*tileset\.png \|' || fail "not scaled: $(xdotool getwindowname "$memwin")"

# Ctrl+S writes the file in its own folder, at its own size.
keys_to "$memwin" ctrl+s
title_is '^Pavimo v2\.1 \| tileset\.png \|' || fail "not saved: $(xdotool getwindowname "$memwin")"
python3 - <<'PY' || fail "the saved tile set is wrong"
import sys
from pngfile import read_png
w, h, rows = read_png("tileset.png")
assert (w, h) == (256, 128), (w, h)
for y in range(h):
    for x in range(w):
        want = (10, 20, 30, 255) if x < 128 and y < 64 else (255, 255, 255, 255)
        got = tuple(rows[y][x * 4:x * 4 + 4])
        if got != want:
            sys.exit("pixel %d,%d is %s, want %s" % (x, y, got, want))
PY
saved=$(sha256sum tileset.png)

# File/Save As (Alt+F, down past Open and Save): the dialog is primed with the file in this
# folder, so Return asks before replacing it, and Return again (Cancel) keeps it.
keys_to "$memwin" alt+f
sleep 0.2
xdotool key Down Down Down Return
savewin=$(wait_window '^Save PNG Image$')
keys_to "$savewin" Return
question=$(wait_window '^Replace File$')
keys_to "$question" Return
wait_window_gone '^Replace File$'
[ "$(sha256sum tileset.png)" = "$saved" ] || fail "Save As replaced the file without asking"
[ -z "$(ls -A "$WORK/remembered")" ] || fail "a file went to the remembered folder: $(ls "$WORK/remembered")"

keys_to "$memwin" ctrl+q
wait_exit
grep -qx "MemoryFilePath \"$WORK/project/\"" pavimo.conf ||
  fail "the file's folder is not remembered: $(grep MemoryFilePath pavimo.conf)"
[ -z "$(ls -A "$WORK/remembered")" ] || fail "a file went to the remembered folder"
[ ! -s "$WORK/stderr.txt" ] || fail "stderr: $(head -c 300 "$WORK/stderr.txt")"
echo "file_folder: ok"
