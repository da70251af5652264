#!/usr/bin/env bash
# The packages in a clean Debian 12 root, as a user gets them from apt:
#  - tabulon-cli alone, without recommended packages, brings no graphical
#    library, and its tabulon-import imports a sample there;
#  - tabulon brings the fonts its layout is measured in: the window's
#    "Arial" is Liberation Sans there, the only fonts being the ones the
#    dependencies bring, and the window under Xvfb there is the same picture
#    as the packaged window here (left in OUT_DIR/window-in-clean-root.png
#    and window-here.png to look at; with other fonts the long labels are
#    cut, and the pictures differ);
#  - python3-tabulon (when given) installs, and python3 imports the module
#    there and reads a deck with it;
#  - purging them leaves none of their files;
#  - in a second clean root, build-essential and debian/control's
#    Build-Depends alone configure the build (TABULON_ROOT_BUILD=full: build
#    both packages there, which takes as long as a build without ccache).
#    That root is kept in CACHE_DIR while debian/control stays the same.
# The root is made once by mmdebstrap from Debian's mirror and kept as a
# tarball in CACHE_DIR, beside the packages apt downloads into it, so later
# runs download nothing new. Without mmdebstrap, root or the mirror the
# stage is skipped, saying why.
#   clean_root.sh CACHE_DIR TABULON_DEB TABULON_CLI_DEB OUT_DIR SOURCE_DIR [PYTHON3_TABULON_DEB]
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
py_deb=${6:-}
root="$out/root"
failures=0
fail() {
  echo "FAIL: clean root: $*" >&2
  failures=$((failures + 1))
}
mount_root() {
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}
unmount_root() {
  local mount
  for mount in var/cache/apt/archives dev proc; do
    if mountpoint -q "$root/$mount"; then umount -R "$root/$mount"; fi
  done
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "clean root: $root still has mounts" >&2
    exit 1
  fi
}
# Removes $root, never while anything is mounted in it (the bound /dev).
drop_root() {
  unmount_root
  rm -rf "$root"
}
# A fresh root from the tarball in $root, apt's downloads kept in the cache,
# dpkg without the syncs a throwaway root does not need.
make_root() {
  drop_root
  mkdir -p "$root"
  tar -xf "$cache/bookworm-root.tar" -C "$root"
  mount_root
  echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/50keep"
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
}
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
installed() { in_root dpkg-query -W -f '${Package}\n' | sort; }
make_root
mkdir -p "$root/tmp/debs"
cp "$gui_deb" "$cli_deb" ${py_deb:+"$py_deb"} "$root/tmp/debs/"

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

# python3-tabulon: the module imports with Debian's python3 and reads a deck.
packages=(tabulon tabulon-cli)
if [ -n "$py_deb" ]; then
  packages+=(python3-tabulon)
  in_root apt-get install -y -qq --no-install-recommends "/tmp/debs/$(basename "$py_deb")" \
    >"$out/install-python.log" 2>&1 || { cat "$out/install-python.log" >&2; fail "python3-tabulon does not install"; exit 1; }
  in_root python3 -c 'import sys, tabulon; sys.exit(0 if tabulon.read(sys.argv[1]) else 1)' \
    /tmp/decks/SampleShow.pptx || fail "python3 -c 'import tabulon' fails or reads nothing in the root"
fi

# tabulon, and the X server for its screenshot (which brings no fonts).
in_root apt-get install -y -qq --no-install-recommends "/tmp/debs/$(basename "$gui_deb")" xvfb xauth \
  >"$out/install-gui.log" 2>&1 || { cat "$out/install-gui.log" >&2; fail "tabulon does not install"; exit 1; }
echo "clean root: fonts there: $(in_root fc-list : family | sort -u | paste -sd ';')"
for style in bold regular; do
  font=$(in_root fc-match -f '%{family[0]}' "Arial:$style")
  [ "$font" = "Liberation Sans" ] ||
    fail "the window's Arial ($style) is $font, not Liberation Sans: its labels do not fit"
done
# The window as it starts, under Xvfb in the root, and the same program from
# the package on this machine: with the same fonts the two are the same
# picture, so the root's fonts lay it out as the one the window's tests
# check here. (The comparison is left out when this machine's Arial is not
# Liberation Sans.)
# The screen is taken once the window is drawn and two looks a second apart
# agree.
shoot='cd "$0"; mkdir -p -m 700 runtime; cp Xvfb_screen0 blank.xwd
  XDG_RUNTIME_DIR="$0/runtime" "$1" >window.log 2>&1 &
  pid=$!; : >window.xwd
  for i in $(seq 1 60); do
    sleep 1; cp Xvfb_screen0 now.xwd
    if cmp -s now.xwd window.xwd && ! cmp -s now.xwd blank.xwd; then break; fi
    mv now.xwd window.xwd
  done
  kill $pid; wait $pid || true'
