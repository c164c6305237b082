#!/usr/bin/env bash
# Loading a dense 256 KB ATmega2560 flash image from a build file: the
# program's S-record and ELF readers (bench-file-load) beside srec_cat
# turning the same S-record file into a binary, each as a whole process
# under /usr/bin/time: CPU seconds and peak memory, and the ratios.
#
#   bench/file_load_compare.sh BUILD_DIR [RUNS]
#
# RUNS (default 5) times 20 processes of each are timed.
#
# BUILD_DIR holds bench/bench-file-load (use a Release build). The ELF file
# is linked by avr-ld from 256 KB of random bytes as .text; avr-objcopy
# writes its S-records (S2 records of 16 bytes, as it writes them for a
# build), so both files hold the same image.
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR [RUNS]}"
runs="${2:-5}"
bench="$build/bench/bench-file-load"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
head -c 262144 /dev/urandom > "$work/flash.bin"
(cd "$work" && avr-objcopy -I binary -O elf32-avr -B avr:6 \
  --rename-section .data=.text,contents,alloc,load,readonly,code flash.bin flash.o &&
  avr-ld -mavr6 -o flash.elf flash.o)
avr-objcopy -O srec "$work/flash.elf" "$work/flash.srec"
echo "elf: $(wc -c < "$work/flash.elf") bytes; srec: $(wc -l < "$work/flash.srec") lines, $(wc -c < "$work/flash.srec") bytes"
# The S-record file holds the image, as srec_cat reads it.
srec_cat "$work/flash.srec" -motorola -o "$work/oracle.bin" -binary
cmp "$work/oracle.bin" "$work/flash.bin"
"$bench" srec "$work/flash.srec"
"$bench" elf "$work/flash.elf"

# CPU seconds (user + sys) of RUNS processes of the command in a row: one
# process takes a few milliseconds, below what a single timing resolves.
cpu_of_runs() {
  local TIMEFORMAT='%3U %3S' t
  t=$( { time (for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done) ; } 2>&1 )
  awk '{ printf "%.3f", $1 + $2 }' <<< "$t"
}
peak_kb() {  # peak resident memory of one run of the command
  /usr/bin/time -f '%M' -o "$work/t" "$@" >/dev/null 2>&1
  cat "$work/t"
}
runs=$((runs * 20))
s=$(cpu_of_runs "$bench" srec "$work/flash.srec")
c=$(cpu_of_runs srec_cat "$work/flash.srec" -motorola -o /dev/null -binary)
echo "per process, mean of $runs: cpu ms and peak KB"
awk -v t="$s" -v n="$runs" -v m="$(peak_kb "$bench" srec "$work/flash.srec")" \
  'BEGIN { printf "  lorvane srec  %6.2f ms  %6d KB\n", 1000 * t / n, m }'
e=$(cpu_of_runs "$bench" elf "$work/flash.elf")
awk -v t="$e" -v n="$runs" -v m="$(peak_kb "$bench" elf "$work/flash.elf")" \
  'BEGIN { printf "  lorvane elf   %6.2f ms  %6d KB\n", 1000 * t / n, m }'
awk -v t="$c" -v n="$runs" -v m="$(peak_kb srec_cat "$work/flash.srec" -motorola -o /dev/null -binary)" \
  'BEGIN { printf "  srec_cat      %6.2f ms  %6d KB\n", 1000 * t / n, m }'
awk -v s="$s" -v c="$c" 'BEGIN { printf "ratio srec/srec_cat %.2f\n", s / c }'
awk -v e="$e" -v s="$s" -v c="$c" 'BEGIN { printf "ratio elf/srec_cat %.2f, elf/srec %.2f\n", e / c, e / s }'
# In process: one load, median of 50.
"$bench" srec "$work/flash.srec" 50 | sed 's/^/in process srec: /'
"$bench" elf "$work/flash.elf" 50 | sed 's/^/in process elf: /'
