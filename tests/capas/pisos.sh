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
pisos='platform=0 engine=1 core=2 masterdata=3 budget=4 journal=5 backup=5 update=5 books=6 reports=6 exports=6'
# the rooms of core/, lowest first; once core/ has rooms, every unit of
# core/ is in one of them
salas='services=0 controls=1 forms=2 print=2 shell=3'
carpetas=()
for p in $pisos; do [ -d "${p%%=*}" ] && carpetas+=("${p%%=*}"); done
con_salas=0
for s in $salas; do [ -d "core/${s%%=*}" ] && con_salas=1; done
{
  # units right in core/ once it has rooms
  if [ $con_salas = 1 ]; then
    for f in core/*.cpp core/*.h; do [ -e "$f" ] && printf '%s:0:#sinsala\n' "$f"; done
  fi
  grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "${carpetas[@]}"
} | awk -v pisos="$pisos" -v salas="$salas" -v con_salas=$con_salas '
  BEGIN {
    n = split(pisos, a, " "); for (i = 1; i <= n; i++) { split(a[i], b, "="); piso[b[1]] = b[2] + 0 }
    n = split(salas, a, " "); for (i = 1; i <= n; i++) { split(a[i], b, "="); sala[b[1]] = b[2] + 0 }
    falla = 0
  }
  {
    fichero = $0; sub(/:.*/, "", fichero)
    if ($0 ~ /:#sinsala$/) { print fichero " is in no room of core/"; falla = 1; next }
    ruta = $0; sub(/^[^"]*"/, "", ruta); sub(/".*/, "", ruta)
    split(fichero, f, "/"); split(ruta, r, "/")
    desde = f[1]; hacia = r[1]
    if (!(hacia in piso)) { print fichero " includes " hacia "/, a folder on no floor"; falla = 1; next }
    if (piso[hacia] > piso[desde]) { print fichero " includes " hacia "/, a floor above " desde "/"; falla = 1; next }
    if (con_salas && desde == "core" && hacia == "core") {
      if (!(f[2] in sala) || f[3] == "") { print fichero " is in no room of core/"; falla = 1; next }
      if (!(r[2] in sala) || r[3] == "") { print fichero " includes " ruta ", a unit of core/ in no room"; falla = 1; next }
      if (sala[r[2]] > sala[f[2]]) { print fichero " includes core/" r[2] "/, a room above core/" f[2] "/"; falla = 1 }
    }
  }
  END { exit falla }'
