#!/usr/bin/env bash
# A hand-damaged pavimo.conf: a path that lost its closing quote, window origins beyond the X
# protocol's coordinates and a window size GDK refuses. The keys after the broken path are
# still read, the unusable places keep their defaults without a warning, and the file written
# at Ctrl+Q holds the other lines' values; a second run writes the same file again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

cat > pavimo.conf <<'CONF'
Version 1
MemoryFilePath "/tmp/sheets/
MemorySize 256 256
MemoryViewMode 0
MemoryWindowOrigin 40000 40000
MemoryWindowSize 32768 32768
MemoryZoom 1
EditorFilePath "/tmp/tiles/"
EditorSize 32 32
EditorViewMode 1
EditorWindowOrigin 400 40000
EditorZoom 4
TiledViewSize 5 5
TiledViewViewMode 0
TiledViewWindowOrigin 700 20
PaletteWindowOrigin 32768 500
CONF

run_and_quit() {
  start_pavimo
  local memory
  memory=$(wait_window '^Pavimo v2\.1 \| \? \| 256x256 \| RGB$')
  wait_window '^TILE: [^|]* \| 32x32 \| Alpha \| Pen \| Zoom: 400% \|' >/dev/null
  wait_window '^Tiled View \| 5x5 \| RGB$' >/dev/null
  keys_to "$memory" ctrl+q
  wait_exit
  [ ! -s stderr.txt ] || { cat stderr.txt >&2; fail "the program wrote to stderr"; }
}

run_and_quit
# Every path on one line of its own, each key once: nothing swallowed, nothing spread (the
# two folders and the Palette window's file, which this file does not name).
[ "$(grep -c '"' pavimo.conf)" -eq 3 ] || { cat pavimo.conf >&2; fail "a path spans lines"; }
for line in 'MemoryFilePath "/tmp/sheets/"' 'MemorySize 256 256' 'MemoryViewMode 0' \
            'MemoryWindowOrigin 40 40' 'MemoryZoom 1' 'EditorFilePath "/tmp/tiles/"' 'EditorSize 32 32' \
            'EditorViewMode 1' 'EditorWindowOrigin 70 70' 'EditorZoom 4' 'TiledViewSize 5 5' \
            'TiledViewViewMode 0' 'TiledViewWindowOrigin 700 20' 'PaletteWindowOrigin 140 140'; do
  grep -qxF "$line" pavimo.conf || { cat pavimo.conf >&2; fail "pavimo.conf lacks the line: $line"; }
done
size=$(grep '^MemoryWindowSize ' pavimo.conf)
[[ "$size" =~ ^MemoryWindowSize\ ([0-9]+)\ 256$ ]] && [ "${BASH_REMATCH[1]}" -lt 32768 ] ||
  fail "the Memory window's size is not the default's: $size"
cp pavimo.conf first.conf

run_and_quit
cmp first.conf pavimo.conf || { diff first.conf pavimo.conf >&2 || true; fail "the second run wrote another file"; }
[ ! -e pavimo.conf.bak ] || fail "a file that was read was moved aside"
echo "conf_not_degraded: ok"
