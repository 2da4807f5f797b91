#!/usr/bin/env bash
# Builds the test programs of the layers below the windows (platform, database, core,
# demo) with AddressSanitizer and UndefinedBehaviorSanitizer, and runs them.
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
cd "$build"
ctest --output-on-failure -j "$jobs" -L 'platform|database|core|demo'
