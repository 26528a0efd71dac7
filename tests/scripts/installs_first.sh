#!/usr/bin/env bash
# The test command installs the packages before it configures anything, and
# the installer does nothing (no apt-get, no sudo) when every package is there.
# Real programs are replaced by recorders on PATH; nothing is installed or built.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/repo/scripts" "$work/repo/build"
log="$work/log"
: >"$log"
for p in apt-get sudo cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$p" "$log" >"$work/bin/$p"
  chmod +x "$work/bin/$p"
done
fail() { echo "FAIL: $*"; cat "$log"; exit 1; }

# 1. Every package installed: dpkg-query says so for each, nothing is run.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"
PATH="$work/bin:$PATH" bash "$src/scripts/install-deps.sh" || fail "install-deps.sh failed with everything installed"
[ ! -s "$log" ] || fail "install-deps.sh ran something with everything installed"

# 2. A fresh machine: nothing installed; the test command installs before cmake.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
cp "$src/scripts/test.sh" "$src/scripts/install-deps.sh" "$work/repo/scripts/"
# The fuzzers (scripts/fuzz.sh, after the tests) are not what this checks.
(cd "$work/repo" && FUZZ_SECONDS=0 PATH="$work/bin:$PATH" bash scripts/test.sh) || fail "test.sh failed"
first=$(grep -n -m1 -E '^(apt-get|sudo) ' "$log" | cut -d: -f1 || true)
conf=$(grep -n -m1 '^cmake -S' "$log" | cut -d: -f1 || true)
[ -n "$first" ] || fail "test.sh installed nothing on a fresh machine"
[ -n "$conf" ] && [ "$first" -lt "$conf" ] || fail "test.sh configured before installing"
grep -q 'qt6-base-dev' "$log" || fail "Qt was not among the packages installed"
echo "1 passed, 0 failed"
