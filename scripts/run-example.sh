#!/usr/bin/env bash
# Builds MiraSys and the data the example reads, and runs MiraSys in its
# control-file mode on the bundled example. The example is copied into the
# build folder, so the run's files (Out.xls, SysErrLog.htm, ...) do not land
# in the source tree.
#   scripts/run-example.sh [example-name]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
example=${1:-chiller}
build="$root/build"
source="$root/examples/$example"
if [ ! -f "$source/SystemConfig.dat" ]; then
  echo "No example $example: $source/SystemConfig.dat is missing" >&2
  exit 1
fi

# A REFR line of the control file ("REFR, R410A") needs the property library
# with its fluid files and, for a fluid of the bundled list, its table set.
targets=(--target MiraSys)
while IFS= read -r fluid; do
  targets+=(--target refprop --target mira_refprop_data)
  if grep -q "\"$fluid=" "$root/tools/proptables/fluids.cmake"; then
    targets+=(--target "mira_table_set_$fluid")
  fi
done < <(sed -n 's/\r$//; s/^[Rr][Ee][Ff][Rr][^,]*,[ \t]*\([^ ,\t!]*\).*/\1/p' "$source/SystemConfig.dat")
"$root/scripts/build.sh" "$build" "${targets[@]}"

run="$build/example-run/$example"
rm -rf "$run"
mkdir -p "$run"
cp -r "$source/." "$run/"
export TAVOMIRA="$build/tavomira"
cd "$run"
"$build/apps/console/MiraSys"
echo "Results are in $run"
