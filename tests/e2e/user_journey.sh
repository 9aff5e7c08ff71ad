#!/usr/bin/env bash
# A user's journey, end to end, on the real binary with real pointer and keys (xdotool):
# start with no configuration; place the windows apart; pick a tile with the mouse in the
# Memory window; paint a pen stroke; take the foreground colour from a palette swatch; switch
# the Palette to Background and take another swatch; fill with the right button; undo, redo
# and undo again; shift the tile by half its width (h) and undo that; make the Tiled View 5x5
# through its menu (F10 and arrows), RGB, zoom 3; zoom the Editor out; open a BMP into the
# sheet through the open dialog, discarding the unsaved changes; save it as a PNG through the
# save dialog; make one more edit; quit, confirming "Quit without saving?"; start again and
# find everything restored; start a third time with the saved PNG named on the command line,
# paint a pen stroke across a copy's edge in the Tiled View, turn on its seam marks and export
# what it shows; start a fourth time with a 256 x 128 tile set, paint a dot and save it back,
# then arrange two of its tiles in the Tiled View's map mode and save the map.
# Checked: the saved PNG's pixels, the titles, pavimo.conf, and each window's drawing area on
# the screen against the view computed from the known pixels (the rendering rules, zoom, grid
# and outline). Usage: user_journey.sh PAVIMO_BINARY X_WM_DELETE_BINARY (DISPLAY must be set).
# PAVIMO_WRAPPER (for example a valgrind command) is put in front of the program, and
# PAVIMO_TIMEOUT_SCALE stretches every wait for slow runs.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"
scale=${PAVIMO_TIMEOUT_SCALE:-1}

# On failure keep the screenshots and files for a look afterwards.
fail() {
  local keep
  keep=$(mktemp -d /tmp/user_journey-failed-XXXXXX)
  cp -r "$WORK"/. "$keep"/ 2>/dev/null || true
  echo "user_journey: FAIL: $*" >&2
  echo "user_journey: files kept in $keep" >&2
  exit 1
}
step() { [ -z "${JOURNEY_VERBOSE:-}" ] || echo "user_journey: $SECONDS s: $*" >&2; }

# The helper that knows the pictures (view models, screenshot matching, the BMP and the PNG)
# is tests/e2e/journey_views.py, beside pngfile.py on the PYTHONPATH that lib.sh sets.
jv() { python3 -m journey_views "$@"; }

