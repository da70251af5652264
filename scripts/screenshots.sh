#!/usr/bin/env bash
# Takes the README's screenshots of the main window under Xvfb: plain, with
# the example skin, and plain in a dark colour scheme:
# docs/screenshots/window.png, window-skin.png, window-dark.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target tabulon-show-window >/dev/null
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plain" "$work/skin/x" "$work/config"
cp "$bin/HAND-M.CUR" "$bin/drag.ico" "$work/plain/"
cp "$bin/HAND-M.CUR" "$bin/drag.ico" "$work/skin/"
cp assets/skins/slate/o.cjs "$work/skin/x/o.cjs"
paths=(
  "/home/ana/Talks/Quarterly review 2026.pptx"
  "/home/ana/Talks/Budget.odp"
  "/home/ana/Talks/Archive/Kick-off 2019.ppt"
  "/home/ana/Talks/Training/Module 1 - Basics.pptx"
  "/home/ana/Talks/Training/Module 2 - Advanced topics and a name longer than the column.pptx"
)
shoot() {
  local folder=$1 out=$2 scheme=${3:-}
  XDG_CONFIG_HOME="$work/config" xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
    "$0" $3 --program-folder "$1" --progress 40 "Processing: Budget.odp" "${@:4}" &
    pid=$!
    sleep 3
    import -window root "$2"
    kill $pid' "$bin/tabulon-show-window" "$folder" "$work/root.png" "$scheme" "${paths[@]}"
  # The window is centred on the 1024 x 768 screen: cut it out with a margin.
  convert "$work/root.png" -crop 556x560+234+104 +repage "$out"
}
mkdir -p docs/screenshots
shoot "$work/plain" docs/screenshots/window.png
shoot "$work/skin" docs/screenshots/window-skin.png
shoot "$work/plain" docs/screenshots/window-dark.png --dark
echo "screenshots: docs/screenshots/window.png docs/screenshots/window-skin.png" \
  "docs/screenshots/window-dark.png"
