#!/usr/bin/env bash
# Runs one test program with its own configuration, cache, temporary and home
# folders, so that no test reads or writes the real user's files.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-test.XXXXXX")
cleanup() {
  chmod -R u+rwX "$dir" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/config" "$dir/cache" "$dir/tmp" "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
# Other users may pass through (not list) the test's folder and its temporary
# folder, so that a test can hand a tree of its own to an unprivileged user
# instead of using the shared temporary folder.
chmod 711 "$dir" "$dir/tmp"
export XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" TMPDIR="$dir/tmp"
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime"
export LC_ALL=C.UTF-8 LANG=C.UTF-8
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$@"
