#!/usr/bin/env bash
# End to end: `pavimo NAME` for what cannot be opened as an image. A folder, a FIFO (which has
# no writer: opening it would wait for ever) and a device are refused in one line on stderr,
# with a message dialog; a file no reader can read leaves every reader's line; a name whose
# bytes are not UTF-8 opens with its display form in the title and no GTK warning.
# Usage: file_messages.sh PAVIMO X_WM_DELETE (DISPLAY must be set).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"

write_memory_conf

mkdir tiles
mkfifo pipe
printf 'UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU' > junk

# Runs `pavimo NAME` (stderr to stderr.txt), waits for the usual sheet and the message
# dialog, closes the dialog with Return and quits.
refused() {
  "$PAVIMO" "$1" 2>stderr.txt &
  PAVIMO_PID=$!
  local memory editor dialog=
  memory=$(wait_window '^Pavimo v2\.1 \| \? \| 128x128 \| RGBA$')
  editor=$(wait_window '^TILE: ')
  others() { xdotool search --onlyvisible --pid "$PAVIMO_PID" 2>/dev/null | grep -vx -e "$memory" -e "$editor" || true; }
  for _ in $(seq "$PAVIMO_POLLS"); do dialog=$(others | head -n 1); [ -n "$dialog" ] && break; sleep 0.01; done
  [ -n "$dialog" ] || fail "no message dialog for '$1' (stderr: $(cat stderr.txt))"
  keys_to "$dialog" Return
  for _ in $(seq "$PAVIMO_POLLS"); do [ -z "$(others)" ] && break; sleep 0.01; done
  [ -z "$(others)" ] || fail "OK did not close the message dialog for '$1'"
  keys_to "$memory" ctrl+q
  wait_exit
}

for name in tiles pipe /dev/null; do
  refused "$name"
  [ "$(cat stderr.txt)" = "MEMORY_LOAD: \"$name\" is not a file." ] || fail "'$name' gave: $(cat stderr.txt)"
done

refused junk
want=$'PNG_LOAD\nJPG_LOAD\nBMP_LOAD\nPCX_LOAD\nTGA_LOAD'
[ "$(cut -d: -f1 stderr.txt)" = "$want" ] || fail "want one line from each reader, got: $(cat stderr.txt)"

# A 64 x 64 PNG named with the Latin-1 byte of "é", which is not UTF-8: shown as U+FFFD.
name=$'caf\xe9.png'
python3 -c 'import os, sys; from pngfile import write_png; write_png(os.fsencode(sys.argv[1]), 64, 64, lambda x, y: (x, y, 9, 255))' "$name"
"$PAVIMO" "$name" 2>stderr.txt &
PAVIMO_PID=$!
memory=$(wait_window '^Pavimo v2\.1 \| caf.*\.png \| 64x64 \| RGBA$')
[ "$(xdotool getwindowname "$memory")" = $'Pavimo v2.1 | caf\xef\xbf\xbd.png | 64x64 | RGBA' ] ||
  fail "the title reads '$(xdotool getwindowname "$memory" | od -c | head -n 3)'"
keys_to "$memory" ctrl+q
wait_exit
# GTK's file selection says of every such name in a folder it lists that it cannot show it
# (the Memory window's dialogs list this folder); nothing else may be said.
others=$(grep -v "^Gtk-Message: .*The filename \"caf\\\\351\.png\" couldn't be converted to UTF-8" stderr.txt || true)
[ -z "$others" ] || fail "the program wrote to stderr: $others"
echo "file_messages: ok"
