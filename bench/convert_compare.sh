#!/usr/bin/env bash
# Converts generated comparison reports with tablinor-convert and, in the same run, with LibreOffice's
# headless HTML import, and prints wall time, peak memory, the ratios, whether difference runs survive
# as rich text, and our time split into parse, export, save and properties.
#   bench/convert_compare.sh [BUILD_DIR] [ROWS...]      (default: build 10000 100000)
# Reports of 8 and of 10 columns are made for each row count; REPORT_COLUMNS="10" (say) picks others.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
rows=("$@")
((${#rows[@]})) || rows=(10000 100000)
read -r -a column_counts <<<"${REPORT_COLUMNS:-8 10}"

for tool in soffice /usr/bin/time unzip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh bench installs it)" >&2; exit 1; }
done
[[ -f $build/build.ninja || -f $build/Makefile ]] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tablinor-convert report_generate -j2 >"$build/convert_compare_build.log" 2>&1 || {
  tail -30 "$build/convert_compare_build.log" >&2; exit 1; }
convert="$build/src/cli/tablinor-convert"
generate="$build/bench/report_generate"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

# Runs a command under /usr/bin/time; sets SECONDS_TAKEN (wall), CPU_TAKEN (user + system) and PEAK_MB.
measure() {
  /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" "$@"
  read -r SECONDS_TAKEN peak_kb user system <"$work/time.txt"
  CPU_TAKEN=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
  PEAK_MB=$((peak_kb / 1024))
}

# Number of shared strings that carry rich text runs.
rich_strings() {
  unzip -p "$1" xl/sharedStrings.xml 2>/dev/null | grep -o '<si><r>' | wc -l || true
}

printf '%-10s %-12s %9s %9s %9s %s\n' rows tool seconds "cpu s" "peak MB" "rich strings"
for cols in "${column_counts[@]}"; do
for rows_n in "${rows[@]}"; do
  n="${rows_n}x$cols"
  report="$work/report-$n.html"
  "$generate" "$rows_n" "$cols" "$report"

  # Ours is quick enough to run three times: the fastest run counts, so one disturbed run does not.
  ours_s=""
  for run in 1 2 3; do
    measure "$convert" -q --timings -o "$work/ours-$n.xlsx" "$report" 2>"$work/timings.txt"
    if [[ -z $ours_s ]] || awk -v a="$SECONDS_TAKEN" -v b="$ours_s" 'BEGIN { exit !(a < b) }'; then
      ours_s=$SECONDS_TAKEN ours_cpu=$CPU_TAKEN ours_mb=$PEAK_MB
      split=$(sed -n 's/.*: \(parse .*\)/\1/p' "$work/timings.txt")
    fi
  done
  printf '%-10s %-12s %9s %9s %9s %s\n' "$n" tablinor "$ours_s" "$ours_cpu" "$ours_mb" "$(rich_strings "$work/ours-$n.xlsx")"

  mkdir -p "$work/lo"
  measure soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --infilter="HTML (StarCalc)" --convert-to xlsx --outdir "$work/lo" "$report" >/dev/null 2>&1
  lo_s=$SECONDS_TAKEN lo_cpu=$CPU_TAKEN lo_mb=$PEAK_MB
  printf '%-10s %-12s %9s %9s %9s %s\n' "$n" libreoffice "$lo_s" "$lo_cpu" "$lo_mb" "$(rich_strings "$work/lo/report-$n.xlsx")"

  awk -v n="$n" -v a="$ours_s" -v b="$lo_s" -v ac="$ours_cpu" -v bc="$lo_cpu" -v am="$ours_mb" -v bm="$lo_mb" \
    -v parts="$split" 'BEGIN {
    printf "%-10s %.1fx faster (wall), %.1fx (cpu); memory: %.1f%% of LibreOffice'"'"'s peak; ours: %s\n",
      n, b / (a > 0 ? a : 0.01), bc / (ac > 0 ? ac : 0.01), 100 * am / (bm > 0 ? bm : 1), parts }'
done
done
