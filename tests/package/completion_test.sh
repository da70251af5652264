#!/usr/bin/env bash
# The bash completion of tabulon-import, driven as bash drives it: the words
# of the line in COMP_WORDS, the candidates read back from COMPREPLY; then,
# when tmux is there, once in a real interactive bash, to see what readline
# puts on the line (names with spaces quoted, `--format=c` completed).
#   completion_test.sh COMPLETION_FILE
set -euo pipefail
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir "Q dir"
touch "Quarterly Review.pptx" Quiet.odp LOUD.PPTX notes.txt "out put.csv" out.txt
failures=0

# The candidates for a line given as its words (the last one is the word
# under the cursor), one per line, sorted.
candidates() {
  bash --norc --noprofile -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _tabulon_import; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | sort
}

# Each case: the words of the line, separated by '|' (a '|' at the end: the
# cursor is on an empty word), then the candidates, separated by '|'. bash splits `--format=c` at '=' into three words.
while IFS=$'\t' read -r line expected; do
  [ -n "$line" ] || continue
  IFS='|' read -r -a words <<<"$line"
  [[ $line == *'|' ]] && words+=("")
  got=$(candidates tabulon-import "${words[@]}" | paste -sd'|')
  if [ "$got" != "$expected" ]; then
    echo "FAIL: tabulon-import ${words[*]}<TAB>: got [$got], expected [$expected]" >&2
    failures=$((failures + 1))
  fi
done <<'EOF'
Qu	Quarterly Review.pptx|Quiet.odp
'Quarterly R	Quarterly Review.pptx
"Quarterly R	Quarterly Review.pptx
Quarterly\ R	Quarterly Review.pptx
Q	Q dir|Quarterly Review.pptx|Quiet.odp
L	LOUD.PPTX
n	
--format|	csv|jsonl|xlsx
--format|c	csv
--format|=|c	csv
--format|=	csv|jsonl|xlsx
--format=c	--format=csv
--split|=|te	text=
--jobs|=|1	1
--output|=|out	out put.csv
-o|out	out put.csv
-o|	-|Q dir|out put.csv
--dump-text|=|Q	Q dir|Quarterly Review.pptx|Quiet.odp
--files-from|no	notes.txt
--fi	--files-from
--per	--per-sheet
--inc	--include
--include|	all|charts|groups|notes|smartart|tables
--include|n	notes
--include|=|notes,s	notes,smartart
--ski	--skip-hidden
--include|=|tables,n	tables,notes
--include=g	--include=groups
EOF

# A real bash: what readline writes on the line after one Tab.
if command -v tmux >/dev/null; then
  socket="$work/tmux.socket"
  rc="$work/bashrc"
  printf 'PS1="$ "\nsource %q\n' "$completion" >"$rc"
  tmux -S "$socket" -f /dev/null new-session -d -x 200 -y 20 \
    "env -i HOME=$work TERM=xterm PATH=$PATH bash --noprofile --rcfile $rc -i"
  trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
  # Keys sent before bash has set up its line editor can be dropped: wait for
  # its first prompt.
  for _ in $(seq 1 200); do
    tmux -S "$socket" capture-pane -p -t 0 | grep -q '^\$ ' && break
    sleep 0.1
  done
  # Types the words, one Tab and a mark, and waits for the line to show what
  # is wanted before the mark (a space there: the name is complete).
  typed_line() {
    local typed=$1 want=$2 screen
    tmux -S "$socket" send-keys -t 0 C-u "$typed" Tab '#'
    for _ in $(seq 1 50); do
      # A screen being redrawn may show no prompt line for a moment.
      screen=$(tmux -S "$socket" capture-pane -p -t 0 | grep '^\$ ' | tail -n 1) || true
      [ "$screen" = "\$ $want#" ] && return 0
      sleep 0.1
    done
    echo "FAIL: in bash, '$typed<TAB>' gives [$screen], expected [\$ $want#]" >&2
    failures=$((failures + 1))
  }
  typed_line "tabulon-import Quar" 'tabulon-import Quarterly\ Review.pptx '
  typed_line "tabulon-import --format=c" 'tabulon-import --format=csv '
  typed_line "tabulon-import -o out\\ " 'tabulon-import -o out\ put.csv '
  typed_line "tabulon-import --dump-text=Q\\ " 'tabulon-import --dump-text=Q\ dir/'
else
  echo "completion: tmux is not installed, so the check in a real bash is skipped" \
    "(bash scripts/setup.sh --test installs it)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "completion: all checks passed"
