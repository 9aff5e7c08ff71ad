#!/usr/bin/env bash
# End to end: the command line. --help and --version answer without a display, an unknown
# option gives the usage on stderr and status 2; `pavimo FILE` from a scratch folder opens the
# file as the sheet (title, pixels, and the name File/Save then writes to); a file that
# cannot be read gives one line on stderr, the message dialog and the usual sheet.
# Usage: command_line.sh PAVIMO X_WM_DELETE (DISPLAY must be set).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"

# 1. Without a display.
out=$(env -u DISPLAY "$PAVIMO" --help) || fail "--help exited with $?"
[[ $out == "Usage: pavimo "* ]] || fail "--help printed '$out'"
out=$(env -u DISPLAY "$PAVIMO" --version) || fail "--version exited with $?"
[ "$out" = "Pavimo v2.1" ] || fail "--version printed '$out'"
status=0
env -u DISPLAY "$PAVIMO" --frobnicate >out.txt 2>err.txt || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exited with $status, want 2"
[ ! -s out.txt ] || fail "an unknown option printed on stdout: $(cat out.txt)"
grep -q "^Usage: pavimo " err.txt || fail "no usage on stderr: $(cat err.txt)"

write_memory_conf

# 2. A 128 x 128 image (a sheet size, so that File/Save may write it back without asking)
# named relative to the folder Pavimo starts in.
python3 -c 'from pngfile import write_png; write_png("in.png", 128, 128, lambda x, y: (2 * x % 256, 3 * y % 256, 77, 255))'
"$PAVIMO" in.png 2>stderr.txt &
PAVIMO_PID=$!
memory=$(wait_window '^Pavimo v2\.1 \| in\.png \| 128x128 \| RGBA$')
# File/Save writes to the name remembered from the command line: the file goes, and comes
# back as the sheet.
rm in.png
keys_to "$memory" ctrl+s
for _ in $(seq "$PAVIMO_POLLS"); do [ -s in.png ] && break; sleep 0.01; done
python3 - <<'PY' || fail "the sheet saved back is not the image"
import sys
from pngfile import read_png
w, h, rows = read_png("in.png")
assert (w, h) == (128, 128), (w, h)
bad = [(x, y) for y in range(h) for x in range(w)
       if tuple(rows[y][x * 4:x * 4 + 4]) != (2 * x % 256, 3 * y % 256, 77, 255)]
sys.exit("%d pixels differ, first %s" % (len(bad), bad[:3]) if bad else 0)
PY
keys_to "$memory" ctrl+q
wait_exit
[ ! -s stderr.txt ] || fail "the program wrote to stderr: $(cat stderr.txt)"

# 3. A file that cannot be read.
echo "not a picture" > broken.png
"$PAVIMO" broken.png 2>stderr.txt &
PAVIMO_PID=$!
memory=$(wait_window '^Pavimo v2\.1 \| \? \| 128x128 \| RGBA$')
editor=$(wait_window '^TILE: ')
# The message dialog: the program's one visible window besides the Memory and Editor windows.
others() { xdotool search --onlyvisible --pid "$PAVIMO_PID" 2>/dev/null | grep -vx -e "$memory" -e "$editor" || true; }
dialog=
for _ in $(seq "$PAVIMO_POLLS"); do dialog=$(others | head -n 1); [ -n "$dialog" ] && break; sleep 0.01; done
[ -n "$dialog" ] || fail "no message dialog after a failed open"
[ "$(wc -l < stderr.txt)" -eq 1 ] || fail "want one line on stderr, got: $(cat stderr.txt)"
keys_to "$dialog" Return
for _ in $(seq "$PAVIMO_POLLS"); do [ -z "$(others)" ] && break; sleep 0.01; done
[ -z "$(others)" ] || fail "OK did not close the message dialog"
keys_to "$memory" ctrl+q
wait_exit
echo "command_line: ok"
