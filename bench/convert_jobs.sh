#!/usr/bin/env bash
# Converts 20 generated reports of 10,000 rows with tablinor-convert -j1 and -j2 (or the job counts
# given) and prints the wall time of each, best of three runs taken in turn, and the speed-up.
#   bench/convert_jobs.sh [BUILD_DIR] [REPORTS] [ROWS] [JOBS...]    (default: build 20 10000 1 2)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
count=${2:-20}
rows=${3:-10000}
shift $(($# < 3 ? $# : 3))
jobs=("$@")
((${#jobs[@]})) || jobs=(1 2)

[[ -f $build/build.ninja || -f $build/Makefile ]] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tablinor-convert report_generate -j2 >"$build/convert_jobs_build.log" 2>&1 || {
  tail -30 "$build/convert_jobs_build.log" >&2; exit 1; }
convert="$build/src/cli/tablinor-convert"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
reports=()
for ((i = 1; i <= count; ++i)); do
  "$build/bench/report_generate" "$rows" 8 "$work/report-$i.html" "$i"
  reports+=("$work/report-$i.html")
done

# The machine may be shared: the processor time (user + system) of each best run shows what the wall
# time would be on idle processors.
declare -A best cpu
for run in 1 2 3; do
  for j in "${jobs[@]}"; do
    /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$convert" -q -j "$j" "${reports[@]}"
    read -r s user system <"$work/time.txt"
    if [[ -z ${best[$j]:-} ]] || awk -v a="$s" -v b="${best[$j]}" 'BEGIN { exit !(a < b) }'; then
      best[$j]=$s
      cpu[$j]=$(awk -v u="$user" -v t="$system" 'BEGIN { printf "%.2f", u + t }')
    fi
  done
done

echo "$count reports of $rows rows, $(nproc) processors, load: $(cut -d' ' -f1-3 /proc/loadavg)"
for j in "${jobs[@]}"; do
  awk -v j="$j" -v s="${best[$j]}" -v c="${cpu[$j]}" -v one="${best[${jobs[0]}]}" \
    'BEGIN { printf "-j%-3s %8.3f s wall %8.2f s cpu  %5.2fx the speed of -j%s\n", j, s, c, one / s, "'"${jobs[0]}"'" }'
done
