#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the normal
# build, then the AddressSanitizer + UndefinedBehaviorSanitizer build, then a
# short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
jobs=$(nproc)

passed=0
# Runs ctest and adds its count of passed tests to the total.
run_tests() {
  local log
  log=$(mktemp)
  ctest "$@" --output-on-failure -j"$jobs" | tee "$log"
  local total
  total=$(grep -Eo 'tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
  passed=$((passed + total))
  rm -f "$log"
}

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests --test-dir build

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTABULON_SANITIZE=ON -DTABULON_BENCH=OFF
run_tests --test-dir build-asan -LE libreoffice

bash scripts/fuzz.sh smoke

# Every stage above stops the script on a failure, so reaching here means
# every test passed.
echo "tests: $passed passed, 0 failed"
