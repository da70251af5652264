#!/usr/bin/env bash
# Times whole imports of the 300 generated decks against the floors measured
# in the same run, in alternating rounds (every command once per round, so a
# drift of the machine's speed falls on all of them alike), and prints the
# median of each command and of each ratio, round by round:
#   floor          floor_extract: the slide parts inflated, their text kept
#                  with one expat pass (one thread)
#   inflate        inflate_floor: the slide parts inflated, nothing more
#   plain writer   plain_xlsx: the same cells written with plain libxlsxwriter
#   single sheet   tabulon-import -o out.xlsx DECKS/ (every processor)
#   per sheet      tabulon-import --per-sheet -o out.xlsx DECKS/
#   jsonl -j 1     tabulon-import -j 1 --format jsonl -o - DECKS/
# and the peak memory of each. Then the workbook component against plain
# libxlsxwriter on a million rows (spreadsheet_bench), and with
# TABULON_BENCH_SCALE=1 the single-sheet run on 3,000 decks against 300.
#   bench/run-whole.sh [BUILD_DIR]     (RUNS=5 rounds by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
decks="$build/bench-corpus"
out="$build/bench-out"
mkdir -p "$out"
cmake --build "$build" --target tabulon-import floor_extract inflate_floor plain_xlsx \
  tabulon_make_deck spreadsheet_bench
if [ "$(find "$decks/" -name '*.pptx' 2>/dev/null | wc -l)" -lt 300 ]; then
  "$build/bin/tabulon_make_deck" --bench 300 "$decks" 20240115
fi
bin="$build/bin"

# The same cells the import writes: the text of every deck, in import order.
: >"$out/cells.txt"
find "$decks/" -maxdepth 1 -name '*.pptx' | sort | while read -r deck; do
  "$bin/tabulon-import" --dump-text "$deck" >>"$out/cells.txt"
done

if [ "${TABULON_BENCH_SCALE:-0}" = 1 ] &&
  [ "$(find "$decks-3000/" -name '*.pptx' 2>/dev/null | wc -l)" -lt 3000 ]; then
  "$build/bin/tabulon_make_deck" --bench 3000 "$decks-3000" 20240115
fi

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$bin" "$decks" "$out" "${RUNS:-5}" "${TABULON_BENCH_SCALE:-0}" <<'PY'
import os, statistics, subprocess, sys, time

bin, decks, out, runs, scale = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5] == "1"
imp = f"{bin}/tabulon-import"
commands = {
    "floor": [f"{bin}/floor_extract", decks],
    "inflate": [f"{bin}/inflate_floor", decks],
    "plain writer": [f"{bin}/plain_xlsx", f"{out}/cells.txt", f"{out}/plain.xlsx"],
    "single sheet": [imp, "--force", "-o", f"{out}/single.xlsx", decks],
    "per sheet": [imp, "--per-sheet", "--force", "-o", f"{out}/per-sheet.xlsx", decks],
    "jsonl -j 1": [imp, "-j", "1", "--format", "jsonl", "-o", "-", decks],
}

def run(argv):
    """Wall seconds and peak memory (MB) of one run, output thrown away."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return wall, usage.ru_maxrss / 1024

def rounds(cmds, n):
    times = {name: [] for name in cmds}
    peaks = {name: 0.0 for name in cmds}
    for r in range(n + 1):  # the first round warms up
        for name, argv in cmds.items():
            wall, peak = run(argv)
            if r > 0:
                times[name].append(wall)
                peaks[name] = max(peaks[name], peak)
    return times, peaks

times, peaks = rounds(commands, runs)
print(f"| Command | median [s] | min [s] | max [s] | peak MB |")
print(f"|:---|---:|---:|---:|---:|")
for name, t in times.items():
    print(f"| {name} | {statistics.median(t):.3f} | {min(t):.3f} | {max(t):.3f} | {peaks[name]:.0f} |")

def ratio(a, b):
    return statistics.median(x / y for x, y in zip(times[a], times[b]))

print()
print("| Goal | Measured (median of round ratios) |")
print("|:---|:---|")
r = ratio("single sheet", "floor")
print(f"| single sheet, every processor, at most 0.8x the floor | {r:.2f}x {'met' if r <= 0.8 else 'NOT met'} |")
r = ratio("per sheet", "floor")
print(f"| per sheet at most 1.0x the floor | {r:.2f}x {'met' if r <= 1.0 else 'NOT met'} |")
peak = max(peaks["single sheet"], peaks["per sheet"])
print(f"| peak memory under 200 MB | {peaks['single sheet']:.0f} MB single, {peaks['per sheet']:.0f} MB per sheet {'met' if peak < 200 else 'NOT met'} |")
r = ratio("jsonl -j 1", "inflate")
print(f"| jsonl -j 1 at most 2.5x inflate-only | {r:.2f}x {'met' if r <= 2.5 else 'NOT met'} |")
print(f"| (jsonl -j 1 against the floor) | {ratio('jsonl -j 1', 'floor'):.2f}x |")

if scale:
    big = {"3000 decks": [imp, "--force", "-o", f"{out}/single-3000.xlsx", decks + "-3000"],
           "300 decks": commands["single sheet"]}
    times, peaks = rounds(big, max(1, runs // 2))
    r = ratio("3000 decks", "300 decks")
    print(f"| 3,000 decks at most 10.5x the time of 300 | {r:.2f}x ({statistics.median(times['3000 decks']):.2f} s, "
          f"{peaks['3000 decks']:.0f} MB) {'met' if r <= 10.5 else 'NOT met'} |")

# The workbook component against plain libxlsxwriter, one million rows.
import json
res = {}
for name in ("Component", "PlainWriter"):
    text = subprocess.run([f"{bin}/spreadsheet_bench", f"--benchmark_filter={name}",
                           "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    res[name] = json.loads(text)["benchmarks"][0]["real_time"]
r = res["Component"] / res["PlainWriter"]
print(f"| workbook component at most 1.5x plain libxlsxwriter, 1,000,000 rows | {r:.2f}x "
      f"({res['Component']:.1f} s against {res['PlainWriter']:.1f} s) {'met' if r <= 1.5 else 'NOT met'} |")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
