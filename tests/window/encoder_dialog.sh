#!/usr/bin/env bash
# Under Xvfb: qrs2qrx without a path asks for the script with the open dialog, encodes
# the chosen file and shows its completion box; a cancelled dialog ends it quietly.
# Usage: encoder_dialog.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
encoder=$(dirname "$1")/qrs2qrx
source "$(dirname "$0")/xvfb.bash"
start_xvfb 95

printf '/msg "hi"\r\n' >"$work/game.qrs"
cd "$work"

# Starts the encoder without a path.
start_encoder() {
  "$encoder" 2>"$work/stderr" &
  quorel_pid=$!
}

# Waits for the encoder to end; its exit status goes to $status.
wait_for_encoder() {
  await_end "qrs2qrx still runs"
}

start_encoder
dialog=$(find_window "ファイルを開く")
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 "$work/game.qrs"
xdotool key Return
box=$(find_window "Qrs2Qrx 暗号化完了")
[ "$(stat -c %s "$work/game.qrx")" -eq $(($(stat -c %s "$work/game.qrs") + 9)) ] || fail "game.qrx is not the enciphered game.qrs"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_for_encoder
[ "$status" -eq 0 ] || fail "exit status $status after encoding"

rm "$work/game.qrx"
start_encoder
dialog=$(find_window "ファイルを開く")
xdotool windowfocus --sync "$dialog"
xdotool key Escape
wait_for_encoder
[ "$status" -eq 0 ] || fail "exit status $status after cancelling"
[ -e "$work/game.qrx" ] && fail "a cancelled dialog wrote a file"
[ -s "$work/stderr" ] && fail "a cancelled dialog said something: $(cat "$work/stderr")"
echo "the encoder's open dialog: chosen and encoded, cancelled and quiet"
