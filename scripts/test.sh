#!/usr/bin/env bash
# Installs what the project needs (nothing when it is all there), configures,
# builds and runs every test (the README's test command).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)"
cd "$BUILD"
# Under the users' locale (install-deps.sh makes it), so that every test sees
# what a Spanish desktop gives the program: a decimal comma in LC_NUMERIC.
LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8 QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j"$(nproc)" --timeout 600
cd - >/dev/null
# Each parser of outside bytes under libFuzzer for a short while (FUZZ_SECONDS
# each, 0: not at all): a crash, a hang or a leak fails the run.
if [ "${FUZZ_SECONDS:-20}" != 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}" "${FUZZ_DIR:-build-fuzz}"
fi
