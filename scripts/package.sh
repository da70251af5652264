#!/usr/bin/env bash
# Builds the Debian packages from debian/ with dpkg-buildpackage and leaves
# them in dist/: tabulon_VERSION_ARCH.deb (the window),
# tabulon-cli_VERSION_ARCH.deb (tabulon-import alone, without the graphical
# libraries) and python3-tabulon_VERSION_ARCH.deb (the Python module). The
# build runs on a copy of the checkout in build-package/, so the checkout
# itself stays clean; the debug symbols, .buildinfo and .changes stay there
# too.
#   TABULON_PACKAGE_BUILD=DIR  build in DIR instead (the package test builds
#                              in its own tree this way)
#   TABULON_DIST_DIR=DIR       leave the packages in DIR instead of dist/
#   TABULON_WERROR=ON          stop on compiler warnings (the test command's
#                              choice; a packager's build never does)
# CMAKE_CXX_COMPILER_LAUNCHER=ccache (and _C_) in the environment reuse
# earlier compilations; the packages' contents are the same either way.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  echo "usage: package.sh (takes no arguments; see the comment at its top)" >&2
  exit 2
fi
bash scripts/setup.sh --package
build=${TABULON_PACKAGE_BUILD:-build-package}
out=${TABULON_DIST_DIR:-dist}
mkdir -p "$build" "$out"
build=$(cd "$build" && pwd)
out=$(cd "$out" && pwd)

# The sources as they are in the checkout, edits included, without build
# trees: the files git knows of, or everything but build trees without git.
src="$build/tabulon"
rm -rf "$src" "$build"/*.deb "$build"/*.changes "$build"/*.buildinfo
mkdir -p "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude=./dist --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$src"
fi

# Binary packages only, unsigned; Build-Depends are checked first.
(cd "$src" && TABULON_WERROR="${TABULON_WERROR:-OFF}" dpkg-buildpackage -us -uc -b) \
  >"$build/dpkg-buildpackage.log" 2>&1 || {
  tail -n 60 "$build/dpkg-buildpackage.log" >&2
  echo "package.sh: dpkg-buildpackage failed; the whole log: $build/dpkg-buildpackage.log" >&2
  exit 1
}
rm -f "$out"/tabulon_*.deb "$out"/tabulon-cli_*.deb "$out"/python3-tabulon_*.deb
cp "$build"/tabulon_*.deb "$build"/tabulon-cli_*.deb "$build"/python3-tabulon_*.deb "$out/"
ls "$out"/tabulon_*.deb "$out"/tabulon-cli_*.deb "$out"/python3-tabulon_*.deb
