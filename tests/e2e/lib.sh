# Helpers for end-to-end scripts: a scratch folder, the real program, windows found by title.
# Source it; it sets PAVIMO (the binary), WORK (the scratch folder, the working directory).
# PAVIMO_WRAPPER, when set, is put in front of the program (for example a valgrind command);
# PAVIMO_TIMEOUT_SCALE, when set, multiplies the waits (for such slow runs).
set -euo pipefail
PAVIMO=$(realpath "$1")
X_WM_DELETE=$(realpath "${2:-/bin/false}")
# pngfile.py beside this file reads and writes PNG files for the scripts' Python checks;
# journey_views.py holds the user journey's picture checks.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
WORK=$(mktemp -d)
PAVIMO_PID=
PAVIMO_POLLS=$((1000 * ${PAVIMO_TIMEOUT_SCALE:-1}))
cleanup() {
  [ -n "$PAVIMO_PID" ] && kill "$PAVIMO_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Writes a pavimo.conf that keeps the other windows out of the way (the Editor beside the
# Memory window, the Tiled View and the Palette hidden), so that keys land on the Memory
# window; each argument is one more line.
write_memory_conf() {
  printf '%s\n' "MemoryWindowOrigin 0 0" "EditorWindowOrigin 700 0" "TiledViewWindow 0" "PaletteWindow 0" "$@" \
    >pavimo.conf
}

start_pavimo() {
  ${PAVIMO_WRAPPER:-} "$PAVIMO" 2>"$WORK/stderr.txt" &
  PAVIMO_PID=$!
}

# The id of the visible window whose title matches the regular expression (10 s at most).
wait_window() {
  local id
  for _ in $(seq "$PAVIMO_POLLS"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.01
  done
  fail "no window titled like '$1' (stderr: $(head -c 500 "$WORK/stderr.txt" 2>/dev/null))"
}

# Waits until no visible window's title matches the regular expression, 10 s at most (what
# follows checks what the window's going should have left).
wait_window_gone() {
  for _ in $(seq "$PAVIMO_POLLS"); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.01
  done
}

# Waits until the program has ended (10 s at most) and checks its exit status.
wait_exit() {
  for _ in $(seq "$PAVIMO_POLLS"); do
    kill -0 "$PAVIMO_PID" 2>/dev/null || break
    sleep 0.01
  done
  kill -0 "$PAVIMO_PID" 2>/dev/null && fail "the program did not quit"
  local status=0
  wait "$PAVIMO_PID" || status=$?
  PAVIMO_PID=
  [ "$status" -eq 0 ] || fail "the program exited with $status"
}

# Sends keys to a window after giving it the keyboard focus (no window manager needed).
keys_to() {
  local window=$1; shift
  xdotool windowfocus --sync "$window"
  xdotool key "$@"
}
