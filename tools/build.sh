#!/usr/bin/env bash
# Configures and builds Pavimo in ./build (release build with debug information).
# With --sanitize: the core library and its tests alone, with AddressSanitizer and
# UndefinedBehaviorSanitizer, in ./build-asan; its compiler output goes to build-asan/build.log
# and is shown only when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --sanitize ]; then
  mkdir -p build-asan
  if ! { cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAVIMO_SANITIZE=ON -DPAVIMO_GUI=OFF &&
         cmake --build build-asan -j"$(nproc)"; } > build-asan/build.log 2>&1; then
    tail -n 100 build-asan/build.log
    echo "build.sh: the sanitizer build failed (build-asan/build.log)" >&2
    exit 1
  fi
  echo "Built the core and its tests with ASan+UBSan in build-asan"
  exit 0
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
