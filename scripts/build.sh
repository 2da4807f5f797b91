#!/usr/bin/env bash
# Configures and builds into $KAL_BUILD (default: build/ in the checkout); further
# arguments go to the build (e.g. --target kaldorine to build only the program).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
build="${KAL_BUILD:-$here/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kaldorine-ccache}"
# Resource files embed their files' dates unless told otherwise; a fixed date keeps
# them (and their compiles) the same in every checkout.
export QT_RCC_SOURCE_DATE_OVERRIDE="${QT_RCC_SOURCE_DATE_OVERRIDE:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="${KAL_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${KAL_BUILD_TYPE:-RelWithDebInfo}" ${KAL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs" "$@"
