#!/usr/bin/env bash
# The completion of tablinor-convert offers every option of --help, reports and workbooks (any letter
# case) and folders for the inputs, workbooks and delimited text after -o, the formats after --to and
# the separators after --csv-separator.
#   check_completion.sh COMPLETION TABLINOR_CONVERT
set -uo pipefail
completion=$1 convert=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir reports && touch a.html B.HTM notes.txt book.xlsx old.XLS data.csv table.TSV reports/c.htm
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# shellcheck source=/dev/null
source "$completion"
complete_line() { # words...; prints the offers sorted, one line
  COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
  _tablinor_convert
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}
expect() { # expected, words...
  local want=$1 got
  shift
  got=$(complete_line "$@")
  [[ $got == "$want" ]] || fail "'$*' offers '$got', not '$want'"
}
touch picture.png
expect "B.HTM a.html book.xlsx data.csv notes.txt old.XLS reports table.TSV" tablinor-convert ""
expect "reports/c.htm" tablinor-convert reports/
expect "book.xlsx data.csv notes.txt old.XLS reports table.TSV" tablinor-convert -o ""
expect "book.xlsx data.csv notes.txt old.XLS reports table.TSV" tablinor-convert -q --output ""
expect "xls xlsx" tablinor-convert --to xl
expect "tsv txt" tablinor-convert --to t
expect "tab" tablinor-convert --csv-separator t
expect "--all-sheets" tablinor-convert --al
expect "--output" tablinor-convert --ou
expect "" tablinor-convert --version ""
options=$(QT_QPA_PLATFORM=offscreen "$convert" --help | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | tr -d ' ,' | sort -u)
offered=$(complete_line tablinor-convert -)
for option in $options; do
  [[ " $offered " == *" $option "* ]] || fail "'$option' of --help is not offered"
done
((failures == 0)) && echo "completion offers the options, reports and workbooks"
exit $((failures > 0))
