#!/usr/bin/env bash
# The converter's time and peak memory on generated reports of 100,000 and 1,000,000 rows (8 columns),
# beside each other, with the 1,000,000-row run's time as a multiple of the 100,000-row run's.
#   bench/convert_sizes.sh [BUILD_DIR] [ROWS...]      (default: build 100000 1000000)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
rows=("$@")
((${#rows[@]})) || rows=(100000 1000000)
cols=${REPORT_COLUMNS:-8}

command -v /usr/bin/time >/dev/null || { echo "/usr/bin/time is missing (scripts/deps.sh bench installs it)" >&2; exit 1; }
[[ -f $build/build.ninja || -f $build/Makefile ]] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tablinor-convert report_generate -j2 >"$build/convert_sizes_build.log" 2>&1 || {
  tail -30 "$build/convert_sizes_build.log" >&2; exit 1; }
convert="$build/src/cli/tablinor-convert"
generate="$build/bench/report_generate"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

printf '%-12s %9s %9s %9s  %s\n' rows seconds "peak MB" "x first" "parse, export, save"
first=""
for n in "${rows[@]}"; do
  report="$work/report-$n.html"
  "$generate" "$n" "$cols" "$report"
  # The fastest of two runs counts, so one disturbed run does not; the peak is that run's.
  best=""
  for run in 1 2; do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$convert" -q --timings -o "$work/out.xlsx" "$report" \
      2>"$work/timings.txt"
    read -r seconds peak_kb <"$work/time.txt"
    if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds peak=$((peak_kb / 1024))
      split=$(sed -n 's/.*: parse \([0-9]*\) ms, export \([0-9]*\) ms, save \([0-9]*\) ms.*/\1, \2, \3 ms/p' "$work/timings.txt")
    fi
  done
  rm -f "$report"
  first=${first:-$best}
  ratio=$(awk -v a="$best" -v b="$first" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 0.01) }')
  printf '%-12s %9s %9s %9s  %s\n' "${n}x$cols" "$best" "$peak" "$ratio" "$split"
done
