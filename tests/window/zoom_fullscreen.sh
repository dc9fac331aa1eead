#!/usr/bin/env bash
# Under Xvfb (1920x1080): --zoom 3 shows every page pixel as a 3x3 block of what
# --zoom 1 shows, in a 1200x900 window; pointer moves and clicks there and in
# fullscreen reach /mouse and /chkrect in page pixels, the black border around the
# fullscreen page moves nothing; Alt+Enter and F11 switch fullscreen (the page centred
# at scale 3) and back to the same window size and place, and are seen by the script;
# Ctrl+minus and Ctrl+plus step the zoom; /screen 0,320,200 at zoom 2 gives 640x400.
# Usage: zoom_fullscreen.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/xvfb.bash"
start_xvfb 131 1920x1080
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

iconv -f UTF-8 -t CP932 "$src/tests/window/zoom_fullscreen.qrs" | sed 's/$/\r/' >"$work/zoom.qrs"

start() {
  : >"$work/transcript"
  "$bin" --transcript "$work/transcript" "$@" "$work/zoom.qrs" 2>"$work/stderr" &
  quorel_pid=$!
  wait_for_transcript '	drawn$'
  window=$(find_window "quorel zoom test")
}

geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
position() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p'; }

# Waits until the window has the size $1.
wait_for_geometry() {
  for _ in $(seq 500); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.02; done
  fail "the window should be $1, is $(geometry)"
}

# The number of pixels in which two images differ.
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Takes screenshots of the screen until its area $2 (WxH+X+Y) is the image $3, for a
# few seconds after a change of size, and keeps the last as $1.png.
shoot_screen_until() {
  for _ in $(seq 50); do
    import -window root "$work/$1.png"
    "$convert" "$work/$1.png" -crop "$2" +repage "$work/$1_page.png"
    [ "$(differ "$work/$1_page.png" "$3")" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits for a report, after the one expected last, of the pointer at the page pixel
# $1 (x,y) with key $2 and rectangle answer $3.
seen=0
expect_report() {
  local at
  for _ in $(seq 500); do
    at=$(tail -n +$((seen + 1)) "$work/transcript" | grep -n -m1 "	at $1 key $2 in $3\$" | cut -d: -f1 || true)
    [ -n "$at" ] && { seen=$((seen + at)); return 0; }
    sleep 0.02
  done
  fail "no new report of the pointer at $1 with key $2 and rectangle $3"
}

start --zoom 1
[ "$(geometry)" = 400x300 ] || fail "--zoom 1 should keep the window 400x300, is $(geometry)"
import -window "$window" "$work/one.png"
stop_xvfb
start_xvfb 131 1920x1080
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

start --zoom 3
[ "$(geometry)" = 1200x900 ] || fail "--zoom 3 should make the window 1200x900, is $(geometry)"
"$convert" "$work/one.png" -sample 300% "$work/one_blown.png"
for _ in $(seq 30); do
  import -window "$window" "$work/three.png"
  [ "$(differ "$work/three.png" "$work/one_blown.png")" = 0 ] && break
  sleep 0.1
done
[ "$(differ "$work/three.png" "$work/one_blown.png")" = 0 ] ||
  fail "zoom 3 is not the zoom 1 picture in 3x3 blocks"

xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 151 182
expect_report 50,60 0 1
xdotool mousemove --window "$window" 149 180
expect_report 49,60 0 0
xdotool click 1
expect_report 49,60 1 0

# Fullscreen: the page at scale 3 in the middle of the screen, black around it.
xdotool windowmove "$window" 100 50
for _ in $(seq 100); do [ "$(position)" = 100,50 ] && break; sleep 0.02; done
xdotool key alt+Return
wait_for_geometry 1920x1080
expect_report 49,60 13 0
shoot_screen_until full 1200x900+360+90 "$work/three.png" ||
  fail "the fullscreen page is not the zoom 3 picture at (360, 90)"
"$convert" "$work/full.png" -fill black -draw "rectangle 360,90 1559,989" "$work/full_border.png"
[ "$("$convert" "$work/full_border.png" -format %k info:)" = 1 ] || fail "the border is not black"

xdotool mousemove --window "$window" 512 271
expect_report 50,60 0 1
xdotool mousemove --window "$window" 100 100
sleep 0.3
xdotool mousemove --window "$window" 1559 989
expect_report 399,299 0 0
# Between the two page positions the pointer crossed only the border: no report of it.
after=$(awk '/\tat 50,60 key 0 in 1$/ { seen = ""; next } { seen = seen $0 } END { print seen }' \
  "$work/transcript" | sed 's/text\t7\t0\t0\tat 399,299 key 0 in 0//')
[ -z "$after" ] || fail "the border moved the mouse position: $after"

xdotool key alt+Return
wait_for_geometry 1200x900
[ "$(position)" = 100,50 ] || fail "leaving fullscreen should bring the window back to 100,50, not $(position)"

# F11 is seen by the script while it switches.
xdotool keydown F11
wait_for_geometry 1920x1080
expect_report 399,299 122 0
xdotool keyup F11
xdotool key F11
wait_for_geometry 1200x900

xdotool key ctrl+minus
wait_for_geometry 800x600
xdotool key ctrl+plus
wait_for_geometry 1200x900
xdotool key ctrl+minus
wait_for_geometry 800x600
xdotool key s
wait_for_transcript '	resized$'
wait_for_geometry 640x400
xdotool mousemove --window "$window" 101 121
expect_report 50,60 0 1

# Fullscreen with the 320x200 page: scale 5, centred at (160, 40).
xdotool key F11
wait_for_geometry 1920x1080
"$convert" "$work/one.png" -crop 320x200+0+0 +repage -sample 500% "$work/one_cut.png"
shoot_screen_until full2 1600x1000+160+40 "$work/one_cut.png" ||
  fail "the 320x200 page is not shown at scale 5 in the middle of the screen"
xdotool mousemove --window "$window" 160 40
expect_report 0,0 0 0
xdotool mousemove --window "$window" 412 342
expect_report 50,60 0 1
echo "zoom, fullscreen and the pointer in page pixels as expected"
