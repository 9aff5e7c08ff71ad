# Shared by the tools/readme-*.sh scripts, which drive Pavimo with xdotool to make the
# README's pictures. Source it after setting `root` (the source tree) and `pavimo` (the binary).

# The id of the visible window whose title matches the regular expression (10 s at most).
find_window() {
  for _ in $(seq 1000); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.01
  done
  echo "no window '$1'" >&2; return 1
}

# Types the path over the name in the file dialog window $1 and accepts it.
type_path() {
  xdotool windowfocus --sync "$1" key ctrl+a
  xdotool type --delay 5 "$2"
  xdotool key Return
}

# Runs the shell function $1 on the display there is, or on a virtual X server started for it.
run_on_display() {
  export -f "$1" find_window type_path
  export pavimo root
  if [ -n "${DISPLAY:-}" ]; then "$1"; else "$root/tools/with-xvfb.sh" bash -c "$1"; fi
}
