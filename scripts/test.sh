#!/usr/bin/env bash
# Builds voksetup and runs every test: the whole suite on a normal build,
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# short fuzzing runs, then the format and clang-tidy checks (scripts/lint.sh).
# The builds are the presets dev and sanitize of CMakePresets.json.
#   scripts/test.sh
set -euo pipefail
. "$(dirname "$0")/usage.sh"
vok_help_version "$0" "$@"
cd "$(dirname "$0")/.."
. scripts/deps.sh
vok_need_packages "${VOK_BUILD_PACKAGES[@]}" "${VOK_TEST_PACKAGES[@]}"
jobs=$(nproc)

# ctest's lines are as wide as its longest test name: shown instead are a
# count of the tests done (one line rewritten on a terminal, every tenth
# part in a log), each failing test in full with its output, and ctest's
# summary. LOG keeps all of it.
run_ctest() {  # run_ctest PRESET LOG
  local live=0
  [ -t 1 ] && live=1
  ctest --preset "$1" -j "$jobs" 2>&1 | tee "$2" | awk -v live="$live" '
    function show(line) {
      if (pending) { print ""; pending = 0 }
      print line
    }
    /^Test project / { next }
    /^ +Start +[0-9]+: / { failing = 0; next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      split($1, count, "/")
      if ($0 ~ / Passed +[0-9.]+ sec$/ || $0 ~ /Skipped/) {
        failing = 0
        if (live) { printf "\r  %d/%d tests", count[1], count[2]; pending = 1; fflush() }
        else if (int(count[1] * 10 / count[2]) > tenth) {
          tenth = int(count[1] * 10 / count[2])
          print "  " count[1] "/" count[2] " tests"
        }
        next
      }
      failing = 1
    }
    { show($0) }
    END { if (pending) print "" }'
}

echo "== build and test"
cmake --preset dev >/dev/null
cmake --build --preset dev -- --quiet
run_ctest dev build/ctest.log

echo "== unit tests under ASan and UBSan"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -- --quiet
run_ctest sanitize build-sanitize/ctest.log

fuzzed=""
if [ -x fuzz/run-short ]; then
  echo "== short fuzzing runs"
  fuzz/run-short | tee build/fuzz.log
  targets=$(grep -c ': Done' build/fuzz.log)
  runs=$(sed -n 's/.*: Done \([0-9]*\) runs.*/\1/p' build/fuzz.log | sort -n | head -1)
  fuzzed=", $targets fuzzers x ${runs:-0} runs"
fi

echo "== format and clang-tidy"
scripts/lint.sh -j "$jobs"

# One closing line for the whole run, within 80 columns (set -e has stopped
# it on any failure): the sanitizer build runs tests of the first run again,
# not new ones.
passed() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1"; }
echo "passed: $(passed build/ctest.log) tests, $(passed build-sanitize/ctest.log) again under ASan+UBSan$fuzzed, lint"
