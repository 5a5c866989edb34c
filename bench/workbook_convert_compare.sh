#!/usr/bin/env bash
# Converts a 65,536-row x 8-column .xls to .xlsx and that .xlsx back to .xls with tablinor-convert and
# with LibreOffice's headless convert-to, and prints each one's wall time, peak memory and the ratios.
# The workbook comes from bench/bench_xls_read (shared strings, rich runs, styled cells) when the build
# has it, else from delimited text converted by tablinor-convert.
# Usage: bench/workbook_convert_compare.sh BUILD_DIR [rows]   (BUILD_DIR holds src/cli/tablinor-convert)
set -euo pipefail
build=${1:?build folder}
rows=${2:-65536}
convert=$(find "$build" -name tablinor-convert -type f -perm -u+x | head -n 1)
[ -n "$convert" ] || { echo "no tablinor-convert under $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
book="$work/book.xls"
if [ -x "$build/bench/bench_xls_read" ]; then
  "$build/bench/bench_xls_read" write "$rows" "$book" > /dev/null
else
  /usr/bin/python3 - "$rows" "$work/book.csv" <<'PY'
import sys
rows, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w", encoding="utf-8") as out:
    for r in range(rows):
        out.write(f"Name {r % 5000}\t{r * 1.25}\t{r}\tCity {r % 97}\t{r % 2 == 0}\t2024-01-{1 + r % 28:02d}\t{r * 3}\tNote {r % 311}\n")
PY
  "$convert" -q "$work/book.csv" -o "$book"
fi
echo "workbook: $rows rows x 8 columns, $(du -k "$book" | cut -f1) KB"

# Runs a command and prints "seconds peak_kb".
measure() {
  local log="$work/time.log"
  /usr/bin/time -f "%e %M" -o "$log" "$@" > /dev/null 2>&1
  cat "$log"
}

mkdir -p "$work/ours" "$work/lo"
read -r ours_to_s ours_to_kb < <(measure "$convert" -q "$book" -o "$work/ours/book.xlsx")
read -r ours_back_s ours_back_kb < <(measure "$convert" -q "$work/ours/book.xlsx" -o "$work/ours/back.xls")

profile="$work/lo_profile"
# The first start of a fresh profile sets it up; that cost belongs to no conversion.
soffice "-env:UserInstallation=file://$profile" --headless --convert-to csv --outdir "$work/warm" "$work/ours/back.xls" \
  > /dev/null 2>&1 || true
read -r lo_to_s lo_to_kb < <(measure soffice "-env:UserInstallation=file://$profile" --headless --convert-to xlsx \
  --outdir "$work/lo" "$book")
cp "$work/lo/book.xlsx" "$work/lo/back_source.xlsx"
read -r lo_back_s lo_back_kb < <(measure soffice "-env:UserInstallation=file://$profile" --headless --convert-to xls \
  --outdir "$work/lo" "$work/lo/back_source.xlsx")

printf '%-28s %9s %10s\n' conversion seconds "peak MB"
printf '%-28s %9s %10d\n' "tablinor-convert xls->xlsx" "$ours_to_s" $((ours_to_kb / 1024))
printf '%-28s %9s %10d\n' "tablinor-convert xlsx->xls" "$ours_back_s" $((ours_back_kb / 1024))
printf '%-28s %9s %10d\n' "LibreOffice xls->xlsx" "$lo_to_s" $((lo_to_kb / 1024))
printf '%-28s %9s %10d\n' "LibreOffice xlsx->xls" "$lo_back_s" $((lo_back_kb / 1024))
awk -v a="$ours_to_s" -v b="$ours_back_s" -v c="$lo_to_s" -v d="$lo_back_s" \
    -v m1="$ours_to_kb" -v m2="$ours_back_kb" -v m3="$lo_to_kb" -v m4="$lo_back_kb" 'BEGIN {
  ours = a + b; theirs = c + d
  mo = (m1 > m2 ? m1 : m2); ml = (m3 > m4 ? m3 : m4)
  printf "both ways: %.2f s vs %.2f s, %.1fx faster (goal 20x); peak %d MB vs %d MB, %.2f of it (goal < 0.20)\n",
    ours, theirs, (ours > 0 ? theirs / ours : 0), mo / 1024, ml / 1024, (ml > 0 ? mo / ml : 0)
}'
