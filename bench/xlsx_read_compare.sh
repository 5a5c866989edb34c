#!/usr/bin/env bash
# Reads the 1,000,000-cell workbook with the engine, openpyxl (read-only, every value) and SheetJS,
# and prints each one's time, peak memory and the ratio to the engine.
# Usage: bench/xlsx_read_compare.sh BUILD_DIR [rows]   (BUILD_DIR holds bench/bench_xlsx_read and bench_xlsx_save)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
rows=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/read_${rows}.xlsx"
"$build/bench/bench_xlsx_save" "$rows" "$book" >/dev/null
echo "workbook: $rows rows x 10 columns, $(du -k "$book" | cut -f1) KB"

# Runs a command, prints its last output line, and returns "seconds peak_kb".
measure() {
  local log="$work/time.log"
  /usr/bin/time -f "%e %M" -o "$log" "$@" > "$work/out.txt"
  tail -n 1 "$work/out.txt" >&2
  cat "$log"
}

read -r engine_s engine_kb < <(measure "$build/bench/bench_xlsx_read" "$book" 1)
read -r openpyxl_s openpyxl_kb < <(measure /usr/bin/python3 -c '
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = sum(1 for ws in wb.worksheets for row in ws.iter_rows(values_only=True) for v in row if v is not None)
print("openpyxl read-only:", n, "values")' "$book")
if [ ! -d "$here/js/node_modules/xlsx" ]; then (cd "$here/js" && npm ci --silent >/dev/null 2>&1 || npm install --silent >/dev/null); fi
read -r sheetjs_s sheetjs_kb < <(measure node "$here/js/xlsx_read_sheetjs.js" "$book")

printf '%-22s %9s %10s %8s\n' reader seconds "peak MB" ratio
for peer in engine openpyxl sheetjs; do
  s_var="${peer}_s"; kb_var="${peer}_kb"
  ratio=$(awk -v a="${!s_var}" -v b="$engine_s" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
  printf '%-22s %9s %10d %8s\n' "$peer" "${!s_var}" $(( ${!kb_var} / 1024 )) "${ratio}x"
done
echo "xlrd: not applicable (it reads only .xls workbooks)"
