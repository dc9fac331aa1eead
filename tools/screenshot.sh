#!/usr/bin/env bash
# Takes the README's screenshot of the example game under an Xvfb of its own: a frame of
# its attract mode, written to docs/screenshot.png.
# Usage: tools/screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bindir=$(cd "${1:-$root/build}/bin" && pwd)
work=$(mktemp -d)
xvfb_pid=
quorel_pid=
cleanup() {
  for pid in $quorel_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=120
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"

cp "$bindir/quorel" "$bindir/start.qrx" "$bindir/result.scene" "$bindir/bgm.mid" \
  "$bindir/catch.wav" "$bindir/miss.wav" "$work/"
printf ' 120\r\nmiki\r\n 3\r\n 80\r\n' >"$work/score.txt"
(cd "$work" && exec ./quorel --transcript "$work/transcript" 2>/dev/null) &
quorel_pid=$!

# The moment the demo's score reaches 30.
for _ in $(seq 1500); do
  grep -q '^text	4	8	4	SCORE 30$' "$work/transcript" 2>/dev/null && break
  sleep 0.01
done
grep -q 'SCORE 30$' "$work/transcript" || { echo "screenshot: the game never scored 30" >&2; exit 1; }
window=$(xdotool search --name 'Star Catcher' | head -1)
mkdir -p "$root/docs"
import -window "$window" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
