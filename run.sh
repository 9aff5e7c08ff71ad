#!/usr/bin/env bash
# Installs what is missing, builds and starts Pavimo. Without a display it runs Pavimo on a
# virtual X server for a few seconds and writes a screenshot, pavimo-screenshot.png.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec build/pavimo
fi
echo "No display found: running Pavimo on a virtual X server and taking a screenshot."
tools/with-xvfb.sh tools/screenshot.sh build/pavimo pavimo-screenshot.png
echo "Screenshot written to $(pwd)/pavimo-screenshot.png"
