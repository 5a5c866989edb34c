#!/usr/bin/env bash
# Installs the Debian packages (and the npm packages of tests/js) that a step needs,
# skipping what is already there so that a second run is quick.
#   scripts/deps.sh build   compiler, CMake, Qt, zlib, GoogleTest, Google Benchmark, fonts
#   scripts/deps.sh test    build + the spreadsheet readers the tests open our files with
#   scripts/deps.sh bench   test + the programs the benchmarks compare against
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

build_pkgs=(g++ cmake ninja-build pkg-config zlib1g-dev qt6-base-dev libgl-dev libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev fontconfig fonts-dejavu-core fonts-liberation2)
test_pkgs=(python3 python3-openpyxl python3-xlrd python3-xlwt libreoffice-calc-nogui
  default-jre-headless libapache-poi-java clang libclang-rt-14-dev)
bench_pkgs=(libxlsxwriter-dev python3-xlsxwriter time)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  test) want+=("${test_pkgs[@]}") ;;
  bench) want+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 build|test|bench" >&2; exit 2 ;;
esac

# A machine may carry Node.js from elsewhere (its own npm included); Debian's npm would clash with it.
if [[ "${1:-build}" != build ]] && ! { command -v node && command -v npm; } >/dev/null; then
  want+=(nodejs npm)
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ "${1:-build}" != build && -f "$here/tests/js/package.json" && ! -d "$here/tests/js/node_modules" ]]; then
  (cd "$here/tests/js" && npm ci --no-audit --no-fund --loglevel=error)
fi
if [[ "${1:-build}" == bench && -f "$here/bench/js/package.json" && ! -d "$here/bench/js/node_modules" ]]; then
  (cd "$here/bench/js" && npm ci --no-audit --no-fund --loglevel=error)
fi
