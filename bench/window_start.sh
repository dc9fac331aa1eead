#!/usr/bin/env bash
# The start of quorel with a window under Xvfb: the median wall time of RUNS whole
# runs of a script that only ends the program (/exit), next to the same script run
# headless. The window is shown, and exposed, before the script's first statement.
# usage: bench/window_start.sh [QUOREL_BIN] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorel=$(realpath "${1:-$here/../build/bin/quorel}")
runs=${2:-11}
source "$here/xvfb.bash"
start_xvfb 181 1024x768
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
