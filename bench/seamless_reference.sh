#!/usr/bin/env bash
# Reference figures for Make Seamless: the tiles the evaluation cuts from bench/photos (the
# middle of each photograph at 128, 256 and 512 pixels) made seamless by GEGL's
# gegl:tile-seamless (Debian package gegl) and by G'MIC's two make-seamless filters (Debian
# package gmic: periodize_poisson, the periodic part of a Poisson decomposition, and
# fx_make_seamless, the plug-in's Make Seamless filter, its one argument (light
# equalisation) at 0; G'MIC 2.9.4 has no patch-based make-seamless filter), each measured by
# bench_seamless --compare. Needs ImageMagick's convert for the crops.
# Usage: bench/seamless_reference.sh BENCH_BUILD_DIR
set -euo pipefail
bench="$1/bench/bench_seamless"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for tool in gegl gmic convert; do
  command -v "$tool" >/dev/null || { echo "seamless_reference: $tool is not installed (apt-get install gegl gmic imagemagick)" >&2; exit 1; }
done
for photo in wood meadow leaf raindrops grass leaves moss planks rocks trail; do
  for size in 128 256 512; do
    tile="$work/$photo-$size.png"
    # The evaluation's crop: the middle of the 768 x 768 photograph.
    convert "$here/photos/$photo.jpg" -gravity center -crop "${size}x${size}+0+0" +repage "$tile"
    gegl "$tile" -o "$work/$photo-$size-gegl.png" -- gegl:tile-seamless >/dev/null 2>&1
    gmic "$tile" periodize_poisson -o "$work/$photo-$size-gmic-poisson.png" >/dev/null 2>&1
    gmic "$tile" fx_make_seamless 0 -o "$work/$photo-$size-gmic-seamless.png" >/dev/null 2>&1
    for result in gegl gmic-poisson gmic-seamless; do
      "$bench" --compare "$tile" "$work/$photo-$size-$result.png"
    done
  done
done
