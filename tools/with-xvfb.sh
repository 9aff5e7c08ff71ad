#!/usr/bin/env bash
# Runs a command on a private virtual X server (24-bit, never resetting between clients),
# and stops the server afterwards.
set -euo pipefail
fifo=$(mktemp -u); mkfifo "$fifo"
log=$(mktemp)
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset 5>"$fifo" 2>"$log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fifo" "$log"' EXIT
if ! read -r -t 15 display_number < "$fifo"; then
  echo "with-xvfb: Xvfb did not start" >&2; cat "$log" >&2; exit 1
fi
export DISPLAY=":$display_number"
"$@"
