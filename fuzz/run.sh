#!/usr/bin/env bash
# fuzz/run.sh BUILD SECONDS [SEED]
# Runs every fuzz target of the build folder BUILD (or those TARGETS names) for
# SECONDS, JOBS (default 2) at a time, starting from the kept corpus fuzz/corpus/TARGET
# and seeds made of the script fixtures and the examples, and prints each target's
# executions, executions per second and coverage.
# Without SEED the inputs that found new coverage are merged into fuzz/corpus/TARGET,
# which is then minimised; with SEED (the test runs) every target runs with that
# random seed and the kept corpus is only replayed, not changed.
# Fails when any target met a crash, a sanitizer report, a leak (the whole-script
# targets: found when their inputs are replayed after fuzzing), a run of more than 5
# seconds or more than 4 GiB of memory, or (trace) a difference between the plain
# and the traced run; its log and input are kept in BUILD/fuzz-run.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
seed=${3:-}
jobs=${JOBS:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$build/fuzz-run
read -r -a targets <<< "${TARGETS:-script trace enciphered expression text picture lsp}"

rm -rf "$work"
mkdir -p "$work/logs" "$work/artifacts"
"$build/bin/make_seeds" "$root" "$work/seeds" > /dev/null || exit 1

export LSAN_OPTIONS="suppressions=$root/fuzz/leaks.supp:print_suppressions=0"
export QT_LOGGING_RULES='*=false'
# While fuzzing, ASan records no stack for each allocation and free: walking and
# storing them took a fifth of a whole-script run. A report still shows where the
# bad access happened; the replay of its input (the target run on the file, as the
# leak replay below does) shows where the memory was allocated and freed.
fuzzing_asan="malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# A script that names a file outside the scratch folder must not write it.
printf '/open "%s",1\r\n$x=1\r\n/write $x\r\n/close\r\n/picsave 0,"%s.bmp"\r\n' \
  "$work/outside" "$work/outside" > "$work/outside.qrs"
"$build/bin/script_fuzzer" "$work/outside.qrs" > "$work/logs/outside.log" 2>&1
if [ -e "$work/outside" ] || [ -e "$work/outside.bmp" ]; then
  echo "fuzz: a script wrote a file outside its scratch folder"
  exit 1
fi

run_target() {
  local t=$1 kept=$root/fuzz/corpus/$1 seeds=$work/seeds/$1 options=()
  [ "$t" = trace ] && seeds=$work/seeds/script
  [ -n "$seed" ] && options+=(-seed="$seed")
  mkdir -p "$work/corpus/$t" "$kept" "$seeds"
  case $t in script | trace | expression) options+=(-dict="$root/fuzz/commands.dict") ;; esac
  # A whole script reaches tens of thousands of features a run; weighing each of them
  # after every run (the entropic schedule) would take a fifth of the fuzzer's time.
  # Loading and compiling take most of a run, in proportion to the script's length:
  # scripts of up to 1 KiB reach every command and limit, at twice the speed of 4 KiB.
  # The glyphs and fonts a run draws stay cached for the runs after it, so a run that
  # draws new ones allocates more than it frees; libFuzzer would then run it again
  # and scan the whole heap for leaks, which took a quarter of the time. These
  # targets are fuzzed without that check, and every input is then replayed once
  # with it (the leak replay below).
  case $t in script | trace | enciphered) options+=(-entropic=0 -max_len=1024 -detect_leaks=0) ;; esac
  ASAN_OPTIONS=$fuzzing_asan "$build/bin/${t}_fuzzer" "$work/corpus/$t" "$kept" "$seeds" "${options[@]}" \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$t-" > "$work/logs/$t.log" 2>&1
  local status=$?
  case $t in script | trace | enciphered)
    if [ $status = 0 ]; then
      "$build/bin/${t}_fuzzer" "$work/corpus/$t" "$kept" -runs=0 -detect_leaks=1 -max_len=1024 -timeout=5 \
        -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/$t-" > "$work/logs/$t.leaks.log" 2>&1
      status=$?
      [ $status = 0 ] || cat "$work/logs/$t.leaks.log" >> "$work/logs/$t.log"
    fi ;;
  esac
  echo $status > "$work/logs/$t.status"
  [ -z "$seed" ] && [ $status = 0 ] || return
  # The kept corpus: the smallest set of its inputs and the new ones that covers as much.
  rm -rf "$work/merged/$t" && mkdir -p "$work/merged/$t"
  if "$build/bin/${t}_fuzzer" -merge=1 -timeout=5 -rss_limit_mb=4096 "$work/merged/$t" "$kept" "$work/corpus/$t" \
      > "$work/logs/$t.merge.log" 2>&1; then
    rm -rf "$kept" && mv "$work/merged/$t" "$kept"
  fi
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$t" &
done
wait

failed=0
printf '%-11s %12s %8s %8s %8s %8s  %s\n' target executions exec/s cov ft corpus result
for t in "${targets[@]}"; do
  log=$work/logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 \2/p' "$log" | awk '$2 > 0 { printf "%d", $1 / $2 }')
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<< "$last")
  if [ "$(cat "$work/logs/$t.status")" = 0 ]; then
    result=ok
  else
    result="FAILED: $(grep -m1 -E 'ERROR|SUMMARY|differ|round trip|written and read' "$log")"
    failed=1
  fi
  printf '%-11s %12s %8s %8s %8s %8s  %s\n' "$t" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
if [ $failed -ne 0 ]; then
  echo "fuzz: a target failed; logs in $work/logs, inputs in $work/artifacts"
  for t in "${targets[@]}"; do
    [ "$(cat "$work/logs/$t.status")" = 0 ] ||
      { echo "---- $t"; grep -v -E '^#[0-9]|NEW_FUNC|Uses:|^"' "$work/logs/$t.log" | tail -60; }
  done
fi
exit $failed
