#!/usr/bin/env bash
# End to end: a folder that takes no new files (mode 555) holding a writable sheet (tile.png)
# and a writable pavimo.conf (both mode 666). `pavimo tile.png` runs there; the sheet is
# scaled to 50% from the Edit menu, saved with Ctrl+S, the zoom raised with plus, and the
# program quit. Both files must hold what was saved, keep their modes, with no line on stderr
# and nothing else left in the folder.
# Usage: unwritable_folder_save.sh PAVIMO X_WM_DELETE (DISPLAY must be set).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"

# Root writes into any folder whatever its bits (CAP_DAC_OVERRIDE); the program runs without
# that capability, keeping root's uid (and with it the files and the display). Any other user
# is bound by the bits already.
refuse=()
[ "$(id -u)" -eq 0 ] && refuse=(setpriv --inh-caps=-dac_override --bounding-set=-dac_override --)

mkdir shared
trap 'chmod 755 "$WORK/shared" 2>/dev/null; cleanup' EXIT  # removable by any user
cd shared
# The other windows out of the way so that keys land on the Memory window; the background
# (the colour scaling leaves outside the reduced image) one that shows in the checks.
cat > pavimo.conf <<CONF
MemoryWindowOrigin 0 0
MemoryZoom 1
EditorWindowOrigin 700 0
TiledViewWindow 0
PaletteWindow 0
PaletteWindowBGColor 10 20 30 255
CONF
# A 128 x 128 sheet made of 2 x 2 blocks of one colour each, so that the 50% scale (block
# averages in the top-left 64 x 64) gives pixel (x, y) = (3x, 3y, 77, 255) exactly.
python3 -c 'from pngfile import write_png
write_png("tile.png", 128, 128, lambda x, y: (x // 2 * 3, y // 2 * 3, 77, 255))'
chmod 666 pavimo.conf tile.png
chmod 555 .
# The premise: the program's process cannot make a file here.
"${refuse[@]}" sh -c ': > probe' 2>/dev/null && fail "the folder takes new files; the test cannot refuse them"

"${refuse[@]}" ${PAVIMO_WRAPPER:-} "$PAVIMO" tile.png 2>"$WORK/stderr.txt" &
PAVIMO_PID=$!
cd "$WORK"
memory=$(wait_window '^Pavimo v2\.1 \| tile\.png \| 128x128 \| RGBA$')

# The id of a visible window of the program other than the given ones (a menu popup).
other_window() {
  local id
  for _ in $(seq "$PAVIMO_POLLS"); do
    id=$(xdotool search --onlyvisible --pid "$PAVIMO_PID" 2>/dev/null | grep -vxF -f <(printf '%s\n' "$@") | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.01
  done
  fail "no menu appeared"
}
wait_title() {
  for _ in $(seq "$PAVIMO_POLLS"); do
    xdotool getwindowname "$memory" 2>/dev/null | grep -qE "$1" && return 0
    sleep 0.01
  done
  fail "the title is '$(xdotool getwindowname "$memory")', want '$1'"
}
editor=$(wait_window '^TILE: ')

# Edit/Scale/50%: Alt+E opens Edit on Undo; Down to Redo, Down past the separator to Scale,
# Right opens Scale on 50%, Return.
keys_to "$memory" alt+e
edit_menu=$(other_window "$memory" "$editor")
xdotool key Down Down Right
other_window "$memory" "$editor" "$edit_menu" >/dev/null
xdotool key Return
wait_title '^Pavimo v2\.1 \| \*tile\.png \| 128x128 \| RGBA$'

# File/Save writes the sheet back to tile.png (a sheet size: no question asked).
keys_to "$memory" ctrl+s
wait_title '^Pavimo v2\.1 \| tile\.png \| 128x128 \| RGBA$'

# One zoom step up, a setting kept in pavimo.conf, then quit.
keys_to "$memory" plus
keys_to "$memory" ctrl+q
wait_exit

[ ! -s stderr.txt ] || fail "the program wrote to stderr: $(cat stderr.txt)"
python3 - <<'PY' || fail "the saved sheet is not the scaled image"
import sys
from pngfile import read_png
w, h, rows = read_png("shared/tile.png")
assert (w, h) == (128, 128), (w, h)
want = lambda x, y: (3 * x, 3 * y, 77, 255) if x < 64 and y < 64 else (10, 20, 30, 255)
bad = [(x, y) for y in range(h) for x in range(w) if tuple(rows[y][x * 4:x * 4 + 4]) != want(x, y)]
sys.exit("%d pixels differ, first %s" % (len(bad), bad[:3]) if bad else 0)
PY
grep -qx 'MemoryZoom 2' shared/pavimo.conf || fail "the zoom was not saved: $(cat shared/pavimo.conf)"
grep -qx 'PaletteWindowBGColor 10 20 30 255' shared/pavimo.conf || fail "pavimo.conf lost a setting"
for f in tile.png pavimo.conf; do
  [ "$(stat -c %a "shared/$f")" = 666 ] || fail "$f has mode $(stat -c %a "shared/$f"), want 666"
done
left=$(ls -A shared | sort | tr '\n' ' ')
[ "$left" = "pavimo.conf tile.png " ] || fail "the folder holds: $left"
echo "unwritable_folder_save: ok"
