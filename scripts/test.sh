#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the normal
# build, then the AddressSanitizer + UndefinedBehaviorSanitizer build, then a
# short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
jobs=$(nproc)

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j"$jobs"

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTABULON_SANITIZE=ON -DTABULON_BENCH=OFF
ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE libreoffice

bash scripts/fuzz.sh smoke
