#!/usr/bin/env bash
# Under Xvfb: the example game, shipped as start.qrx beside a copy of the program, starts
# in the window without a script argument, shows its title screen (background, the title
# picture loaded from the bitmap it saved, the ground), plays its attract mode with
# sprites on screen, and ends by itself.
# Usage: game_window.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
source "$(dirname "$0")/xvfb.bash"
start_xvfb 101

bindir=$(dirname "$bin")
cp "$bin" "$bindir/start.qrx" "$bindir/result.scene" "$bindir/bgm.mid" "$bindir/catch.wav" \
  "$bindir/miss.wav" "$work/"
printf ' 0\r\n-----\r\n 0\r\n 0\r\n' >"$work/score.txt"
(cd "$work" && exec ./quorel --transcript "$work/transcript" 2>"$work/stderr") &
quorel_pid=$!

pixel() {
  "$convert" "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1 | tr -d '#'
}

expect_pixel() {
  local shot=$1 x=$2 y=$3 want=$4 what=$5 got
  got=$(pixel "$shot" "$x" "$y")
  [ "$got" = "$want" ] || fail "$shot ($x,$y): $what should be $want, is $got"
}

wait_for_transcript 'press a key to play$'
window=$(find_window 'Star Catcher')
# The title screen reaches the window at the script's next wait.
shoot_when "$window" "$work/title.png" 90 70 141E5A || true
expect_pixel title 60 24 FFDC50 "the frame of the title picture"
expect_pixel title 90 70 141E5A "the inside of the title picture"
expect_pixel title 5 5 0A143C "the top of the sky"
expect_pixel title 5 295 288232 "the ground"

# A frame of the attract mode: the basket moves under the stars, so find its rim.
wait_for_transcript '^text	4	8	4	SCORE 10$'
import -window "$window" "$work/play.png"
rim=$("$convert" "$work/play.png" -crop 400x1+0+261 +repage -depth 8 txt:- | grep -c '#E6AA5A' || true)
[ "$rim" -ge 20 ] || fail "the basket's rim should be on row 261, found $rim pixels"

wait_for_transcript 'See you!$'
await_end "the game did not end after its attract mode"
[ "$status" = 0 ] || fail "the game ended with status $status"
grep -q '^ 1' "$work/score.txt" || fail "the score file does not count the game"
echo "game window: title screen, attract mode and its end as expected"
