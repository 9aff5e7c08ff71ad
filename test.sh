#!/usr/bin/env bash
# Installs what is missing, then:
# 1. builds Pavimo and its tests (build/), and the core library with its tests again with
#    AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, no windows);
# 2. runs every fuzz target briefly (20 s each, set PAVIMO_FUZZ_SECONDS to change it);
# 3. runs the core tests, the replay of every input in fuzz/crashers included, under the
#    sanitizers, with leak checks on;
# 4. runs the whole test suite on its own virtual X server.
# Every step runs even when an earlier one failed, so that one log shows all failures; any
# failure makes the command fail.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
tools/build.sh --sanitize

failed=()
# A fixed seed keeps these short runs repeatable; long campaigns use fuzz/run.sh with new seeds.
PAVIMO_FUZZ_BUILD="$PWD/build/fuzz" PAVIMO_FUZZ_SEED=1 sh fuzz/run.sh "${PAVIMO_FUZZ_SECONDS:-20}" ||
  failed+=("fuzz targets")

# The sanitizer run prints only its failures and its summary; the full log stays in build-asan/.
echo "== core tests under ASan+UBSan (build-asan, leak checks on)"
if ctest --test-dir build-asan --output-on-failure -j2 --timeout 300 --no-tests=error \
     > build-asan/ctest.log 2>&1; then
  grep -E 'tests passed|Total Test time' build-asan/ctest.log | sed 's/^/core tests under ASan+UBSan: /'
else
  grep -vE '^ *Start +[0-9]+:|Test +#[0-9]+: .* Passed' build-asan/ctest.log | tail -n 300
  failed+=("core tests under ASan+UBSan")
fi

echo "== the whole suite (build)"
tools/with-xvfb.sh ctest --test-dir build --output-on-failure -j2 --timeout 120 --no-tests=error ||
  failed+=("test suite")

if [ ${#failed[@]} -gt 0 ]; then
  printf 'test.sh: FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
