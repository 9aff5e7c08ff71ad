#!/usr/bin/env bash
# A pavimo.conf refused for its Version is not lost: the program starts with the defaults,
# and at Ctrl+Q the file is moved aside to pavimo.conf.bak byte for byte before the settings
# are written. The new file reads back: a second run starts without a word, writes it again
# unchanged and leaves the kept file alone. A FIFO named pavimo.conf is refused the same way,
# without blocking the start.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# A file from a newer program: a comment, its Version, values and a key this one does not know.
printf '; written by a newer Pavimo\nVersion 2\nMemorySize 256 256\nMemoryZoom 3\nTiledViewLayers 4\n' > pavimo.conf
cp pavimo.conf original.conf

run_and_quit() {
  start_pavimo
  local memory
  # The refused file's 256x256 sheet is not taken: the default sheet is shown.
  memory=$(wait_window '^Pavimo v2\.1 \| \? \| 128x128 \| RGBA$')
  keys_to "$memory" ctrl+q
  wait_exit
}

run_and_quit
cmp original.conf pavimo.conf.bak || fail "pavimo.conf.bak does not hold the refused file's bytes"
expected_errors='PREFS_LOAD: Configuration file version 2 is not supported.
PREFS_SAVE: Moved "pavimo.conf" aside to "pavimo.conf.bak".'
[ "$(cat stderr.txt)" = "$expected_errors" ] || { cat stderr.txt >&2; fail "stderr is not the two lines"; }
head -n 6 pavimo.conf | grep -qx 'Version 1' || fail "the new pavimo.conf has no Version 1 line"
grep -qx 'MemorySize 128 128' pavimo.conf || fail "the new pavimo.conf does not hold the sheet in use"
cp pavimo.conf first.conf

# The new file is read without a word and written back as it was; the kept file stays.
run_and_quit
[ ! -s stderr.txt ] || { cat stderr.txt >&2; fail "the second run wrote to stderr"; }
cmp first.conf pavimo.conf || { diff first.conf pavimo.conf >&2 || true; fail "the second run wrote another file"; }
cmp original.conf pavimo.conf.bak || fail "the second run touched pavimo.conf.bak"

# A FIFO in the file's place is never opened in a way that could block: one line, the usual
# start, and at quit the FIFO is moved aside like any refused file.
rm -f pavimo.conf pavimo.conf.bak
mkfifo pavimo.conf
run_and_quit
expected_errors='PREFS_LOAD: "pavimo.conf" is not a regular file.
PREFS_SAVE: Moved "pavimo.conf" aside to "pavimo.conf.bak".'
[ "$(cat stderr.txt)" = "$expected_errors" ] || { cat stderr.txt >&2; fail "stderr is not the two lines for a FIFO"; }
[ -p pavimo.conf.bak ] || fail "the FIFO was not moved aside"
[ -f pavimo.conf ] && grep -qx 'Version 1' pavimo.conf || fail "no new pavimo.conf after the FIFO"
echo "conf_refused_kept: ok"
