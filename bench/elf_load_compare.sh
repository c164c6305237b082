#!/usr/bin/env bash
# Loading a 256 KB ATmega2560 build from its ELF file: bench-elf-load (file
# read + readAvrElf) beside avr-objcopy writing the same flash image as raw
# binary, and srec_cat reading avr-objcopy's S-record of it, each as a whole
# process under /usr/bin/time: CPU seconds and peak memory.
#
#   bench/elf_load_compare.sh BUILD_DIR [RUNS]
#
# BUILD_DIR holds bench/bench-elf-load (use a Release build). The program is
# built here by avr-gcc: eight tables of 32000 random bytes in flash, read
# with pgm_read_byte_far so that none is left out.
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR [RUNS]}"
runs="${2:-5}"
bench="$build/bench/bench-elf-load"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
{
  echo '#include <avr/io.h>'
  echo '#include <avr/pgmspace.h>'
  for k in 0 1 2 3 4 5 6 7; do
    printf 'const unsigned char t%d[32000] PROGMEM = {' "$k"
    head -c 32000 /dev/urandom | od -An -v -tu1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//'
    echo '};'
  done
  printf 'int main(void) { for (;;) { unsigned i = PINB; PORTB = 0'
  for k in 0 1 2 3 4 5 6 7; do printf ' + pgm_read_byte_far(pgm_get_far_address(t%d) + i)' "$k"; done
  echo '; } }'
} > "$work/big.c"
avr-gcc -mmcu=atmega2560 -Os -o "$work/big.elf" "$work/big.c"
avr-objcopy -O srec -j .text -j .data "$work/big.elf" "$work/big.srec"
echo "file: $(wc -c < "$work/big.elf") bytes of ELF, $(wc -c < "$work/big.srec") of S-record"
"$bench" "$work/big.elf" 20

measure() {  # prints "user+sys seconds, peak KB" of one run of the command
  /usr/bin/time -f '%U %S %M' -o "$work/t" "$@" >/dev/null 2>&1
  awk '{ printf "%.3f s cpu, %d KB peak\n", $1 + $2, $3 }' "$work/t"
}
for ((i = 1; i <= runs; i++)); do
  echo "run $i: lorvane $(measure "$bench" "$work/big.elf") |" \
       "avr-objcopy $(measure avr-objcopy -O binary -j .text -j .data "$work/big.elf" "$work/out.bin") |" \
       "srec_cat $(measure srec_cat "$work/big.srec" -o /dev/null -binary)"
done
