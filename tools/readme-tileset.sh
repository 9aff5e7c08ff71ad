#!/usr/bin/env bash
# Makes the README's exported tile set: a 256 x 128 sheet of eight 64 x 64 tiles cut from the
# photographs in bench/photos (sources and licences in its README), opened in Pavimo on a
# virtual X server and written by /File/Export Tile Set... with margin 2, spacing 1 and
# extrusion 1 and all three metadata files; docs/ keeps the PNG and the TSX beside it.
# Usage: tools/readme-tileset.sh [PAVIMO_BINARY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pavimo=$(realpath "${1:-$root/build/pavimo}")
source "$root/tools/readme-lib.sh"
export_set() {
  work=$(mktemp -d); trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
  cd "$work"
  printf 'MemoryWindowOrigin 0 0\nMemoryWindowSize 300 320\nEditorSize 64 64\nEditorWindowOrigin 600 0\n' > pavimo.conf
  # Each photograph scaled to 128 x 128 and its middle 64 x 64 taken, four to a row.
  tiles=()
  for photo in grass rocks trail moss planks leaves wood meadow; do
    convert "$root/bench/photos/$photo.jpg" -resize 128x128 -gravity center -crop 64x64+0+0 +repage "$photo.png"
    tiles+=("$photo.png")
  done
  montage "${tiles[@]}" -tile 4x2 -geometry 64x64+0+0 sheet.png
  "$pavimo" sheet.png & pid=$!
  memory=$(find_window '^Pavimo v2\.1 \| sheet\.png')
  xdotool windowfocus --sync "$memory" key ctrl+e
  dialog=$(find_window '^Export Tile Set$')
  # The tile size is the Editor's (64 x 64). From it: Tab to the margin, spacing and extrusion,
  # each typed over its selected text; Tab past the cells to the metadata files, TSX already
  # marked, JSON and Godot marked with Space; Return exports.
  xdotool windowfocus --sync "$dialog" key Tab Tab
  xdotool type 2; xdotool key Tab; xdotool type 1; xdotool key Tab; xdotool type 1
  xdotool key Tab Tab Tab space Tab space Return
  files=$(find_window '^Export Tile Set PNG Image$')
  type_path "$files" "$work/tileset.png"
  for _ in $(seq 1000); do [ -s tileset.png ] && break; sleep 0.01; done
  xdotool windowfocus --sync "$memory" key ctrl+q
  wait "$pid" || true
  # The three metadata files must all be there: the dialog's marks were set as meant.
  for f in tileset.tsx tileset.tsj tileset.tres; do [ -s "$f" ] || { echo "no $f" >&2; exit 1; }; done
  cp tileset.png tileset.tsx "$root/docs/"
}
run_on_display export_set
echo "tile set written to $root/docs"
