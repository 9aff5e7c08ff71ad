#!/usr/bin/env bash
# Installs what is missing, builds Pavimo and its tests, runs every fuzz target briefly (20 s
# each, set PAVIMO_FUZZ_SECONDS to change it), and runs the whole test suite on its own
# virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
# A fixed seed keeps these short runs repeatable; long campaigns use fuzz/run.sh with new seeds.
PAVIMO_FUZZ_BUILD="$PWD/build/fuzz" PAVIMO_FUZZ_SEED=1 sh fuzz/run.sh "${PAVIMO_FUZZ_SECONDS:-20}"
tools/with-xvfb.sh ctest --test-dir build --output-on-failure -j2 --timeout 120 --no-tests=error
