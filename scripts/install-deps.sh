#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libsqlite3-dev sqlite3 libzip-dev zlib1g-dev libcurl4-openssl-dev libssl-dev
  libxlsxwriter-dev pxlib-dev zip unzip
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fontconfig locales
  python3 python3-pyftpdlib python3-openssl
  poppler-utils xvfb xauth openbox xdotool libxml2-utils strace
  ledger
  clang libclang-rt-14-dev
)
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# A locale with a decimal comma, for the test that numbers are formatted
# without the C library's locale.
if ! locale -a 2>/dev/null | grep -qix 'es_ES\.utf-\?8'; then
  $SUDO localedef -i es_ES -f UTF-8 es_ES.UTF-8
fi
