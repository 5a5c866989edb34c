#!/usr/bin/env bash
# Installs what is missing, builds the converter and converts the bundled example report.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" build
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABLINOR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tablinor-convert
"$build/src/cli/tablinor-convert" "$here/examples/comparison-report.html"
