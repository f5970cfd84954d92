#!/usr/bin/env bash
# Builds voksetup and runs every test: the whole suite on a normal build,
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vok_need_packages "${VOK_BUILD_PACKAGES[@]}" "${VOK_TEST_PACKAGES[@]}"
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOK_TESTS=ON -DVOK_WERROR=ON >/dev/null
ninja -C build --quiet
ctest --test-dir build --output-on-failure -j "$jobs" | tee build/ctest.log

echo "== unit tests under ASan and UBSan"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOK_TESTS=ON -DVOK_WERROR=ON -DVOK_SANITIZE=ON >/dev/null
ninja -C build-sanitize --quiet
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE e2e | tee build-sanitize/ctest.log

fuzzed=""
if [ -x fuzz/run-short ]; then
  echo "== short fuzzing runs"
  fuzz/run-short | tee build/fuzz.log
  targets=$(grep -c ': Done' build/fuzz.log)
  runs=$(sed -n 's/.*: Done \([0-9]*\) runs.*/\1/p' build/fuzz.log | sort -n | head -1)
  fuzzed="; $targets fuzz targets, ${runs:-0} runs each"
fi

# One closing line for the whole run (set -e has stopped it on any failure):
# the sanitizer build runs tests of the first run again, not new ones.
passed() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1"; }
echo "$(passed build/ctest.log) tests passed; $(passed build-sanitize/ctest.log) again under ASan and UBSan$fuzzed"
