#!/usr/bin/env bash
# Under Xvfb: without --zoom the window takes the largest zoom that fits into three
# quarters of the screen, 2 (800x600) on 1920x1080 and 5 (2000x1500) on 3840x2160;
# with a device pixel ratio of 2 (QT_SCALE_FACTOR=2) page pixels stay sharp square
# blocks, zoomed and fullscreen (--fullscreen), and the pointer is read in page pixels.
# Usage: zoom_screens.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/xvfb.bash"

iconv -f UTF-8 -t CP932 "$src/tests/window/zoom_fullscreen.qrs" | sed 's/$/\r/' >"$work/zoom.qrs"

screen() {
  stop_xvfb
  start_xvfb 141 "$1"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
}

start() {
  [ -z "$quorel_pid" ] || { kill "$quorel_pid"; wait "$quorel_pid" 2>/dev/null || true; }
  : >"$work/transcript"
  "$bin" --transcript "$work/transcript" "$@" "$work/zoom.qrs" 2>"$work/stderr" &
  quorel_pid=$!
  wait_for_transcript '	drawn$'
  window=$(find_window "quorel zoom test")
  sleep 0.2
}

geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }

# Fails unless a screenshot of the window (or of the screen's area $3) is the zoom 1
# picture blown up $2 times, as far as the screen shows it; retries for a few seconds.
expect_blown_up() {
  local size differ
  for _ in $(seq 30); do
    if [ -n "${3:-}" ]; then
      import -window root "$work/$1_screen.png"
      "$convert" "$work/$1_screen.png" -crop "$3" +repage "$work/$1.png"
    else
      import -window "$window" "$work/$1.png"
    fi
    size=$("$convert" "$work/$1.png" -format %wx%h info:)
    "$convert" "$work/one.png" -sample "$2" -crop "$size+0+0" +repage "$work/blown.png"
    differ=$(compare -metric AE "$work/$1.png" "$work/blown.png" null: 2>&1 || true)
    [ "$differ" = 0 ] && return 0
    sleep 0.1
  done
  fail "$1 is not the zoom 1 picture at $2: $differ pixels differ"
}

screen 1920x1080
start --zoom 1
import -window "$window" "$work/one.png"
start
[ "$(geometry)" = 800x600 ] || fail "on 1920x1080 the window should be 800x600, is $(geometry)"
expect_blown_up auto 200%

QT_SCALE_FACTOR=2 start --zoom 2
# Larger than the screen: asked for, so allowed.
[ "$(geometry)" = 1600x1200 ] || fail "zoom 2 at ratio 2 should be 1600x1200 pixels, is $(geometry)"
expect_blown_up ratio2 400%
xdotool mousemove --window "$window" 202 242
wait_for_transcript '	at 50,60 key 0 in 1$'

QT_SCALE_FACTOR=2 start --fullscreen
[ "$(geometry)" = 1920x1080 ] || fail "--fullscreen should cover 1920x1080, is $(geometry)"
expect_blown_up full_page 200% 800x600+560+240

screen 3840x2160
start
[ "$(geometry)" = 2000x1500 ] || fail "on 3840x2160 the window should be 2000x1500, is $(geometry)"
expect_blown_up auto4k 500%
echo "the automatic zoom and a device pixel ratio of 2 as expected"
