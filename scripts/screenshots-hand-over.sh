#!/usr/bin/env bash
# Takes the screenshots of the two ends of an import under Xvfb, with a small
# window manager so that window titles show:
#   docs/screenshots/calc-untitled.png    LibreOffice Calc with the workbook
#                                         as a new, untitled document
#   docs/screenshots/no-program.png       the message when no program opens it
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j2 --target tabulon-import tabulon-show-window >/dev/null
bin="$PWD/$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'TitleFont "fixed"\nMenuFont "fixed"\nIconFont "fixed"\nResizeFont "fixed"\n' \
  >"$work/twmrc"
printf 'IconManagerFont "fixed"\nNoGrabServer\nRandomPlacement\n' >>"$work/twmrc"
mkdir -p docs/screenshots

# Calc: the test of the real hand-over takes the screenshot before it ends
# the office.
QT_QPA_PLATFORM=xcb tests/isolated.sh xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
  twm -f "$0" 2>/dev/null &
  wm=$!
  sleep 1
  bash tests/desktop/calc_hand_over_test.sh "$1" "$2"
  kill $wm' "$work/twmrc" "$bin" "$work/calc.png"
convert "$work/calc.png" -crop 1280x560+0+0 +repage docs/screenshots/calc-untitled.png

# No program for .xlsx: the window, its start button, and the message (no
# window manager: the message stands where Qt puts it, over the window).
QT_QPA_PLATFORM=xcb tests/isolated.sh xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  export XDG_DATA_DIRS=/nonexistent XDG_DATA_HOME=$HOME/data
  "$1/tabulon-show-window" --program-folder "$1" "$1/Samples/Quarterly Review.pptx" &
  app=$!
  sleep 4
  window=$(xdotool search --name "^Tabulon" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The start button sits 483 pixels below the top of the window, centred.
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 483)) click 1
  sleep 3
  import -window root "$2"
  kill $app' "$work/twmrc" "$bin" "$work/message.png"
convert "$work/message.png" -crop 556x560+234+104 +repage docs/screenshots/no-program.png
echo "screenshots: docs/screenshots/calc-untitled.png docs/screenshots/no-program.png"
