#!/usr/bin/env bash
# Builds the Debian package exactly as scripts/package.sh builds it for a user
# (a Release tree), and checks it as a distribution would: control fields, the
# files it installs, the AppStream metadata and lintian's verdict.
#   package_test.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
source=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

TABULON_PACKAGE_BUILD="$build" TABULON_DIST_DIR="$out" bash "$source/scripts/package.sh" >/dev/null
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
  { echo "FAIL: the packaged tree is not a Release build" >&2; exit 1; }
debs=("$out"/tabulon_*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "FAIL: expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tabulon ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+-1$ ]] || fail "Version: $(field Version)"
[[ "$(field Maintainer)" == *"<support@tabulon.example>" ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
# The libraries the programs link, found by dpkg-shlibdeps, and the opener.
for dependency in xdg-utils libqt6widgets6 libqt6core6 libzip4 libxlsxwriter libexpat1 libc6; do
  [[ ", $depends" == *", $dependency"* ]] || fail "Depends lacks $dependency: $depends"
done

# Every file the package installs.
mapfile -t listing < <(dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }')
has() {
  local want=$1
  for entry in "${listing[@]}"; do [ "$entry" = "$want" ] && return 0; done
  fail "missing from the package: $want"
}
has "./usr/bin/tabulon -> ../lib/tabulon/tabulon"
has "./usr/bin/tabulon-import -> ../lib/tabulon/tabulon-import"
for file in tabulon tabulon-import HAND-M.CUR drag.ico "Samples/Quarterly Review.pptx" \
  "Samples/Workshop Boxes.odp"; do
  has "./usr/lib/tabulon/$file"
done
for file in applications/tabulon.desktop icons/hicolor/48x48/apps/tabulon.png \
  icons/hicolor/256x256/apps/tabulon.png metainfo/tabulon.metainfo.xml \
  doc/tabulon/copyright doc/tabulon/changelog.Debian.gz man/man1/tabulon.1.gz \
  man/man1/tabulon-import.1.gz bash-completion/completions/tabulon-import; do
  has "./usr/share/$file"
done
# Nothing outside /usr, no build paths.
for entry in "${listing[@]}"; do
  [[ "$entry" == ./usr/* || "$entry" == ./ ]] || fail "outside /usr: $entry"
done

tree="$out/tree"
dpkg-deb -x "$deb" "$tree"
grep -qx 'Exec="/usr/lib/tabulon/tabulon"' "$tree/usr/share/applications/tabulon.desktop" ||
  fail "the menu entry does not start /usr/lib/tabulon/tabulon"
appstreamcli validate --no-net "$tree/usr/share/metainfo/tabulon.metainfo.xml" >"$out/appstream.log" 2>&1 ||
  { cat "$out/appstream.log" >&2; fail "AppStream metadata does not validate"; }
# The packaged program runs and reads its own samples.
"$tree/usr/lib/tabulon/tabulon-import" --dump-text "$tree/usr/lib/tabulon/Samples/Quarterly Review.pptx" |
  grep -q . || fail "the packaged tabulon-import reads nothing from its sample"

# lintian: no errors. Warnings kept are listed in the README's package section.
if ! lintian --fail-on error "$deb" >"$out/lintian.log" 2>&1; then
  cat "$out/lintian.log" >&2
  fail "lintian reports errors"
fi
cat "$out/lintian.log"

[ "$failures" -eq 0 ] || exit 1
echo "package: all checks passed"
