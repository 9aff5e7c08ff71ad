#!/usr/bin/env bash
# What reaches the screen, and how fast: repaints, pen steps, a fill, zoom steps, opening a
# large image and resident memory of the real pavimo binary, driven from outside through the
# X server (XTest events, X DAMAGE timing) on a private 1600x1200 Xvfb, each case beside a
# plain GTK 2 drawing area that draws only what is exposed, repainting the same screen area
# in the same run. Any build can be measured: the cases are set through pavimo.conf alone.
# A case that crashes, refuses or never finishes drawing is printed as such.
# Usage: bench/latency.sh [PAVIMO_BINARY] [ROUNDS]   (ROUNDS: repaints per case, default 5;
#        pen steps are 20 times as many)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pavimo=$(realpath "${1:-$here/../build/pavimo}")
rounds=${2:-5}
steps=$((rounds * 20))
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
g++ -O2 -o "$tmp/drive" "$here/latency/drive.cpp" $(pkg-config --cflags --libs x11 xtst xdamage)
g++ -O2 -o "$tmp/reference" "$here/latency/reference.cpp" $(pkg-config --cflags --libs gtk+-2.0) 2>/dev/null
g++ -O2 -o "$tmp/photo_png" "$here/latency/photo_png.cpp" $(pkg-config --cflags --libs libpng)
cd "$tmp"
./photo_png write big.png 2048

