#!/usr/bin/env bash
# Makes the README's screenshots: Pavimo on a virtual X server with a generated picture open,
# each of its four windows captured to docs/<window>.png.
# Usage: tools/readme-screenshots.sh [PAVIMO_BINARY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pavimo=$(realpath "${1:-$root/build/pavimo}")
source "$root/tools/readme-lib.sh"
shoot() {
  work=$(mktemp -d); trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
  cd "$work"
  cat > pavimo.conf <<'CONF'
MemoryWindowOrigin 0 0
MemoryWindowSize 300 320
MemoryZoom 2
EditorWindowOrigin 320 0
EditorZoom 10
TiledViewWindowOrigin 0 360
TiledViewZoom 2
PaletteWindowOrigin 560 360
CONF
  # A 128 x 128 picture with a seamless pattern of stones, so that the windows show something.
  python3 - <<'PY'
import math, struct, zlib
w = h = 128
def px(x, y):
    r = int(110 + 60 * math.sin(x / 128 * 2 * math.pi * 4) * math.cos(y / 128 * 2 * math.pi * 4))
    g = int(130 + 50 * math.cos((x + y) / 128 * 2 * math.pi * 2))
    b = int(90 + 40 * math.sin((x - y) / 128 * 2 * math.pi * 3))
    a = 255 if (x // 32 + y // 32) % 4 else 160
    return bytes((r, g, b, a))
raw = b"".join(b"\0" + b"".join(px(x, y) for x in range(w)) for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
open("stones.png", "wb").write(png + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
  "$pavimo" 2>/dev/null & pid=$!
  memory=$(find_window '^Pavimo v2\.1 \|')
  xdotool windowfocus --sync "$memory" key ctrl+o
  open=$(find_window '^Open BMP/JPG/PCX/PNG/TGA Image$')
  type_path "$open" "$work/stones.png"
  find_window '^Pavimo v2\.1 \| stones\.png' >/dev/null
  sleep 0.5
  import -window "$memory" "$root/docs/memory.png"
  import -window "$(find_window '^TILE: ')" "$root/docs/editor.png"
  import -window "$(find_window '^Tiled View \|')" "$root/docs/tiled.png"
  import -window "$(find_window '^Color Selection$')" "$root/docs/palette.png"
  import -window root -crop 900x760+0+0 "$root/docs/screenshot.png"
}
run_on_display shoot
echo "screenshots written to $root/docs"
