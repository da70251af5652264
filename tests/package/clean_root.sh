#!/usr/bin/env bash
# The packages in a clean Debian 12 root, as a user gets them from apt:
#  - tabulon-cli alone, without recommended packages, brings no graphical
#    library, and its tabulon-import imports a sample there;
#  - tabulon brings the fonts its layout is measured in: the window's
#    "Arial" is Liberation Sans there, the only fonts being the ones the
#    dependencies bring; a screenshot of the window under Xvfb in the root
#    is left in OUT_DIR/window-in-clean-root.png to look at;
#  - purging both leaves none of their files;
#  - in a second clean root, build-essential and debian/control's
#    Build-Depends alone configure the build (TABULON_ROOT_BUILD=full: build
#    both packages there, which takes as long as a build without ccache).
# The root is made once by mmdebstrap from Debian's mirror and kept as a
# tarball in CACHE_DIR, beside the packages apt downloads into it, so later
# runs download nothing new. Without mmdebstrap, root or the mirror the
# stage is skipped, saying why.
#   clean_root.sh CACHE_DIR TABULON_DEB TABULON_CLI_DEB OUT_DIR SOURCE_DIR
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  skip() {
    echo "clean root: skipped: $*"
    exit 0
  }
  [ "$(id -u)" -eq 0 ] || skip "making and entering a root needs root here"
  command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (bash scripts/setup.sh --test)"
  command -v unshare >/dev/null || skip "unshare is not installed"
  cache=$1
  mkdir -p "$cache/archives/partial" "$4"
  tarball="$cache/bookworm-root.tar"
  # Made again after a week, so that apt's lists stay close to the mirror.
  if [ ! -s "$tarball" ] || [ -n "$(find "$tarball" -mtime +7)" ]; then
    started=$SECONDS
    if ! mmdebstrap --variant=apt --format=tar --skip=cleanup/apt/lists bookworm "$tarball.new" \
      "deb http://deb.debian.org/debian bookworm main" \
      "deb http://deb.debian.org/debian bookworm-updates main" \
      "deb http://deb.debian.org/debian-security bookworm-security main" \
      >"$cache/mmdebstrap.log" 2>&1; then
      rm -f "$tarball.new"
      tail -n 5 "$cache/mmdebstrap.log"
      skip "mmdebstrap cannot make a Debian 12 root (no network to Debian's mirror?)"
    fi
    mv "$tarball.new" "$tarball"
    echo "clean root: made $tarball in $((SECONDS - started)) s"
  fi
  # Mounts made inside vanish with the namespace, whatever happens.
  exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
shift
cache=$1
gui_deb=$2
cli_deb=$3
out=$4
source=$5
root="$out/root"
failures=0
fail() {
  echo "FAIL: clean root: $*" >&2
  failures=$((failures + 1))
}
# Removes $root, never while anything is mounted in it (the bound /dev).
drop_root() {
  local mount
  for mount in var/cache/apt/archives dev proc; do
    if mountpoint -q "$root/$mount"; then umount -R "$root/$mount"; fi
  done
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "clean root: $root still has mounts; it stays" >&2
    exit 1
  fi
  rm -rf "$root"
}
# A fresh root from the tarball in $root, apt's downloads kept in the cache.
make_root() {
  drop_root
  mkdir -p "$root"
  tar -xf "$cache/bookworm-root.tar" -C "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/50keep"
}
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
installed() { in_root dpkg-query -W -f '${Package}\n' | sort; }
make_root
mkdir -p "$root/tmp/debs"
cp "$gui_deb" "$cli_deb" "$root/tmp/debs/"

if ! in_root apt-get update -qq >"$out/apt-update.log" 2>&1; then
  tail -n 5 "$out/apt-update.log"
  echo "clean root: skipped: apt-get update fails in the root (no network to Debian's mirror?)"
  exit 0
fi

# tabulon-cli on its own.
installed >"$out/before.txt"
in_root apt-get install -y -qq --no-install-recommends "/tmp/debs/$(basename "$cli_deb")" \
  >"$out/install-cli.log" 2>&1 || { cat "$out/install-cli.log" >&2; fail "tabulon-cli does not install"; exit 1; }
installed >"$out/after-cli.txt"
brought=$(comm -13 "$out/before.txt" "$out/after-cli.txt")
echo "clean root: tabulon-cli brings $(wc -l <<<"$brought") packages: $(echo $brought)"
graphical=$(grep -E '^(libqt6(gui|widgets|opengl|openglwidgets|dbus|xcbqpa)[0-9]*|qt6-qpa-plugins|libx11-6|libxcb1|libgl1|libegl1|libfontconfig1|fontconfig)$' <<<"$brought" || true)
[ -z "$graphical" ] || fail "tabulon-cli brings graphical libraries: $(echo $graphical)"
mkdir -p "$root/tmp/decks"
cp "$(dirname "$0")/../corpus/apache-poi/SampleShow.pptx" "$(dirname "$0")/../corpus/odfdo/example.odp" \
  "$root/tmp/decks/"
