#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it on the program
# folder the build lays out (build/programa): BASES with the shipped tables,
# the host program and the library. A folder without CONFIG.INI first gets
# the demonstration year 2026 (tools/demo), so the program opens on it; a
# start that names an entity never does.
#
#   bash scripts/run.sh [entity [tax-id [province [region [year]]]]]
#
# Without arguments the entity of build/programa/Tesmar2.ini is used, or the
# demonstration entity the first time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Every part of an installation: the host and its library, the tables of
# BASES, the sqlite3 extension es_ci.so, the launcher an update restart needs,
# the update installer, and the demonstration maker.
cmake --build "$BUILD" -j"$(nproc)" --target Tesmar2 Tesmar2dll tm_bases es_ci Launcher ActualizaTesmar2 crea-demo
PROGRAMA="$BUILD/programa"
# Only the bare form on a folder without settings gets the demonstration: a
# user's data is never touched, and an entity named on the command line starts
# on its own year, empty.
if [ $# -eq 0 ] && ! find "$PROGRAMA" -maxdepth 1 -iname CONFIG.INI | grep -q .; then
  "$BUILD/tools/demo/crea-demo" "$PROGRAMA" \
    || echo "Sin ejercicio de demostración: el programa pedirá el ejercicio al empezar." >&2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No hay pantalla gráfica (DISPLAY o WAYLAND_DISPLAY): el programa necesita un escritorio." >&2
  echo "Para probarlo sin escritorio: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec "$PROGRAMA/Tesmar2" "$@"
