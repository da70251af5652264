# bash completion for tabulon-import
_tabulon_import() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    --format)
      COMPREPLY=($(compgen -W 'xlsx csv jsonl' -- "$cur"))
      return ;;
    --split)
      COMPREPLY=($(compgen -W 'none space comma tab text=' -- "$cur"))
      [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == text= ]] && compopt -o nospace
      return ;;
    --pattern)
      COMPREPLY=($(compgen -W 'ppt* pptx odp *.odp *.pptx *.ppt' -- "$cur"))
      return ;;
    -j | --jobs)
      COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 4)")" -- "$cur"))
      return ;;
    -o | --output)
      compopt -o filenames
      COMPREPLY=($(compgen -f -X '!*.@(xlsx|csv|jsonl|XLSX|CSV|JSONL)' -- "$cur") $(compgen -d -- "$cur"))
      [[ -- == "$cur" || - == "$cur" ]] && COMPREPLY+=(-)
      return ;;
    --files-from)
      compopt -o filenames
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --dump-text)
      compopt -o filenames
      COMPREPLY=($(compgen -f -X '!*.@(ppt|pps|pot|pptx|pptm|ppsx|ppsm|potx|potm|odp|otp|PPT|PPS|POT|PPTX|PPTM|PPSX|PPSM|POTX|POTM|ODP|OTP)' -- "$cur") $(compgen -d -- "$cur"))
      return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--pattern --all-files --files-from --null --format -o --output
      --force --open --per-sheet --split -j --jobs --dump-text -h --help --version' -- "$cur"))
    return
  fi
  compopt -o filenames
  COMPREPLY=($(compgen -f -X '!*.@(ppt|pps|pot|pptx|pptm|ppsx|ppsm|potx|potm|odp|otp|PPT|PPS|POT|PPTX|PPTM|PPSX|PPSM|POTX|POTM|ODP|OTP)' -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _tabulon_import tabulon-import
