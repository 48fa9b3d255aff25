#!/usr/bin/env bash
# Installs what is missing, checks the include directions, builds, and runs
# every test: once plain (warnings are errors, the install set included), the
# install set of a hardware-only build, once under AddressSanitizer +
# UndefinedBehaviorSanitizer, then each libFuzzer target for a bounded time
# (clang, same sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)

echo "== include directions (layers and the board libraries' room table)"
/usr/bin/python3 scripts/check_includes.py

echo "== plain build and tests"
./scripts/build.sh build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREL_WERROR=ON
ctest --test-dir build/test --output-on-failure -j "$jobs" -LE 'usbfs|sweep'
echo "== fault sweep, at most ${KAVREL_SWEEP_SAMPLES:-200} transfers per flow and fault kind"
ctest --test-dir build/test --output-on-failure -j "$jobs" -L sweep -V
echo "== end-to-end suites again on the usbfs face (libusb-1.0 and libftdi1 under umockdev)"
ctest --test-dir build/test --output-on-failure -j "$jobs" -L usbfs

echo "== hardware-only build: installs, and outside programs link against it"
./scripts/build.sh build/hardware -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREL_WERROR=ON -DKAVREL_VIRTUAL_BACKENDS=OFF \
  -DKAVREL_TESTS=OFF -DKAVREL_BENCH=OFF
./tests/install/install_test.sh build/hardware

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
./scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKAVREL_WERROR=ON -DKAVREL_SANITIZE=ON -DKAVREL_BENCH=OFF
# umockdev's preload comes before the sanitizer runtime in the usbfs runs.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# fontconfig keeps its font data until exit.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE 'usbfs|sweep'
# Fewer transfers per flow here: every run is many times slower (the
# serial-engine reads of the earlier board's eye scan above all).
sanitize_samples=${KAVREL_SWEEP_SANITIZE_SAMPLES:-5}
echo "== fault sweep under the sanitizers, at most $sanitize_samples transfers per flow and fault kind"
KAVREL_SWEEP_SAMPLES=$sanitize_samples ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L sweep -V
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L usbfs
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

fuzz_seconds=${KAVREL_FUZZ_SECONDS:-10}
echo "== libFuzzer targets, ${fuzz_seconds} s each"
CC=clang CXX=clang++ ./scripts/build.sh build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREL_WERROR=ON \
  -DKAVREL_FUZZ=ON -DKAVREL_TESTS=OFF -DKAVREL_BENCH=OFF
mkdir -p build/fuzz/artifacts build/fuzz/logs
for target in build/fuzz/tests/fuzz/fuzz_*; do
  name=$(basename "$target")
  mkdir -p "build/fuzz/corpus/$name"  # new inputs go here, the seeds stay as committed
  log=build/fuzz/logs/$name.log
  if ! ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$target" -max_total_time="$fuzz_seconds" -max_len=16384 -timeout=10 -close_fd_mask=1 \
      -artifact_prefix="build/fuzz/artifacts/$name-" "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name" 2>"$log"; then
    tail -n 60 "$log"
    echo "$name failed; the input that did it is in build/fuzz/artifacts/"
    exit 1
  fi
  echo "$name: $(grep -E '^Done [0-9]+ runs' "$log" || tail -n 1 "$log")"
done

echo "== all tests passed"
