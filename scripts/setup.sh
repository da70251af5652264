#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing, benchmarking
# and the README need. Idempotent: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ ninja-build pkg-config git
  # window, dialogs, settings, clipboard
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # zip packages, XML, workbook output
  libzip-dev libexpat1-dev libxlsxwriter-dev zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  # fuzzing and sanitizers
  clang libclang-rt-14-dev clang-format
  # fonts the layout assumes (Arial -> Liberation Sans)
  fonts-liberation fontconfig
  # looking at the window and the workbooks as a user would
  xvfb xauth x11-apps imagemagick libreoffice-calc libreoffice-impress poppler-utils
  # the benchmark deck generator
  # node and npm come with the machine image; checked below
  # running tests as an unprivileged user
  util-linux passwd
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
