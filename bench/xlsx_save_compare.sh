#!/bin/sh
# Saves the 1,000,000-cell workbook with our writer and writes the same content with libxlsxwriter,
# then prints the times, the ratios against the targets and our extra peak memory.
# Usage: bench/xlsx_save_compare.sh BUILD_DIR [rows]
set -eu
build=${1:?usage: xlsx_save_compare.sh BUILD_DIR [rows]}
rows=${2:-100000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

ours=$("$build/bench/bench_xlsx_save" "$rows" "$out/ours.xlsx")
peer=$("$build/bench/bench_xlsx_save_libxlsxwriter" "$rows" "$out/peer.xlsx")
echo "$ours"
echo "$peer"
value() { printf '%s\n%s\n' "$ours" "$peer" | sed -n "s/^$1: //p"; }
awk -v save="$(value save_seconds)" -v save_cpu="$(value save_cpu_seconds)" \
    -v deflate="$(value raw_deflate_seconds)" -v deflate_cpu="$(value raw_deflate_cpu_seconds)" \
    -v peer="$(value peer_seconds)" -v peer_cpu="$(value peer_cpu_seconds)" -v mem="$(value extra_peak_mb)" 'BEGIN {
    printf "ours / libxlsxwriter:  %.3f wall, %.3f CPU (target <= 0.2)\n", save / peer, save_cpu / peer_cpu
    printf "ours / raw deflate:    %.2f wall, %.2f CPU (target <= 2)\n", save / deflate, save_cpu / deflate_cpu
    printf "extra peak memory:     %.2f MB (target < 8 MB)\n", mem
}'
printf 'file sizes: ours %s bytes, libxlsxwriter %s bytes\n' "$(stat -c %s "$out/ours.xlsx")" "$(stat -c %s "$out/peer.xlsx")"
