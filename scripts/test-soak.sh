#!/usr/bin/env bash
# Runs the whole suite N times in a row (default 10) with KAL_JOBS at three times the
# cores while a busy loop runs on every core; stops at the first failing run.
# Each run's output is kept in $KAL_SOAK (default /tmp/kaldorine-soak).
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
veces="${1:-10}"
dir="${KAL_SOAK:-/tmp/kaldorine-soak}"
mkdir -p "$dir"
n=$(nproc)
"$here/scripts/build.sh" >/dev/null || exit 1
pids=()
for _ in $(seq "$n"); do (while :; do :; done) & pids+=($!); done
trap 'kill "${pids[@]}" 2>/dev/null' EXIT
for r in $(seq "$veces"); do
  inicio=$(date +%s)
  KAL_JOBS=$((3 * n)) timeout 1800 "$here/scripts/test.sh" >"$dir/run$r.log" 2>&1
  rc=$?
  echo "run $r: rc=$rc, $(( $(date +%s) - inicio )) s, $(grep -aE 'tests passed|tests failed' "$dir/run$r.log")"
  [ "$rc" -eq 0 ] || exit "$rc"
done
