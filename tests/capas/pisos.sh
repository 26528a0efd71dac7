#!/usr/bin/env bash
# The floors of the code: each folder may include only its own floor and
# the floors beneath it, and inside core/ each room only its own level and
# the levels beneath it. Prints every include that reaches upwards (or into
# a folder on no floor, or a unit of core/ in no room) and fails when there
# is one.
set -u
top=${1:?source folder}
cd "$top" || exit 2
# floor of each folder, lowest first; folders on one floor stand beside
# each other
declare -A piso=(
  [platform]=0
  [engine]=1
  [core]=2
  [masterdata]=3
  [budget]=4
  [journal]=5 [backup]=5 [update]=5
  [books]=6 [reports]=6 [exports]=6
)
falla=0
for carpeta in "${!piso[@]}"; do
  [ -d "$carpeta" ] || continue
  while IFS= read -r linea; do
    fichero=${linea%%:*}
    destino=$(printf '%s' "$linea" | sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/')
    if [ -z "${piso[$destino]+x}" ]; then
      printf '%s includes %s/, a folder on no floor\n' "$fichero" "$destino"
      falla=1
    elif [ "${piso[$destino]}" -gt "${piso[$carpeta]}" ]; then
      printf '%s includes %s/, a floor above %s/\n' "$fichero" "$destino" "$carpeta"
      falla=1
    fi
  done < <(grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$carpeta")
done

# The rooms of core/, lowest first; rooms on one level stand beside each
# other. Once core/ has rooms, every unit of core/ is in one of them.
declare -A sala=(
  [services]=0
  [controls]=1
  [forms]=2 [print]=2
  [shell]=3
)
con_salas=0
for s in "${!sala[@]}"; do [ -d "core/$s" ] && con_salas=1; done
if [ $con_salas = 1 ]; then
  for f in core/*.cpp core/*.h; do
    [ -e "$f" ] && { printf '%s is in no room of core/\n' "$f"; falla=1; }
  done
  while IFS= read -r linea; do
    fichero=${linea%%:*}
    desde=$(printf '%s' "$fichero" | cut -d/ -f2)
    hacia=$(printf '%s' "$linea" | sed -E 's/.*#[[:space:]]*include[[:space:]]*"core\/([^"]+)".*/\1/')
    case $hacia in */*) hacia=${hacia%%/*} ;; *) hacia= ;; esac
    if [ -z "${sala[$desde]+x}" ]; then
      printf '%s is in no room of core/\n' "$fichero"
      falla=1
    elif [ -z "$hacia" ] || [ -z "${sala[$hacia]+x}" ]; then
      printf '%s includes a unit of core/ in no room\n' "$fichero"
      falla=1
    elif [ "${sala[$hacia]}" -gt "${sala[$desde]}" ]; then
      printf '%s includes core/%s/, a room above core/%s/\n' "$fichero" "$hacia" "$desde"
      falla=1
    fi
  done < <(grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"core/' core)
fi
exit $falla
