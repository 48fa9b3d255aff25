#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once plain (warnings
# are errors), once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)

echo "== plain build and tests"
./scripts/build.sh build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREL_WERROR=ON
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
./scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKAVREL_WERROR=ON -DKAVREL_SANITIZE=ON -DKAVREL_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== all tests passed"
