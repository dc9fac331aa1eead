#!/usr/bin/env bash
# 10000 /pload through a name in another letter case with "\" separators against
# the exact name: prints the mean processor time (user + system) of each and their
# ratio. Processor time rather than wall time, since the machine may be shared, and
# the mean, since each time is counted in hundredths of a second.
# usage: bench/paths/run.sh [QUOREL_BIN] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorel=$(realpath "${1:-$here/../../build/bin/quorel}")
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 16 by 16 pixel 24-bit bitmap, black.
mkdir -p "$work/Data"
{ printf 'BM\x36\x03\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x10\x00\x00\x00'
  printf '\x10\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x00\x03\x00\x00\x13\x0b\x00\x00'
  printf '\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  head -c 768 /dev/zero; } > "$work/Data/Title.BMP"
for name in exact mismatched; do
  sed 's/$/\r/' "$here/$name.qrs" > "$work/$name.qrs"
  (cd "$work" && "$quorel" --headless --transcript "$work/t" "$name.qrs" 2>/dev/null)
  if ! grep -q $'^text\t.*\tdone$' "$work/t"; then
    echo "$name: the script did not run to its end" >&2
    exit 1
  fi
done

seconds() {  # processor time of one run
  (cd "$work" && /usr/bin/time -f "%U %S" -o "$work/time" "$quorel" --headless "$1.qrs" > /dev/null 2>&1)
  awk '{print $1 + $2}' "$work/time"
}
mean() { awk '{s += $1} END {printf "%.3f", s / NR}'; }

: > "$work/exact.s"; : > "$work/mismatched.s"
for _ in $(seq "$runs"); do
  seconds exact >> "$work/exact.s"
  seconds mismatched >> "$work/mismatched.s"
done
e=$(mean < "$work/exact.s"); m=$(mean < "$work/mismatched.s")
printf '%-12s %10s %10s %8s\n' bench exact_s mismatch_s ratio
printf '%-12s %10s %10s %8.2f\n' pload_names "$e" "$m" "$(echo "$m / $e" | bc -l)"
