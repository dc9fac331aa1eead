#!/usr/bin/env bash
# Runs each benchmark script with quorel and its Lua 5.4 and Python 3 twins in turn
# (quorel, Lua, Python, then each one's empty program), checks that all three print
# the same result, and prints per benchmark the median wall time and peak memory of
# each and the median of the pair-by-pair ratios quorel/Lua and quorel/Python, taken
# on whole runs and on net runs (a run less the median empty run of its language),
# and against Lua net of a run that only shows one result (quorel's first text sets
# up its fonts; Lua's print costs nothing), so that only the computation is compared.
# usage: bench/run.sh [QUOREL_BIN] [RUNS] [BENCH...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorel=$(realpath "${1:-$here/../build/bin/quorel}")
runs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(arith calls arrays sort arraysum strings scan textfuncs branches loops sprites text saves)

if ! command -v lua5.4 > /dev/null; then
  sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends lua5.4 > /dev/null
fi
python=/usr/bin/python3; [ -x "$python" ] || python=python3
lua=lua5.4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
: > "$work/empty.lua"; : > "$work/empty.py"; printf '\r\n' > "$work/empty.qrs"
echo 'print(0)' > "$work/shown.lua"; printf '/msg 0\r\n' > "$work/shown.qrs"

# One run: appends "seconds kilobytes" to FILE.
measure() {
  local file=$1; shift
  local t0=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/kb" "$@" > /dev/null 2>&1
  local t1=$EPOCHREALTIME
  echo "$(echo "$t1 - $t0" | bc -l) $(cat "$work/kb")" >> "$file"
}
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
col() { cut -d' ' -f"$2" "$1" | median; }
# Median of the pair-by-pair ratios (a - a0) / (b - b0) of two runs files; nan when
# the median of b - b0 is under 5 ms, too short to divide by.
ratio() {
  local net
  net=$(awk -v b0="$4" '{print $1 - b0}' "$2" | median)
  if awk -v n="$net" 'BEGIN {exit !(n < 0.005)}'; then echo nan; return; fi
  paste -d' ' "$1" "$2" | awk -v a0="$3" -v b0="$4" '{print ($1 - a0) / ($3 - b0)}' | median
}
quorel_result() {
  "$quorel" --headless --transcript "$work/t" "$1" > /dev/null 2>&1 || true
  grep -P '^text\t' "$work/t" | tail -1 | cut -f5 | tr -d ' '
}

# A script of 10000 pieces (the end piece included) that jumps over all of them.
make_load_script() {
  {
    printf '/go *end\r\n'
    for i in $(seq 1 999); do
      printf '$a%d = $a%d + %d * $b : /if $a%d > 3 {\r\n' "$i" "$i" "$i" "$i"
      printf '/print 1, 2, 3, "x" + $a%d : /gosub *s%d\r\n' "$i" "$i"
      printf '}\r\n*s%d\r\n' "$i"
    done
    printf '$z = 1 : $z = 2 : $z = 3 : $z = 4 : $z = 5 : $z = 6 : $z = 7\r\n'
    printf '*end\r\n'
  } > "$work/load10k.qrs"
}

printf '%-9s %8s %8s %8s | %7s %7s | %7s %7s | %7s | %7s %7s %7s\n' bench quorel_s lua_s py_s \
  q/lua q/py net_q/l net_q/p shown_q/l quor_kb lua_kb py_kb
fps_lines=()
for name in "${benches[@]}"; do
  sed 's/$/\r/' "$here/$name.qrs" > "$work/$name.qrs"
  q=$(quorel_result "$work/$name.qrs"); l=$($lua "$here/$name.lua"); p=$($python "$here/$name.py")
  if [ "$q" != "$l" ] || [ "$q" != "$p" ]; then
    echo "$name: results differ (quorel '$q', lua '$l', python '$p')" >&2
    exit 1
  fi
  for f in q l p q0 l0 p0 q1 l1; do : > "$work/$f"; done
  for _ in $(seq "$runs"); do
    measure "$work/q" "$quorel" --headless "$work/$name.qrs"
    measure "$work/l" $lua "$here/$name.lua"
    measure "$work/p" $python "$here/$name.py"
    measure "$work/q0" "$quorel" --headless "$work/empty.qrs"
    measure "$work/l0" $lua "$work/empty.lua"
    measure "$work/p0" $python "$work/empty.py"
    measure "$work/q1" "$quorel" --headless "$work/shown.qrs"
    measure "$work/l1" $lua "$work/shown.lua"
  done
  q0=$(col "$work/q0" 1); l0=$(col "$work/l0" 1); p0=$(col "$work/p0" 1)
  q1=$(col "$work/q1" 1); l1=$(col "$work/l1" 1)
  printf '%-9s %8.3f %8.3f %8.3f | %7.2f %7.2f | %7.2f %7.2f | %9.2f | %7d %7d %7d\n' "$name" \
    "$(col "$work/q" 1)" "$(col "$work/l" 1)" "$(col "$work/p" 1)" \
    "$(ratio "$work/q" "$work/l" 0 0)" "$(ratio "$work/q" "$work/p" 0 0)" \
    "$(ratio "$work/q" "$work/l" "$q0" "$l0")" "$(ratio "$work/q" "$work/p" "$q0" "$p0")" \
    "$(ratio "$work/q" "$work/l" "$q1" "$l1")" \
    "$(col "$work/q" 2)" "$(col "$work/l" 2)" "$(col "$work/p" 2)"
  frames=$(sed -n 's/^; .*: \([0-9]*\) frames\.$/\1/p' "$here/$name.qrs")
  if [ -n "$frames" ]; then
    fps_lines+=("$(printf '%-9s %6.0f frames/s (quorel, net of its start)' "$name" \
      "$(echo "$frames / ($(col "$work/q" 1) - $q0)" | bc -l)")")
  fi
done
for line in "${fps_lines[@]}"; do echo "$line"; done

# Start-up: an empty script, and one of 10000 pieces that is loaded but not run.
make_load_script
: > "$work/s"; : > "$work/z"
for _ in $(seq "$runs"); do
  measure "$work/s" "$quorel" --headless "$work/empty.qrs"
  measure "$work/z" "$quorel" --headless "$work/load10k.qrs"
done
printf 'start     %8.3f s %7d KB (empty script)\n' "$(col "$work/s" 1)" "$(col "$work/s" 2)"
printf 'load10k   %8.3f s %7d KB (10000 pieces; %+.1f ms against the empty script)\n' \
  "$(col "$work/z" 1)" "$(col "$work/z" 2)" \
  "$(paste -d' ' "$work/z" "$work/s" | awk '{print ($1 - $3) * 1000}' | median)"