mkdir -p "$root/tmp/shot"
in_root xvfb-run -a -s "-screen 0 640x600x24 -nocursor -fbdir /tmp/shot" sh -c "$shoot" /tmp/shot \
  /usr/bin/tabulon || fail "the window does not run under Xvfb in the root"
here="$out/here"
rm -rf "$here"
mkdir -p "$here/home" "$here/shot"
dpkg-deb -x "$gui_deb" "$here/tree"
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$here/home" LANG=C.UTF-8 \
  xvfb-run -a -s "-screen 0 640x600x24 -nocursor -fbdir $here/shot" sh -c "$shoot" "$here/shot" \
  "$here/tree/usr/lib/tabulon/tabulon" || fail "the packaged window does not run under Xvfb here"
if [ -s "$root/tmp/shot/window.xwd" ] && [ -s "$here/shot/window.xwd" ] && command -v convert >/dev/null; then
  convert "xwd:$root/tmp/shot/window.xwd" -trim +repage "$out/window-in-clean-root.png"
  convert "xwd:$here/shot/window.xwd" -trim +repage "$out/window-here.png"
  echo "clean root: the window as it starts there: $out/window-in-clean-root.png"
  if [ "$(fc-match -f '%{family[0]}' Arial:bold)" != "Liberation Sans" ]; then
    echo "clean root: this machine's Arial is not Liberation Sans: the window is not compared with it"
  elif ! differ=$(compare -metric AE "$out/window-here.png" "$out/window-in-clean-root.png" \
    "$out/window-difference.png" 2>&1); then
    fail "the window in the root differs from the one here in $differ pixels" \
      "(see $out/window-in-clean-root.png, $out/window-here.png, $out/window-difference.png)"
  fi
else
  fail "no screenshot of the window (is ImageMagick installed? bash scripts/setup.sh --test)"
fi
sed 's/^/clean root: the window says: /' "$root/tmp/shot/window.log" | head -n 5
# Purge: none of the packages' files is left.
in_root dpkg -L "${packages[@]}" | sort -u >"$out/files.txt"
in_root apt-get purge -y -qq "${packages[@]}" >"$out/purge.log" 2>&1 || fail "purge fails"
while IFS= read -r file; do
  [ -n "$file" ] && [ "$file" != /. ] || continue
  if [ -e "$root$file" ] && [ ! -d "$root$file" ]; then fail "left after purge: $file"; fi
done <"$out/files.txt"
[ ! -e "$root/usr/lib/tabulon" ] || fail "/usr/lib/tabulon is left after purge"


# The build dependencies: a second clean root with build-essential and what
# debian/control declares, nothing else. It is kept in the cache while
# debian/control and the root's tarball stay the same (the build writes only
# in /build, made anew each time).
drop_root
root="$cache/build-root"
key=$( (sha256sum <"$source/debian/control"; stat -c %Y "$cache/bookworm-root.tar") | sha256sum)
if [ "$(cat "$cache/build-root.key" 2>/dev/null)" != "$key" ]; then
  rm -f "$cache/build-root.key"
  make_root
  in_root apt-get update -qq >/dev/null 2>&1 || true
  mkdir -p "$root/build/control/debian"
  cp "$source/debian/control" "$root/build/control/debian/"
  if in_root apt-get install -y -qq --no-install-recommends build-essential >"$out/build-deps.log" 2>&1 &&
    in_root sh -c 'cd /build/control && apt-get build-dep -y -qq --no-install-recommends ./' \
      >>"$out/build-deps.log" 2>&1; then
    echo "$key" >"$cache/build-root.key"
  else
    tail -n 20 "$out/build-deps.log" >&2
    fail "the build dependencies do not install"
  fi
else
  mount_root
fi
if [ -e "$cache/build-root.key" ]; then
  rm -rf "$root/build"
  mkdir -p "$root/build/tabulon"
  (cd "$source" && tar --exclude='./obj-*' --exclude=./debian/tmp --exclude=./debian/.debhelper \
    -cf - .) | tar -xf - -C "$root/build/tabulon"
  if [ "${TABULON_ROOT_BUILD:-}" = full ]; then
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
fi
unmount_root

[ "$failures" -eq 0 ] || exit 1
echo "clean root: all checks passed"
