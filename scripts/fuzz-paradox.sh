#!/bin/sh
# Fuzzes the Paradox reader with libFuzzer for a while:
#   scripts/fuzz-paradox.sh [seconds] [work folder] [libFuzzer options...]
# Needs clang with its fuzzer runtime (libclang-rt-*-dev). Crashing or
# hanging inputs are left as crash-*/timeout-* in the work folder; the ones
# worth keeping go to tests/db/paradox_hostiles/, which test_db reads.
set -e
segundos=${1:-300}
trabajo=${2:-/tmp/paradox-fuzz}
shift 2 2>/dev/null || shift $#
raiz=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$trabajo/corpus" "$trabajo/semillas"
qt=$(pkg-config --cflags --libs Qt6Core)
valores="$raiz/platform/values/Importe.cpp $raiz/platform/values/Win1252.cpp"
clang++ -std=c++20 -O1 -g -fPIC -I"$raiz" -I"$raiz/tests" $qt -o "$trabajo/semillas.bin" \
    "$raiz/tests/fuzz/semillas.cpp" $valores -lpx
"$trabajo/semillas.bin" "$trabajo/semillas"
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$raiz" $qt -o "$trabajo/paradox_fuzz" \
    "$raiz/tests/fuzz/paradox_fuzz.cpp" "$raiz/platform/db/Paradox.cpp" $valores -lpx
cd "$trabajo"
./paradox_fuzz -max_total_time="$segundos" -timeout=5 -rss_limit_mb=1024 -max_len=20000 \
    -print_final_stats=1 "$@" corpus semillas
