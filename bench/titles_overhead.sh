#!/usr/bin/env bash
# What taking column titles from a 100,000-row data workbook adds to the conversion of a 10,000-row report.
# Times the report load without and with the title rule (bench_titles_overhead), then the whole conversion
# of the same report by tablinor-convert, and prints the title time as a share of both.
#   bench/titles_overhead.sh [BUILD_DIR] [REPORT_ROWS=10000] [DATA_ROWS=100000]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
report_rows=${2:-10000}
data_rows=${3:-100000}

command -v /usr/bin/time >/dev/null || { echo "/usr/bin/time is missing (package time)" >&2; exit 1; }
[[ -f $build/build.ninja || -f $build/Makefile ]] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_titles_overhead tablinor-convert -j2 >"$build/titles_overhead_build.log" 2>&1 || {
  tail -30 "$build/titles_overhead_build.log" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

"$build/bench/bench_titles_overhead" "$work" "$report_rows" "$data_rows" | tee "$work/load.txt"
titles=$(awk '$1 == "titles_seconds" { print $2 }' "$work/load.txt")

best=1e9
for run in 1 2 3; do
  rm -f "$work/report.xlsx"
  /usr/bin/time -f "%e" -o "$work/time.txt" "$build/src/cli/tablinor-convert" "$work/report.html" >/dev/null
  best=$(awk -v a="$best" -v b="$(cat "$work/time.txt")" 'BEGIN { print (b < a ? b : a) }')
done
echo "convert_seconds $best"
awk -v t="$titles" -v c="$best" 'BEGIN { printf "titles_share_of_conversion %.1f%%\n", 100 * t / c }'
