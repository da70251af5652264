#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts the program. Without a
# display, imports the bundled sample decks with tabulon-import instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The tests are left out; the test command turns them on in the same tree.
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_TESTS=OFF \
  -DTABULON_BENCH=OFF -DTABULON_FUZZ=OFF -DTABULON_SANITIZE=OFF
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/tabulon
fi
out="${XDG_CACHE_HOME:-$HOME/.cache}/Tabulon/results/Samples.xlsx"
mkdir -p "$(dirname "$out")"
build/bin/tabulon-import --per-sheet --force -o "$out" build/bin/Samples
echo "No display: the sample decks were imported into $out"
