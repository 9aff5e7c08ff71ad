#!/usr/bin/env bash
# Starts Pavimo (first argument) in a scratch folder on the current display, with the file
# given as third argument if any, waits for its main window, writes a screenshot of the
# screen to the second argument, then quits it.
set -euo pipefail
binary=$(realpath "$1"); out=$(realpath -m "$2")
file=()
[ $# -lt 3 ] || file=("$(realpath -m "$3")")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
"$binary" "${file[@]}" & pid=$!
for _ in $(seq 500); do
  xdotool search --onlyvisible --name '^Pavimo v2\.1 \|' >/dev/null 2>&1 && break
  sleep 0.02
done
sleep 0.5
import -window root "$out"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
