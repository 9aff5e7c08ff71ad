#!/usr/bin/env bash
# Installs what is missing, builds and starts Pavimo, opening FILE when one is given
# (./run.sh [FILE]). Without a display it runs Pavimo on a virtual X server for a few seconds
# and writes a screenshot, pavimo-screenshot.png.
set -euo pipefail
# A relative FILE names a file in the folder run.sh is called from.
args=()
for arg in "$@"; do
  if [ -e "$arg" ]; then args+=("$(realpath "$arg")"); else args+=("$arg"); fi
done
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec build/pavimo "${args[@]}"
fi
echo "No display found: running Pavimo on a virtual X server and taking a screenshot."
tools/with-xvfb.sh tools/screenshot.sh build/pavimo pavimo-screenshot.png "${args[@]}"
echo "Screenshot written to $(pwd)/pavimo-screenshot.png"
