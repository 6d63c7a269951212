#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each of them: first once over its
# saved regression inputs (tests/fuzz-regressions/<target>/) and its seeds (fuzz/corpus/<target>/),
# then for the given number of seconds. Crashing inputs go to fuzz/findings/<target>/.
# Exits non-zero when any target found something.
#
#   scripts/fuzz.sh [seconds] [target...]     seconds: default 60; targets: default all
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-60}
shift || true
build=build/fuzz

CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz_*; do
    name=${exe##*/fuzz_}
    [ -x "$exe" ] && [ -f "$exe" ] && [ -d "fuzz/corpus/$name" ] && targets+=("$name")
  done
fi

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen

run_target() {
  local name=$1 exe="$root/$build/fuzz_$1" log="$root/$build/logs/$1.log"
  # Every input is capped, so an unbounded allocation or a hang is a finding like a crash.
  local limits=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10)
  local work="$root/$build/corpus/$1" findings="$root/fuzz/findings/$1/"
  local inputs=("$root/fuzz/corpus/$1")
  [ -d "$root/tests/fuzz-regressions/$1" ] && inputs+=("$root/tests/fuzz-regressions/$1")
  mkdir -p "$work" "$findings" "${log%/*}"
  # -runs=0 runs every saved input once and stops.
  if ! "$exe" "${limits[@]}" -artifact_prefix="$findings" -runs=0 "${inputs[@]}" >"$log" 2>&1 ||
     ! "$exe" "${limits[@]}" -artifact_prefix="$findings" -max_total_time="$seconds" \
         -print_final_stats=1 "$work" "${inputs[@]}" >>"$log" 2>&1; then
    echo "fuzz_$name: FINDING (log $log, input under fuzz/findings/$name/)"
    tail -n 40 "$log"
    return 1
  fi
  rmdir "$findings" 2>/dev/null || true
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  echo "fuzz_$name: clean, $runs runs in ${seconds} s ($rate per second)"
}
export -f run_target
export root build seconds

# Targets run side by side; each is one process.
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
status=0
printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_target "$1"' _ {} || status=1
if [ $status -ne 0 ]; then
  echo "fuzzing found faults: see above"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran without a finding"
