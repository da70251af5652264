#!/usr/bin/env bash
# The folder import against find(1) with the same pattern on the same tree of
# 100,000 files in 5,000 folders, then the Google Benchmark figures (the walk
# with the event pump, and 100,000 paths appended to the file list).
#   bash bench/folder_bench.sh [BUILD_DIR]
# The benchmark program loads Qt's widget libraries, which find does not:
# both are also timed on an empty folder, and the figures without that
# start-up time are printed at the end.
set -euo pipefail
build=${1:-build}
bench="$build/bin/folder_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/folder-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$work/empty"
"$bench" --make-tree "$tree"
echo "tree: $(find "$tree" -mindepth 1 -type d | wc -l) folders, $(find "$tree" -type f | wc -l) files"
echo "the folder import adds $("$bench" --walk "$tree" 'ppt*' | wc -l) files" \
  "(lock and hidden files left out); find lists $(find "$tree" -iname '*.ppt*' | wc -l) names"
hyperfine -N --warmup 3 --runs 30 --export-json "$work/times.json" \
  -n find "find $tree -iname *.ppt*" \
  -n "folder import" "$bench --walk $tree ppt*" \
  -n "folder import, no event pump" "$bench --walk $tree ppt* --no-events" \
  -n "find, empty folder" "find $work/empty -iname *.ppt*" \
  -n "folder import, empty folder" "$bench --walk $work/empty ppt*"
python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
def net(name, empty, key):
    return r[name][key] - r[empty][key]
for key, label in (("median", "wall median"), ("user", "user CPU"), ("system", "system CPU")):
    f = net("find", "find, empty folder", key)
    w = net("folder import", "folder import, empty folder", key)
    n = net("folder import, no event pump", "folder import, empty folder", key)
    print(f"{label:12} without start-up: find {f*1000:7.1f} ms, folder import {w*1000:7.1f} ms "
          f"({w/f:.2f}x), without the event pump {n*1000:7.1f} ms ({n/f:.2f}x)")
cpu = lambda n, e: net(n, e, "user") + net(n, e, "system")
print(f"CPU time ratio (user + system): {cpu('folder import', 'folder import, empty folder') / cpu('find', 'find, empty folder'):.2f}x")
PY
QT_QPA_PLATFORM=offscreen "$bench" --benchmark_min_time=1
