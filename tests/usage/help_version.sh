#!/usr/bin/env bash
# help_version.sh PROGRAM...
# Each program takes --help and --version as its whole command line: the text
# on standard output, nothing on standard error, exit 0, no file written (a
# file of that name is ./--help), the help within an 80-column terminal; a
# standard output that cannot be written is a failure, not a silent 0. The
# scripts among them must answer before they build or install anything: the
# commands that would are stand-ins that fail (and so keep a broken
# scripts/test.sh from running the tests inside a test).
set -uo pipefail
export LC_ALL=C.UTF-8  # the help's width is counted in characters
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/stubs"
for tool in cmake ctest cpack ninja apt-get sudo dpkg-query clang clang++ clang-tidy; do
  printf '#!/bin/sh\necho "ran %s" >&2\nexit 99\n' "$tool" >"$scratch/stubs/$tool"
  chmod +x "$scratch/stubs/$tool"
done
PATH="$scratch/stubs:$PATH"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

for program in "$@"; do
  program=$(realpath "$program")
  name=$(basename "$program")
  for option in --help --version; do
    dir="$scratch/$name$option"
    mkdir "$dir"
    rc=0
    (cd "$dir" && "$program" "$option" >"$scratch/out" 2>"$scratch/err" </dev/null) || rc=$?
    [ "$rc" -eq 0 ] || fail "$name $option: exit $rc"
    [ -s "$scratch/out" ] || fail "$name $option: nothing on standard output"
    [ ! -s "$scratch/err" ] || fail "$name $option: standard error: $(head -c 200 "$scratch/err")"
    [ -z "$(ls -A "$dir")" ] || fail "$name $option: left $(ls -A "$dir")"
    if [ "$option" = --version ]; then
      grep -qxE "([a-z]+/)?$name [0-9]+\.[0-9]+\.[0-9]+" "$scratch/out" || fail "$name --version: $(head -c 200 "$scratch/out")"
    else
      grep -q "$name" "$scratch/out" || fail "$name --help does not name the program"
      # A usage line that names the program as it was called is as wide as that path.
      wide=$(sed "s|$program|$name|g" "$scratch/out" | awk 'length($0) > 80 { print length($0) ": " $0; exit }')
      [ -z "$wide" ] || fail "$name --help: a line wider than 80 columns: $wide"
    fi
    rc=0
    (cd "$dir" && "$program" "$option" >/dev/full 2>/dev/null </dev/null) || rc=$?
    [ "$rc" -ne 0 ] || fail "$name $option: exit 0 with its text lost on a full disk"
  done
done
[ "$fails" -eq 0 ] && echo "$# programs: --help and --version"
exit $((fails > 0))