if ! in_root tabulon-import --format csv -o "/tmp/decks/text.csv" /tmp/decks >"$out/import.log" 2>&1; then
  cat "$out/import.log" >&2
  fail "tabulon-import fails in the root"
fi
grep -q . "$root/tmp/decks/text.csv" 2>/dev/null || fail "tabulon-import wrote no text in the root"
in_root tabulon-import --version >/dev/null || fail "tabulon-import --version fails in the root"

# tabulon, and the X server for its screenshot (which brings no fonts).
in_root apt-get install -y -qq --no-install-recommends "/tmp/debs/$(basename "$gui_deb")" xvfb xauth \
  >"$out/install-gui.log" 2>&1 || { cat "$out/install-gui.log" >&2; fail "tabulon does not install"; exit 1; }
echo "clean root: fonts there: $(in_root fc-list : family | sort -u | paste -sd ';')"
for style in bold regular; do
  font=$(in_root fc-match -f '%{family[0]}' "Arial:$style")
  [ "$font" = "Liberation Sans" ] ||
    fail "the window's Arial ($style) is $font, not Liberation Sans: its labels do not fit"
done
# The window as it starts, under Xvfb in the root.
in_root xvfb-run -a -s "-screen 0 640x600x24 -fbdir /tmp" sh -c \
  'mkdir -p -m 700 /tmp/runtime; XDG_RUNTIME_DIR=/tmp/runtime tabulon >/tmp/window.log 2>&1 &
   pid=$!; sleep 8; cp /tmp/Xvfb_screen0 /tmp/window.xwd; kill $pid; wait $pid || true' ||
  fail "the window does not run under Xvfb in the root"
if [ -s "$root/tmp/window.xwd" ] && command -v convert >/dev/null; then
  convert "xwd:$root/tmp/window.xwd" -trim +repage "$out/window-in-clean-root.png"
  echo "clean root: the window as it starts there: $out/window-in-clean-root.png"
fi
grep -v '^$' "$root/tmp/window.log" | sed 's/^/clean root: window says: /' | head -n 5 || true

# Purge: none of the packages' files is left.
in_root dpkg -L tabulon tabulon-cli | sort -u >"$out/files.txt"
in_root apt-get purge -y -qq tabulon tabulon-cli >"$out/purge.log" 2>&1 || fail "purge fails"
while IFS= read -r file; do
  [ -n "$file" ] && [ "$file" != /. ] || continue
  if [ -e "$root$file" ] && [ ! -d "$root$file" ]; then fail "left after purge: $file"; fi
done <"$out/files.txt"
[ ! -e "$root/usr/lib/tabulon" ] || fail "/usr/lib/tabulon is left after purge"


# The build dependencies: a second clean root with build-essential and what
# debian/control declares, nothing else.
drop_root
root="$out/build-root"
make_root
mkdir -p "$root/build/tabulon"
(cd "$source" && tar --exclude='./obj-*' --exclude=./debian/tmp --exclude=./debian/.debhelper \
  -cf - .) | tar -xf - -C "$root/build/tabulon"
in_root apt-get update -qq >/dev/null 2>&1 || true
if ! in_root apt-get install -y -qq --no-install-recommends build-essential >"$out/build-deps.log" 2>&1 ||
  ! in_root sh -c 'cd /build/tabulon && apt-get build-dep -y -qq --no-install-recommends ./' \
    >>"$out/build-deps.log" 2>&1; then
  tail -n 20 "$out/build-deps.log" >&2
  fail "the build dependencies do not install"
elif [ "${TABULON_ROOT_BUILD:-}" = full ]; then
  started=$SECONDS
  if in_root sh -c 'cd /build/tabulon && dpkg-buildpackage -us -uc -b' >"$out/root-build.log" 2>&1; then
    echo "clean root: built both packages with the declared Build-Depends in $((SECONDS - started)) s"
  else
    tail -n 30 "$out/root-build.log" >&2
    fail "the build fails with the declared Build-Depends alone"
  fi
elif in_root sh -c 'cd /build/tabulon && dpkg-checkbuilddeps && debian/rules override_dh_auto_configure' \
  >"$out/root-configure.log" 2>&1; then
  echo "clean root: the declared Build-Depends configure the build" \
    "(TABULON_ROOT_BUILD=full builds it there too)"
else
  tail -n 30 "$out/root-configure.log" >&2
  fail "the build does not configure with the declared Build-Depends alone"
fi
drop_root

[ "$failures" -eq 0 ] || exit 1
echo "clean root: all checks passed"
