#!/usr/bin/env bash
# Makes the README's map: three 32 x 32 tiles cut from the photographs in bench/photos (grass,
# trail, and an edge from grass on its left to trail on its right), opened in Pavimo on a
# virtual X server; a 5 x 5 Tiled map of them opened through the Tiled View's /Map/Open Map...
# with the keys, and the Tiled View window captured to docs/map.png, its join meter included.
# Usage: tools/readme-map.sh [PAVIMO_BINARY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pavimo=$(realpath "${1:-$root/build/pavimo}")
source "$root/tools/readme-lib.sh"
shoot_map() {
  work=$(mktemp -d); trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$work"' EXIT
  cd "$work"
  printf 'MemoryWindowOrigin 0 0\nEditorSize 32 32\nEditorWindowOrigin 600 0\nTiledViewWindowOrigin 0 400\nTiledViewSize 5 5\nTiledViewZoom 2\nTiledViewMap 1\n' > pavimo.conf
  for photo in grass trail; do
    convert "$root/bench/photos/$photo.jpg" -resize 64x64^ -gravity center -crop 32x32+0+0 +repage "$photo.png"
  done
  # The edge: grass on the left turning into trail on the right through a soft wavy boundary.
  convert -size 32x32 xc: -fx 'clamp((i - 16 - 3 * sin(j / 5)) / 6 + 0.5)' mask.png
  convert grass.png trail.png mask.png -composite edge.png
  montage grass.png edge.png trail.png -tile 3x1 -geometry 32x32+0+0 sheet.png
  # Two columns of grass, the edge, two of trail; the last row's trail cells turned back into
  # grass, so that the wrap-around shows trail beside grass (gids count from 1).
  cat > map.tmx <<'TMX'
<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="5" height="5" tilewidth="32" tileheight="32" infinite="0">
 <tileset firstgid="1" name="sheet" tilewidth="32" tileheight="32" tilecount="3" columns="3">
  <image source="sheet.png" width="96" height="32"/>
 </tileset>
 <layer id="1" name="ground" width="5" height="5">
  <data encoding="csv">
1,1,2,3,3,
1,1,2,3,3,
1,2,3,3,3,
1,1,2,3,3,
1,1,1,2,3
</data>
 </layer>
</map>
TMX
  "$pavimo" sheet.png & pid=$!
  find_window '^Pavimo v2\.1 \| sheet\.png' >/dev/null
  tiled=$(find_window '^Tiled View \|')
  # /Map/Open Map...: F10 opens File, Right five times to Map, Down three times to Open Map...
  xdotool windowfocus --sync "$tiled" key F10
  sleep 0.3
  for _ in 1 2 3 4 5; do xdotool key Right; sleep 0.2; done
  xdotool key Down Down Down Return
  open=$(find_window '^Open Map$')
  type_path "$open" "$work/map.tmx"
  sleep 0.8
  xdotool mousemove 1270 1010
  sleep 0.3
  import -window "$tiled" "$root/docs/map.png"
}
run_on_display shoot_map
echo "map written to $root/docs/map.png"
