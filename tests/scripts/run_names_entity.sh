#!/usr/bin/env bash
# scripts/run.sh lays out the demonstration year only for the bare form on a
# folder without CONFIG.INI; a start that names an entity and its year goes
# straight to the program with those values. Real programs are recorders.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/repo/scripts" "$work/build/tools/demo" "$work/build/programa"
log="$work/log"
cp "$src/scripts/run.sh" "$work/repo/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/repo/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\necho "demo $*" >>"%s"\n' "$log" >"$work/build/tools/demo/crea-demo"
printf '#!/bin/sh\nfor a in "$@"; do echo "arg $a"; done >>"%s"\necho run >>"%s"\n' "$log" "$log" >"$work/build/programa/Tesmar2"
chmod +x "$work/bin/cmake" "$work/build/tools/demo/crea-demo" "$work/build/programa/Tesmar2"
fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
corre() { : >"$log"; (cd "$work/repo" && PATH="$work/bin:$PATH" BUILD_DIR="$work/build" QT_QPA_PLATFORM=offscreen bash scripts/run.sh "$@") || fail "run.sh $* failed"; }

# A new entity with its year, no CONFIG.INI: no demonstration, the values reach the program.
corre "AYUNTAMIENTO DE VILLAFRÍA DE LA PEÑA" P0912345F BURGOS "CASTILLA Y LEÓN" 2027
grep -q '^demo' "$log" && fail "a named entity got the demonstration"
grep -qx 'arg AYUNTAMIENTO DE VILLAFRÍA DE LA PEÑA' "$log" || fail "the entity did not reach the program"
grep -qx 'arg 2027' "$log" || fail "the year did not reach the program"
grep -qx run "$log" || fail "the program was not started"

# The bare form on the same folder still gets it.
corre
grep -q "^demo $work/build/programa" "$log" || fail "the bare form got no demonstration"
grep -qx run "$log" || fail "the program was not started"

# A folder with its settings is never touched, whatever the form.
touch "$work/build/programa/CONFIG.INI"
corre
grep -q '^demo' "$log" && fail "a folder with CONFIG.INI got the demonstration"
echo "3 passed, 0 failed"
