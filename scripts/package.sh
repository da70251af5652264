#!/usr/bin/env bash
# Builds the Debian package into dist/: tabulon_VERSION-1_ARCH.deb.
#   package.sh              a Release build in build-package/, then the package
#   package.sh BUILD_DIR    the package of a tree that is already built
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package
if [ $# -ge 1 ]; then
  build=$1
else
  build=build-package
  bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF \
    -DTABULON_BENCH=OFF -DTABULON_FUZZ=OFF -DTABULON_SANITIZE=OFF -DTABULON_WERROR=ON
fi
out=${TABULON_DIST_DIR:-dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Files in the package belong to root, whoever builds it.
(cd "$build" && cpack -G DEB -B "$out/cpack" >/dev/null)
mv "$out"/cpack/*.deb "$out/"
rm -rf "$out/cpack"
ls "$out"/*.deb
