#!/usr/bin/env bash
# Under Xvfb: the display goes away (the server ends, as at a logout) while the script
# waits with its data file open; the program ends, and what the script wrote is kept.
# Usage: display_lost.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/xvfb.bash"
start_xvfb 87

start_quorel close_during_delay

wait_for_transcript '	waiting$'
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
await_end "quorel still runs 5 s after its display went away"
[ "$status" -ne 0 ] || fail "exit status 0 after the display went away"
[ "$(od -An -c data.txt | tr -s ' ')" = " k e p t \r \n" ] || fail "data file holds '$(cat -A data.txt 2>&1)'"
ls -A | grep -q '^\.data\.txt\.quorel-' && fail "a new file was left beside data.txt"
echo "display lost: ended with status $status, data file kept"
