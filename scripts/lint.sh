#!/usr/bin/env bash
# Checks the tree's own C and C++ sources (src, tools, tests, fuzz, bench):
# their format as .clang-format says, and clang-tidy's findings as .clang-tidy
# says, each file on the compile database of the build that compiles it.
# Exits 1 when either finds anything.
#   scripts/lint.sh [--format | --tidy] [--format-advisory] [-j N]
#   scripts/lint.sh --apply-format   rewrites every file as .clang-format says
# --format-advisory reports format differences without failing: for a tree
# that has not yet been formatted in one commit of its own.
set -euo pipefail
. "$(dirname "$0")/usage.sh"
vok_help_version "$0" "$@"
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh

run_format=1
run_tidy=1
format_fails=1
apply_format=0
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --format) run_tidy=0; shift ;;
    --tidy) run_format=0; shift ;;
    --format-advisory) format_fails=0; shift ;;
    --apply-format) apply_format=1; shift ;;
    -j) jobs=$2; shift 2 ;;
    *) echo "usage: scripts/lint.sh [--format | --tidy] [--format-advisory] [-j N] | --apply-format" >&2; exit 2 ;;
  esac
done
vok_need_packages clang-format clang-tidy

# The tree is laid out by this major version of clang-format, and kept
# clean for the same clang-tidy; another one lays some lines out
# differently and brings checks of its own, so its findings are only shown.
format_version=14
if [ "$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')" != "$format_version" ]; then
  echo "format: clang-format is not version $format_version; its differences are advisory"
  format_fails=0
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -- src tools tests fuzz bench | grep -E '\.(c|cpp|h)$')
else
  mapfile -t sources < <(find src tools tests fuzz bench -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | sort)
fi

if [ "$apply_format" -eq 1 ]; then
  clang-format -i "${sources[@]}"
  echo "format: ${#sources[@]} files rewritten as .clang-format says; git diff shows what changed"
  exit 0
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
if [ "$run_format" -eq 1 ]; then
  if clang-format --dry-run --Werror "${sources[@]}" 2>"$out/format.log"; then
    echo "format: ${#sources[@]} files as .clang-format says"
  else
    [ "$format_fails" -eq 1 ] && failed=1
    files=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' "$out/format.log" | cut -d: -f1 | sort -u)
    [ "$format_fails" -eq 1 ] || echo -n "(advisory) "
    echo "format: $(echo "$files" | wc -l) files differ from .clang-format (scripts/lint.sh --apply-format fixes them):"
    echo "$files" | sed 's/^/  /' | head -40
  fi
fi

if [ "$run_tidy" -eq 1 ]; then
  # The compile databases: the development build for src, tools and tests,
  # the clang build for the fuzz targets, the benchmark's own project.
  # Configuring is enough; nothing is built.
  [ -f build/compile_commands.json ] || cmake --preset dev >/dev/null
  units=()
  db_files() {  # db_files BUILD_DIR PATTERN: "DIR FILE" for each unit of that database under PATTERN
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1/compile_commands.json" | sort -u |
      grep -E "^$root/($2)/" | sed "s|^|$1 |"
  }
  mapfile -t -O 0 units < <(db_files build 'src|tools|tests')
  if command -v clang++ >/dev/null; then
    cmake --preset fuzz >/dev/null
    mapfile -t -O "${#units[@]}" units < <(db_files build-fuzz fuzz)
  else
    echo "tidy: clang++ missing, the fuzz targets are left out" >&2
  fi
  cmake -S bench -B build-bench/tools -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  mapfile -t -O "${#units[@]}" units < <(db_files build-bench/tools bench)

  # One clang-tidy per unit, N at once; a header's finding shows once.
  mkdir "$out/tidy"
  printf '%s\n' "${units[@]}" | nl -w1 -s' ' |
    xargs -P "$jobs" -L 1 bash -c 'clang-tidy -p "$2" --quiet "$3" >"$0/$1.log" 2>/dev/null || true' "$out/tidy"
  findings=$(cat "$out"/tidy/*.log 2>/dev/null | grep -E '^[^ ].*: (warning|error): ' | sed "s|^$root/||" | sort -u || true)
  if [ -z "$findings" ]; then
    echo "tidy: ${#units[@]} files, no findings"
  else
    # A newer clang-tidy brings checks of its own: the tree is kept clean
    # for the version the test machines have.
    if [ "$(clang-tidy --version | sed -n 's/.*version \([0-9]*\).*/\1/p')" = "$format_version" ]; then
      failed=1
    else
      echo -n "(advisory: clang-tidy is not version $format_version) "
    fi
    echo "tidy: $(echo "$findings" | wc -l) findings in ${#units[@]} files:"
    echo "$findings" | sed 's/^/  /'
  fi
fi
exit "$failed"
