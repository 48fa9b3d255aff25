#!/usr/bin/env bash
# Installs what is missing, builds Release and runs every benchmark program;
# each prints its throughput next to memcpy of the same bytes in the same run;
# then the Python capture against the C readback of the same capture.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build/bench -DCMAKE_BUILD_TYPE=Release -DKAVREL_TESTS=OFF -DKAVREL_BENCH=ON
for program in build/bench/bench/*_bench; do
  echo "== $(basename "$program")"
  case $(basename "$program") in
    # The board's usbfs face: libusb-1.0 against umockdev's emulated devices.
    usbfs_*) KAVREL_EMU_USBFS=1 umockdev-wrapper "$program" "$@" ;;
    *) "$program" "$@" ;;
  esac
done
if [ -d build/bench/python/kavrel ]; then
  echo "== Python capture: Board.capture against the C readback of the same capture"
  /usr/bin/python3 python/bench/bench_capture.py build/bench
fi