fifo=$tmp/display; mkfifo "$fifo"
Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp -noreset 5>"$fifo" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
read -r -t 15 display_number < "$fifo" || { echo "latency: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"

# The windows that are not measured go where they cover nothing of the measured one.
conf() { printf '%s\n' "PaletteWindow 0" "$@" > pavimo.conf; }
MEMORY=("Pavimo v2.1") EDITOR=("TILE:") TILED=("Tiled View")

# One drive run; prints its result line (never fails the script).
drive() { ./drive "$@" 2>/dev/null || echo "crashed: the driver itself"; }
field() { awk -v n="$2" '{print $n}' <<<"$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

printf '%-64s %-26s %-18s %s\n' "case" "pavimo p50 (p90) ms" "reference ms" "ratio"
row() {  # LABEL PAVIMO_LINE REFERENCE_FIGURE [NOTE]
  local label=$1 line=$2 reference=$3 note=${4:-}
  if [ "${line%% *}" != ok ]; then
    printf '%-64s %s\n' "$label" "$line"
    return
  fi
  local p50 p90
  p50=$(field "$line" 2); p90=$(field "$line" 3)
  [[ "$line" == *" said "* ]] && note="$note  the program said ${line#* said }"
  printf '%-64s %-26s %-18s %s\n' "$label" "$p50 ($p90)" "$reference" \
    "$([ "$reference" = - ] && echo - || ratio "$p50" "$reference")${note:+  $note}"
}
# The reference repainting the same screen area as the measured window did.
reference_repaint() {  # PAVIMO_LINE ZOOM
  [ "${1%% *}" = ok ] || { echo -; return; }
  local line
  line=$(drive repaint Reference --rounds "$rounds" -- ./reference "$(field "$1" 5)" "$(field "$1" 6)" "$2")
  [ "${line%% *}" = ok ] && field "$line" 2 || echo -
}
reference_pen() {  # PAVIMO_LINE ZOOM
  [ "${1%% *}" = ok ] || { echo -; return; }
  local line
  line=$(drive pen Reference --rounds "$steps" --cell "$2" -- ./reference "$(field "$1" 5)" "$(field "$1" 6)" "$2")
  [ "${line%% *}" = ok ] && field "$line" 2 || echo -
}
size_of() { [ "${1%% *}" = ok ] && echo "$(field "$1" 5)x$(field "$1" 6)" || echo "?"; }

# ---- repaints: the whole on-screen part of one window ----
repaint_case() {  # LABEL TARGET ZOOM [--scroll] CONF...
  local label=$1 target=$2 zoom=$3 scroll=; shift 3
  [ "$1" = --scroll ] && { scroll=--scroll; shift; }
  conf "$@"
  local line
  line=$(drive repaint "$target" $scroll --rounds "$rounds" -- "$pavimo")
  row "$label" "$line" "$(reference_repaint "$line" "$zoom")" "$(size_of "$line")"
}
repaint_case "repaint, Editor, 1024 tile at zoom 20" "${EDITOR[@]}" 20 \
  "MemorySize 1024 1024" "MemoryZoom 1" "MemoryWindowOrigin 1590 1190" "EditorWindowOrigin 0 0" \
  "TiledViewWindow 0" "EditorSize 1024 1024" "EditorZoom 20"
for tile_zoom in "256 10" "1024 3" "1024 10"; do
  set -- $tile_zoom
  repaint_case "repaint, Tiled View 9x9 of a $1 tile at zoom $2" "${TILED[@]}" "$2" \
    "MemorySize $1 $1" "MemoryZoom 1" "MemoryWindowOrigin 1590 1190" "EditorWindowOrigin 1590 1190" \
    "EditorSize $1 $1" "EditorZoom 1" "TiledViewWindow 1" "TiledViewWindowOrigin 0 0" "TiledViewSize 9 9" \
    "TiledViewZoom $2"
done
repaint_case "repaint, Tiled View 9x9 of a 1024 tile at zoom 3, scrolled down" "${TILED[@]}" 3 --scroll \
  "MemorySize 1024 1024" "MemoryZoom 1" "MemoryWindowOrigin 1590 1190" "EditorWindowOrigin 1590 1190" \
  "EditorSize 1024 1024" "EditorZoom 1" "TiledViewWindow 1" "TiledViewWindowOrigin 0 0" "TiledViewSize 9 9" \
  "TiledViewZoom 3"
repaint_case "repaint, Memory, 2048 sheet at zoom 4" "${MEMORY[@]}" 4 \
  "MemorySize 2048 2048" "MemoryZoom 4" "MemoryWindowOrigin 0 0" "MemoryWindowSize 1590 1150" \
  "EditorWindowOrigin 1590 1190" "TiledViewWindow 0"

# ---- pen steps: one cell a step, until every window that shows it has drawn it ----
pen_case() {  # LABEL TARGET ZOOM WAIT_ARGS CONF...
  local label=$1 target=$2 zoom=$3 wait=$4; shift 4
  conf "EditorToolMode 3" "$@"
  local line
  line=$(drive pen "$target" --rounds "$steps" --cell "$zoom" $wait -- "$pavimo")
  row "$label" "$line" "$(reference_pen "$line" "$zoom")" \
    "$([ "${line%% *}" = ok ] && echo "press $(field "$line" 7) ms")"
}
pen_case "pen step, Editor, 1024 tile at zoom 10" "${EDITOR[@]}" 10 "" \
  "MemorySize 1024 1024" "MemoryZoom 1" "MemoryWindowOrigin 1590 1190" "EditorWindowOrigin 0 0" \
  "TiledViewWindow 0" "EditorSize 1024 1024" "EditorZoom 10"
pen_case "pen step, Editor, 256 tile at zoom 4, Tiled View open" "${EDITOR[@]}" 4 "--wait Tiled" \
  "MemorySize 256 256" "MemoryZoom 1" "MemoryWindowOrigin 1590 1190" "EditorWindowOrigin 0 0" \
  "EditorSize 256 256" "EditorZoom 4" "TiledViewWindow 1" "TiledViewWindowOrigin 1040 0" \
  "TiledViewSize 3 3" "TiledViewZoom 1"
TILED_256_ZOOM_1=("MemorySize 256 256" "MemoryZoom 1" "MemoryWindowOrigin 1590 1190" "EditorWindowOrigin 1590 1190"
  "EditorSize 256 256" "EditorZoom 1" "TiledViewWindow 1" "TiledViewWindowOrigin 0 0" "TiledViewSize 9 9"
  "TiledViewZoom 1")
pen_case "pen step, Tiled View 9x9 of a 256 tile at zoom 1" "${TILED[@]}" 1 "" "${TILED_256_ZOOM_1[@]}"

conf "EditorToolMode 2" "${TILED_256_ZOOM_1[@]}"
row "fill, Tiled View 9x9 of a 256 tile at zoom 1" \
  "$(drive fill "${TILED[@]}" --rounds "$((rounds * 2))" -- "$pavimo")" - "target: 2 frames (33.3 ms)"

# ---- zoom steps: "minus" then "plus" by turns, until the window is quiet ----
zoom_case() {  # LABEL TARGET CONF...
  local label=$1 target=$2; shift 2
  conf "$@"
  local line
  line=$(drive zoom "$target" --rounds "$((rounds < 2 ? 2 : rounds - rounds % 2))" -- "$pavimo")
  row "$label" "$line" - "$([ "${line%% *}" = ok ] && echo "slower direction p50 $(field "$line" 7) ms; target 50 ms")"
}
zoom_case "zoom step, Editor, 1024 tile from zoom 20" "${EDITOR[@]}" \
  "MemorySize 1024 1024" "MemoryZoom 1" "MemoryWindowOrigin 1590 1190" "EditorWindowOrigin 0 0" \
  "TiledViewWindow 0" "EditorSize 1024 1024" "EditorZoom 20"
zoom_case "zoom step, Tiled View 9x9 of a 256 tile from zoom 10" "${TILED[@]}" "${TILED_256_ZOOM_1[@]}" "TiledViewZoom 10"
zoom_case "zoom step, Memory, 2048 sheet from zoom 4" "${MEMORY[@]}" \
  "MemorySize 2048 2048" "MemoryZoom 4" "MemoryWindowOrigin 0 0" "MemoryWindowSize 1590 1150" \
  "EditorWindowOrigin 1590 1190" "TiledViewWindow 0"

# ---- opening a large image: from the start of the program until the sheet has been drawn ----
# Each start is paired with a decode measured just before it, so that a machine getting busier
# or quieter during the run moves both: the ratio printed is the median of the pairs' ratios.
: > start.txt
for _ in $(seq "$rounds"); do
  decode=$(./photo_png decode big.png 3)
  rm -f pavimo.conf
  line=$(drive start "${MEMORY[@]}" -- "$pavimo" big.png)
  [ "${line%% *}" = ok ] || { row "pavimo big.png (2048x2048 photo) until shown" "$line" -; break; }
  echo "$(field "$line" 2) $decode" >> start.txt
done
if [ "$(wc -l < start.txt)" -eq "$rounds" ]; then
  median=$(sort -n start.txt | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
  decode=$(sort -n -k2 start.txt | awk '{v[NR]=$2} END {print v[int((NR+1)/2)]}')
  paired=$(awk '{print $1 / $2}' start.txt | sort -n | awk '{v[NR]=$1} END {printf "%.2f", v[int((NR+1)/2)]}')
  row "pavimo big.png (2048x2048 photo) until shown" "ok $median $(sort -n start.txt | tail -n 1 | cut -d' ' -f1) $rounds" \
    "$decode" "reference: the PNG decode alone, before each start; median of the pairs' ratios $paired; p90 column: slowest"
fi

# ---- resident memory: the largest combination of the three windows vs the default start ----
rm -f pavimo.conf
default=$(drive memory "${MEMORY[@]}" --wait TILE: --wait Tiled -- "$pavimo")
conf "MemorySize 2048 2048" "MemoryZoom 4" "MemoryWindowOrigin 0 0" "EditorSize 1024 1024" "EditorZoom 20" \
  "EditorWindowOrigin 200 0" "TiledViewWindow 1" "TiledViewWindowOrigin 400 0" "TiledViewSize 9 9" "TiledViewZoom 10"
largest=$(drive memory "${MEMORY[@]}" --wait TILE: --wait Tiled -- "$pavimo")
# The canvases' own pixels: the 2048 sheet and the 1024 tile, 4 bytes a pixel.
canvases_kib=$(( (2048 * 2048 + 1024 * 1024) * 4 / 1024 ))
if [ "${default%% *}" = ok ] && [ "${largest%% *}" = ok ]; then
  d=$(field "$default" 2); l=$(field "$largest" 2); hwm=$(field "$largest" 7)
  d=${d%.*}; l=${l%.*}; hwm=${hwm%.*}
  base=$(awk -v a="$d" -v b="$canvases_kib" 'BEGIN{print a + b}')
  printf '%-64s %-26s %-18s %s\n' "resident memory, largest combination (KiB)" "RSS $l, peak $hwm" \
    "$base" "$(ratio "$l" "$base")  (reference: default start-up RSS $d + canvases $canvases_kib)$(
    [[ "$largest" == *" said "* ]] && echo "  the program said ${largest#* said }")"
else
  printf '%-64s %s | default: %s\n' "resident memory, largest combination" "$largest" "$default"
fi
