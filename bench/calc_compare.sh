#!/usr/bin/env bash
# The calculation benchmark's workbook (100,000 rows: 3 data columns and 8 formula columns, a 1,000-row
# table on a second sheet, stored without results) converted to .xlsx with every value computed by
# tablinor-convert and by LibreOffice's headless convert-to; then the calculation alone by the engine
# (bench/bench_calc), HyperFormula and IronCalc (npm, each in its own node process, bench/js/calc_peers.mjs).
# Prints each one's seconds and peak memory side by side, the ratios, and the last row each computed.
# Usage: bench/calc_compare.sh BUILD_DIR [rows [peer_rows]]   (BUILD_DIR holds bench/bench_calc and
# tablinor-convert). The calculations alone run at peer_rows (default: rows), as the peers' time grows
# faster than the rows.
set -euo pipefail
build=${1:?build folder}
rows=${2:-100000}
peer_rows=${3:-$rows}
here=$(cd "$(dirname "$0")" && pwd)
convert=$(find "$build" -name tablinor-convert -type f -perm -u+x | head -n 1)
bench_calc="$build/bench/bench_calc"
[ -n "$convert" ] && [ -x "$bench_calc" ] || { echo "build tablinor-convert and bench_calc under $build" >&2; exit 1; }
if [ ! -d "$here/js/node_modules/hyperformula" ] || [ ! -d "$here/js/node_modules/@ironcalc/wasm" ]; then
  (cd "$here/js" && (npm ci --silent > /dev/null 2>&1 || npm install --silent > /dev/null))
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
echo "load before: $(uptime | sed 's/.*load average/load average/')"

"$bench_calc" "$rows" "$work/book.xlsx" > /dev/null
echo "workbook: $rows rows, 8 formula columns, $(du -k "$work/book.xlsx" | cut -f1) KB without results"

# Runs a command and prints "seconds peak_kb" (wall time and peak resident memory of the process), or
# "failed 0" when it fails (its output stays in out.txt).
measure() {
  local log="$work/time.log"
  if /usr/bin/time -f "%e %M" -o "$log" "$@" > "$work/out.txt" 2>&1; then cat "$log"; else echo "failed 0"; fi
}

read -r ours_s ours_kb < <(measure "$convert" -q "$work/book.xlsx" -o "$work/ours.xlsx")
profile="$work/lo_profile"
# The first start of a fresh profile sets it up; that cost belongs to no conversion.
soffice "-env:UserInstallation=file://$profile" --headless --convert-to csv --outdir "$work/warm" "$work/ours.xlsx" \
  > /dev/null 2>&1 || true
mkdir -p "$work/lo"
read -r lo_s lo_kb < <(measure soffice "-env:UserInstallation=file://$profile" --headless --convert-to xlsx \
  --outdir "$work/lo" "$work/book.xlsx")

# The calculation alone: the engine's own figure from bench_calc, the peers' from their own timers.
"$bench_calc" "$peer_rows" > "$work/calc.txt"
calc_s=$(sed -n 's/.* in \([0-9.]*\) s,.*/\1/p' "$work/calc.txt")
calc_kb=$(( $(sed -n 's/.*peak RSS \([0-9]*\) MB.*/\1/p' "$work/calc.txt") * 1024 ))
read -r hf_wall hf_kb < <(measure node "$here/js/calc_peers.mjs" hyperformula "$peer_rows")
read -r hf_s hf_sample < "$work/out.txt" || true
read -r ic_wall ic_kb < <(measure node "$here/js/calc_peers.mjs" ironcalc "$peer_rows")
read -r ic_s ic_sample < "$work/out.txt" || true
echo "load after: $(uptime | sed 's/.*load average/load average/')"

printf '\n%-44s %9s %9s\n' "whole conversion to .xlsx" seconds "peak MB"
printf '%-44s %9s %9d\n' "tablinor-convert" "$ours_s" $((ours_kb / 1024))
printf '%-44s %9s %9d\n' "LibreOffice --convert-to xlsx" "$lo_s" $((lo_kb / 1024))
awk -v a="$ours_s" -v b="$lo_s" -v m="$ours_kb" -v n="$lo_kb" 'BEGIN {
  printf "%.1fx faster (goal 10x); %.2f of its memory (goal < 0.20)\n", (a > 0 ? b / a : 0), (n > 0 ? m / n : 0) }'
printf '\n%-44s %9s %9s\n' "calculation alone, $peer_rows rows (own process)" seconds "peak MB"
printf '%-44s %9s %9d\n' "Varnex (bench_calc)" "$calc_s" $((calc_kb / 1024))
printf '%-44s %9s %9d\n' "HyperFormula (resumeEvaluation)" "$hf_s" $((hf_kb / 1024))
printf '%-44s %9s %9d\n' "IronCalc (evaluate)" "$ic_s" $((ic_kb / 1024))
awk -v a="$calc_s" -v b="$hf_s" -v c="$ic_s" 'BEGIN {
  printf "HyperFormula takes %.1fx, IronCalc %.1fx the engine'"'"'s time\n", (a > 0 ? b / a : 0), (a > 0 ? c / a : 0) }'

# The last row as each computed it (columns D to J), to see that they computed the same.
"$convert" -q "$work/ours.xlsx" -o "$work/ours.csv"
soffice "-env:UserInstallation=file://$profile" --headless --convert-to csv --outdir "$work/lo" "$work/lo/book.xlsx" \
  > /dev/null 2>&1 || true
printf '\nlast row, D to J (%d rows; the peers at %d)\n' "$rows" "$peer_rows"
printf '%-14s %s\n' tablinor "$(tail -n 1 "$work/ours.csv" | tr -d '\r' | cut -d, -f4-10)"
printf '%-14s %s\n' LibreOffice "$(tail -n 1 "$work/lo/book.csv" 2> /dev/null | tr -d '\r' | cut -d, -f4-10)"
printf '%-14s %s\n' HyperFormula "$hf_sample"
printf '%-14s %s\n' IronCalc "$ic_sample"
