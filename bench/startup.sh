#!/usr/bin/env bash
# Start-up of Pavimo until its four windows are mapped, and its resident memory then, beside a
# bare GTK 2 program that maps one window with a menu bar, measured alternately in one run
# on a private Xvfb, with no configuration file. Prints the medians and their ratios.
# Usage: bench/startup.sh [PAVIMO_BINARY] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pavimo=$(realpath "${1:-$here/../build/pavimo}")
rounds=${2:-15}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
g++ -O2 -o "$tmp/launch" "$here/startup/launch_until_mapped.cpp" $(pkg-config --cflags --libs x11)
g++ -O2 -o "$tmp/bare" "$here/startup/bare_gtk.cpp" $(pkg-config --cflags --libs gtk+-2.0)
cd "$tmp"
measure() {
  : > pavimo.txt; : > bare.txt
  for _ in $(seq "$rounds"); do
    rm -f pavimo.conf
    ./launch 4 "$pavimo" >> pavimo.txt
    ./launch 1 ./bare >> bare.txt
  done
  median() { sort -n -k"$2" "$1" | awk -v k="$2" '{v[NR]=$k} END {print v[int((NR+1)/2)]}'; }
  pt=$(median pavimo.txt 1); bt=$(median bare.txt 1); pm=$(median pavimo.txt 2); bm=$(median bare.txt 2)
  echo "start-up to mapped: pavimo ${pt} ms, bare GTK ${bt} ms, ratio $(awk -v a="$pt" -v b="$bt" 'BEGIN{printf "%.2f", a/b}')"
  echo "resident memory:    pavimo ${pm} KiB, bare GTK ${bm} KiB, ratio $(awk -v a="$pm" -v b="$bm" 'BEGIN{printf "%.2f", a/b}')"
  # The rounds run in pairs, so the spread of the pairs' ratios shows how far one run's
  # figure can be trusted on a busy machine.
  paste -d' ' pavimo.txt bare.txt | awk '{print $1 / $3}' | sort -n |
    awk '{r[NR]=$1} END {printf "start-up ratio of each round: median %.2f, quartiles %.2f to %.2f\n", r[int((NR+1)/2)], r[int((NR+3)/4)], r[int((3*NR+1)/4)]}'
}
export -f measure
if [ -n "${DISPLAY:-}" ]; then measure; else "$here/../tools/with-xvfb.sh" bash -c "$(declare -f measure); pavimo='$pavimo'; rounds=$rounds; measure"; fi
