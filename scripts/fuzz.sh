#!/usr/bin/env bash
# Builds the libFuzzer targets of the parsers of outside bytes (clang,
# -fsanitize=fuzzer,address,undefined) and runs each for a bounded time:
#   scripts/fuzz.sh [seconds each] [work folder] [target...]
# Targets: paradox (Paradox tables), archivo (backup archives and their
# comment), ini (INI files), actualizacion (update packages and the signed
# version data), documento (dossier documents through the cleaner into Qt's
# layout). Only the units each parser needs are compiled, once, into the work
# folder. Fails on a crash, a hang (5 s an input), a leak or an input past
# 2 GB; what failed is left there as crash-*/timeout-*/leak-*/oom-*, to be
# kept among the seeds once mended.
set -euo pipefail
segundos=${1:-20}
trabajo=${2:-build-fuzz}
shift 2 2>/dev/null || shift $#
raiz=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$trabajo"
trabajo=$(cd "$trabajo" && pwd)
objetos="$trabajo/obj"
mkdir -p "$objetos"
objetivos=("$@")
[ ${#objetivos[@]} -gt 0 ] || objetivos=(paradox archivo ini actualizacion documento)

CXX=${FUZZ_CXX:-clang++}
lanzador=""
command -v ccache >/dev/null && lanzador=ccache
qt_core=$(pkg-config --cflags Qt6Core)
qt_gui=$(pkg-config --cflags Qt6Gui)
banderas=(-std=c++20 -O1 -g -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
          -fno-sanitize-recover=undefined -I"$raiz" -I"$trabajo")

# One object per source, rebuilt when the source or a header of ours is newer.
compila() {
    local fuente=$1 salida
    salida="$objetos/$(echo "$fuente" | tr '/' '_').o"
    if [ ! -f "$salida" ] || [ "$raiz/$fuente" -nt "$salida" ] ||
       [ -n "$(find "$raiz/platform" "$raiz/reports" -name '*.h' -newer "$salida" -print -quit)" ]; then
        # shellcheck disable=SC2086
        $lanzador "$CXX" "${banderas[@]}" $qt_gui -c "$raiz/$fuente" -o "$salida" >&2
    fi
    echo "$salida"
}

zip=(platform/zip/ZipArchive.cpp platform/sys/Files.cpp platform/sys/FileMask.cpp platform/values/MotivoSistema.cpp
     platform/values/Win1252.cpp)
fuentes_de() {
    case $1 in
        paradox) echo tests/fuzz/paradox_fuzz.cpp platform/db/Paradox.cpp platform/values/Importe.cpp platform/values/Win1252.cpp ;;
        archivo) echo tests/fuzz/archivo_fuzz.cpp "${zip[@]}" ;;
        ini) echo tests/fuzz/ini_fuzz.cpp platform/ini/IniFile.cpp platform/values/MotivoSistema.cpp platform/values/Win1252.cpp ;;
        actualizacion) echo tests/fuzz/actualizacion_fuzz.cpp platform/net/UpdateSignature.cpp "${zip[@]}" ;;
        documento) echo tests/fuzz/documento_fuzz.cpp reports/HtmlDocumento.cpp moc_HtmlDocumento.cpp ;;
    esac
}
bibliotecas_de() {
    case $1 in
        paradox) echo "$(pkg-config --libs Qt6Core) -lpx" ;;
        archivo) echo "$(pkg-config --libs Qt6Core) -lzip" ;;
        ini) pkg-config --libs Qt6Core ;;
        actualizacion) echo "$(pkg-config --libs Qt6Core) -lzip -lcrypto" ;;
        documento) pkg-config --libs Qt6Gui ;;
    esac
}

