#!/usr/bin/env bash
# readme_examples.sh README BUILD-DIR
# Runs the README's shell examples as a reader pastes them: every ```sh block
# in order, at the top of a stand-in for the repository whose build/ is
# BUILD-DIR. The blocks that build the project (they start with scripts/ or
# cmake) are left out, and so is `vokconf edit`, which opens the reader's
# editor on a terminal (vokconf_edit_e2e runs it in one). The first block
# sets up (PATH, the files, cd) in this shell; each later one runs in a
# subshell of it, so that an `exit` in an example ends only that example. A block fails when it writes anything to
# standard error (a command not found, a file it cannot open, a usage
# error) or ends with a status above 1 (1 is vokconf's "they differ").
# Each is then run again, as a script's normal re-run with nothing left to
# change: that must end 0, but for a block that compares (vokconf diff).
set -uo pipefail
readme=$(realpath "$1")
build=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

blocks="$scratch/blocks"
mkdir "$blocks"
awk -v dir="$blocks" '
  /^```sh$/ { n++; file = sprintf("%s/%03d", dir, n); inside = 1; next }
  /^```/    { inside = 0; next }
  inside && !/^vokconf edit / { print > file }
' "$readme"

mkdir "$scratch/repo"
ln -s "$build" "$scratch/repo/build"
cd "$scratch/repo" || exit 1
# Nothing of the developer's own: a HOME of its own, PATH as a fresh login
# has it, one locale.
export HOME="$scratch/home" LC_ALL=C.UTF-8
mkdir "$HOME"
PATH=/usr/local/bin:/usr/bin:/bin

set +uo pipefail  # as in the reader's shell
ran=0
fails=0
first=1
for block in "$blocks"/*; do
  case $(head -1 "$block") in scripts/* | cmake*) continue ;; esac
  rc=0
  if [ "$first" -eq 1 ]; then
    # shellcheck disable=SC1090
    . "$block" 2>"$scratch/err" || rc=$?
    first=0
  else
    (. "$block") >"$scratch/out" 2>"$scratch/err" || rc=$?
  fi
  ran=$((ran + 1))
  if [ "$rc" -gt 1 ] || [ -s "$scratch/err" ]; then
    fails=$((fails + 1))
    echo "FAIL: a README example, exit $rc:"
    sed 's/^/    /' "$block"
    sed 's/^/  stderr: /' "$scratch/err"
    continue
  fi
  [ "$ran" -eq 1 ] && continue
  rc=0
  (. "$block") >"$scratch/out" 2>"$scratch/err" || rc=$?
  if { [ "$rc" -ne 0 ] && ! grep -q 'vokconf diff' "$block"; } || [ -s "$scratch/err" ]; then
    fails=$((fails + 1))
    echo "FAIL: a README example run again, nothing left to change, exit $rc:"
    sed 's/^/    /' "$block"
    sed 's/^/  stderr: /' "$scratch/err"
  fi
done
[ "$ran" -gt 1 ] || { echo "FAIL: only $ran examples found in $readme"; exit 1; }
[ "$fails" -eq 0 ] && echo "$ran README examples ran as pasted"
exit $((fails > 0))
