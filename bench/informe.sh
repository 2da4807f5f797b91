#!/usr/bin/env bash
# The main roads against the engine, in one run, on the 100,000-order company:
#  1. rewrites and prepared statements per 10,000 statements differing only in numbers,
#     and µs per INSERT into a table with a check and a computed column (through the
#     program, through the C API preparing each text, through one prepared statement);
#  2. the voucher lookup's fill, F5 and the apply of one order against the C API, with
#     no other program writing and with one committing every 0.1 s and every 2 s;
#  3. first-time and known statement forms, in instructions (callgrind) and µs;
#  4. bringing the company of the version before up to date (on open and by the demo
#     tool), the version check of an up-to-date file, and the C API reading every row.
# Usage: bench/informe.sh [folder of the benchmark programs] [processors for taskset, e.g. 5,6]
# Figures are read against the machine's load, printed before each part.
set -euo pipefail
aqui="$(cd "$(dirname "$0")" && pwd)"
programas="${1:-$aqui/../build/bench}"
cpus="${2:-}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
pre=()
[ -n "$cpus" ] && pre=(taskset -c "$cpus")
carga() { echo "(load: $(cut -d' ' -f1-3 /proc/loadavg))"; }
json() {  # program, filter, output
    QT_QPA_PLATFORM=offscreen "${pre[@]}" "$programas/$1" --benchmark_filter="$2" --benchmark_format=json >"$3" 2>/dev/null
}

echo "== 1. Statements differing only in their numbers $(carga)"
json bench_dialecto '^(NumerosDistintos/|InsertarConCheck)' "$tmp/numeros.json"
python3 - "$tmp/numeros.json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    n = b["name"].split("/")
    if n[0] == "NumerosDistintos":
        print("  %-34s rewrites %5d  prepared %5d  in all %5d (per 10,000)"
              % (n[1], b["reescrituras"], b["preparadas"], b["en_todo"]))
    elif n[0] == "InsertarConCheck" and "us_capa" in b:
        print("  INSERT, check + computed column   program %.2f µs  C API each text %.2f µs  C API one prepared %.2f µs"
              "  program/each text %.2f×" % (b["us_capa"], b["us_c_api_cada_texto"], b["us_c_api_una_preparada"],
                                              b["capa_contra_cada_texto"]))
PY

echo
echo "== 2. Program against the C API (paired ratios) $(carga)"
"$aqui/cocientes.sh" "$programas" "$cpus" 2>/dev/null | sed 's/^/  /'

echo
echo "== 3. Statement forms $(carga)"
json bench_dialecto '^Conexion(PrimeraVez|Repetida|OtrosValores)/' "$tmp/formas.json"
if command -v valgrind >/dev/null; then
    "$aqui/instrucciones.sh" "$programas/bench_dialecto" >"$tmp/instrucciones.txt" 2>/dev/null || true
fi
python3 - "$tmp/formas.json" "$tmp/instrucciones.txt" <<'PY'
import json, os, sys
ins = {}
if os.path.exists(sys.argv[2]):
    for linea in open(sys.argv[2]):
        p = linea.split()
        if len(p) == 3 and p[1].isdigit():
            ins[p[0]] = int(p[1])
print("  %-44s %14s %10s" % ("", "instructions", "µs"))
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    us = b["cpu_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b.get("time_unit", "ns")]
    print("  %-44s %14s %10.2f" % (b["name"], ins.get(b["name"], "-"), us))
PY

echo
echo "== 4. Upgrade and version check $(carga)"
json bench_version '^BM_(ActualizarCompania|LeerFilasSqlite|VersionDelArchivo)' "$tmp/version.json"
python3 - "$tmp/version.json" <<'PY'
import json, sys
nombres = {"BM_ActualizarCompania/0": "upgrade on open", "BM_ActualizarCompania/1": "upgrade by kaldorine-demo --actualizar",
           "BM_LeerFilasSqlite": "C API reading every row", "BM_VersionDelArchivo": "version check of an up-to-date file"}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    clave = b["name"].split("/iterations")[0]
    f = {"ns": 1e-6, "us": 1e-3, "ms": 1}[b.get("time_unit", "ns")]
    print("  %-40s wall %10.3f ms   CPU %10.3f ms" % (nombres.get(clave, clave), b["real_time"] * f, b["cpu_time"] * f))
PY
