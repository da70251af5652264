#!/usr/bin/env bash
# Times whole imports of the 300 generated decks with hyperfine, against the
# floors: inflating the slide parts and scanning their text, and writing the
# same cells with plain libxlsxwriter. Also records peak memory.
#   bench/run-whole.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
decks="$build/bench-corpus"
out="$build/bench-out"
mkdir -p "$out"
cmake --build "$build" --target tabulon-import floor_extract plain_xlsx tabulon_make_deck
if [ "$(find "$decks/" -name '*.pptx' 2>/dev/null | wc -l)" -lt 300 ]; then
  "$build/bin/tabulon_make_deck" --bench 300 "$decks" 20240115
fi
bin="$build/bin"

# The same cells the import writes: the text of every deck, in import order.
: >"$out/cells.txt"
find "$decks/" -maxdepth 1 -name '*.pptx' | sort | while read -r deck; do
  "$bin/tabulon-import" --dump-text "$deck" >>"$out/cells.txt"
done

hyperfine --warmup 1 --runs 5 --export-markdown "$out/whole.md" \
  -n floor "$bin/floor_extract $decks" \
  -n plain-writer "$bin/plain_xlsx $out/cells.txt $out/plain.xlsx" \
  -n single-sheet "$bin/tabulon-import --force -o $out/single.xlsx $decks" \
  -n per-sheet "$bin/tabulon-import --per-sheet --force -o $out/per-sheet.xlsx $decks" \
  >/dev/null
cat "$out/whole.md"

for mode in "" "--per-sheet"; do
  /usr/bin/time -f "peak memory ${mode:-single sheet}: %M KB" \
    "$bin/tabulon-import" $mode --force -o "$out/peak.xlsx" "$decks" >/dev/null
done
