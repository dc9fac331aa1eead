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
# screen of $2 (default 1024x768), and returns once it takes clients. A test elsewhere
# may start a server on the same number at the same moment: the one that loses ends at
# once, and then tries the next number.
start_xvfb() {
  local display=$1 size=${2:-1024x768}
  for _ in $(seq 20); do
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
      display=$((display + 1))
    done
    : >"$work/xvfb.ready"
    # -displayfd: the server writes its number there when it is ready for clients.
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -noreset -displayfd 3 \
      3>"$work/xvfb.ready" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 600); do
      [ -s "$work/xvfb.ready" ] && { export DISPLAY=":$display"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    display=$((display + 1))
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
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

# Runs the window test script tests/window/$1.qrs (with CR LF line ends, in $work) with
# the program $bin from the work folder, its transcript and standard error there, in the
# background as $quorel_pid.
start_quorel() {
  sed 's/$/\r/' "$src/tests/window/$1.qrs" >"$work/$1.qrs"
  cd "$work"
  "$bin" --transcript "$work/transcript" "$work/$1.qrs" 2>"$work/stderr" &
  quorel_pid=$!
}

# Waits up to 5 s for the program of $quorel_pid to end, failing with $1 when it does
# not, and sets status to its exit status.
await_end() {
  for _ in $(seq 250); do kill -0 "$quorel_pid" 2>/dev/null || break; sleep 0.02; done
  kill -0 "$quorel_pid" 2>/dev/null && fail "$1"
  status=0
  wait "$quorel_pid" || status=$?
  quorel_pid=
}

# Waits up to a minute until a line of the transcript matches the grep pattern $1 while
# quorel runs. (The waits here count seconds, not rounds: on a busy machine a round takes
# many times its sleep, and a test that counted them could outlast its ctest timeout
# without saying what it waited for.)
wait_for_transcript() {
  local until=$((SECONDS + 60))
  while [ "$SECONDS" -le "$until" ]; do
    grep -q "$1" "$work/transcript" 2>/dev/null && return 0
    kill -0 "$quorel_pid" 2>/dev/null || fail "quorel ended before the transcript showed $1"
    sleep 0.02
  done
  fail "the transcript never showed $1"
}

# Prints the id of the window whose name matches $1, waiting for it to be shown (mapped:
# a window can have its name well before that, and cannot take the focus until then): a
# box or a file dialog can take seconds to show on a busy machine.
find_window() {
  local id until=$((SECONDS + 60))
  while [ "$SECONDS" -le "$until" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    if [ -n "$quorel_pid" ] && ! kill -0 "$quorel_pid" 2>/dev/null; then
      fail "the program ended before showing $1"
    fi
    sleep 0.05
  done
  fail "no window named $1"
}

# ImageMagick's import, bounded: given a window that is already gone (a game that ended
# by itself), it does not end but waits for a click on the screen.
import() {
  timeout 60 import "$@" || fail "no screenshot: import $*"
}

# Takes screenshots of the window $1 into the file $2 until its pixel at ($3, $4) has the
# colour $5 (RRGGBB), for a few seconds: what a script draws reaches the window at its
# next wait, and the X server may show it later still. Returns 1 if it never does.
shoot_when() {
  local rgb
  for _ in $(seq 50); do
    import -window "$1" "$2"
    rgb=$("$convert" "$2" -crop "1x1+$3+$4" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1)
    [ "$rgb" = "#$5" ] && return 0
    sleep 0.05
  done
  return 1
}
