#!/usr/bin/env bash
# Under Xvfb: closing the window during a long /delay ends the program at once, with
# status 0, and what the script wrote to its data file is on disk.
# Usage: close_during_delay.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
send_close=$(dirname "$bin")/send_close
source "$(dirname "$0")/xvfb.bash"
start_xvfb 83

start_quorel close_during_delay

wait_for_transcript '	waiting$'
window=$(find_window "quorel close test")

started=$(date +%s%N)
"$send_close" "$window"
await_end "quorel still runs 5 s after its window was closed"
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$status" -eq 0 ] || fail "exit status $status after the window was closed"
grep -q 'never' "$work/transcript" && fail "a statement after the /delay ran"
[ "$(od -An -c data.txt | tr -s ' ')" = " k e p t \r \n" ] || fail "data file holds '$(cat -A data.txt)'"
echo "closed during /delay: ended after $elapsed_ms ms with status 0, data file kept"
