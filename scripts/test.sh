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
# part in a log), each failing test on a line of its own with its output,
# and ctest's summary, every line of the runner's own within 80 columns.
# LOG keeps all of it.
run_ctest() {  # run_ctest PRESET LOG
  local live=0
  [ -t 1 ] && live=1
  ctest --preset "$1" -j "$jobs" 2>&1 | tee "$2" | awk -v live="$live" '
    function show(line) {
      if (pending) { print ""; pending = 0 }
      print line
    }
    function fit(line) { return length(line) > 80 ? substr(line, 1, 77) "..." : line }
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
      name = $0
      sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
      verdict = name
      sub(/ .*/, "", name)
      sub(/^[^ ]+ +\.*(\*\*\*)?/, "", verdict)
      gsub(/  +/, " ", verdict)
      show(fit("FAILED: " name " (" verdict ")"))
      next
    }
    # The skipped are listed with their reasons after the run; the log
    # holds where the output is.
    /^The following tests did not run:/ { notrun = 1; next }
    notrun && /^\t/ { next }
    { notrun = 0 }
    /^Output from these tests are in: / || /^Use "--rerun-failed/ { next }
    /^\t/ { show(fit($0)); next }
    { show($0) }
    END { if (pending) print "" }'
}

# counts LOG: "N passed, N failed, N skipped" of the run LOG holds (ctest
# counts a skipped test among the passed).
counts() {
  awk '/ tests passed, [0-9]+ tests failed out of [0-9]+/ { failed = $4; total = $NF }
       /^The following tests did not run:/ { notrun = 1; next }
       notrun && /^\t/ { skipped++; next }
       { notrun = 0 }
       END { printf "%d passed, %d failed, %d skipped\n", total - failed - skipped, failed, skipped }' "$1"
}

# skipped LOG BUILD: each skipped test with its reason, as the test gave it
# (a GoogleTest skip's message, a script's SKIP: lines), from ctest's record
# of every test's output.
skipped() {
  awk -F'\t' '
    FNR == NR {
      if ($0 ~ /^The following tests did not run:/) notrun = 1
      else if (notrun && $0 ~ /^\t/) { n = $2; sub(/^ *[0-9]+ - /, "", n); sub(/ \(Skipped\)$/, "", n); skip[n] = 1 }
      else notrun = 0
      next
    }
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[^:]*: /, "", name); reason = ""; grab = 0; next }
    grab { if ($0 != "") reason = reason (reason == "" ? "" : "; ") $0; grab = 0; next }
    /: Skipped$/ { grab = 1; next }
    /^SKIP: / { r = $0; sub(/^SKIP: /, "", r); reason = reason (reason == "" ? "" : "; ") r; next }
    /^<end of output>$/ && (name in skip) {
      print substr("  skipped " name, 1, 80)
      # The reason, its words wrapped at 80 columns.
      n = split(reason == "" ? "no reason given" : reason, words, " ")
      line = "   "
      for (i = 1; i <= n; i++) {
        if (length(line) + 1 + length(words[i]) > 80 && line != "   ") { print line; line = "   " }
        line = line " " words[i]
      }
      print line
    }' "$1" "$2/Testing/Temporary/LastTest.log"
}

echo "== build and test"
cmake --preset dev >/dev/null
cmake --build --preset dev -- --quiet
run_ctest dev build/ctest.log
dev=$(counts build/ctest.log)
echo "dev: $dev"
skipped build/ctest.log build

echo "== unit tests under ASan and UBSan"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -- --quiet
run_ctest sanitize build-sanitize/ctest.log
echo "ASan+UBSan: $(counts build-sanitize/ctest.log)"
skipped build-sanitize/ctest.log build-sanitize

fuzzed=""
if [ -x fuzz/run-short ]; then
  echo "== short fuzzing runs"
  fuzz/run-short | tee build/fuzz.log
  targets=$(grep -c ': Done' build/fuzz.log)
  runs=$(sed -n 's/.*: Done \([0-9]*\) runs.*/\1/p' build/fuzz.log | sort -n | head -1)
  fuzzed="fuzz: $targets fuzzers x ${runs:-0} runs; "
fi

echo "== format and clang-tidy"
scripts/lint.sh -j "$jobs"

# The closing lines (set -e has stopped the run on any failure): the last
# one counts the tests of the development build; the sanitizer build runs
# tests of it again, not new ones.
echo "${fuzzed}lint: clean"
echo "tests: $dev"
