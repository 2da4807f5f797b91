#!/usr/bin/env bash
# Builds the test programs of the layers below the windows (platform, database, core,
# demo) and of the windows (invoicing, detail pages, lookup, pages) with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs them. Where clang is installed, also builds
# the fuzz harnesses of the file and text readers (fuzz/) with libFuzzer and the same
# sanitizers, and runs each briefly from its seeds.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
build="${KAL_BUILD_ASAN:-$here/build-asan}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kaldorine-ccache}"
# Resource files embed their files' dates unless told otherwise; a fixed date keeps
# them (and their compiles) the same in every checkout.
export QT_RCC_SOURCE_DATE_OVERRIDE="${QT_RCC_SOURCE_DATE_OVERRIDE:-1}"
jobs="${KAL_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" -G Ninja -DKAL_SANITIZE=ON -DKAL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
lower='platform|database|core|demo'
windows='invoicing|detail_pages|lookup|pages'
targets=$(cd "$build" && ninja -t targets all | sed -n -E "s@^tests/(($lower|$windows)_test_[a-z0-9_]+):.*@\\1@p" \
          | grep -v autogen | sort -u)
(cd "$build" && ninja -j "$jobs" $targets)
export QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -L "^($lower)\$")

# The death tests once more, 50 times in a row each, with a thread allocating without
# pause beside them (KAL_HILO_ASIGNANDO, see tests/support/soporte.h): each child is a
# new run of the test program, so no lock another thread held can stop it. The bound
# is for a hang, not a measure.
muertes=(
  "platform_test_red:DespedidaRed.UnaConexionRetenidaEnUnEstaticoSeCierraAlSalirSinFallas"
  "platform_test_escritura_segura:EscrituraAparte.UnCambioDeModoRechazadoFallaLaEscrituraYDejaElArchivo"
  "platform_test_cierre_al_salir:CierreAlSalir.UnaConexionRetenidaEnUnEstaticoSeCierraAlSalirSinFallas"
  "platform_test_texto1252:Texto1252.LoQueNoSePuedeQuitarSeRechazaNombrandoElArchivo"
)
for m in "${muertes[@]}"; do
  echo "== ${m%%:*} ${m#*:} x50, with a thread allocating"
  (cd "$build/tests" && KAL_HILO_ASIGNANDO=1 ASAN_OPTIONS=detect_leaks=0 KAL_SOURCE_DIR="$here" \
     timeout --kill-after=10 1500 "./${m%%:*}" --gtest_filter="${m#*:}" --gtest_repeat=50 --gtest_brief=1)
done

# The window tests load the browser (QtWebEngine). What it takes under the sanitizers:
# - No browser flags: the pages are drawn by QtWebEngineProcess, a separate program that
#   is not instrumented (ASAN_OPTIONS reaches it and does nothing there); only the
#   browser's side inside the test program (libQt6WebEngineCore, Chromium) runs with the
#   sanitizer's allocator. As root the browser's sandbox cannot start, as in test.sh.
# - Leaks are not looked for, as for the lower layers.
# - AddressSanitizer reports Chromium's own deletions through a smaller base class when
#   a page closes. Its suppression file cannot hold that kind of report, so here the
#   reports go to log files, a report of that kind does not stop the program
#   (halt_on_error=0; bad memory accesses still stop it, the build does not let them
#   recover), and scripts/sanitizers/revisar-asan.py then fails the run on any report
#   but those listed, with the reason, in scripts/sanitizers/navegador.supp.
# - UndefinedBehaviorSanitizer needs no suppression: the browser's objects carry no
#   run-time type information, and the one place of ours that meets every object of
#   the program (the main window's event filter) tells widgets apart without that check.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
logs="$build/asan-logs"
rm -rf "$logs" && mkdir -p "$logs"
status=0
(cd "$build" && ASAN_OPTIONS=detect_leaks=0:halt_on_error=0:log_path="$logs/asan" \
   ctest --output-on-failure -j "$jobs" -L "^($windows)\$") || status=$?
shopt -s nullglob
python3 "$here/scripts/sanitizers/revisar-asan.py" "$here/scripts/sanitizers/navegador.supp" "$logs"/asan.* || status=1
shopt -u nullglob
[ "$status" -eq 0 ] || exit "$status"

if command -v clang++ >/dev/null 2>&1; then
  fuzzbuild="${KAL_BUILD_FUZZ:-$here/build-fuzz}"
  CC=clang CXX=clang++ cmake -S "$here" -B "$fuzzbuild" -G Ninja -DKAL_SANITIZE=ON -DKAL_FUZZ=ON -DKAL_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
  harnesses=$(cd "$fuzzbuild" && ninja -t targets all | sed -n -E 's@^fuzz/(fuzz_[a-z0-9_]+):.*@\1@p' | grep -v autogen | sort -u)
  (cd "$fuzzbuild" && ninja -j "$jobs" $harnesses)
  segundos="${KAL_FUZZ_SEGUNDOS:-20}"
  # One input is stopped as a hang only after this many seconds. It is no measure of
  # speed: the slowest inputs take a few seconds here and over ten on a loaded machine,
  # so the limit leaves room for a machine ten times slower, and an endless loop is
  # still caught.
  limite="${KAL_FUZZ_LIMITE:-120}"
  for h in $harnesses; do
    n="${h#fuzz_}"
    corpus="$fuzzbuild/corpus/$n"
    mkdir -p "$corpus"
    echo "== $h: ${segundos}s from fuzz/semillas/$n"
    "$fuzzbuild/fuzz/$h" -max_total_time="$segundos" -timeout="$limite" -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$fuzzbuild/$h-" "$corpus" "$here/fuzz/semillas/$n"
  done
fi
