#!/usr/bin/env bash
# Builds MiraSys and runs it in its control-file mode on the bundled example.
# The example is copied into the build folder, so the run's files
# (Out.xls, SysErrLog.htm, ...) do not land in the source tree.
#   scripts/run-example.sh [example-name]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
example=${1:-chiller}
build="$root/build"
"$root/scripts/build.sh" "$build"
run="$build/example-run/$example"
rm -rf "$run"
mkdir -p "$run"
cp -r "$root/examples/$example/." "$run/"
export TAVOMIRA="$build/tavomira"
cd "$run"
"$build/apps/console/MiraSys"
echo "Results are in $run"
