#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: packages already
# present are skipped. Works as root or through sudo.
#   setup.sh          what building and running the program need
#   setup.sh --package  that, plus what making the Debian package needs
#   setup.sh --test   all that, plus what the tests, fuzzing and benchmarks need
set -euo pipefail

RUN_PACKAGES=(
  # build
  cmake g++ ninja-build pkg-config
  # window, dialogs, settings, clipboard
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # asking the X server for the input it holds
  libxcb1-dev
  # zip packages, XML, workbook output
  libzip-dev libexpat1-dev libxlsxwriter-dev zlib1g-dev
  # fonts the layout assumes (Arial -> Liberation Sans)
  fonts-liberation fontconfig
  # handing the workbook to the desktop's spreadsheet program
  xdg-utils
  # the Python module (python/)
  pybind11-dev python3-dev
)

# making and checking the Debian packages (debian/ builds with debhelper)
PACKAGE_PACKAGES=(dpkg-dev debhelper dh-python file fakeroot lintian appstream)

TEST_PACKAGES=(
  git
  "${PACKAGE_PACKAGES[@]}"
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine time
  # bench/run-whole.sh alternates its rounds and takes the ratios in Python
  python3
  # the Python module's tests, and its example of a run spread over many
  # processes or machines
  python3-pytest python3-dask python3-distributed python3-fsspec
  # checking the manual pages
  groff-base
  # fuzzing, sanitizers, one style
  clang libclang-rt-14-dev clang-format
  # looking at the window and the workbooks as a user would; the legacy
  # sample deck is converted by LibreOffice at build time
  xvfb xauth x11-apps imagemagick libreoffice-calc libreoffice-impress poppler-utils
  # finding the spreadsheet program's window in the tests
  xdotool
  # a small window manager and its font, for screenshots with window titles
  twm xfonts-base
  # running tests as an unprivileged user
  util-linux passwd
  # the package test installs the packages in a clean Debian root of its own;
  # the completion test types into a real bash
  mmdebstrap tmux
)

packages=("${RUN_PACKAGES[@]}")
what="building and running"
case "${1:-}" in
  "") ;;
  --package)
    packages+=("${PACKAGE_PACKAGES[@]}")
    what="building, running and packaging"
    ;;
  --test)
    packages+=("${TEST_PACKAGES[@]}")
    what="building, running, tests, fuzzing and benchmarks"
    ;;
  *)
    echo "usage: setup.sh [--package | --test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: every package for $what is present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: for $what, installing from Debian: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
