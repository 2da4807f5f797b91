#!/usr/bin/env bash
# Builds the test programs of the layers below the windows (platform, database, core,
# demo) with AddressSanitizer and UndefinedBehaviorSanitizer, and runs them. Where
# clang is installed, also builds the fuzz harnesses of the file and text readers
# (fuzz/) with libFuzzer and the same sanitizers, and runs each briefly from its seeds.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
build="${KAL_BUILD_ASAN:-$here/build-asan}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kaldorine-ccache}"
jobs="${KAL_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" -G Ninja -DKAL_SANITIZE=ON -DKAL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
targets=$(cd "$build" && ninja -t targets all | sed -n -E 's@^tests/((platform|database|core|demo)_test_[a-z0-9_]+):.*@\1@p' \
          | grep -v autogen | sort -u)
(cd "$build" && ninja -j "$jobs" $targets)
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$build" && ctest --output-on-failure -j "$jobs" -L 'platform|database|core|demo')

if command -v clang++ >/dev/null 2>&1; then
  fuzzbuild="${KAL_BUILD_FUZZ:-$here/build-fuzz}"
  CC=clang CXX=clang++ cmake -S "$here" -B "$fuzzbuild" -G Ninja -DKAL_SANITIZE=ON -DKAL_FUZZ=ON -DKAL_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
  harnesses=$(cd "$fuzzbuild" && ninja -t targets all | sed -n -E 's@^fuzz/(fuzz_[a-z0-9_]+):.*@\1@p' | grep -v autogen | sort -u)
  (cd "$fuzzbuild" && ninja -j "$jobs" $harnesses)
  segundos="${KAL_FUZZ_SEGUNDOS:-20}"
  for h in $harnesses; do
    n="${h#fuzz_}"
    corpus="$fuzzbuild/corpus/$n"
    mkdir -p "$corpus"
    echo "== $h: ${segundos}s from fuzz/semillas/$n"
    "$fuzzbuild/fuzz/$h" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$fuzzbuild/$h-" "$corpus" "$here/fuzz/semillas/$n"
  done
fi
