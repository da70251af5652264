#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the normal
# build, then the AddressSanitizer + UndefinedBehaviorSanitizer build, then a
# short run of every fuzz target. Ends with one line counting the tests that
# ran and passed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
bash scripts/check-format.sh
bash scripts/check-layers.sh
jobs=$(nproc)

passed=0
# Runs every test of a build tree (a tree without tests is an error) and adds
# the count that ran to the total; any failure ends the script.
run_tests() {
  local dir=$1
  shift
  local listed log
  listed=$(ctest --test-dir "$dir" -N "$@" | grep -Eo '^Total Tests: [0-9]+' | grep -Eo '[0-9]+$')
  log=$(mktemp)
  ctest --test-dir "$dir" "$@" --no-tests=error --output-on-failure -j"$jobs" | tee "$log"
  local ran
  ran=$(grep -Eo '100% tests passed, 0 tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
  rm -f "$log"
  if [ "$ran" -eq 0 ] || [ "$ran" != "$listed" ]; then
    echo "tests: $dir: $ran passed of $listed listed" >&2
    exit 1
  fi
  passed=$((passed + ran))
}

# Every option is given, so that a tree configured earlier (by run.sh, say)
# is configured for testing whatever its cache holds.
# The legacy-format sample deck is written too: LibreOffice is installed for
# the tests anyway. The Python module is asked for, so that a missing pybind11
# stops the run instead of leaving its tests out.
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_TESTS=ON \
  -DTABULON_BENCH=ON -DTABULON_FUZZ=OFF -DTABULON_SANITIZE=OFF -DTABULON_WERROR=ON \
  -DTABULON_LEGACY_SAMPLE=ON -DTABULON_PYTHON=ON
run_tests build

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTABULON_TESTS=ON -DTABULON_BENCH=OFF \
  -DTABULON_FUZZ=OFF -DTABULON_SANITIZE=ON -DTABULON_WERROR=ON -DTABULON_PYTHON=OFF
run_tests build-asan -LE 'libreoffice|package|address-limit|xvfb'

bash scripts/fuzz.sh smoke

# Every stage above stops the script on a failure, so reaching here means
# every test passed.
echo "tests: $passed passed, 0 failed"
