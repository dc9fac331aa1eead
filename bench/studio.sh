#!/usr/bin/env bash
# The studio's figures, in one run: the sizes of what the page loads (raw, and gzipped as
# a web server sends them), then in headless Chromium the time from page load to ready
# and from Ctrl+Enter to the game's first frame (bench/studio_page.mjs).
# usage: bench/studio.sh [RUNS] [PLAYER_FOLDER]   (after make web)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
player=${2:-build-web/player}
for f in studio/studio.js studio/worker.js studio/quorel-worker.js studio/quorel-worker.wasm studio/manual.html \
         studio/commands.json quorel.js quorel.wasm; do
  printf '%-28s %9d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$player/$f")" "$(gzip -9 -c "$player/$f" | wc -c)"
done
node bench/studio_page.mjs "$player" "$runs" "$PWD/platform/web/node_modules"
