#!/usr/bin/env bash
# Installs what is missing, builds, and runs the console capture against a
# virtual board into a fresh folder, then lists the files it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build/main -DCMAKE_BUILD_TYPE=Release -DKAVREL_TESTS=OFF -DKAVREL_BENCH=OFF
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/capconsole-run-XXXXXX")
echo "== build/main/capconsole/capconsole --virtual --data-dir $run_dir"
status=0
# No key to wait for at the end: standard input is not a terminal.
./build/main/capconsole/capconsole --virtual --data-dir "$run_dir" </dev/null || status=$?
echo
echo "== capture files in $run_dir"
ls -l "$run_dir"
exit "$status"
