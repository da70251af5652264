#!/usr/bin/env bash
# The finished workbook handed to the real LibreOffice Calc on a real X
# display: tabulon-import --open on a sample deck, with Calc as the desktop's
# program for .xlsx, must bring up a Calc window whose title begins
# "Untitled" (a new document that Save asks a place for), and the workbook
# file must stay in the results folder.
#   calc_hand_over_test.sh BIN_DIR [SCREENSHOT.png]
# Runs inside isolated.sh (private home, config and cache) under xvfb-run.
set -u
bin=$1
screenshot=${2:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/calc-hand-over.XXXXXX")
# Every process this test starts carries the marker in its environment, so
# that exactly those are ended afterwards, Calc's office process included.
export TABULON_CALC_HAND_OVER_TEST="$work"

# The marked processes other than this shell and the commands it runs.
ours() {
  local environ pid parent
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
    parent=$(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null)
    [ "$parent" = "$$" ] || [ "$parent" = "$BASHPID" ] && continue
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "TABULON_CALC_HAND_OVER_TEST=$work"; then
      echo "$pid"
    fi
  done
}
cleanup_office() {
  local pids
  pids=$(ours)
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null
    for _ in $(seq 50); do
      pids=$(ours)
      [ -z "$pids" ] && break
      sleep 0.2
    done
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  fi
}
cleanup() {
  cleanup_office
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The desktop: Calc is the program for .xlsx, named in the user's list.
unset XDG_CURRENT_DESKTOP XDG_DATA_DIRS XDG_CONFIG_DIRS
mkdir -p "$XDG_CONFIG_HOME"
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<'EOF'
[Default Applications]
application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=libreoffice-calc.desktop;
EOF
# A first start of Calc without its tip of the day over the window, on a
# profile of its own (made anew for each attempt below: an office ended by
# force leaves a document to recover in its profile).
fresh_profile() {
  local profile="$XDG_CONFIG_HOME/libreoffice/4/user"
  rm -rf "$XDG_CONFIG_HOME/libreoffice"
  mkdir -p "$profile"
  cat >"$profile/registrymodifications.xcu" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
EOF
}

deck="$bin/Samples/Quarterly Review.pptx"
[ -f "$deck" ] || fail "the sample deck is missing: $deck"

# The office is another program: now and then its first start on a fresh
# profile never shows a window (seen on the CI machine, with no window at all
# on the display after five minutes). Such a start is ended and the hand-over
# tried again from the beginning, up to three times; what the office was
# doing is printed each time.
title=""
for attempt in 1 2 3; do
  fresh_profile
  "$bin/tabulon-import" --open "$deck" >"$work/out" 2>"$work/err"
  status=$?
  cat "$work/out" "$work/err"
  [ "$status" -eq 0 ] || fail "tabulon-import --open ended with status $status"
  workbook=$(sed -n 's/^Workbook: //p' "$work/out")
  [ "$workbook" = "$XDG_CACHE_HOME/Tabulon/results/Book1.xlsx" ] || fail "workbook named '$workbook'"
  # A first start of the office on a busy machine may take a minute or two.
  for _ in $(seq 240); do
    window=$(xdotool search --name '^Untitled' 2>/dev/null | head -n 1)
    if [ -n "$window" ]; then
      title=$(xdotool getwindowname "$window")
      break
    fi
    sleep 0.5
  done
  [ -n "$title" ] && break
  echo "attempt $attempt: no window whose title begins 'Untitled' came up; windows:" >&2
  xdotool search --name . getwindowname %@ >&2 2>/dev/null
  echo "the office's processes:" >&2
  for pid in $(ours); do
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
  done
  cleanup_office
  rm -f "$workbook"
done
[ -n "$title" ] || fail "no window whose title begins 'Untitled' came up in three attempts"
echo "Calc window: $title"
case "$title" in
  "Untitled "*"LibreOffice Calc") ;;
  *) fail "the window is not a Calc window: '$title'" ;;
esac
[ -f "$workbook" ] || fail "the workbook file is gone"

if [ -n "$screenshot" ]; then
  # Time for the sheet to be drawn.
  sleep 5
  import -window root "$screenshot" || fail "no screenshot"
fi
echo "PASS"
