#!/usr/bin/env bash
# Frames per second of bench/window/sprites.qrs in a real window under Xvfb
# (3840x2160), at each zoom given (default 1 and 4): the median of RUNS runs.
# usage: bench/window_fps.sh [QUOREL_BIN] [RUNS] [ZOOM...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorel=${1:-$here/../build/bin/quorel}
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
zooms=("${@:-1 4}")
source "$here/xvfb.bash"
start_xvfb 161 3840x2160
sed 's/$/\r/' "$here/window/sprites.qrs" >"$work/sprites.qrs"

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf '%-6s %8s\n' zoom fps
for zoom in ${zooms[*]}; do
  : >"$work/fps"
  for _ in $(seq "$runs"); do
    "$quorel" --zoom "$zoom" --transcript "$work/t" "$work/sprites.qrs" 2>/dev/null
    grep -o 'fps .*' "$work/t" | cut -d' ' -f2 >>"$work/fps"
  done
  printf '%-6s %8.1f\n' "$zoom" "$(median <"$work/fps")"
done
