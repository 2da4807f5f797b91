#!/usr/bin/env bash
# The instructions of one rewrite of a statement by the connection (with the demo
# company's schema), the first time its form is seen and once it is known, counted
# by callgrind: each pass of bench_dialecto is a call of its own (Pasada,
# PasadaPrimeraVez), and the instructions inside those calls are divided by their
# number. Usage: bench/instrucciones.sh [bench_dialecto] [benchmark name regex]
set -euo pipefail
aqui="$(cd "$(dirname "$0")" && pwd)"
programa="${1:-$aqui/../build/bench/bench_dialecto}"
filtro="${2:-^Conexion(PrimeraVez|Repetida|OtrosValores)/}"
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf '%-46s %14s %8s\n' benchmark instrucciones pasadas
for caso in $("$programa" --benchmark_list_tests=true --benchmark_filter="$filtro"); do
    case "$caso" in
        ConexionPrimeraVez/*) funcion=PasadaPrimeraVez ;;
        *) funcion=Pasada ;;
    esac
    valgrind --tool=callgrind --toggle-collect="*::${funcion}(*" --callgrind-out-file="$tmp/cg" \
        "$programa" --benchmark_filter="^${caso}\$" --benchmark_min_time=0.3 >/dev/null 2>&1
    # The callers' lines (each with its calls, "(Nx)") stand just above the function's
    # own line, which gives the instructions inside all its calls.
    callgrind_annotate --threshold=100 --inclusive=yes --tree=caller "$tmp/cg" 2>/dev/null |
        awk -v f="::${funcion}(" -v caso="$caso" '
            /^ *$/ { llamadas = 0; next }
            / < / { if (match($0, /\(([0-9,]+)x\)/)) { n = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", n); llamadas += n } next }
            / \* / && index($0, f) && !hecho {
                ir = $1; gsub(",", "", ir)
                if (llamadas > 0) printf "%-46s %14.0f %8d\n", caso, ir / llamadas, llamadas
                hecho = 1
            }'
done
