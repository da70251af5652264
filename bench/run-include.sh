#!/usr/bin/env bash
# What --include all costs over --include tables,groups,notes on decks that
# hold charts and SmartArt diagrams: the 300 rich decks
# (tabulon_make_deck --bench-rich 300 ... 20240115), read with -j 1 and
# written as jsonl and as csv to /dev/null, in alternating rounds (every
# command once per round, so that a drift of the machine's speed falls on all
# of them alike). Prints each command's median wall and processor time and
# the median of the round-by-round ratios.
#   bench/run-include.sh [BUILD_DIR] [BASE_BUILD_DIR]     (RUNS=11 rounds by default)
# With BASE_BUILD_DIR (a build of an earlier commit, e.g. in a git worktree),
# its tabulon-import runs beside: the plain reading and tables,groups,notes,
# before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
base=${2:-}
decks="$build/bench-corpus-rich"
cmake --build "$build" --target tabulon-import tabulon_make_deck
if [ "$(find "$decks/" -name '*.pptx' 2>/dev/null | wc -l)" -lt 300 ]; then
  "$build/bin/tabulon_make_deck" --bench-rich 300 "$decks" 20240115
fi

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$build/bin/tabulon-import" "${base:+$base/bin/tabulon-import}" "$decks" "${RUNS:-11}" <<'PY'
import os, statistics, subprocess, sys, time

imp, before, decks, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

def command(program, include, fmt):
    argv = [program, "-j", "1"]
    if include:
        argv += ["--include", include]
    return argv + ["--format", fmt, "-o", "-", decks]

commands = {
    "all, jsonl": command(imp, "all", "jsonl"),
    "tables,groups,notes, jsonl": command(imp, "tables,groups,notes", "jsonl"),
    "all, csv": command(imp, "all", "csv"),
    "tables,groups,notes, csv": command(imp, "tables,groups,notes", "csv"),
    "plain, jsonl": command(imp, None, "jsonl"),
}
if before:
    commands["plain, jsonl, before"] = command(before, None, "jsonl")
    commands["tables,groups,notes, jsonl, before"] = command(before, "tables,groups,notes", "jsonl")

def run(argv):
    """Wall and processor seconds and peak memory (MB) of one run, output thrown away."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024

wall = {name: [] for name in commands}
cpu = {name: [] for name in commands}
peak = {name: 0.0 for name in commands}
for r in range(runs + 1):  # the first round warms up
    for name, argv in commands.items():
        w, c, m = run(argv)
        if r > 0:
            wall[name].append(w)
            cpu[name].append(c)
            peak[name] = max(peak[name], m)

print(f"{runs} rounds")
print("| Command | median wall [s] | min [s] | max [s] | median CPU [s] | peak MB |")
print("|:---|---:|---:|---:|---:|---:|")
for name in commands:
    w = wall[name]
    print(f"| {name} | {statistics.median(w):.3f} | {min(w):.3f} | {max(w):.3f} | "
          f"{statistics.median(cpu[name]):.3f} | {peak[name]:.0f} |")

def ratio(times, a, b):
    return statistics.median(x / y for x, y in zip(times[a], times[b]))

pairs = [("all, jsonl", "tables,groups,notes, jsonl"), ("all, csv", "tables,groups,notes, csv"),
         ("tables,groups,notes, jsonl", "plain, jsonl")]
if before:
    pairs += [("plain, jsonl", "plain, jsonl, before"),
              ("tables,groups,notes, jsonl", "tables,groups,notes, jsonl, before")]
print()
print("| Ratio (median of round ratios) | wall | CPU |")
print("|:---|---:|---:|")
for a, b in pairs:
    print(f"| {a} / {b} | {ratio(wall, a, b):.3f}x | {ratio(cpu, a, b):.3f}x |")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
