#!/usr/bin/env bash
# Under Xvfb: qrs2qrx without a path asks for the script with the open dialog, encodes
# the chosen file and shows its completion box; a cancelled dialog ends it quietly.
# Usage: encoder_dialog.sh QUOREL_BIN SOURCE_DIR
set -euo pipefail
encoder=$(dirname "$1")/qrs2qrx
source "$(dirname "$0")/xvfb.bash"
start_xvfb 95
# The socket shows before the server takes clients: wait until it answers.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

printf '/msg "hi"\r\n' >"$work/game.qrs"
cd "$work"

# Starts the encoder without a path. Right after Xvfb starts, Qt's first connection can
# still be refused now and then, and the encoder then says "no script given": start it
# again, at most three times.
start_encoder() {
  for _ in 1 2 3; do
    "$encoder" 2>"$work/stderr" &
    quorel_pid=$!
    for _ in $(seq 40); do
      kill -0 "$quorel_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$quorel_pid" 2>/dev/null && return 0
    grep -q "no script given" "$work/stderr" || return 0
    wait "$quorel_pid" 2>/dev/null || true
    quorel_pid=
    sleep 0.5
  done
  fail "qrs2qrx could not reach the display: $(cat "$work/stderr")"
}

# Waits for the encoder to end; its exit status goes to $status.
wait_for_encoder() {
  for _ in $(seq 250); do kill -0 "$quorel_pid" 2>/dev/null || break; sleep 0.02; done
  kill -0 "$quorel_pid" 2>/dev/null && fail "qrs2qrx still runs"
  status=0
  wait "$quorel_pid" || status=$?
  quorel_pid=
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
