#!/usr/bin/env bash
# Builds the Debian packages exactly as scripts/package.sh builds them for a
# user (dpkg-buildpackage from debian/), and checks them as a distribution
# would: control fields, the files each installs, the libraries the
# command-line program links, the AppStream metadata and lintian's verdict.
# Then, when a clean Debian 12 root can be made here (mmdebstrap, Debian's
# mirror), installs both packages there and checks what they bring, that
# tabulon-import works, that the window's labels get the fonts its layout is
# measured in, and that purging leaves nothing (clean_root.sh).
#   package_test.sh SOURCE_DIR PACKAGE_BUILD_DIR ROOT_CACHE_DIR
set -euo pipefail
source=$1
build=$2
cache=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Earlier compilations are reused when the build tree found the user's ccache
# (CCACHE_DIR); the packages' contents are the same either way.
if [ -n "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
started=$SECONDS
TABULON_PACKAGE_BUILD="$build" TABULON_DIST_DIR="$out" bash "$source/scripts/package.sh" >/dev/null
echo "package: built in $((SECONDS - started)) s"
grep -q -- '-DCMAKE_BUILD_TYPE=Release' "$build/dpkg-buildpackage.log" ||
  fail "the packaged tree is not a Release build"
if [ "${TABULON_WERROR:-OFF}" != ON ] && grep -qE -- '-Werror( |$)' "$build/dpkg-buildpackage.log"; then
  fail "the package build stops on warnings without TABULON_WERROR=ON"
fi
shopt -s nullglob
gui_debs=("$out"/tabulon_*.deb)
cli_debs=("$out"/tabulon-cli_*.deb)
py_debs=("$out"/python3-tabulon_*.deb)
changes=("$build"/tabulon_*.changes)
shopt -u nullglob
[ "${#gui_debs[@]}" -eq 1 ] && [ "${#cli_debs[@]}" -eq 1 ] && [ "${#py_debs[@]}" -eq 1 ] &&
  [ "${#changes[@]}" -eq 1 ] ||
  { echo "FAIL: expected one tabulon, one tabulon-cli, one python3-tabulon package and one .changes: $(ls "$out" "$build")" >&2; exit 1; }
gui=${gui_debs[0]}
cli=${cli_debs[0]}
py=${py_debs[0]}
echo "packages: $(basename "$gui") $(basename "$cli") $(basename "$py")"

# Control fields, and the dependencies: the libraries found by
# dpkg-shlibdeps, the fonts the window's layout is measured in, the opener.
for deb in "$gui" "$cli" "$py"; do
  name=$(basename "$deb" | cut -d_ -f1)
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = "$name" ] || fail "$name: Package: $(field Package)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "$name: Architecture: $(field Architecture)"
  [[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+-1$ ]] || fail "$name: Version: $(field Version)"
  [[ "$(field Maintainer)" == *"<support@tabulon.example>" ]] || fail "$name: Maintainer: $(field Maintainer)"
  [ "$(field Source)" = "" ] || [ "$(field Source)" = tabulon ] || fail "$name: Source: $(field Source)"
