#!/usr/bin/env bash
# Runs each benchmark script with quorel and its Perl reference alternately and
# prints the median wall time and peak memory of both and their ratio.
# usage: bench/run.sh [QUOREL_BIN] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorel=${1:-$here/../build/bin/quorel}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # prints "seconds kilobytes" of one run of the command
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2>/dev/null
  cat "$work/time"
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf '%-8s %10s %10s %8s %10s %10s %8s\n' bench quorel_s perl_s ratio quorel_kb perl_kb ratio
for script in "$here"/*.qrs; do
  name=$(basename "$script" .qrs)
  sed 's/$/\r/' "$script" > "$work/$name.qrs"
  "$quorel" --headless --transcript "$work/t" "$work/$name.qrs" 2>/dev/null
  expected=$(perl "$here/$name.pl")
  actual=$(grep -P '^text\t' "$work/t" | tail -1 | cut -f5)
  if [ "$expected" != "$actual" ]; then
    echo "$name: results differ (quorel '$actual', perl '$expected')" >&2
    exit 1
  fi
  : > "$work/q"; : > "$work/p"
  for _ in $(seq "$runs"); do
    measure "$quorel" --headless "$work/$name.qrs" >> "$work/q"
    measure perl "$here/$name.pl" >> "$work/p"
  done
  qs=$(cut -d' ' -f1 "$work/q" | median); ps=$(cut -d' ' -f1 "$work/p" | median)
  qm=$(cut -d' ' -f2 "$work/q" | median); pm=$(cut -d' ' -f2 "$work/p" | median)
  printf '%-8s %10s %10s %8.2f %10s %10s %8.2f\n' "$name" "$qs" "$ps" \
    "$(echo "$qs / $ps" | bc -l)" "$qm" "$pm" "$(echo "$qm / $pm" | bc -l)"
done
