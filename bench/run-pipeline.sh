#!/usr/bin/env bash
# Times tabulon-import's text for pipelines and its reading threads on the
# 300 generated decks: jsonl to /dev/null, and whole workbook runs, each with
# one and with two reading threads. Also records peak memory.
#   bench/run-pipeline.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
decks="$build/bench-corpus"
out="$build/bench-out"
mkdir -p "$out"
cmake --build "$build" --target tabulon-import tabulon_make_deck
if [ "$(find "$decks/" -name '*.pptx' 2>/dev/null | wc -l)" -lt 300 ]; then
  "$build/bin/tabulon_make_deck" --bench 300 "$decks" 20240115
fi
count=$(find "$decks/" -maxdepth 1 -name '*.pptx' | wc -l)
bin="$build/bin"
bytes=$(find "$decks/" -maxdepth 1 -name '*.pptx' -printf '%s\n' | awk '{s += $1} END {print s}')

hyperfine --warmup 1 --runs 5 --export-json "$out/pipeline.json" --export-markdown "$out/pipeline.md" \
  -n "jsonl -j 1" "$bin/tabulon-import -j 1 --format jsonl -o - $decks" \
  -n "jsonl -j 2" "$bin/tabulon-import -j 2 --format jsonl -o - $decks" \
  -n "single sheet -j 1" "$bin/tabulon-import -j 1 --force -o $out/single.xlsx $decks" \
  -n "single sheet -j 2" "$bin/tabulon-import -j 2 --force -o $out/single.xlsx $decks" \
  -n "per sheet -j 1" "$bin/tabulon-import -j 1 --per-sheet --force -o $out/per-sheet.xlsx $decks" \
  -n "per sheet -j 2" "$bin/tabulon-import -j 2 --per-sheet --force -o $out/per-sheet.xlsx $decks" \
  --output=null >/dev/null
cat "$out/pipeline.md"
python3 - "$out/pipeline.json" "$count" "$bytes" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
decks, size = int(sys.argv[2]), int(sys.argv[3])
for name, mean in results.items():
    print(f"{name}: {decks / mean:.0f} decks/s, {size / mean / 1e6:.0f} MB/s, "
          f"{mean / decks * 1000:.2f} ms per deck")
for layout in ("jsonl", "single sheet", "per sheet"):
    print(f"{layout}: -j 2 is {results[layout + ' -j 1'] / results[layout + ' -j 2']:.2f}x as fast as -j 1")
PY
for jobs in 1 2; do
  /usr/bin/time -f "peak memory jsonl -j $jobs: %M KB" \
    "$bin/tabulon-import" -j "$jobs" --format jsonl -o - "$decks" >/dev/null
done
