#!/usr/bin/env bash
# Reference figures for Make Seamless: the tiles the evaluation cuts from bench/photos (the
# middle of each photograph at 128, 256 and 512 pixels) made seamless by GEGL's
# gegl:tile-seamless (Debian package gegl) and by G'MIC's two make-seamless filters (Debian
# package gmic: periodize_poisson, the periodic part of a Poisson decomposition, and
# fx_make_seamless, the plug-in's Make Seamless filter, its one argument (light
# equalisation) at 0; G'MIC 2.9.4 has no patch-based make-seamless filter), each measured by
# bench_seamless --compare; for the 512-pixel tiles also each command's time on one core
# (taskset -c 0, GEGL_THREADS=1), beside the same program only reading and writing the tile:
# the difference is the filter's own time. Needs ImageMagick's convert for the crops.
# Usage: bench/seamless_reference.sh BENCH_BUILD_DIR
set -euo pipefail
bench="$1/bench/bench_seamless"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for tool in gegl gmic convert taskset; do
  command -v "$tool" >/dev/null || { echo "seamless_reference: $tool is not installed (apt-get install gegl gmic imagemagick)" >&2; exit 1; }
done
export GEGL_THREADS=1
# Runs the command on core 0, quietly; for 512-pixel tiles prints its wall time.
timed() {
  local start end
  start=$(date +%s%N)
  taskset -c 0 "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  if [ "$size" = 512 ]; then
    echo "time $photo 512: $(( (end - start) / 1000000 )) ms: $*" | sed "s|$work/||g"
  fi
}
for photo in wood meadow leaf raindrops grass leaves moss planks rocks trail; do
  for size in 128 256 512; do
    tile="$work/$photo-$size.png"
    # The evaluation's crop: the middle of the 768 x 768 photograph.
    convert "$here/photos/$photo.jpg" -gravity center -crop "${size}x${size}+0+0" +repage "$tile"
    timed gegl "$tile" -o "$work/$photo-$size-gegl.png" -- gegl:tile-seamless
    timed gmic "$tile" periodize_poisson -o "$work/$photo-$size-gmic-poisson.png"
    timed gmic "$tile" fx_make_seamless 0 -o "$work/$photo-$size-gmic-seamless.png"
    if [ "$size" = 512 ]; then
      timed gegl "$tile" -o "$work/copy.png"
      timed gmic "$tile" -o "$work/copy.png"
    fi
    for result in gegl gmic-poisson gmic-seamless; do
      "$bench" --compare "$tile" "$work/$photo-$size-$result.png"
    done
  done
done
