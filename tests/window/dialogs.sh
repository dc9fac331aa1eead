#!/usr/bin/env bash
# Under Xvfb: a Yes/No box stays open through Escape and the close button and answers
# No; an OK box closed by the close button answers 1; the input box returns what was
# typed; the open dialog returns the file chosen.
# Usage: dialogs.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
send_close=$(dirname "$bin")/send_close
source "$(dirname "$0")/xvfb.bash"
start_xvfb 99

iconv -f UTF-8 -t CP932 "$src/tests/window/dialogs.qrs" | sed 's/$/\r/' >"$work/dialogs.qrs"
: >"$work/pick.txt"
cd "$work"
"$bin" --transcript "$work/transcript" "$work/dialogs.qrs" 2>"$work/stderr" &
quorel_pid=$!

box=$(find_window "^confirm$")
xdotool windowfocus --sync "$box"
xdotool key Escape
"$send_close" "$box"
sleep 0.5
grep -q 'yes/no' "$work/transcript" && fail "the Yes/No box closed without a choice"
xdotool search --name "^confirm$" >/dev/null || fail "the Yes/No box is gone"
xdotool key n
wait_for_transcript '	yes/no 7$'

box=$(find_window "^note$")
"$send_close" "$box"
wait_for_transcript '	ok 1$'

box=$(find_window "^入力$")
xdotool windowfocus --sync "$box"
xdotool key ctrl+a
xdotool type --delay 20 "abc"
xdotool key Return
wait_for_transcript '	input \[abc\]$'

box=$(find_window "^ファイルを開く$")
xdotool windowfocus --sync "$box"
xdotool type --delay 20 "$work/pick.txt"
xdotool key Return
wait_for_transcript "	selfile \[$work/pick.txt\]\$"
echo "dialogs answered"
