#!/usr/bin/env bash
# Under Xvfb: real key presses and pointer moves reach /inkey, /keyst, /mouse and
# /chkrect: a held key and button from the display itself, a short tap through the
# window's events, the pointer position over page 0.
# Usage: keyboard_mouse.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/xvfb.bash"
start_xvfb 91

start_quorel keyboard_mouse

wait_for_transcript '	ready$'
window=$(find_window "quorel input test")
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 30 40
sleep 0.5
xdotool keydown a
wait_for_transcript '	key '
xdotool keyup a
grep -q '	key 65 a1 b0 at 30,40 rect10$' "$work/transcript" || fail "held A and the pointer at (30, 40)"
wait_for_transcript '	released$'

xdotool key b
wait_for_transcript '	tapped '
grep -q '	tapped 1, then 0$' "$work/transcript" || fail "a tap is seen by the next query only"

xdotool mousedown 1
wait_for_transcript '	button '
xdotool mouseup 1
grep -q '	button 1 left1 right0$' "$work/transcript" || fail "the left button held"

xdotool mousemove --window "$window" 100 50
wait_for_transcript '	moved to '
grep -q '	moved to 100,50 rect1$' "$work/transcript" || fail "the pointer moved to (100, 50)"
echo "keys, buttons and the pointer seen"
