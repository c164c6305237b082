#!/usr/bin/env bash
# Calibration of the virtual USBasp's clock against the published figure for
# avrdude with a USBasp at 375 kHz on an ATmega8A: 5670 bytes written in
# 1.43 s and read back in 0.66 s. Prints the virtual times of both phases and
# the wall time per request through the umockdev test bed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
srec_cat -generate 0 5670 -random -o "$work/img.hex" -intel
# An ATmega8A on its 8 MHz RC oscillator follows the default 375 kHz SCK.
printf 'virtual-chip 1\nchip ATmega8A\nfuses E4 D9 FF\n' >"$work/chip.state"
start=$(date +%s.%N)
"$root/scripts/virtual-usbasp" --chip ATmega8A --state "$work/chip.state" --log "$work/setup.log" \
  -- avrdude -q -c usbasp -p m8 -U flash:w:"$work/img.hex":i 2>"$work/out.txt"
end=$(date +%s.%N)
python3 - "$work/setup.log" "$start" "$end" <<'PY'
import re, sys
recs = []
for line in open(sys.argv[1]):
    m = re.match(r'\s*([\d.]+) SETUP (\S\S) (\S\S)', line)
    recs.append((float(m.group(1)), m.group(2), int(m.group(3), 16)))
vendor = [r for r in recs if r[1] in ('40', 'C0')]
w = [i for i, r in enumerate(recs) if r[1] == '40' and r[2] == 6]
rd = [i for i, r in enumerate(recs) if r[1] == 'C0' and r[2] == 4 and i > w[-1]]
write = recs[w[-1]][0] - recs[w[0] - 2][0]
read = recs[rd[-1]][0] - recs[rd[0] - 2][0]
wall = float(sys.argv[3]) - float(sys.argv[2])
print(f"virtual write: {write:.3f} s (published 1.43 s, {100 * (write / 1.43 - 1):+.1f} %)")
print(f"virtual read:  {read:.3f} s (published 0.66 s, {100 * (read / 0.66 - 1):+.1f} %)")
print(f"wall time of the whole avrdude run: {wall:.3f} s for {len(recs)} control transfers "
      f"({1000 * wall / len(recs):.2f} ms each, avrdude start-up included)")
PY
build="$root/build/tools"
cmake --build "$build" --target emulator_request_bench -j "$(nproc)" >/dev/null
"$root/scripts/virtual-usbasp" --chip ATmega8 -- "$build/emulator/emulator_request_bench" 2000 2>/dev/null
