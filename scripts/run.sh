#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo tool (the tests and
# benchmarks are built by test.sh), creates the demo databases when absent and starts
# the program on them through the suite's parameter line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" --target kaldorine kaldorine-demo
build="${KAL_BUILD:-$here/build}"
export KALDORINE_DATA="${KALDORINE_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/kaldorine}"
mkdir -p "$KALDORINE_DATA"
if [ ! -f "$KALDORINE_DATA/DEMO.sqlite" ]; then
  "$build/demo/kaldorine-demo" "$KALDORINE_DATA/DEMO.sqlite" --estadisticas "$KALDORINE_DATA/QV_ESTADISTICAS.sqlite"
fi
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
# The demo's document server and web send page: this machine (see the README).
export KALDORINE_DOCS_HOST_PUBLICO="${KALDORINE_DOCS_HOST_PUBLICO:-127.0.0.1}"
export KALDORINE_DOCS_HOST_LOCAL="${KALDORINE_DOCS_HOST_LOCAL:-127.0.0.1}"
export KALDORINE_WHATSAPP_HOST="${KALDORINE_WHATSAPP_HOST:-127.0.0.1}"
exec "$build/src/app/kaldorine" " ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; @ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;" "$@"
