#!/usr/bin/env bash
# The voucher lookup's fill, F5 (the invoice lookup window) and the apply of one order
# beside the SQLite C API doing the same work, in one run: each one's paired ratio
# (the median of the per-iteration ratios, program over C API) with no other program
# writing and while another program commits every 0.1 s and every 2 s. The load of the
# machine is printed before each program (the ratios are read against it).
# Usage: bench/cocientes.sh [folder of the benchmark programs] [processors for taskset, e.g. 5,6]
set -euo pipefail
aqui="$(cd "$(dirname "$0")" && pwd)"
programas="${1:-$aqui/../build/bench}"
cpus="${2:-}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
correr() {  # program, filter, output
    echo "load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    local pre=()
    [ -n "$cpus" ] && pre=(taskset -c "$cpus")
    QT_QPA_PLATFORM=offscreen "${pre[@]}" "$programas/$1" --benchmark_filter="$2" --benchmark_format=json >"$3" 2>/dev/null
}
correr bench_consulta_comprobantes '^BM_DialogoContraMotor(ConEscritor)?/' "$tmp/consulta.json"
correr bench_compania '^BM_(F5|F2)Pareado/' "$tmp/compania.json"
python3 - "$tmp/consulta.json" "$tmp/compania.json" <<'PY'
import json, re, sys
filas = {}
for archivo in sys.argv[1:]:
    for b in json.load(open(archivo))["benchmarks"]:
        m = re.match(r"BM_(\w+?)(?:ConEscritor)?(?:/(\d+))?/iterations", b["name"])
        if not m or "cociente" not in b:
            continue
        nombre = {"DialogoContraMotor": "consulta de comprobantes", "F5Pareado": "F5", "F2Pareado": "aplicar (F2)"}.get(m.group(1), m.group(1))
        filas.setdefault(nombre, {})[int(m.group(2) or 0)] = b["cociente"]
print("%-26s %10s %10s %10s" % ("", "sin escritor", "cada 0,1 s", "cada 2 s"))
for nombre, c in filas.items():
    print("%-26s %10s %10s %10s" % (nombre, *("%.3f" % c[k] if k in c else "-" for k in (0, 100, 2000))))
PY
