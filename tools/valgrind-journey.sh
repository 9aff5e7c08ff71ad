#!/usr/bin/env bash
# Runs the end-to-end user journey (tests/e2e/user_journey.sh) with the real program under
# valgrind memcheck on a private virtual X server: any invalid read or write, or a definite
# leak outside the suppressions of tests/valgrind/gtk.supp, fails the run (the program then
# exits with 99). Not part of the CTest suite: it takes about a minute.
# Usage: tools/valgrind-journey.sh [BUILD_DIR]   (default: build-valgrind, configured here
# without sanitizers, which cannot run under valgrind). Logs go to BUILD_DIR/valgrind-logs.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$source_dir/build-valgrind}")
command -v valgrind >/dev/null || { echo "valgrind-journey: valgrind is not installed" >&2; exit 1; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
if grep -qE 'fsanitize|PAVIMO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "valgrind-journey: $build is built with sanitizers; use a build without them" >&2; exit 1
fi
cmake --build "$build" -j2 --target pavimo x_wm_delete >/dev/null

logs="$build/valgrind-logs"
rm -rf "$logs"; mkdir -p "$logs"
# GLib's slice allocator and its free-list reuse hide faults from memcheck; plain malloc shows them.
export G_SLICE=always-malloc G_DEBUG=gc-friendly
export PAVIMO_TIMEOUT_SCALE=${PAVIMO_TIMEOUT_SCALE:-30}
export PAVIMO_WRAPPER="valgrind --error-exitcode=99 --errors-for-leak-kinds=definite \
--leak-check=full --num-callers=40 --suppressions=$source_dir/tests/valgrind/gtk.supp \
--log-file=$logs/memcheck.%p.log"
status=0
"$source_dir/tools/with-xvfb.sh" bash "$source_dir/tests/e2e/user_journey.sh" \
  "$build/pavimo" "$build/x_wm_delete" || status=$?

for log in "$logs"/memcheck.*.log; do
  [ -e "$log" ] || continue
  echo "== $(basename "$log")"
  grep -E 'Invalid (read|write)|definitely lost:|indirectly lost:|ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== *//'
done
[ "$status" -eq 0 ] && echo "valgrind-journey: ok" || echo "valgrind-journey: FAILED (logs in $logs)" >&2
exit "$status"
