#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it on the program
# folder the build lays out (build/programa): BASES with the shipped tables,
# the host program and the library. At the first start the program asks for
# the accounting year and creates its folder there.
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
cmake --build "$BUILD" -j"$(nproc)" --target Tesmar2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No hay pantalla gráfica (DISPLAY o WAYLAND_DISPLAY): el programa necesita un escritorio." >&2
  echo "Para probarlo sin escritorio: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi
exec "$BUILD/programa/Tesmar2" "$@"
