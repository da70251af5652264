#!/usr/bin/env bash
# Builds the Debian package into dist/: tabulon_VERSION-1_ARCH.deb, from a
# Release build in build-package/.
#   TABULON_PACKAGE_BUILD=DIR  build in DIR instead (the package test builds
#                              in its own tree this way)
#   TABULON_DIST_DIR=DIR       leave the package in DIR instead of dist/
#   TABULON_WERROR=ON          stop on compiler warnings (the test command's
#                              choice; a packager's build never does)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  echo "usage: package.sh (takes no arguments; see the comment at its top)" >&2
  exit 2
fi
bash scripts/setup.sh --package
build=${TABULON_PACKAGE_BUILD:-build-package}
bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF \
  -DTABULON_BENCH=OFF -DTABULON_FUZZ=OFF -DTABULON_SANITIZE=OFF \
  -DTABULON_WERROR="${TABULON_WERROR:-OFF}"
out=${TABULON_DIST_DIR:-dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Files in the package belong to root, whoever builds it.
(cd "$build" && cpack -G DEB -B "$out/cpack" >/dev/null)
mv "$out"/cpack/*.deb "$out/"
rm -rf "$out/cpack"
ls "$out"/*.deb
