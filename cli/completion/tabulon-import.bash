# bash completion for tabulon-import
#
# Names are offered one per line (never split at spaces), and readline quotes
# them as it inserts them. Options that take a value complete it in both
# forms, `--format c` and `--format=c`.

# The word as the user means it: an opening quote dropped, backslashes
# taken away from the characters they escape.
_tabulon_import_dequote() {
  local word=$1
  case $word in
    \'*) word=${word#\'} ;;
    \"*) word=${word#\"} ;;
    *)
      local out="" i
      for ((i = 0; i < ${#word}; i++)); do
        if [[ ${word:i:1} == \\ ]]; then
          ((i++))
        fi
        out+=${word:i:1}
      done
      word=$out
      ;;
  esac
  printf '%s' "$word"
}

# COMPREPLY from a list of words, each line one candidate; $2 goes before
# each (the `--opt=` of a word that bash did not split at '=').
_tabulon_import_words() {
  local prefix=$2 candidate
  COMPREPLY=()
  while IFS= read -r candidate; do
    COMPREPLY+=("$prefix$candidate")
  done < <(compgen -W "$1" -- "$3")
}

# COMPREPLY from the files and folders that begin with $2; files only when
# their name ends (in any case) with one of the extensions in $1, every file
# when $1 is empty.
_tabulon_import_files() {
  local extensions=$1 cur
  cur=$(_tabulon_import_dequote "$2")
  COMPREPLY=()
  compopt -o filenames 2>/dev/null
  local name lower extension
  while IFS= read -r name; do
    if [[ -d $name || -z $extensions ]]; then
      COMPREPLY+=("$name")
      continue
    fi
    lower=${name,,}
    for extension in $extensions; do
      if [[ $lower == *."$extension" ]]; then
        COMPREPLY+=("$name")
        break
      fi
    done
  done < <(compgen -f -- "$cur")
}

_tabulon_import() {
  local cur=${COMP_WORDS[COMP_CWORD]} option prefix=""
  local presentations="ppt pps pot pptx pptm ppsx ppsm potx potm odp otp fodp"
  COMPREPLY=()
  # The option whose value is being typed: bash splits `--format=c` into
  # `--format`, `=` and `c` when '=' is a word break (its default); without
  # that, the word is whole.
  if [[ $cur == = ]]; then
    option=${COMP_WORDS[COMP_CWORD - 1]}
    cur=""
  elif ((COMP_CWORD >= 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    prefix=$option=
    cur=${cur#*=}
  elif ((COMP_CWORD >= 1)); then
    option=${COMP_WORDS[COMP_CWORD - 1]}
  fi
  case $option in
    --format)
      _tabulon_import_words 'xlsx csv jsonl' "$prefix" "$cur"
      return ;;
    --split)
      _tabulon_import_words 'none space comma tab text=' "$prefix" "$cur"
      [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *text= ]] && compopt -o nospace 2>/dev/null
      return ;;
    --include)
      # A list of kinds: the kind after the last comma is completed.
      local chosen=""
      [[ $cur == *,* ]] && chosen=${cur%,*},
      _tabulon_import_words 'tables groups notes charts smartart all' "$prefix$chosen" "${cur##*,}"
      return ;;
    --pattern)
      _tabulon_import_words 'ppt* pptx odp *.odp *.pptx *.ppt' "$prefix" "$cur"
      return ;;
    -j | --jobs)
      _tabulon_import_words "$(seq 1 "$(nproc 2>/dev/null || echo 4)")" "$prefix" "$cur"
      return ;;
    -o | --output)
      _tabulon_import_files 'xlsx csv jsonl' "$cur"
      [[ -- == "$cur" || - == "$cur" || -z $cur ]] && COMPREPLY+=(-)
      return ;;
    --files-from)
      _tabulon_import_files '' "$cur"
      [[ -z $cur ]] && COMPREPLY+=(-)
      return ;;
    --dump-text)
      _tabulon_import_files "$presentations" "$cur"
      return ;;
  esac
  if [[ $cur == -* ]]; then
    _tabulon_import_words '--pattern --all-files --files-from --null --format -o --output
      --force --open --per-sheet --split --include --skip-hidden -j --jobs --dump-text -h --help
      --version' \
      "" "$cur"
    return
  fi
  _tabulon_import_files "$presentations" "$cur"
}
complete -F _tabulon_import tabulon-import
