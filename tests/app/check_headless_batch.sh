#!/usr/bin/env bash
# The desktop program without a display, as over ssh or in CI: a conversion prints the workbook's
# path and exits 0; a failed one prints its message on standard error and exits 1; with nothing to
# convert it says so and exits 2.
#   check_headless_batch.sh TABLINOR EXAMPLE_REPORT VERSION
set -uo pipefail
program=$1 example=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
run() { # report; sets status, out, err
  status=0
  timeout 120 "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(<"$work/out") err=$(<"$work/err")
}

run --version
[[ $status == 0 && $out == "tablinor $version" ]] || fail "--version: status $status, '$out'"

cp "$example" "$work/diff.html"
run "$work/diff.html"
[[ $status == 0 && -z $err ]] || fail "conversion: status $status, '$err'"
[[ $out == "$work/diff.xlsx" ]] || fail "conversion printed '$out' instead of the workbook's path"
[[ $(head -c 2 "$work/diff.xlsx" 2>/dev/null) == PK ]] || fail "no workbook at $work/diff.xlsx"

printf '<html><body>\n<table>\n<tr>\n<td>A</td>\n<td>B</td>\n</tr>\n<tr>\n<td>1</td>\n' >"$work/cut.html"
run "$work/cut.html"
[[ $status == 1 && -z $out && $err == *"tablinor: List index out of bounds (0)"* ]] ||
  fail "cut report: status $status, out '$out', err '$err'"
[[ ! -e $work/cut.xlsx ]] || fail "cut report left a workbook"

sed 's|^Produced: .*|Produced: Sunday<br/>|' "$example" >"$work/undated.html"
run "$work/undated.html"
[[ $status == 1 && $err == "tablinor: 'Sunday' is not a valid date and time" ]] ||
  fail "undated report: status $status, err '$err'"

run
[[ $status == 2 && -z $out && $err == *"no report to convert"* ]] || fail "no report: status $status, '$err'"
run "$work/missing.html"
[[ $status == 2 && $err == *"missing.html: not an existing .html or .htm report"* ]] ||
  fail "missing report: status $status, '$err'"

((failures == 0)) && echo "the batch road reports on the standard streams"
exit $((failures > 0))
