#!/usr/bin/env bash
# Builds voksetup and runs every test: the whole suite on a normal build,
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# short fuzzing runs, then the format and clang-tidy checks (scripts/lint.sh).
# The builds are the presets dev and sanitize of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vok_need_packages "${VOK_BUILD_PACKAGES[@]}" "${VOK_TEST_PACKAGES[@]}"
jobs=$(nproc)

echo "== build and test"
cmake --preset dev >/dev/null
cmake --build --preset dev -- --quiet
ctest --preset dev -j "$jobs" | tee build/ctest.log

echo "== unit tests under ASan and UBSan"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -- --quiet
ctest --preset sanitize -j "$jobs" | tee build-sanitize/ctest.log

fuzzed=""
if [ -x fuzz/run-short ]; then
  echo "== short fuzzing runs"
  fuzz/run-short | tee build/fuzz.log
  targets=$(grep -c ': Done' build/fuzz.log)
  runs=$(sed -n 's/.*: Done \([0-9]*\) runs.*/\1/p' build/fuzz.log | sort -n | head -1)
  fuzzed="; $targets fuzz targets, ${runs:-0} runs each"
fi

echo "== format and clang-tidy"
scripts/lint.sh -j "$jobs"

# One closing line for the whole run (set -e has stopped it on any failure):
# the sanitizer build runs tests of the first run again, not new ones.
passed() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1"; }
echo "$(passed build/ctest.log) tests passed; $(passed build-sanitize/ctest.log) again under ASan and UBSan$fuzzed"
