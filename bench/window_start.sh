#!/usr/bin/env bash
# The start of quorel with a window under Xvfb: the median wall time of RUNS whole
# runs of a script that only ends the program (/exit), next to the same script run
# headless. The window is shown, and exposed, before the script's first statement.
# usage: bench/window_start.sh [QUOREL_BIN] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorel=$(realpath "${1:-$here/../build/bin/quorel}")
runs=${2:-11}
work=$(mktemp -d)
display=181
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
printf '/exit\r\n' >"$work/exit.qrs"

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
# Milliseconds of one whole run.
timed() {
  local t0=$EPOCHREALTIME
  "$quorel" "$@" "$work/exit.qrs" >/dev/null 2>&1 || true
  echo "($EPOCHREALTIME - $t0) * 1000" | bc -l
}
"$quorel" "$work/exit.qrs" >/dev/null 2>&1 || true  # the first run reads the libraries from the disk
for _ in $(seq "$runs"); do timed >>"$work/window"; timed --headless >>"$work/headless"; done
printf 'window    %6.1f ms (whole run: the window shown, then /exit)\n' "$(median <"$work/window")"
printf 'headless  %6.1f ms (the same script)\n' "$(median <"$work/headless")"
