#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
#   scripts/test.sh [build-folder] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
"$root/scripts/build.sh" "$build" "$@"
export TAVOMIRA="$build/tavomira"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
