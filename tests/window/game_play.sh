#!/usr/bin/env bash
# Under Xvfb: the example game played from the keyboard. A key on the title screen starts
# a game (no attract mode), Esc ends it, the input box takes the player's name, the result
# screen shows it, and No in the closing box ends the program; the score file keeps it.
# Usage: game_play.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
source "$(dirname "$0")/xvfb.bash"
start_xvfb 105

bindir=$(dirname "$bin")
cp "$bin" "$bindir/start.qrx" "$bindir/result.scene" "$bindir/bgm.mid" "$bindir/catch.wav" \
  "$bindir/miss.wav" "$work/"
# A best score of -1: the game's score, whatever it is, beats it.
printf -- '-1\r\nzed\r\n 7\r\n 0\r\n' >"$work/score.txt"
(cd "$work" && exec ./quorel --transcript "$work/transcript" 2>"$work/stderr") &
quorel_pid=$!

# Holds a key long enough for the game's polling to see it.
press() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
}

# The title screen waits two seconds for a key: have the window focused before it shows.
window=$(find_window 'Star Catcher')
xdotool windowfocus --sync "$window"
wait_for_transcript 'press a key to play$'
press space
wait_for_transcript '^text	4	8	4	SCORE 0$'
sleep 0.5
grep -q '^text	4	170	4	DEMO$' "$work/transcript" && fail "the key did not start a game"
press Escape
wait_for_transcript '^input	'
box=$(find_window '^入力$')
xdotool windowfocus --sync "$box"
xdotool key ctrl+a
xdotool type --delay 30 ann
xdotool key Return
wait_for_transcript '^box	36	ほしあつめ	'
grep -q '^text	0	60	105	ハイスコア Best: [0-9]*  (ANN)$' "$work/transcript" ||
  fail "the result screen should show the typed name with the new best score"
question=$(find_window '^ほしあつめ$')
xdotool windowfocus --sync "$question"
xdotool key n
await_end "No should end the game"
[ "$status" = 0 ] || fail "the game ended with status $status"
score=$(tr -d '\r' <"$work/score.txt" | tr '\n' ' ')
[[ "$score" =~ ^\ ([0-9]+)\ ann\ \ 8\ \ ([0-9]+)\ $ ]] &&
  [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] || fail "score file after one game: '$score'"
echo "game play: keys, name, result and the closing question as expected"
