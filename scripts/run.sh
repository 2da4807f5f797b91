#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo tool (the tests and
# benchmarks are built by test.sh), creates the demo databases when absent (brings those
# an earlier build made up to date) and starts the program on them through the suite's
# parameter line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAL_BUILD:-$here/build}"
export KALDORINE_DATA="${KALDORINE_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/kaldorine}"
if [ ! -x "$build/src/app/kaldorine" ]; then
  cat <<EOF
First start: installing what is missing, then building the program and the demo tool
into $build (about 170 source files, some 20 minutes of compiler time). The first build
takes several minutes: about 4 on an 8-core machine, 12 or more on 2 cores or a busy
machine. Later starts build only what changed and take seconds.
EOF
fi
echo "The program's data (the demo databases DEMO and QV_ESTADISTICAS): $KALDORINE_DATA"
"$here/scripts/build.sh" --target kaldorine kaldorine-demo kaldorine_sqlite
mkdir -p "$KALDORINE_DATA"
if [ ! -f "$KALDORINE_DATA/DEMO.sqlite" ]; then
  "$build/demo/kaldorine-demo" "$KALDORINE_DATA/DEMO.sqlite" --estadisticas "$KALDORINE_DATA/QV_ESTADISTICAS.sqlite"
else
  # Demo databases made by an earlier build: their views written again (nothing when up to date).
  estadisticas=()
  [ -f "$KALDORINE_DATA/QV_ESTADISTICAS.sqlite" ] && estadisticas=(--estadisticas "$KALDORINE_DATA/QV_ESTADISTICAS.sqlite")
  "$build/demo/kaldorine-demo" --actualizar "$KALDORINE_DATA/DEMO.sqlite" "${estadisticas[@]}" ||
    echo "The demo databases were left as they were; the program reads them as the build that made them wrote them."
fi
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
# The demo's document server and web send page: this machine (see the README).
export KALDORINE_DOCS_HOST_PUBLICO="${KALDORINE_DOCS_HOST_PUBLICO:-127.0.0.1}"
export KALDORINE_DOCS_HOST_LOCAL="${KALDORINE_DOCS_HOST_LOCAL:-127.0.0.1}"
export KALDORINE_WHATSAPP_HOST="${KALDORINE_WHATSAPP_HOST:-127.0.0.1}"
exec "$build/src/app/kaldorine" " ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; @ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;" "$@"
