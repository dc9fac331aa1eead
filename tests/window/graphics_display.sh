#!/usr/bin/env bash
# Under Xvfb: what /copy puts on page 0 is on the screen before the next statement runs,
# together with what was drawn before it; what /boxf draws shows only after a yield, and
# so does the whole of a printed glyph, the part left of its print position included;
# /screen on page 0 sets the window's client area to the page size.
# Usage: graphics_display.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/xvfb.bash"
start_xvfb 57

iconv -f UTF-8 -t CP932 "$src/tests/window/graphics_display.qrs" | sed 's/$/\r/' >"$work/display.qrs"
"$bin" --transcript "$work/transcript" "$work/display.qrs" 2>"$work/stderr" &
quorel_pid=$!

# Waits until the transcript has the marker line, then takes a screenshot of the window.
shoot() {
  local marker=$1 shot=$2
  for _ in $(seq 1500); do
    grep -q "	$marker\$" "$work/transcript" 2>/dev/null && break
    kill -0 "$quorel_pid" 2>/dev/null || fail "quorel ended before $marker"
    sleep 0.02
  done
  grep -q "	$marker\$" "$work/transcript" || fail "no $marker in the transcript"
  local window
  window=$(xdotool search --name "quorel graphics display test" | head -1 || true)
  [ -n "$window" ] || fail "window not found"
  import -window "$window" "$work/$shot.png"
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
}

# The colour of one pixel of a screenshot as RRGGBB.
pixel() {
  "$convert" "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1 | tr -d '#'
}

expect_pixel() {
  local shot=$1 x=$2 y=$3 want=$4 what=$5 got
  got=$(pixel "$shot" "$x" "$y")
  [ "$got" = "$want" ] || fail "$shot ($x,$y): $what should be $want, is $got"
}

shoot copied a
expect_pixel a 50 50 FF0000 "the copied block"
expect_pixel a 220 30 0000FF "the box drawn before the copy"
expect_pixel a 30 170 000000 "the page background"

shoot drawn b
expect_pixel b 30 170 000000 "the box not yet shown"

shoot delayed c
expect_pixel c 30 170 00FF00 "the box shown after /delay"
expect_pixel c 50 50 FF0000 "the copied block"

shoot "glyph [0-9 -]*" e
read -r lx ly rx ry < <(grep -o 'glyph .*' "$work/transcript" | cut -d' ' -f2-)
[ "$lx" -ge 0 ] && [ "$rx" -ge 0 ] || fail "the glyph should reach both sides of x = 150: $lx $rx"
expect_pixel e "$rx" "$ry" FFFF00 "the glyph right of its print position"
expect_pixel e "$lx" "$ly" FFFF00 "the glyph left of its print position"

shoot resized d
[ "$geometry" = "320x200" ] || fail "the window should be 320x200 after /screen, is $geometry"
expect_pixel d 50 50 FF0000 "the copied block, kept by /screen"
echo "graphics display: pixels and window size as expected"
