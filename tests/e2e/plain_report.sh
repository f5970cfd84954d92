#!/usr/bin/env bash
# Without a terminal the report is two plain lines, for scripts to read.
#   plain_report.sh VOKSETUP MKEDITOR
set -u
VOKSETUP=$(realpath "$1") MKEDITOR=$(realpath "$2")
WORK=$(mktemp -d /tmp/voksetup-plain-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
passes=0 fails=0
check() {  # check NAME EXPECTED-CODE EXPECTED-LINE ARGS...
  local name=$1 code=$2 line=$3
  shift 3
  local out got
  out=$("$VOKSETUP" "$@" < /dev/null 2>&1; echo "code=$?")
  got=$(printf '%s' "$out" | od -An -c | tr -s ' ')
  local want
  want=$(printf '\n%s\ncode=%s' "$line" "$code" | od -An -c | tr -s ' ')
  if [ "$got" = "$want" ]; then passes=$((passes + 1)); else fails=$((fails + 1)); echo "FAIL: $name: $out"; fi
}
check "no file" 4 "VOK.EXE Not Found "
head -c 449 /dev/zero > short
check "449 bytes" 2 "Correct VOK signature not found." short
"$MKEDITOR" VOK.EXE
cp -p VOK.EXE original
check "valid file, no terminal" 243 "voksetup needs a terminal: standard input and output must be one." VOK.EXE
cmp -s VOK.EXE original && [ "$(stat -c %y VOK.EXE)" = "$(stat -c %y original)" ] && passes=$((passes + 1)) ||
  { fails=$((fails + 1)); echo "FAIL: file touched"; }
# A standard output whose reader is gone: the report's write fails, and the
# program still ends quietly with its code, not by SIGPIPE (141).
gone() {  # gone ARGS...: runs voksetup with a broken pipe as its output
  perl -e '$SIG{PIPE} = "DEFAULT"; pipe(my $r, my $w) or die; close $r;
    open(STDOUT, ">&", $w) or die; close $w; exec @ARGV or die' "$VOKSETUP" "$@" < /dev/null 2> gone.err
}
for run in "243 VOK.EXE" "4 missing"; do
  set -- $run
  gone "$2"
  code=$?
  if [ "$code" = "$1" ] && [ ! -s gone.err ]; then passes=$((passes + 1)); else
    fails=$((fails + 1)); echo "FAIL: reader gone ($2): code $code, $(cat gone.err)"; fi
done
check "lower-case keyword is a file name" 4 "xeq*set Not Found " xeq*set 1234
long=$(printf 'n%.0s' $(seq 100))
check "long name cut to 79" 4 "$(printf 'n%.0s' $(seq 79)) Not Found " "$long"
check "memory mode without an image" 240 "VOK_MEMORY is not set: the editor's memory image is not known." 'XEQ*SET' 1234
# Files that are not what they seem, through a symbolic link too.
mkdir adir
ln -s adir link-to-dir
ln -s /dev/null link-to-null
ln -s nowhere dangling
check "a directory" 4 "adir Not Found " adir
check "a link to a directory" 4 "link-to-dir Not Found " link-to-dir
check "a link to a device" 2 "Correct VOK signature not found." link-to-null
check "a dangling link" 4 "dangling Not Found " dangling
# Without write permission (root may write anything: run as nobody).
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  cp original locked && chmod 0444 locked && chmod 0755 "$WORK"
  out=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$VOKSETUP" locked < /dev/null; echo "code=$?")
  if [ "$out" = $'\nlocked Not Found \ncode=4' ]; then passes=$((passes + 1)); else fails=$((fails + 1)); echo "FAIL: read-only: $out"; fi
fi
echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
