#!/usr/bin/env bash
# Installs the build into a temporary folder and checks the installed layout:
# one folder with both programs and the pointer files, links in bin/, the
# menu entry naming the installed program, the icon in every size, the
# metadata, the man pages and the bash completion; then uninstalls as the
# README says and checks that nothing is left.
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
[ -f "$root$prefix/share/metainfo/example.tabulon.Tabulon.metainfo.xml" ] || fail "no AppStream metadata"
for s in 16 22 24 32 48 64 128 256; do
  icon="$root$prefix/share/icons/hicolor/${s}x${s}/apps/tabulon.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null || python3 -c "
import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))" "$icon")" = "${s}x${s}" ] ||
    fail "icon $s is not ${s}x${s}"
done
for page in tabulon tabulon-import; do
  man="$root$prefix/share/man/man1/$page.1.gz"
  cmp -s <(gzip -dc "$man") "$(dirname "$0")/../../docs/man/$page.1" ||
    fail "man page $page.1.gz is missing"
  warnings=$(gzip -dc "$man" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done
completion="$root$prefix/share/bash-completion/completions/tabulon-import"
bash -c "set -e; source '$completion'; complete -p tabulon-import" >/dev/null ||
  fail "the bash completion does not load"
# What it offers after --format, and for a word that begins an option.
complete_words() {
  bash -c 'shopt -s extglob; source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _tabulon_import 2>/dev/null; echo "${COMPREPLY[*]}"' _ "$completion" "$@"
}
[ "$(complete_words tabulon-import --format '')" = "xlsx csv jsonl" ] ||
  fail "completion after --format: $(complete_words tabulon-import --format '')"
[ "$(complete_words tabulon-import --fi)" = "--files-from" ] ||
  fail "completion of --fi: $(complete_words tabulon-import --fi)"
# Uninstall as the README says: no file and none of the program's folders stay.
manifest="$build/install_manifest_Unspecified.txt"
DESTDIR="$root" cmake -DTABULON_MANIFEST="$manifest" -P "$build/cmake/Uninstall.cmake" >/dev/null
left=$(find "$root" -not -type d)
[ -z "$left" ] || fail "left after uninstalling: $left"
for folder in lib/tabulon share/doc/tabulon; do
  [ ! -e "$root$prefix/$folder" ] || fail "left after uninstalling: $prefix/$folder"
done
rm -f "$manifest"
echo "install_test: layout and uninstall as expected"
