#!/usr/bin/env bash
# Installs what is missing, builds, and runs the fault sweep unsampled: every
# main flow of both board builds with one fault at each of its transfers, of
# every fault kind (the test command runs it sampled). Prints the counts of
# each flow and kind; extra arguments go to the sweep programs, for example
# --gtest_filter='*Jtag*'. KAVREL_SWEEP_SAMPLES=N samples again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVREL_WERROR=ON
export KAVREL_SWEEP_SAMPLES=${KAVREL_SWEEP_SAMPLES:-0}
status=0
for program in build/test/tests/sweep_*_test; do
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done
exit $status
