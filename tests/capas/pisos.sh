#!/usr/bin/env bash
# The floors of the code: each folder may include only the folders beneath
# it. Prints every include that reaches upwards and fails when there is one.
set -u
top=${1:?source folder}
cd "$top" || exit 2
falla=0
# folder: what it may include besides itself
declare -A permitido=(
  [platform]="platform"
  [engine]="engine platform"
  [core]="core engine platform"
  [masterdata]="masterdata budget journal backup update core engine platform"
  [budget]="masterdata budget journal backup update core engine platform"
  [journal]="masterdata budget journal backup update core engine platform"
  [backup]="masterdata budget journal backup update core engine platform"
  [update]="masterdata budget journal backup update core engine platform"
)
for piso in platform engine core masterdata budget journal backup update; do
  [ -d "$piso" ] || continue
  while IFS= read -r linea; do
    fichero=${linea%%:*}
    destino=$(printf '%s' "$linea" | sed -E 's/.*#include "([^/"]+)\/.*/\1/')
    ok=0
    for p in ${permitido[$piso]}; do [ "$destino" = "$p" ] && ok=1; done
    if [ $ok = 0 ]; then
      printf '%s includes %s/ (%s may include only: %s)\n' "$fichero" "$destino" "$piso" "${permitido[$piso]}"
      falla=1
    fi
  done < <(grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$piso")
done
exit $falla
