#!/usr/bin/env bash
# Under Xvfb: after the script has ended the music's repeat timer still ticks, and
# closing the window stops and closes the music before the program ends.
# Usage: music_on_close.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
send_close=$(dirname "$bin")/send_close
source "$(dirname "$0")/xvfb.bash"
start_xvfb 87

start_quorel music_on_close

wait_for_transcript '	waiting$'
wait_for_transcript '^music	status midifile mode$'
window=$(find_window "quorel music test")
"$send_close" "$window"
await_end "quorel still runs 5 s after its window was closed"
[ "$status" -eq 0 ] || fail "exit status $status after the window was closed"
expected=$(printf 'music\tstop midifile \nmusic\tclose midifile')
[ "$(tail -n 2 "$work/transcript")" = "$expected" ] || fail "the music was not stopped and closed at the end"
echo "the timer ticked after the script's end; closing the window stopped the music"