# The seeds: the test files and a few made here.
semillas() {
    local o=$1 d="$trabajo/semillas-$1"
    rm -rf "$d"
    mkdir -p "$d"
    case $o in
        paradox)
            # shellcheck disable=SC2086
            g++ -std=c++20 -O1 -fPIC -I"$raiz" -I"$raiz/tests" $qt_core -o "$trabajo/semillas-paradox.bin" \
                "$raiz/tests/fuzz/semillas.cpp" "$raiz/platform/values/Importe.cpp" "$raiz/platform/values/Win1252.cpp" \
                $(pkg-config --libs Qt6Core) -lpx
            "$trabajo/semillas-paradox.bin" "$d"
            cp "$raiz"/tests/db/paradox_hostiles/* "$d"/ 2>/dev/null || true ;;
        archivo|actualizacion)
            python3 "$raiz/tests/fuzz/semillas_archivos.py" "$o" "$d" ;;
        ini)
            printf '[Datos]\r\nEjercicio=2012\r\nPathCopias=/copias/\r\nAutoUpdate=1\r\n' > "$d/config.ini"
            printf '; nota\r\n[Entidad]\r\nNombre=AYUNTAMIENTO DE PE\xd1A\r\n\r\n[Datos]\r\nIVA1=4\r\nIVA1=7\r\n' > "$d/datos.ini"
            printf '[CTA]\nCodigoHacienda=01-12-345-AA-000\n[Vacia]\n=sin clave\nsin igual\n' > "$d/cta.dat"
            # once found: a header ending in two CRs read one way, written another
            printf '\n\r\n[DAtos\r\r\n\n[os]\rD\nI\x8a' > "$d/cr-doble.ini" ;;
        documento)
            cp "$raiz"/tests/reports/documentos_hostiles/*.dat "$d"/
            cp "$raiz"/data/BASES/*.dat "$d"/ 2>/dev/null || true
            printf '%s' '<table><tr><td>a</td><td colspan="2">b</td></tr></table><p>x<b>y<p>z</b></p>' > "$d/tabla.dat"
            printf '%s' '<tr><td>a</td><td>b</td></tr>X<td>c</td><tr><td>a</td></tr>' > "$d/sin-tabla.dat"
            printf 'a\xcc\x81\xcc\x81 {{{{ &#x301;&nbsp;<dl><dd>x<dt>y</dl>' > "$d/marcas.dat" ;;
    esac
}

fallos=0
for o in "${objetivos[@]}"; do
    if [ "$o" = documento ]; then
        moc=$(pkg-config --variable=libexecdir Qt6Core 2>/dev/null)/moc
        [ -x "$moc" ] || moc=/usr/lib/qt6/libexec/moc
        [ "$trabajo/moc_HtmlDocumento.cpp" -nt "$raiz/reports/HtmlDocumento.h" ] ||
            "$moc" -I"$raiz" "$raiz/reports/HtmlDocumento.h" -o "$trabajo/moc_HtmlDocumento.cpp"
    fi
    objs=()
    for f in $(fuentes_de "$o"); do
        if [ "$f" = moc_HtmlDocumento.cpp ]; then
            salida="$objetos/moc_HtmlDocumento.o"
            # shellcheck disable=SC2086
            [ "$salida" -nt "$trabajo/moc_HtmlDocumento.cpp" ] ||
                $lanzador "$CXX" "${banderas[@]}" $qt_gui -c "$trabajo/moc_HtmlDocumento.cpp" -o "$salida"
            objs+=("$salida")
        else
            objs+=("$(compila "$f")")
        fi
    done
    # shellcheck disable=SC2046
    "$CXX" -fsanitize=fuzzer,address,undefined -o "$trabajo/${o}_fuzz" "${objs[@]}" $(bibliotecas_de "$o")
    semillas "$o"
    rm -rf "$trabajo/hallazgos-$o"
    mkdir -p "$trabajo/corpus-$o" "$trabajo/hallazgos-$o"
    echo "== $o: ${segundos} s"
    set +e
    (cd "$trabajo/hallazgos-$o" && ASAN_OPTIONS=detect_leaks=1 \
        LSAN_OPTIONS=suppressions="$raiz/tests/fuzz/lsan.supp" QT_QPA_PLATFORM=offscreen \
        "$trabajo/${o}_fuzz" -max_total_time="$segundos" -timeout=5 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 "$trabajo/corpus-$o" "$trabajo/semillas-$o" > "$trabajo/$o.log" 2>&1)
    codigo=$?
    set -e
    grep -E "^#[0-9]+.*DONE|stat::number_of_executed_units|ERROR|SUMMARY" "$trabajo/$o.log" | head -n 8
    if [ $codigo -ne 0 ] || ls "$trabajo/hallazgos-$o"/* >/dev/null 2>&1; then
        tail -n 40 "$trabajo/$o.log" >&2
        echo "** $o: a finding (exit $codigo), in $trabajo/hallazgos-$o" >&2
        fallos=$((fallos + 1))
    fi
done
exit $((fallos > 0))
