#!/usr/bin/env bash
# Under Xvfb, with a gamepad plugged in while the script runs (SDL's virtual joystick,
# driven through the QUOREL_TEST_PAD hook): its D-pad, stick and buttons are seen by
# /keyst and /inkey as the keys they stand for, held and pressed; a tap between two
# queries still counts once; unplugging it lets go of what it held.
# Usage: gamepad.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/xvfb.bash"
start_xvfb 151

: >"$work/pad"
QUOREL_TEST_PAD="$work/pad" start_quorel gamepad
wait_for_transcript '	ready$'

pad() { echo "$*" >>"$work/pad"; }
# Waits until the script's latest report is $1.
expect() {
  for _ in $(seq 500); do
    [ "$(tail -1 "$work/transcript")" = "text	0	0	0	$1" ] && return 0
    sleep 0.02
  done
  fail "the last report should be '$1'"
}

# Nothing changes without a pad.
expect 'left 0 up 0 enter 0 z 0 key 0'
pad attach
pad press dpup
expect 'left 0 up 1 enter 0 z 0 key 38'
pad release dpup
expect 'left 0 up 0 enter 0 z 0 key 0'
pad press a
expect 'left 0 up 0 enter 1 z 0 key 13'
pad release a
pad axis leftx -30000
expect 'left 1 up 0 enter 0 z 0 key 37'
pad axis leftx 0
pad press y
expect 'left 0 up 0 enter 0 z 1 key 90'
# Start pressed and let go before the script looks: the first query of Enter after it
# sees it pressed, once. That is /keyst's, or /inkey's when the pad was read between the
# two in the script's round (it is read at any query a millisecond after the last, and a
# round takes that long on a busy machine); /inkey reaches Enter before any key it could
# report.
printf 'release y\npress start\nrelease start\n' >>"$work/pad"
expect 'left 0 up 0 enter 0 z 0 key 0'
tap=$(tail -2 "$work/transcript" | head -1)
[ "$tap" = "text	0	0	0	left 0 up 0 enter 1 z 0 key 0" ] ||
  [ "$tap" = "text	0	0	0	left 0 up 0 enter 0 z 0 key 13" ] ||
  fail "the tap of Start was not seen once: $tap"
pad press dpleft
expect 'left 1 up 0 enter 0 z 0 key 37'
pad detach
expect 'left 0 up 0 enter 0 z 0 key 0'
[ ! -s "$work/stderr" ] || fail "the pad wrote to standard error"
echo "the gamepad acts as keys"
