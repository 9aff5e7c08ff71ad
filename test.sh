#!/usr/bin/env bash
# Installs what is missing, builds Pavimo and its tests, and runs the whole test suite on
# its own virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
tools/with-xvfb.sh ctest --test-dir build --output-on-failure -j2 --timeout 120 --no-tests=error
