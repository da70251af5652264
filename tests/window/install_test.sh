#!/usr/bin/env bash
# Installs the build into a temporary folder and checks the installed layout:
# one folder with both programs and the pointer files, links in bin/, the
# menu entry naming the installed program, the icon in every size; then
# uninstalls by the manifest and checks that nothing is left.
#   install_test.sh BUILD-DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/tabulon-test
fail() {
  echo "install_test: $*" >&2
  exit 1
}
# A component of its own keeps the build's install_manifest.txt untouched.
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
app="$root$prefix/lib/tabulon"
for f in tabulon tabulon-import HAND-M.CUR drag.ico; do
  [ -f "$app/$f" ] || fail "$app/$f is missing"
done
[ -x "$app/tabulon" ] || fail "tabulon is not executable"
if [ -d "$build/bin/Samples" ]; then
  diff <(cd "$build/bin/Samples" && find . | sort) <(cd "$app/Samples" && find . | sort) ||
    fail "Samples/ differs from the build's"
fi
for p in tabulon tabulon-import; do
  [ "$(readlink "$root$prefix/bin/$p")" = "../lib/tabulon/$p" ] || fail "bin/$p is not a link"
done
desktop="$root$prefix/share/applications/tabulon.desktop"
grep -qx "Exec=\"$prefix/lib/tabulon/tabulon\"" "$desktop" || fail "Exec line: $(grep Exec "$desktop")"
grep -qx "Icon=tabulon" "$desktop" || fail "no icon in the menu entry"
grep -qx "Type=Application" "$desktop" || fail "no type in the menu entry"
for s in 16 22 24 32 48 64 128 256; do
  icon="$root$prefix/share/icons/hicolor/${s}x${s}/apps/tabulon.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null || python3 -c "
import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))" "$icon")" = "${s}x${s}" ] ||
    fail "icon $s is not ${s}x${s}"
done
# Uninstall as the README says.
manifest="$build/install_manifest_Unspecified.txt"
sed "s|^|$root|" "$manifest" | xargs -d '\n' rm -f
left=$(find "$root" -not -type d)
[ -z "$left" ] || fail "left after uninstalling: $left"
rm -f "$manifest"
echo "install_test: layout and uninstall as expected"
