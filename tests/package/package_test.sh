#!/usr/bin/env bash
# package_test.sh CPACK BUILD-DIR CMAKE SOURCE-DIR
set -euo pipefail
export LC_ALL=C.UTF-8
cpack=$1
build=$2
cmake=$3
source=$4

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: the package: dpkg-deb is not installed"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Every scratch file of cpack, dpkg-deb and lintian (its mldbm-elf-*) lands
# in ours, and goes with it.
mkdir "$scratch/tmp"
export TMPDIR="$scratch/tmp"
fail() { echo "FAIL: $*"; exit 1; }
skipped=()

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/voksetup_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $(ls "$scratch/out")"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = voksetup ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libncursesw6* ]] || fail "Depends lacks the C or curses library: '$depends'"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/voksetup usr/share/man/man1/voksetup.1.gz usr/share/man/man1/vokcall.1.gz \
         usr/bin/vokconf usr/share/man/man1/vokconf.1.gz usr/share/bash-completion/completions/vokconf \
         usr/share/doc/voksetup/copyright usr/share/doc/voksetup/changelog.gz; do
  [ -e "$root/$f" ] || fail "$f not in the package"
done
# The same package from any build of these sources: every folder 0755
# whatever the umask, every date the changelog's, the changelog's version.
version=$(sed -n '1s/^voksetup (\([^)]*\)).*/\1/p' "$source/debian/changelog")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
stamp=$(date -u -d "$(sed -n '0,/^ -- /s/^ -- .*>  //p' "$source/debian/changelog")" '+%Y-%m-%d %H:%M')
modes=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { print $1 }' | sort -u)
[ "$modes" = drwxr-xr-x ] || fail "folders' modes: $modes"
dates=$(TZ=UTC dpkg-deb -c "$deb" | awk '{ print $4 " " $5 }' | sort -u)
[ "$dates" = "$stamp" ] || fail "dates $dates, not the changelog's $stamp"
# The project's own files under the MIT licence (Expat in DEP-5's words).
grep -A2 -x 'Files: \*' "$root/usr/share/doc/voksetup/copyright" | grep -qx 'License: Expat' ||
  fail "the copyright does not give the MIT licence for the project's files"
for f in usr/bin/voksetup usr/bin/vokcall usr/bin/vokconf; do
  [ ! -e "$root/$f" ] || ! file -b "$root/$f" 2>/dev/null | grep -q "not stripped" || fail "$f not stripped"
done
command -v file >/dev/null || skipped+=("SKIP: stripped or not: file is not installed")
if [ -x "$build/vokcall" ]; then
  [ -x "$root/usr/bin/vokcall" ] || fail "vokcall built but not packaged"
fi
if command -v man >/dev/null; then
  page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/voksetup.1.gz" 2>&1) || fail "man: $page"
  for section in SYNOPSIS "MEMORY MODE" VOK_MEMORY "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
    [[ $page == *"$section"* ]] || fail "man page lacks $section"
  done
  page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/vokcall.1.gz" 2>&1) || fail "man: $page"
  [[ $page == *SYNOPSIS*"EXIT STATUS"* ]] || fail "vokcall's man page: $page"
  page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/vokconf.1.gz" 2>&1) || fail "man: $page"
  [[ $page == *SYNOPSIS*"EXIT STATUS"* ]] || fail "vokconf's man page: $page"
else
  skipped+=("SKIP: the man pages: man (man-db) is not installed")
fi

# Lintian, every tag down to the pedantic ones: anything it prints fails,
# so that a tag is either fixed or overridden with its reason in
# debian/voksetup.lintian-overrides.
# (Where it is missing the rest is still checked: scripts/deps.sh installs it.)
if command -v lintian >/dev/null; then
  lintian -I --pedantic --allow-root "$deb" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log"; fail "lintian failed"; }
  [ ! -s "$scratch/lintian.log" ] || { cat "$scratch/lintian.log"; fail "lintian has something to say"; }
else
  skipped+=("SKIP: lintian: not installed")
fi

# A plain install lays down none of the package's own files.
"$cmake" --install "$build" --prefix "$scratch/plain" >/dev/null
for f in share/doc/voksetup/copyright share/doc/voksetup/changelog.gz share/lintian; do
  [ ! -e "$scratch/plain/$f" ] || fail "cmake --install put $f in place"
done
[ -x "$scratch/plain/bin/voksetup" ] || fail "cmake --install: no bin/voksetup"

# The installed program, in a directory without VOK.EXE, report to a file.
mkdir "$scratch/empty"
rc=0
(cd "$scratch/empty" && "$root/usr/bin/voksetup" >"$scratch/report" 2>&1 </dev/null) || rc=$?
[ "$rc" -eq 4 ] || fail "exit code $rc, expected 4; report: $(cat "$scratch/report")"
grep -qx 'VOK.EXE Not Found ' "$scratch/report" || fail "report: $(cat -A "$scratch/report")"
echo "package $(basename "$deb") installs and runs"
# The parts that could not be tried here: counted as skipped.
[ ${#skipped[@]} -eq 0 ] || { printf '%s\n' "${skipped[@]}"; exit 77; }
