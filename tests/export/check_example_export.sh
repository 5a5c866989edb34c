#!/usr/bin/env bash
# Converts the example report with tablinor-convert and opens the workbook with a real reader.
#   check_example_export.sh CONVERTER SOURCE_DIR WORK_DIR exceljs|exceljs-settings|openpyxl|libreoffice
# exceljs-settings first stores changed settings where the desktop program keeps them.
set -euo pipefail
converter=$1 src=$2 work=$3 reader=$4
rm -rf "$work"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
report="$work/report.html"
cp "$src/examples/comparison-report.html" "$report"

need() { command -v "$1" >/dev/null || { echo "$1 is not installed (scripts/deps.sh test installs it)" >&2; exit 1; }; }

settings_json=""
if [[ $reader == exceljs-settings ]]; then
  mkdir -p "$work/config/Orvane"
  # Colours are 0x00BBGGRR: 8388608 is 0x800000, navy; 65280 green; 16711680 blue; 3355443 0x333333.
  cat >"$work/config/Orvane/tablinor.reg" <<'REG'
string "FontName" = "Courier New"
number "FontSize" = 12
number "FontColor" = 8388608
number "ModifColor" = 65280
number "BckColor" = 16776960
number "HighlightBold" = 0
string "TitleA" = "Left side"
string "TitleB" = "Right side"
number "FontColorA" = 3355443
number "FontColorB" = 16711680
number "BackgroundColorA" = 13434828
number "BackgroundColorB" = 10079487
REG
  settings_json="$work/settings.json"
  cat >"$settings_json" <<'JSON'
{"FontName": "Courier New", "FontSize": 12, "FontColorNormal": 8388608, "FontColorHighlight": 65280,
 "HighlightBackground": 16776960, "HighlightBold": false, "TitleA": "Left side", "TitleB": "Right side",
 "FontColorA": 3355443, "FontColorB": 16711680, "BackgroundColorA": 13434828, "BackgroundColorB": 10079487}
JSON
fi

"$converter" -q "$report"
workbook="$work/report.xlsx"
[[ -s $workbook ]] || { echo "no workbook written" >&2; exit 1; }

case $reader in
  exceljs | exceljs-settings)
    need node
    cd "$src/tests/js"
    NODE_PATH="$src/tests/js/node_modules" node check_export_example.js "$workbook" "$report" $settings_json
    ;;
  openpyxl)
    [[ -x /usr/bin/python3 ]] || { echo "/usr/bin/python3 is not installed" >&2; exit 1; }
    /usr/bin/python3 "$src/tests/export/check_export_openpyxl.py" "$workbook"
    ;;
  libreoffice)
    need soffice
    soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
      --convert-to csv:"Text - txt - csv (StarCalc)":44,34,76 --outdir "$work" "$workbook" >"$work/soffice.log" 2>&1 || {
      cat "$work/soffice.log" >&2; exit 1; }
    csv="$work/report.csv"
    [[ -s $csv ]] || { echo "LibreOffice wrote no CSV" >&2; cat "$work/soffice.log" >&2; exit 1; }
    lines=$(wc -l <"$csv")
    [[ $lines -eq 33 ]] || { echo "expected 33 rows, LibreOffice read $lines" >&2; exit 1; }
    grep -q '^New,Old,Order,Customer,Product,Quantity,Unit price,Amount,Comment' "$csv" || {
      echo "title row not found" >&2; head -3 "$csv" >&2; exit 1; }
    grep -q 'Brûlerie Mézières' "$csv" && grep -q '344.50' "$csv" || {
      echo "data rows not found" >&2; exit 1; }
    echo "ok: LibreOffice read $lines rows"
    ;;
  *) echo "unknown reader $reader" >&2; exit 2 ;;
esac
