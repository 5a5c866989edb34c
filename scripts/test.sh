#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
#   0. every C++ file follows .clang-format,
#   1. the engine's unit tests under AddressSanitizer and UndefinedBehaviorSanitizer,
#      then the whole engine linked with link-time optimisation, which fails on ODR violations,
#   2. each libFuzzer entry point for a short while (TABLINOR_FUZZ_SECONDS, default 15; 0 skips),
#   3. every test of the project, against a normal build (its summary closes the output).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== formatting (.clang-format)"
bash "$here/scripts/format.sh" --check

build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

echo "== engine unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
asan="$here/build-asan"
cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABLINOR_ENGINE_ONLY=ON \
  -DTABLINOR_SANITIZE=ON -DTABLINOR_BENCH=OFF >/dev/null
cmake --build "$asan" -j"$jobs" --target test_base test_workbook test_facade test_xlsx test_xls test_calc
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 900 -R '^(layering|[A-Z])')

echo "== one-definition rule across the engine, linked whole with link-time optimisation"
odr="$here/build-odr"
cmake -S "$here" -B "$odr" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABLINOR_ENGINE_ONLY=ON -DTABLINOR_BENCH=OFF \
  -DTABLINOR_ODR_CHECK=ON >/dev/null
cmake --build "$odr" -j"$jobs" --target varnex_odr_check

fuzz_seconds=${TABLINOR_FUZZ_SECONDS:-15}
if [[ "$fuzz_seconds" != 0 ]]; then
  echo "== fuzzers, $fuzz_seconds s each"
  TABLINOR_FUZZ_BUILD="$here/build-fuzz" bash "$here/fuzz/run.sh" "$fuzz_seconds"
fi

echo "== all tests"
cd "$build"
ctest --output-on-failure -j"$jobs" --timeout 900
