#!/usr/bin/env bash
# Installs the Debian packages (and the npm packages of tests/js) that a step needs,
# skipping what is already there so that a second run is quick.
#   scripts/deps.sh build   compiler, CMake, Qt, zlib, nettle, GoogleTest, Google Benchmark, fonts
#   scripts/deps.sh package build + what makes the Debian package (dpkg-shlibdeps, file)
#   scripts/deps.sh test    build + the spreadsheet readers the tests open our files with, the
#                           checkers of the package (desktop entry, metainfo, man pages, lintian)
#                           and the locales the report dates are read under
#   scripts/deps.sh bench   test + the programs the benchmarks compare against
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

build_pkgs=(g++ cmake ninja-build pkg-config zlib1g-dev qt6-base-dev libgl-dev libegl-dev
  nettle-dev libgtest-dev libgmock-dev libbenchmark-dev fontconfig fonts-dejavu-core fonts-liberation2)
test_pkgs=(python3 python3-openpyxl python3-xlrd python3-xlwt python3-xlsxwriter libreoffice-calc-nogui
  default-jre-headless libapache-poi-java clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils appstream lintian groff-base locales python3-uno gnumeric clang-format
  python3-msoffcrypto-tool python3-cryptography)
bench_pkgs=(libxlsxwriter-dev time libdeflate-dev)
package_pkgs=(dpkg-dev file)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  package) want+=("${package_pkgs[@]}") ;;
  test) want+=("${test_pkgs[@]}") ;;
  bench) want+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 build|package|test|bench" >&2; exit 2 ;;
esac

# A machine may carry Node.js from elsewhere (its own npm included); Debian's npm would clash with it.
if [[ "${1:-build}" != build && "${1:-build}" != package ]] && ! { command -v node && command -v npm; } >/dev/null; then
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

# The locales whose date formats the tests read reports under.
if [[ "${1:-build}" == test || "${1:-build}" == bench ]]; then
  gen=()
  for l in en_US en_GB fr_FR de_DE; do
    locale -a 2>/dev/null | grep -qix "$l.utf-\?8" || gen+=("$l")
  done
  if ((${#gen[@]})); then
    echo "Generating locales: ${gen[*]}"
    for l in "${gen[@]}"; do
      sed -i "s/^# *\($l.UTF-8 UTF-8\)/\1/" /etc/locale.gen
      grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" >>/etc/locale.gen
    done
    locale-gen >/dev/null
  fi
fi

if [[ ( "${1:-build}" == test || "${1:-build}" == bench ) && -f "$here/tests/js/package.json" && ! -d "$here/tests/js/node_modules" ]]; then
  (cd "$here/tests/js" && npm ci --no-audit --no-fund --loglevel=error)
fi
if [[ "${1:-build}" == bench && -f "$here/bench/js/package.json" && ! -d "$here/bench/js/node_modules" ]]; then
  (cd "$here/bench/js" && npm ci --no-audit --no-fund --loglevel=error)
fi
