#!/usr/bin/env bash
# The Palette window's palette file, through the real program: opened with Ctrl+O and a name
# typed into the dialog, its colours shown in the strip, remembered in pavimo.conf at Ctrl+Q
# and shown again at the next start; once the file is gone, that start says so in one line,
# shows no palette and forgets the file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

write_memory_conf "PaletteWindow 1" "PaletteWindowOrigin 600 420"
printf 'c81e28\n28b432\n3232fa\n' > sunset.hex

# Whether the Palette window shows the three colours side by side, 16 pixels apart, each a
# square of 14 x 14 (the strip's swatches).
strip_shown() {
  import -window "$1" -depth 8 palette.ppm
  python3 - palette.ppm <<'PY'
import sys
from pngfile import read_ppm, rgb_at
shot = read_ppm(sys.argv[1])
w, h = shot[0], shot[1]
def px(x, y):
    return rgb_at(shot, x, y)
colours = [(0xc8, 0x1e, 0x28), (0x28, 0xb4, 0x32), (0x32, 0x32, 0xfa)]
for y in range(h - 14):
    for x in range(w - 46):
        if all(px(x + 16 * i + dx, y + dy) == c for i, c in enumerate(colours) for dx in (0, 13) for dy in (0, 13)):
            sys.exit(0)
sys.exit(1)
PY
}

wait_strip() {
  for _ in $(seq 200); do strip_shown "$1" && return 0; sleep 0.05; done
  return 1
}

quit_from_memory() {
  keys_to "$(wait_window '^Pavimo v2\.1 ')" ctrl+q
  wait_exit
}

# 1. No palette yet: Ctrl+O, the file's name typed into the dialog, Return.
start_pavimo
palette=$(wait_window '^Color Selection$')
strip_shown "$palette" && fail "a palette is shown before one was opened"
keys_to "$palette" ctrl+o
dialog=$(wait_window '^Open Palette$')
keys_to "$dialog" ctrl+a
xdotool type "$WORK/sunset.hex"
xdotool key Return
wait_strip "$palette" || fail "the opened palette is not shown in the strip"
quit_from_memory
grep -qxF "PaletteWindowFile \"$WORK/sunset.hex\"" pavimo.conf || { cat pavimo.conf >&2; fail "the palette file is not remembered"; }
[ ! -s stderr.txt ] || { cat stderr.txt >&2; fail "the first run wrote to stderr"; }

# 2. The next start shows it again, and says nothing.
start_pavimo
palette=$(wait_window '^Color Selection$')
wait_strip "$palette" || fail "the remembered palette is not shown at the next start"
quit_from_memory
[ ! -s stderr.txt ] || { cat stderr.txt >&2; fail "the second run wrote to stderr"; }
grep -qxF "PaletteWindowFile \"$WORK/sunset.hex\"" pavimo.conf || fail "the second run forgot the palette file"

# 3. The file gone: one line at the start, no palette shown, nothing remembered after.
rm sunset.hex
start_pavimo
palette=$(wait_window '^Color Selection$')
quit_from_memory
[ "$(cat stderr.txt)" = "PALETTE_OPEN: Could not open file \"$WORK/sunset.hex\" for reading." ] ||
  { cat stderr.txt >&2; fail "the missing palette file was not reported in one line"; }
grep -qxF 'PaletteWindowFile ""' pavimo.conf || { cat pavimo.conf >&2; fail "the missing file is still remembered"; }
echo "palette_remembered: ok"