# ---------------------------------------------------------------------------------------------
# Waiting and looking, in 10 ms steps (stretched by PAVIMO_TIMEOUT_SCALE).
polls=$((1000 * scale))
wait_title() {  # WINDOW REGEX: until the window's title matches
  local t=
  for _ in $(seq "$polls"); do
    t=$(xdotool getwindowname "$1" 2>/dev/null || true)
    [[ $t =~ $2 ]] && return 0
    sleep 0.01
  done
  fail "title of $1 is '$t', want /$2/"
}
geometry() {  # WINDOW: prints x y width height
  xdotool getwindowgeometry "$1" | awk '/Position/ {split($2, p, ","); x = p[1]; y = p[2]}
    /Geometry/ {split($2, g, "x"); print x, y, g[1], g[2]}'
}
wait_geometry() {  # WINDOW "X Y W H" (a field given as - is not compared)
  local g= want
  read -r -a want <<<"$2"
  for _ in $(seq "$polls"); do
    g=$(geometry "$1")
    local -a have; read -r -a have <<<"$g"
    local ok=1 i
    for i in 0 1 2 3; do [ "${want[$i]}" = - ] || [ "${want[$i]}" = "${have[$i]}" ] || ok=0; done
    [ "$ok" = 1 ] && return 0
    sleep 0.01
  done
  fail "window $1 is at '$g', want '$2'"
}
screenshot() { xwd -root -silent | convert xwd:- ppm:"$WORK/$1"; }
screen_pixel() {  # X Y: prints "R G B"
  xwd -root -silent | convert xwd:- -crop "1x1+$1+$2" -depth 8 txt:- |
    sed -n 's/.*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
wait_pixel() {  # X Y "R G B" WHAT
  local p=
  for _ in $(seq $((polls / 10))); do
    p=$(screen_pixel "$1" "$2")
    [ "$p" = "$3" ] && return 0
    sleep 0.01
  done
  fail "$4: screen pixel ($1, $2) is '$p', want '$3'"
}
# Compares a window's drawing area with a model view; prints where the view is on the screen.
check_view() {  # MODEL WINDOW [STATE_KEY]
  local out
  screenshot "$1.ppm"
  out=$(jv check "$1" "$1.ppm" $(geometry "$2") ${3:-}) || fail "$out"
  echo "$out"
}
# Polls until a model view shows in the window; prints where.
wait_view() {  # MODEL WINDOW [STATE_KEY]
  local out=
  for _ in $(seq $((polls / 20))); do
    screenshot "$1.ppm"
    if out=$(jv check "$1" "$1.ppm" $(geometry "$2") ${3:-}); then echo "$out"; return 0; fi
    sleep 0.01
  done
  fail "$out"
}
# The visible override-redirect windows that GTK opens for menus.
popups() { xdotool search --onlyvisible --name '^pavimo$' 2>/dev/null | sort || true; }
wait_new_popup() {  # BEFORE_LIST
  for _ in $(seq "$polls"); do
    [ -n "$(comm -13 <(echo "$1") <(popups))" ] && return 0
    sleep 0.01
  done
  fail "no menu opened"
}
wait_dialog() {  # TITLE_REGEX
  local id=
  for _ in $(seq "$polls"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.01
  done
  fail "no dialog titled like '$1'"
}
# The pointer to a screen point; --sync waits for a motion, so it is left out when the pointer
# is already there (it would wait for nothing).
move_to() {
  local here
  here=$(xdotool getmouselocation | awk '{sub("x:", "", $1); sub("y:", "", $2); print $1, $2}')
  if [ "$here" = "$1 $2" ]; then xdotool mousemove "$1" "$2"; else xdotool mousemove --sync "$1" "$2"; fi
}
park_pointer() { move_to $((SCREEN_W - 10)) $((SCREEN_H - 10)); }
# Pointer to the middle of tile pixel (X, Y) of the Editor's view at its zoom.
editor_xy() { echo $((EX + $1 * EZ + EZ / 2)) $((EY + $2 * EZ + EZ / 2)); }

# ---------------------------------------------------------------------------------------------
# The windows are laid out side by side and compared byte for byte: a 24-bit screen of at
# least 1000 x 950 pixels is needed.
read -r SCREEN_W SCREEN_H < <(xdotool getdisplaygeometry)
[ "$SCREEN_W" -ge 1000 ] && [ "$SCREEN_H" -ge 950 ] || fail "the screen is ${SCREEN_W}x$SCREEN_H, too small"
depth=$(xwininfo -root | awk '/Depth:/ {print $2}')
[ "$depth" = 24 ] || fail "the screen's depth is $depth, not 24"

# 1. Start with no configuration: the four windows come up with the default titles.
[ ! -e pavimo.conf ] || fail "a configuration is present at the start"
start_pavimo
memory=$(wait_window '^Pavimo v2\.1 \| \? \| 128x128 \| RGBA$')
editor=$(wait_window '^TILE: \? \| 16x16 \| RGBA \| Pen \| Zoom: 1000% \| Undo: 0$')
tiled=$(wait_window '^Tiled View \| 3x3 \| RGBA$')
palette=$(wait_window '^Color Selection$')
# The stored 256 x 256 is narrower than the Memory window's menu bar: it opens as wide as the
# bar needs, 256 high.
wait_geometry "$memory" "40 40 - 256"
read -r _ _ memory_width _ <<<"$(geometry "$memory")"
[ "$memory_width" -ge 256 ] || fail "the Memory window is $memory_width wide"
wait_geometry "$editor" "70 70 - -"
wait_geometry "$tiled" "100 100 - -"
wait_geometry "$palette" "140 140 - -"
step "started"

# The user moves the windows apart (as with a window manager's title bars) and makes the
# Memory window larger, so that nothing overlaps; these places and the size must come back.
xdotool windowmove "$memory" 0 0 windowsize "$memory" 560 600
xdotool windowmove "$editor" 580 0
xdotool windowmove "$tiled" 580 280
xdotool windowmove "$palette" 0 640
wait_geometry "$memory" "0 0 560 600"
wait_geometry "$editor" "580 0 - -"
wait_geometry "$tiled" "580 280 - -"
wait_geometry "$palette" "0 640 - -"
park_pointer

# 2. Pick a tile with the mouse: snapping is off, so a press at view point (100, 60) of the
# 128 x 128 sheet at zoom 2 centres the 16 x 16 tile on sheet pixel (50, 30): origin (42, 22).
pos=$(wait_view memory_start "$memory"); read -r MX MY <<<"$pos"
pos=$(wait_view editor_start "$editor"); read -r EX EY <<<"$pos"
EZ=10
move_to $((MX + 100)) $((MY + 60)); xdotool click 1
jv set tile 42 22
# The outline's corner block moves to view (84, 44): white inverted shows 255 - 254.
wait_pixel $((MX + 84)) $((MY + 44)) "1 1 1" "tile outline after the pick"
wait_view editor_picked "$editor" >/dev/null
step "tile picked"

# 3. A pen stroke in the Editor: press on tile pixel (2, 3), drag along row 3 to column 12 and
# down to row 9, one pixel per move, release.
moves=()
for x in $(seq 3 12); do moves+=(mousemove $(editor_xy "$x" 3)); done
for y in $(seq 4 9); do moves+=(mousemove $(editor_xy 12 "$y")); done
move_to $(editor_xy 2 3); xdotool mousedown 1 "${moves[@]}" mouseup 1
# The release writes the tile into the sheet: sheet pixel (54, 31) turns black.
wait_pixel $((MX + 108)) $((MY + 62)) "0 0 0" "the stroke in the sheet"
park_pointer
step "stroke painted"

# 4. Pick a colour: the purple swatch of the Palette window becomes the foreground colour.
screenshot palette.ppm
found=$(jv swatch palette.ppm $(geometry "$palette") purple) || fail "$found"
read -r sx sy fr fg fb <<<"$found"
jv set fg "$fr" "$fg" "$fb" 255
move_to "$sx" "$sy"; xdotool click 1
park_pointer

# 5. Switch the Palette to Background (the right half of the bottom row is its radio button)
# and take the dodger blue swatch for it.
g=$(geometry "$palette"); read -r px py pw ph <<<"$g"
move_to $((px + pw * 3 / 4)) $((py + ph - 19)); xdotool click 1
park_pointer
screenshot palette2.ppm
found=$(jv swatch palette2.ppm $(geometry "$palette") blue) || fail "$found"
read -r sx sy br bgg bb <<<"$found"
jv set bg "$br" "$bgg" "$bb" 255
move_to "$sx" "$sy"; xdotool click 1
park_pointer
step "colours chosen: fg $fr $fg $fb, bg $br $bgg $bb"

# 6. Fill with the right button: the Fill tool (Alt+3), button 3 on a white pixel: every white
# pixel of the tile (the stroke does not enclose any) turns the background colour.
keys_to "$editor" alt+3
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 1000% \| Undo: 1$'
move_to $(editor_xy 5 12); xdotool click 3
park_pointer
# Sheet pixel (42 + 1, 22 + 14) in RGBA: the blue one below each channel (opaque), at zoom 2.
wait_pixel $((MX + 86)) $((MY + 72)) "$((br > 0 ? br - 1 : 0)) $((bgg - 1)) $((bb - 1))" "the fill in the sheet"
# The title counts the fill's snapshot as soon as the fill is made.
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 1000% \| Undo: 2$'
step "filled"

# 7. Undo in the Editor (Ctrl+Z): the fill goes from the sheet and the title, rewritten by the
# undo, still counts the stroke's snapshot.
keys_to "$editor" ctrl+z
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 1000% \| Undo: 1$'
wait_pixel $((MX + 86)) $((MY + 72)) "254 254 254" "the sheet after the undo"
step "undone"

# 7b. Redo in the Editor (Ctrl+Y) brings the fill back, title and sheet; Undo takes it again.
keys_to "$editor" ctrl+y
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 1000% \| Undo: 2$'
wait_pixel $((MX + 86)) $((MY + 72)) "$((br > 0 ? br - 1 : 0)) $((bgg - 1)) $((bb - 1))" "the fill redone in the sheet"
keys_to "$editor" ctrl+z
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 1000% \| Undo: 1$'
wait_pixel $((MX + 86)) $((MY + 72)) "254 254 254" "the sheet after the second undo"
step "redone and undone again"

# 7c. Half a tile to the right (h) to bring the seam into the middle: the stroke's column 12
# wraps round to column 4, so sheet pixel (42 + 4, 22 + 6) turns black; Undo takes it back.
keys_to "$editor" h
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 1000% \| Undo: 2$'
wait_pixel $((MX + 92)) $((MY + 56)) "0 0 0" "the half shift in the sheet"
keys_to "$editor" ctrl+z
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 1000% \| Undo: 1$'
wait_pixel $((MX + 92)) $((MY + 56)) "254 254 254" "the sheet after undoing the half shift"
step "half shift and back"

# 8. The Tiled View to 5x5 through its menu: F10 opens File, Right twice moves through Zoom to
# Size, Down three times passes 1x1 and 3x3 to 5x5, Return. Then RGB (Alt+7) and one zoom step
# up (plus).
before=$(popups)
keys_to "$tiled" F10
wait_new_popup "$before"
for _ in 1 2; do
  before=$(popups)
  xdotool key Right
  wait_new_popup "$before"
done
xdotool key Down Down Down Return
wait_title "$tiled" '^Tiled View \| 5x5 \| RGBA$'
keys_to "$tiled" alt+7
wait_title "$tiled" '^Tiled View \| 5x5 \| RGB$'
keys_to "$tiled" plus
wait_geometry "$tiled" "580 280 - -"
for _ in $(seq "$polls"); do g=$(geometry "$tiled"); read -r _ _ tw _ <<<"$g"; [ "$tw" -ge 240 ] && break; sleep 0.01; done
[ "$tw" -ge 240 ] || fail "the Tiled View did not grow to zoom 3 (width $tw)"
# The Editor one zoom step down (minus): 900%.
keys_to "$editor" minus
EZ=9
park_pointer
step "tiled view 5x5"

# The three views now: the sheet with the stroke and the outline at (42, 22), the tile at
# zoom 9 with the grid lines that cross it, and 25 copies of it in RGB at zoom 3.
check_view memory_a "$memory" >/dev/null
pos=$(wait_view editor_a "$editor"); read -r EX EY <<<"$pos"
wait_view tiled_a "$tiled" >/dev/null
step "views after the edits match"

# 9. Open a BMP into the sheet through the Memory window's dialog: a 150 x 40 24-bit image
# becomes a 256 x 256 sheet with the picture at the top left and the rest background blue.
jv write_bmp "$WORK/in.bmp"
keys_to "$memory" ctrl+o
dialog=$(wait_dialog '^Open BMP/JPG/PCX/PNG/TGA Image$')
keys_to "$dialog" ctrl+a
xdotool type --delay 5 "$WORK/in.bmp"
xdotool key Return
# The sheet holds the unsaved stroke: "Discard unsaved changes?" asks first; OK (Return).
dialog=$(wait_dialog '^Discard unsaved changes\?$')
keys_to "$dialog" Return
wait_title "$memory" '^Pavimo v2\.1 \| in\.bmp \| 256x256 \| RGBA$'
step "bmp opened"

# 10. Save it as a PNG: a BMP cannot be saved back, so Ctrl+S asks for a name.
keys_to "$memory" ctrl+s
dialog=$(wait_dialog '^Save PNG Image$')
keys_to "$dialog" ctrl+a
xdotool type --delay 5 "$WORK/out.png"
xdotool key Return
wait_title "$memory" '^Pavimo v2\.1 \| out\.png \| 256x256 \| RGBA$'
for _ in $(seq "$polls"); do [ -s out.png ] && break; sleep 0.01; done
out=$(jv check_png out.png) || fail "$out"
park_pointer
check_view memory_b "$memory" >/dev/null
wait_view editor_b "$editor" >/dev/null
wait_view tiled_b "$tiled" >/dev/null
step "saved and checked"

# 11. One more edit: a left-button fill on tile pixel (1, 1) paints it the foreground colour.
move_to $(editor_xy 1 1); xdotool click 1
park_pointer
wait_title "$memory" '^Pavimo v2\.1 \| \*out\.png \| 256x256 \| RGBA$'
wait_pixel $((MX + 2)) $((MY + 2)) "$((fr > 0 ? fr - 1 : 0)) $((fg > 0 ? fg - 1 : 0)) $((fb > 0 ? fb - 1 : 0))" "the last edit in the sheet"

# 12. Quit with Ctrl+Q; the sheet is modified, so "Really quit?" asks; OK (Return) quits.
keys_to "$memory" ctrl+q
dialog=$(wait_dialog '^Really quit\?$')
keys_to "$dialog" Return
for _ in $(seq "$polls"); do kill -0 "$PAVIMO_PID" 2>/dev/null || break; sleep 0.01; done
kill -0 "$PAVIMO_PID" 2>/dev/null && fail "the program did not quit"
status=0; wait "$PAVIMO_PID" || status=$?; PAVIMO_PID=
[ "$status" -eq 0 ] || fail "the program exited with $status (stderr: $(head -c 2000 stderr.txt))"
[ ! -s stderr.txt ] || fail "the program wrote to stderr: $(head -c 2000 stderr.txt)"
step "quit"

# 13. The configuration written at quit holds every setting of the journey.
cat > expected.conf <<CONF

;
; Pavimo Configuration File
;

Version 1

MemoryFilePath "$WORK/"
MemorySize 256 256
MemorySnapToGrid 0
MemoryShowGrid 1
MemoryGridSize 16 16
MemoryUpdatedInRealTime 0
MemoryViewMode 2
MemoryWindowOrigin 0 0
MemoryWindowSize 560 600
MemoryZoom 2
MemoryUndoStackMaxDepth 10

EditorFilePath ""
EditorSize 16 16
EditorToolMode 2
EditorViewMode 2
EditorWindowOrigin 580 0
EditorZoom 9
EditorShowGrid 1
EditorUndoStackMaxDepth 100

TiledViewSize 5 5
TiledViewUpdatedInRealTime 1
TiledViewViewMode 0
TiledViewWindow 1
TiledViewWindowOrigin 580 280
TiledViewZoom 3
TiledViewMap 0

PaletteWindow 1
PaletteWindowBGColor $br $bgg $bb 255
PaletteWindowFGColor $fr $fg $fb 255
PaletteWindowFile ""
PaletteWindowOrigin 0 640

CONF
cmp -s expected.conf pavimo.conf || fail "pavimo.conf differs: $(diff expected.conf pavimo.conf || true)"
cp pavimo.conf first.conf

# 14. Start again: the windows come back where they were, as large, with the zooms, view modes,
# tool and colours of the first run (a new sheet filled with the background colour).
start_pavimo
memory=$(wait_window '^Pavimo v2\.1 \| \? \| 256x256 \| RGBA$')
editor=$(wait_window '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 900% \| Undo: 0$')
tiled=$(wait_window '^Tiled View \| 5x5 \| RGB$')
palette=$(wait_window '^Color Selection$')
wait_geometry "$memory" "0 0 560 600"
wait_geometry "$editor" "580 0 - -"
wait_geometry "$tiled" "580 280 - -"
wait_geometry "$palette" "0 640 - -"
park_pointer
wait_view memory_c "$memory" >/dev/null
wait_view editor_c "$editor" >/dev/null
wait_view tiled_c "$tiled" >/dev/null
step "restored"

# 15. Nothing modified: Ctrl+Q quits at once and writes the same settings again.
keys_to "$memory" ctrl+q
wait_exit
[ ! -s stderr.txt ] || fail "the second run wrote to stderr: $(head -c 2000 stderr.txt)"
cmp -s first.conf pavimo.conf || fail "the second run's pavimo.conf differs: $(diff first.conf pavimo.conf || true)"
step "second run quit"

# 16. A third run with the saved PNG named on the command line: it is the sheet at once, and
# the Editor and the Tiled View (5x5, RGB, zoom 3, as configured) show its top-left tile.
${PAVIMO_WRAPPER:-} "$PAVIMO" out.png 2>"$WORK/stderr.txt" &
PAVIMO_PID=$!
memory=$(wait_window '^Pavimo v2\.1 \| out\.png \| 256x256 \| RGBA$')
editor=$(wait_window '^TILE: \? \| 16x16 \| RGBA \| Fill \| Zoom: 900% \| Undo: 0$')
tiled=$(wait_window '^Tiled View \| 5x5 \| RGB$')
wait_geometry "$tiled" "580 280 - -"
park_pointer
pos=$(wait_view tiled_b "$tiled"); read -r TX TY <<<"$pos"
step "opened from the command line"

# 17. The Pen (Alt+4 in the Editor), then a stroke in the Tiled View along plane row 21 from
# column 14 to 18: across the edge between two copies, it paints both edges of the tile.
keys_to "$editor" alt+4
wait_title "$editor" '^TILE: \? \| 16x16 \| RGBA \| Pen \| Zoom: 900% \| Undo: 0$'
tiled_xy() { echo $((TX + $1 * 3 + 1)) $((TY + $2 * 3 + 1)); }
moves=()
for x in $(seq 15 18); do moves+=(mousemove $(tiled_xy "$x" 21)); done
move_to $(tiled_xy 14 21); xdotool mousedown 1 "${moves[@]}" mouseup 1
park_pointer
wait_title "$memory" '^Pavimo v2\.1 \| \*out\.png \| 256x256 \| RGBA$'
wait_view tiled_d "$tiled" >/dev/null
wait_view editor_d "$editor" >/dev/null
step "painted in the tiled view"

# 18. The seam meter: /View/Show Seams (F10 opens File, Right three times to View, Down five
# times past RGBA, RGB, Alpha and Updated in Real-Time) marks the seam pixels in every copy.
before=$(popups)
keys_to "$tiled" F10
wait_new_popup "$before"
for _ in 1 2 3; do
  before=$(popups)
  xdotool key Right
  wait_new_popup "$before"
done
xdotool key Down Down Down Down Down Return
park_pointer
wait_view tiled_d_seams "$tiled" >/dev/null
step "seams marked"

# 19. /File/Export... (Ctrl+E) writes the 5x5 copies at 1:1, without the marks.
keys_to "$tiled" ctrl+e
dialog=$(wait_dialog '^Export PNG Image$')
keys_to "$dialog" ctrl+a
xdotool type --delay 5 "$WORK/tiled.png"
xdotool key Return
for _ in $(seq "$polls"); do [ -s tiled.png ] && break; sleep 0.01; done
out=$(jv check_export tiled.png) || fail "$out"
step "exported"

# 20. Quit, confirming: the stroke is not saved.
keys_to "$memory" ctrl+q
dialog=$(wait_dialog '^Really quit\?$')
keys_to "$dialog" Return
wait_exit
[ ! -s stderr.txt ] || fail "the third run wrote to stderr: $(head -c 2000 stderr.txt)"

# 21. A fourth run with a 256 x 128 tile set named on the command line: a dot with the Pen in
# its first tile, and Ctrl+S writes the file back at 256 x 128, with no question, every other
# pixel as it was, alpha included.
jv write_set set.png
${PAVIMO_WRAPPER:-} "$PAVIMO" set.png 2>"$WORK/stderr.txt" &
PAVIMO_PID=$!
memory=$(wait_window '^Pavimo v2\.1 \| set\.png \| 256x256 \| RGBA$')
editor=$(wait_window '^TILE: \? \| 16x16 \| RGBA \| Pen \| Zoom: 900% \| Undo: 0$')
# This run's own Tiled View, at the place the third run left it (its view is where TX, TY say).
tiled=$(wait_window '^Tiled View \| 5x5 \| RGB$')
wait_geometry "$tiled" "580 280 - -"
park_pointer
pos=$(wait_view editor_set "$editor"); read -r EX EY <<<"$pos"
move_to $(editor_xy 3 4); xdotool click 1
park_pointer
wait_title "$memory" '^Pavimo v2\.1 \| \*set\.png \| 256x256 \| RGBA$'
keys_to "$memory" ctrl+s
wait_title "$memory" '^Pavimo v2\.1 \| set\.png \| 256x256 \| RGBA$'
out=$(jv check_set set.png) || fail "$out"
step "tile set saved at its own size"

# 22. Map mode: /View/Map (F10, Right three times to View, Down six times past the view modes,
# Updated in Real-Time and Show Seams). The Editor's tile one cell to the right (Right in the
# Memory window) leaves the map on tile 0; Control and a click put it into the middle cell of
# the 5x5 map. /Map/Save Map As... (F10, Right five times to Map, Down four times past Clear
# Map and Random Map) writes a Tiled map naming set.png: every cell tile 0 (gid 1), the middle
# one tile 1 (gid 2).
map_menu() {  # RIGHTS DOWNS
  local before
  before=$(popups)
  keys_to "$tiled" F10
  wait_new_popup "$before"
  for _ in $(seq "$1"); do
    before=$(popups)
    xdotool key Right
    wait_new_popup "$before"
  done
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
}
set_rgb() { python3 -c "from journey_views import set_pixel; print(*set_pixel($1, $2)[:3])"; }
map_menu 3 6
keys_to "$memory" Right
park_pointer
wait_pixel $(tiled_xy 5 5) "$(set_rgb 5 5)" "the map's first cell after the Editor moved on"
wait_pixel $(tiled_xy 37 37) "$(set_rgb 5 5)" "the map's middle cell before the placement"
move_to $(tiled_xy 37 37); xdotool keydown ctrl click 1 keyup ctrl
park_pointer
wait_pixel $(tiled_xy 37 37) "$(set_rgb 21 5)" "the middle cell showing tile 1"
wait_pixel $(tiled_xy 5 5) "$(set_rgb 5 5)" "the first cell still showing tile 0"
map_menu 5 4
dialog=$(wait_dialog '^Save Map As$')
keys_to "$dialog" ctrl+a
xdotool type --delay 5 "$WORK/map.tmx"
xdotool key Return
for _ in $(seq "$polls"); do [ -s map.tmx ] && break; sleep 0.01; done
python3 - map.tmx <<'PY' || fail "the saved map is not the arranged one"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert (root.get("width"), root.get("height"), root.get("tilewidth")) == ("5", "5", "16"), root.attrib
assert root.find("tileset/image").get("source") == "set.png"
cells = [int(v) for v in root.find("layer/data").text.replace("\n", "").split(",")]
assert cells == [2 if i == 12 else 1 for i in range(25)], cells
PY
step "map arranged and saved"
keys_to "$memory" ctrl+q
wait_exit
[ ! -s stderr.txt ] || fail "the fourth run wrote to stderr: $(head -c 2000 stderr.txt)"
grep -qxF 'TiledViewMap 1' pavimo.conf || fail "map mode is not remembered"
echo "user_journey: ok"
