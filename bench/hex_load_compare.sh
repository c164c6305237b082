#!/usr/bin/env bash
# Loading a dense 256 KB ATmega2560 image from Intel HEX: bench-hex-load
# (lines read + decodeIntelHex) beside srec_cat reading the same file, each
# as a whole process under /usr/bin/time: CPU seconds and peak memory.
#
#   bench/hex_load_compare.sh BUILD_DIR [RUNS]
#
# BUILD_DIR holds bench/bench-hex-load (use a Release build). The file is
# made with srec_cat from 256 KB of random bytes in 16-byte records, as
# avr-objcopy writes them.
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR [RUNS]}"
runs="${2:-5}"
bench="$build/bench/bench-hex-load"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
head -c 262144 /dev/urandom > "$work/flash.bin"
srec_cat "$work/flash.bin" -binary -o "$work/dense.hex" -intel -obs=16
echo "file: $(wc -l < "$work/dense.hex") lines, $(wc -c < "$work/dense.hex") bytes"
"$bench" "$work/dense.hex" 262144

measure() {  # prints "user+sys seconds, peak KB" of one run of the command
  /usr/bin/time -f '%U %S %M' -o "$work/t" "$@" >/dev/null 2>&1
  awk '{ printf "%.3f s cpu, %d KB peak\n", $1 + $2, $3 }' "$work/t"
}
for ((i = 1; i <= runs; i++)); do
  echo "run $i: lorvane $(measure "$bench" "$work/dense.hex" 262144) | srec_cat $(measure srec_cat "$work/dense.hex" -intel -o /dev/null -binary)"
done
