#!/usr/bin/env bash
# Builds the libFuzzer entry points with clang and runs each for SECONDS seconds (default 60)
# on a copy of its seed corpus. A crash, leak, hang or sanitizer report fails the script.
# Usage: fuzz/run.sh [SECONDS] [NAME...]   (names: zip_reader xml_reader xlsx_open ole2_read xls_open crypt_filepass package_decrypt biff8_formula formula_text calc_formula html_cell_text input_probe report_parser)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${TABLINOR_FUZZ_BUILD:-"${TMPDIR:-/tmp}/tablinor-fuzz-build"}
engine_only=${TABLINOR_FUZZ_ENGINE_ONLY:-OFF}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABLINOR_FUZZ=ON \
  -DTABLINOR_BENCH=OFF -DTABLINOR_ENGINE_ONLY="$engine_only" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(zip_reader xml_reader xlsx_open ole2_read xls_open crypt_filepass package_decrypt biff8_formula formula_text calc_formula html_cell_text input_probe)
  if [ "$engine_only" != "ON" ]; then targets+=(report_parser); fi
fi
cmake --build "$build" --target "${targets[@]/%/_fuzz}" -j2
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "$here/fuzz/corpus/$target/." "$work/" 2>/dev/null || true
  echo "== ${target}_fuzz: $seconds s"
  if ! (cd "$work" && "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=262144 -print_final_stats=1 "$work" 2>&1 | tail -n 25); then
    status=1
  fi
  if [ -n "$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) -print -quit)" ]; then
    echo "$target: failing inputs kept in $work"
    status=1
  else
    rm -rf "$work"
  fi
done
exit $status
