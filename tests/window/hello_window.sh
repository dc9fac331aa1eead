#!/usr/bin/env bash
# Under Xvfb: examples/hello runs in the real window, whose caption is "Quorel Ver0.98.2",
# whose client area is page 0 (400 by 300), and which shows the greeting as pure white
# text on black in the four rows the script prints to.
# Usage: hello_window.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/xvfb.bash"
start_xvfb 71

"$bin" --transcript "$work/transcript" "$src/examples/hello/start.qrs" 2>"$work/stderr" &
quorel_pid=$!

# The script has ended when its last line, the /print of the score, is in the transcript.
wait_for_transcript '^text	0	20	190	score: 100$'
kill -0 "$quorel_pid" 2>/dev/null || fail "the window did not stay open after the script ended"

window=$(find_window 'Quorel Ver0\.98\.2')
caption=$(xdotool getwindowname "$window")
[ "$caption" = "Quorel Ver0.98.2" ] || fail "caption is '$caption'"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "400x300" ] || fail "client area is $geometry, not 400x300"

# Counts of pure white and pure black pixels in a rectangle WxH+X+Y of the screenshot.
count() {
  "$convert" "$work/shot.png" -crop "$1" +repage -format %c histogram:info:- |
    awk -v want="$2" '$0 ~ want { sub(":", "", $1); n += $1 } END { print n + 0 }'
}

# The /print text reaches the screen once the window handles its events: wait for it.
for _ in $(seq 100); do
  import -window "$window" "$work/shot.png"
  [ "$(count 400x20+0+190 '#FFFFFF')" -gt 0 ] && break
  sleep 0.05
done

white=$(count 400x300+0+0 '#FFFFFF')
black=$(count 400x300+0+0 '#000000')
echo "white $white, black $black of 120000 pixels"
[ "$white" -ge 500 ] || fail "only $white white pixels"
[ "$black" -ge 100000 ] || fail "only $black black pixels"
[ $((white + black)) -eq 120000 ] || fail "$((120000 - white - black)) pixels are neither white nor black"

# Nothing above the first line or left of the text; every printed row has glyphs.
[ "$(count 400x40+0+0 '#FFFFFF')" -eq 0 ] || fail "white pixels above the first line"
[ "$(count 20x300+0+0 '#FFFFFF')" -eq 0 ] || fail "white pixels left of x = 20"
for row in 40 70 130 190; do
  [ "$(count "400x17+0+$row" '#FFFFFF')" -ge 50 ] || fail "no text in the row at y = $row"
done
echo "hello window: caption, size and white text on black as expected"