done
depends_of() { dpkg-deb -f "$1" Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//'; }
for dependency in fonts-liberation xdg-utils libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
  depends_of "$gui" | grep -qx "$dependency" || fail "tabulon does not depend on $dependency"
done
for dependency in libqt6core6 'libzip[0-9]+' 'libxlsxwriter[0-9]+' libexpat1 libc6; do
  depends_of "$cli" | grep -qxE "$dependency" || fail "tabulon-cli does not depend on $dependency"
done
for dependency in python3 libqt6core6 'libzip[0-9]+' libc6; do
  depends_of "$py" | grep -qxE "$dependency" || fail "python3-tabulon does not depend on $dependency"
done
# No graphical library for the command line: QtCore is its only Qt.
if depends_of "$cli" | grep -E '^(libqt6(gui|widgets|dbus|opengl)|libx11|libxcb|libgl|libegl|libfontconfig)'; then
  fail "tabulon-cli depends on graphical libraries: $(dpkg-deb -f "$cli" Depends)"
fi

# Every file each package installs.
listing() { dpkg-deb -c "$1" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }'; }
mapfile -t gui_files < <(listing "$gui")
mapfile -t cli_files < <(listing "$cli")
mapfile -t py_files < <(listing "$py")
has() {
  local package=$1 want=$2 entry
  local -n files=${package}_files
  for entry in "${files[@]}"; do [ "$entry" = "$want" ] && return 0; done
  fail "missing from the $package package: $want"
}
has gui "./usr/bin/tabulon -> ../lib/tabulon/tabulon"
for file in tabulon HAND-M.CUR drag.ico "Samples/Quarterly Review.pptx" "Samples/Workshop Boxes.odp"; do
  has gui "./usr/lib/tabulon/$file"
done
for file in applications/tabulon.desktop icons/hicolor/48x48/apps/tabulon.png \
  icons/hicolor/256x256/apps/tabulon.png metainfo/example.tabulon.Tabulon.metainfo.xml \
  doc/tabulon/copyright doc/tabulon/changelog.Debian.gz man/man1/tabulon.1.gz; do
  has gui "./usr/share/$file"
done
has cli "./usr/bin/tabulon-import -> ../lib/tabulon/tabulon-import"
has cli "./usr/lib/tabulon/tabulon-import"
for file in doc/tabulon-cli/copyright doc/tabulon-cli/changelog.Debian.gz \
  man/man1/tabulon-import.1.gz bash-completion/completions/tabulon-import; do
  has cli "./usr/share/$file"
done
# The module where Debian's python3 finds it, beside its type stubs.
has py "./usr/lib/python3/dist-packages/tabulon.pyi"
printf '%s\n' "${py_files[@]}" | grep -qE '^\./usr/lib/python3/dist-packages/tabulon\.cpython-[0-9]+-[^/]*\.so$' ||
  fail "missing from the python3-tabulon package: the module tabulon.cpython-*.so"
# The build never depends on what happens to be installed: the legacy
# sample needs LibreOffice and is left out of every package build.
for entry in "${gui_files[@]}"; do
  [[ "$entry" == *"Legacy Format Deck"* ]] && fail "the package holds $entry"
done
# Nothing outside /usr, and the two packages share no file.
for entry in "${gui_files[@]}" "${cli_files[@]}" "${py_files[@]}"; do
  [[ "$entry" == ./usr/* || "$entry" == ./ ]] || fail "outside /usr: $entry"
done
shared=$(printf '%s\n' "${gui_files[@]}" "${cli_files[@]}" "${py_files[@]}" | grep -v '/$' | sort | uniq -d)
[ -z "$shared" ] || fail "files in both packages: $shared"

tree="$out/tree"
dpkg-deb -x "$gui" "$tree"
dpkg-deb -x "$cli" "$tree"
dpkg-deb -x "$py" "$tree"
desktop="$tree/usr/share/applications/tabulon.desktop"
grep -qx 'Exec="/usr/lib/tabulon/tabulon"' "$desktop" ||
  fail "the menu entry does not start /usr/lib/tabulon/tabulon"
# The window ignores files given on its command line: the menu entry must
# not offer it in "Open With".
grep -q '^MimeType=' "$desktop" && fail "the menu entry declares MimeType=: $(grep '^MimeType=' "$desktop")"
if ! appstreamcli validate-tree --no-net --explain "$tree" >"$out/appstream.log" 2>&1; then
  cat "$out/appstream.log" >&2
  fail "appstreamcli validate-tree fails on the installed tree"
fi
grep -q '<project_license>Apache-2.0</project_license>' \
  "$tree/usr/share/metainfo/example.tabulon.Tabulon.metainfo.xml" || fail "the metadata does not say Apache-2.0"
# The command-line program links QtCore and no graphical library.
needed=$(readelf -d "$tree/usr/lib/tabulon/tabulon-import" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
grep -q '^libQt6Core\.so' <<<"$needed" || fail "tabulon-import does not link QtCore: $needed"
if grep -E '^lib(Qt6(Gui|Widgets|DBus|OpenGL)|X11|xcb|GL|EGL|fontconfig)' <<<"$needed"; then
  fail "tabulon-import links graphical libraries"
fi
# The packaged program runs and reads the packaged samples.
"$tree/usr/lib/tabulon/tabulon-import" --dump-text "$tree/usr/lib/tabulon/Samples/Quarterly Review.pptx" |
  grep -q . || fail "the packaged tabulon-import reads nothing from its sample"

# The packaged module imports and reads the packaged sample.
PYTHONPATH="$tree/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import sys, tabulon
sys.exit(0 if tabulon.read(sys.argv[1]) else 1)' "$tree/usr/lib/tabulon/Samples/Quarterly Review.pptx" ||
  fail "the packaged module tabulon does not import or reads nothing from the sample"

# lintian on everything the build made: no errors and no warnings but the one
# every first upload gets (it closes no bug report; it has none to close).
if ! lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
  "${changes[0]}" >"$out/lintian.log" 2>&1; then
  cat "$out/lintian.log" >&2
  fail "lintian reports errors or warnings"
fi
cat "$out/lintian.log"

# A clean root: what the packages bring, run and purge.
if [ "$failures" -eq 0 ]; then
  bash "$(dirname "$0")/clean_root.sh" "$cache" "$gui" "$cli" "$build/clean-root" \
    "$build/tabulon" "$py" || fail "in a clean root"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package: all checks passed in $((SECONDS - started)) s"
