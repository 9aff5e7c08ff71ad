#!/usr/bin/env bash
# The real program started in a folder with a pavimo.conf: its four windows appear with the
# titles the settings give, Ctrl+Q quits at once (nothing modified) and writes the file back
# with every value kept and the windows' places captured.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

cat > pavimo.conf <<'CONF'
Version 1
MemoryFilePath "/tmp/sheets/"
MemorySize 256 256
MemorySnapToGrid 1
MemoryShowGrid 0
MemoryGridSize 32 32
MemoryUpdatedInRealTime 1
MemoryViewMode 0
MemoryWindowOrigin 10 20
MemoryWindowSize 340 280
MemoryZoom 1
MemoryUndoStackMaxDepth 5
EditorFilePath "/tmp/tiles/"
EditorSize 32 32
EditorToolMode 6
EditorViewMode 1
EditorWindowOrigin 400 20
EditorZoom 4
EditorShowGrid 0
EditorUndoStackMaxDepth 50
TiledViewSize 5 5
TiledViewUpdatedInRealTime 0
TiledViewViewMode 0
TiledViewWindow 1
TiledViewWindowOrigin 700 20
TiledViewZoom 1
PaletteWindow 1
PaletteWindowBGColor 10 20 30 40
PaletteWindowFGColor 50 60 70 80
PaletteWindowFile "kept.hex"
PaletteWindowOrigin 10 500
CONF

printf '102030\n405060\n' > kept.hex
start_pavimo
memory=$(wait_window '^Pavimo v2\.1 \| \? \| 256x256 \| RGB$')
wait_window '^TILE: 0 \| 32x32 \| Alpha \| Rect \| Zoom: 400% \| Undo: 0$' >/dev/null
wait_window '^Tiled View \| 5x5 \| RGB$' >/dev/null
wait_window '^Color Selection$' >/dev/null

keys_to "$memory" ctrl+q
wait_exit

expected=$(cat <<'CONF'

;
; Pavimo Configuration File
;

Version 1

MemoryFilePath "/tmp/sheets/"
MemorySize 256 256
MemorySnapToGrid 1
MemoryShowGrid 0
MemoryGridSize 32 32
MemoryUpdatedInRealTime 1
MemoryViewMode 0
MemoryWindowOrigin 10 20
MemoryWindowSize 340 280
MemoryZoom 1
MemoryUndoStackMaxDepth 5

EditorFilePath "/tmp/tiles/"
EditorSize 32 32
EditorToolMode 6
EditorViewMode 1
EditorWindowOrigin 400 20
EditorZoom 4
EditorShowGrid 0
EditorUndoStackMaxDepth 50

TiledViewSize 5 5
TiledViewUpdatedInRealTime 0
TiledViewViewMode 0
TiledViewWindow 1
TiledViewWindowOrigin 700 20
TiledViewZoom 1
TiledViewMap 0

PaletteWindow 1
PaletteWindowBGColor 10 20 30 40
PaletteWindowFGColor 50 60 70 80
PaletteWindowFile "kept.hex"
PaletteWindowOrigin 10 500

CONF
)
# $(...) drops the final newline; the file ends with "...Origin 10 500\n\n".
printf '%s\n\n' "$expected" > expected.conf
cmp expected.conf pavimo.conf || { diff expected.conf pavimo.conf >&2 || true; fail "pavimo.conf differs"; }
[ ! -s stderr.txt ] || { cat stderr.txt >&2; fail "the program wrote to stderr"; }
echo "startup_quit: ok"
