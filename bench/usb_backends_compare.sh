#!/usr/bin/env bash
# Request cost of the two USB backends on the virtual USBasp, side by side:
# runs bench-usb-libusb01 and bench-usb-libusb10 in turn, ROUNDS times each
# (interleaved, so that both see the same machine load), and prints the
# median of each figure and the ratio libusb-1.0 / libusb 0.1.
#   bench/usb_backends_compare.sh [BUILD_DIR] [ROUNDS] [REQUESTS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
rounds="${2:-5}"
requests="${3:-2000}"
run() { LD_PRELOAD=libumockdev-preload.so.0 "$build/bench/bench-usb-$1" "$requests"; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for _ in $(seq "$rounds"); do
  for backend in libusb01 libusb10; do
    echo "$backend $(run "$backend")" >> "$out"
  done
done
python3 - "$out" <<'PY'
import re, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    backend, rest = line.split(" ", 1)
    rows.setdefault(backend, []).append([float(x) for x in re.findall(r"([0-9.]+) us", rest)])
names = ["discovery", "ISP command", "128-byte block read"]
med = {b: [statistics.median(r[i] for r in v) for i in range(3)] for b, v in rows.items()}
print(f"{'':22}{'libusb 0.1':>12}{'libusb-1.0':>12}{'1.0 / 0.1':>11}   (us per request, median of {len(rows['libusb01'])} runs)")
for i, name in enumerate(names):
    a, b = med["libusb01"][i], med["libusb10"][i]
    print(f"{name:22}{a:12.1f}{b:12.1f}{b / a:11.2f}")
PY
