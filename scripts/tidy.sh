#!/usr/bin/env bash
# clang-tidy over the product code (not tests, benchmarks or fuzzers) with the checks of
# .clang-tidy, every finding an error. Reads the compile commands of a configured and built
# folder (default build, as scripts/test.sh leaves it: Qt's generated headers must exist).
#   VARNELL_TIDY_BUILD  that folder
set -euo pipefail
cd "$(dirname "$0")/.."
Build=${VARNELL_TIDY_BUILD:-build}
if [ ! -f "$Build/compile_commands.json" ]; then
  echo "tidy: $Build/compile_commands.json is missing: build first (scripts/test.sh)" >&2
  exit 2
fi
Folders="app|forms|cli|plot|report|results|analysis|engine|device|platform|text"
Log=$(mktemp)
trap 'rm -f "$Log"' EXIT
# run-clang-tidy fails when any file has a finding (WarningsAsErrors in .clang-tidy).
Status=0
run-clang-tidy -p "$Build" -quiet -j "$(nproc)" "$PWD/($Folders)/" >"$Log" 2>&1 || Status=$?
grep -vE '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use -system-headers|^clang-tidy-14 ' "$Log" || true
if [ "$Status" -eq 0 ]; then
  echo "tidy: no finding"
fi
exit "$Status"
