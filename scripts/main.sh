#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job against a virtual board.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh build/main -DCMAKE_BUILD_TYPE=Release -DKAVREL_TESTS=OFF -DKAVREL_BENCH=OFF
run_dir=$(mktemp -d)
(cd "$run_dir" && "$OLDPWD/build/main/capconsole/capconsole")
