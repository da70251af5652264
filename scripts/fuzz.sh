#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one.
#   fuzz.sh smoke          every target for a few seconds (CI)
#   fuzz.sh TARGET SECONDS one target for that long
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTABULON_FUZZ=ON -DTABULON_TESTS=OFF -DTABULON_BENCH=OFF -DTABULON_WERROR=ON
run() {
  local target=$1 seconds=$2
  local corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  local seeds="fuzz/seeds/$target"
  [ -d "$seeds" ] || seeds=""
  local extra=()
  case $target in
    # QSettings takes a typed value's counts as they come and may ask for more
    # memory than there is, an allocation that Qt lets fail: only the memory
    # in use is limited.
    fuzz_settings_qt) extra=(-malloc_limit_mb=262144) ;;
  esac
  echo "fuzz: $target for ${seconds}s"
  # The fuzzer's own status decides: a crash fails the run (with pipefail,
  # the status of a pipeline into grep would be lost).
  local log="build-fuzz/$target.log" status=0
  "build-fuzz/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 "${extra[@]}" "$corpus" $seeds >"$log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' "$log" || true
  return "$status"
}
if [ "${1:-smoke}" = "smoke" ]; then
  shopt -s nullglob
  failed=0
  for bin in build-fuzz/bin/fuzz_*; do run "$(basename "$bin")" 15 || failed=1; done
  exit "$failed"
else
  run "$1" "${2:-600}"
fi
