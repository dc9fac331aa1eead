#!/usr/bin/env bash
# The cost of one /mid against the length of the text it reads from, in instructions
# (valgrind --tool=callgrind, whole process), which the load of a shared machine does
# not change: 200000 calls of /mid taking one character from a text of each LENGTH,
# less the same loop without the /mid, divided by the calls.
# usage: bench/mid_cost.sh [QUOREL_BIN] [LENGTH...]   (lengths: multiples of 20, default 200 20000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorel=$(realpath "${1:-$here/../build/bin/quorel}")
shift $(( $# < 1 ? $# : 1 ))
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(200 20000)
calls=200000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# script LENGTH MID_LINE
script() {
  printf '$t = ""\r\n/repeat $k, 1, %d\r\n$t = $t + "abcdefghijklmnopqrst"\r\n/loop\r\n' $(( $1 / 20 ))
  printf '/repeat $i, 1, %d\r\n$p = $i %% 200 + 1\r\n%s\r\n/loop\r\n' "$calls" "$2"
}
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$quorel" --headless "$1" 2>&1 > /dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '%-8s %14s %14s %12s\n' length with_mid without net_per_mid
first=
for length in "${lengths[@]}"; do
  script "$length" '/mid $m, $t, $p, 1' > "$work/mid.qrs"
  script "$length" '' > "$work/none.qrs"
  with=$(instructions "$work/mid.qrs"); without=$(instructions "$work/none.qrs")
  per=$(echo "($with - $without) / $calls" | bc -l)
  [ -n "$first" ] || first=$per
  printf '%-8s %14d %14d %12.1f  (%.2f of the first)\n' "$length" "$with" "$without" "$per" \
    "$(echo "$per / $first" | bc -l)"
done
