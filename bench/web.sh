#!/usr/bin/env bash
# The web build's figures, in one run: the engine's .wasm size (gzipped as a web
# server sends it), the language benchmarks on quorel-node against the native program
# (median wall time of RUNS runs each, and their ratio, whole and less the median
# empty script of each), and in headless Chromium the time from page load to the
# first frame and the sprite benchmark's frames per second.
# usage: bench/web.sh [RUNS] [NATIVE_BUILD] [WEB_BUILD]   (after make build web;
#        the folders default to build and build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5} bin=${2:-build}/bin web=${3:-build-web}
native=$bin/quorel node=$web/quorel-node
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wasm=$web/player/quorel.wasm
printf 'wasm: %d bytes, %d gzipped; quorel.js %d gzipped\n' "$(stat -c %s "$wasm")" \
  "$(gzip -9 -c "$wasm" | wc -c)" "$(gzip -9 -c "$web/player/quorel.js" | wc -c)"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Milliseconds of one headless run of the script.
timed() {
  local start end
  start=$(date +%s%N)
  "$1" --headless "$2" > /dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
printf '\r\n' > "$work/empty.qrs"
declare -A empty
for prog in "$native" "$node"; do
  empty[$prog]=$(for _ in $(seq "$runs"); do timed "$prog" "$work/empty.qrs"; done | median)
done
printf '%-10s %9s %9s %7s %9s\n' bench native_ms node_ms node/nat net_ratio
printf '%-10s %9s %9s\n' start "${empty[$native]}" "${empty[$node]}"
# node's own floor: starting node on nothing.
printf '%-10s %9s %9s\n' 'node -e 0' '' "$(for _ in $(seq "$runs"); do
  s=$(date +%s%N); node -e 0; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); done | median)"
for b in arith calls arrays sort arraysum strings branches loops; do
  sed 's/$/\r/' "bench/$b.qrs" > "$work/$b.qrs"
  n=$(for _ in $(seq "$runs"); do timed "$native" "$work/$b.qrs"; done | median)
  w=$(for _ in $(seq "$runs"); do timed "$node" "$work/$b.qrs"; done | median)
  awk -v b="$b" -v n="$n" -v w="$w" -v en="${empty[$native]}" -v ew="${empty[$node]}" 'BEGIN {
    net = (n - en > 5) ? sprintf("%9.2f", (w - ew) / (n - en)) : sprintf("%9s", "-")
    printf "%-10s %9d %9d %7.2f %s\n", b, n, w, w / n, net }'
done

# The browser: the example game's first frame, and the sprite benchmark as a game.
mkdir -p "$work/example" "$work/sprites"
cp "$bin"/start.qrx "$bin"/result.scene "$bin"/bgm.mid "$bin"/catch.wav "$bin"/miss.wav \
   "$bin"/score.txt "$work/example/" 2>/dev/null || cp "$bin"/../game/* "$work/example/"
tools/to_script.sh bench/sprites.qrs "$work/sprites/start.qrs"
"$bin"/qrs2qrx --headless "$work/sprites/start.qrs" > /dev/null && rm "$work/sprites/start.qrs"
"$native" --export-web "$work/example" "$work/example-site" > /dev/null
"$native" --export-web "$work/sprites" "$work/sprites-site" > /dev/null
node bench/web_page.mjs "$work/example-site" "$work/sprites-site" "$runs" "$PWD/platform/web/node_modules"
