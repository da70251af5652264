#!/usr/bin/env bash
# Checks that every include of the program's own headers runs down the layers
# and that no folders include each other in a circle. Prints each include
# that breaks the order and exits 1; prints one line and exits 0 otherwise.
# Folders are also nodes of their own inside a layer (engine/ppt, engine/run),
# so a circle between the engine's folders fails as well.
#
#   base                          QtCore: failure, boxes, procedure, settings
#   engine   gather   desktop     on base
#   assets                        on nothing of ours
#   window                        on engine, gather, desktop, assets
#   startup                       on the window
#   cli                           on engine, gather and desktop
#   python                        the Python module, on the engine
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers each layer may include, itself first.
declare -A allowed=(
  [base]="base"
  [engine]="engine base"
  [gather]="gather base"
  [assets]="assets"
  [desktop]="desktop base"
  [window]="window engine gather desktop assets base"
  [startup]="startup window engine gather desktop assets base"
  [cli]="cli engine gather desktop base"
  [python]="python engine base"
)

# Inside the engine, the presentation readers use only themselves, the deck
# model they fill and base: the dispatcher (engine/ReadPresentation.cpp)
# alone chooses a reader, and no reader reaches into another.
declare -A below_readers=(
  [engine/deck]="engine/deck"
  [engine/package]="engine/package engine/deck"
  [engine/ppt]="engine/ppt engine/deck"
)

broken=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

for layer in "${!allowed[@]}"; do
  while IFS= read -r file; do
    from=$(dirname "$file")
    while IFS= read -r target; do
      top=${target%%/*}
      # Only includes of the program's own folders count.
      [ -n "${allowed[$top]+set}" ] || continue
      if ! [[ " ${allowed[$layer]} " == *" $top "* ]]; then
        echo "$file includes $target: $layer may not use $top" >&2
        broken=1
      fi
      to=$(dirname "$target")
      if [ -n "${below_readers[$from]+set}" ] && [ "$top" = engine ] &&
        ! [[ " ${below_readers[$from]} " == *" $to "* ]]; then
        echo "$file includes $target: $from may use only ${below_readers[$from]} and base" >&2
        broken=1
      fi
      [ "$from" = "$to" ] || echo "$from $to" >>"$edges"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done

# Folders that include each other, directly or round a longer circle.
if ! sort -u "$edges" | tsort >/dev/null 2>"$edges.loop"; then
  echo "folders include each other in a circle:" >&2
  grep -v '^tsort: -: input contains a loop:$' "$edges.loop" | sed 's/^tsort: /  /' >&2
  broken=1
fi
rm -f "$edges.loop"

if [ "$broken" -ne 0 ]; then
  exit 1
fi
echo "layers: every include runs down the layers, no circles"
