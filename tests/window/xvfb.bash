# Shared by the window tests (sourced, not run): a work folder, an Xvfb of their own,
# cleanup on exit, and fail(). Call start_xvfb FIRST_DISPLAY; set quorel_pid when
# quorel is started so that cleanup ends it. KEEP_WORK=1 keeps the work folder.
convert=/usr/bin/convert
# In a sanitizer build the one leak left to the end is the message bus library's buffer.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0"
work=$(mktemp -d)
xvfb_pid=
quorel_pid=

cleanup() {
  for pid in $quorel_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${KEEP_WORK:-}" ]; then echo "work folder kept: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/transcript" ] && cat "$work/transcript" >&2
  [ -f "$work/stderr" ] && cat "$work/stderr" >&2
  exit 1
}

# Starts Xvfb on the first display number from $1 up that no server holds, with a
# screen of $2 (default 1024x768).
start_xvfb() {
  local display=$1 size=${2:-1024x768}
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
  [ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start on :$display"
  export DISPLAY=":$display"
}

# Ends quorel and the Xvfb, for a test that starts another.
stop_xvfb() {
  for pid in $quorel_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  quorel_pid=
  xvfb_pid=
}

# Waits until a line of the transcript matches the grep pattern $1 while quorel runs.
wait_for_transcript() {
  for _ in $(seq 1500); do
    grep -q "$1" "$work/transcript" 2>/dev/null && return 0
    kill -0 "$quorel_pid" 2>/dev/null || fail "quorel ended before the transcript showed $1"
    sleep 0.02
  done
  fail "the transcript never showed $1"
}

# Prints the id of the window whose name matches $1, waiting for it to appear: a box or
# a file dialog can take seconds to show on a busy machine.
find_window() {
  local id
  for _ in $(seq 400); do
    id=$(xdotool search --name "$1" | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    if [ -n "$quorel_pid" ] && ! kill -0 "$quorel_pid" 2>/dev/null; then
      fail "the program ended before showing $1"
    fi
    sleep 0.05
  done
  fail "no window named $1"
}
