#!/usr/bin/env bash
# Reference figures for Make Seamless: the tiles the evaluation cuts from bench/photos (the
# middle of each photograph at 128, 256 and 512 pixels) made seamless by GEGL's
# gegl:tile-seamless (Debian package gegl), measured by bench_seamless --compare.
# Usage: bench/seamless_reference.sh BENCH_BUILD_DIR
set -euo pipefail
bench="$1/bench/bench_seamless"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v gegl >/dev/null || { echo "gegl is not installed (apt-get install gegl)"; exit 1; }
for photo in wood meadow leaf raindrops; do
  for size in 128 256 512; do
    tile="$work/$photo-$size.png"
    # The evaluation's crop: the middle of the 768 x 768 photograph.
    convert "$here/photos/$photo.jpg" -gravity center -crop "${size}x${size}+0+0" +repage "$tile"
    gegl "$tile" -o "$work/$photo-$size-gegl.png" -- gegl:tile-seamless >/dev/null 2>&1
    "$bench" --compare "$tile" "$work/$photo-$size-gegl.png"
  done
done
