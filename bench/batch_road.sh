#!/usr/bin/env bash
# Converts one generated report with tablinor-convert and with the desktop program's batch road
# (`tablinor report.html` on the offscreen platform), best of three each, and prints:
#   - the road from the batch timer's tick to the end against the converter's whole run;
#   - the window's load of the report (the grid shown, events let in) against the converter's parse;
#   - the desktop program's whole run (without a display the batch timer does not wait its second).
#   bench/batch_road.sh [BUILD_DIR] [ROWS] [COLS]      (default: build 100000 8)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
rows=${2:-100000}
cols=${3:-8}

[[ -f $build/build.ninja || -f $build/Makefile ]] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tablinor tablinor-convert report_generate -j2 >"$build/batch_road_build.log" 2>&1 || {
  tail -30 "$build/batch_road_build.log" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen
report="$work/report.html"
"$build/bench/report_generate" "$rows" "$cols" "$report"

# Runs a command under /usr/bin/time; sets WALL_MS and prints nothing.
measure() {
  /usr/bin/time -f "%e" -o "$work/time.txt" "$@" 2>"$work/err.txt" >/dev/null
  WALL_MS=$(awk '{ printf "%d", $1 * 1000 }' "$work/time.txt")
}
# The number before " ms" after the word $1 in the timings line.
timing() { sed -n "s/.*$1 \([0-9]*\) ms.*/\1/p" "$work/err.txt"; }

best_convert="" best_parse="" best_desktop="" best_road="" best_load=""
for run in 1 2 3; do
  measure "$build/src/cli/tablinor-convert" -q --timings -o "$work/converted.xlsx" "$report"
  parse=$(timing parse)
  if [[ -z $best_convert || $WALL_MS -lt $best_convert ]]; then best_convert=$WALL_MS; fi
  if [[ -z $best_parse || $parse -lt $best_parse ]]; then best_parse=$parse; fi

  TABLINOR_TIMINGS=1 measure "$build/src/app/tablinor" "$report"
  load=$(timing load)
  road=$((load + $(timing "export and save")))
  [[ -s $work/report.xlsx ]] || { echo "the desktop program wrote no workbook" >&2; cat "$work/err.txt" >&2; exit 1; }
  if [[ -z $best_desktop || $WALL_MS -lt $best_desktop ]]; then best_desktop=$WALL_MS; fi
  if [[ -z $best_road || $road -lt $best_road ]]; then best_road=$road; fi
  if [[ -z $best_load || $load -lt $best_load ]]; then best_load=$load; fi
done

echo "$rows rows x $cols columns, $(nproc) processors, load: $(cut -d' ' -f1-3 /proc/loadavg)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'converter, whole run          %6d ms\n' "$best_convert"
printf 'batch road, tick to end       %6d ms  %sx the converter (goal <= 1.3)\n' "$best_road" "$(ratio "$best_road" "$best_convert")"
printf 'window load                   %6d ms  %sx the converter'"'"'s parse of %d ms (goal <= 1.5)\n' \
  "$best_load" "$(ratio "$best_load" "$best_parse")" "$best_parse"
printf 'desktop program, whole run    %6d ms  %sx the converter\n' \
  "$best_desktop" "$(ratio "$best_desktop" "$best_convert")"
