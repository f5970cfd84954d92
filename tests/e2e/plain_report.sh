#!/usr/bin/env bash
# Without a terminal the report is two plain lines, for scripts to read,
# and after a failure one more on standard error that says why; and vokcall
# without a terminal.
#   plain_report.sh VOKSETUP MKEDITOR VOKCALL
set -u
. "$(dirname "$0")/../support/script_lib.sh"
VOKSETUP=$(realpath "$1") MKEDITOR=$(realpath "$2") VOKCALL=$(realpath "$3")
WORK=$(mktemp -d -t voksetup-plain-XXXXXX)
trap 'rm -rf "$WORK" ${VOK_OTHERS_TMP:+"$VOK_OTHERS_TMP"}' EXIT
cd "$WORK"
passes=0 fails=0
check() {  # check NAME EXPECTED-CODE EXPECTED-LINE EXPECTED-REASON ARGS...
  local name=$1 code=$2 line=$3 reason=$4
  shift 4
  local out got
  out=$("$VOKSETUP" "$@" < /dev/null 2>&1; echo "code=$?")
  got=$(printf '%s' "$out" | od -An -c | tr -s ' ')
  local want
  want=$(printf '\n%s\n%s\ncode=%s' "$line" "voksetup: $reason" "$code" | od -An -c | tr -s ' ')
  if [ "$got" = "$want" ]; then passes=$((passes + 1)); else fails=$((fails + 1)); echo "FAIL: $name: $out"; fi
}
check "no file" 4 "VOK.EXE Not Found " "VOK.EXE: No such file or directory"
head -c 449 /dev/zero > short
check "449 bytes" 2 "Correct VOK signature not found." "short: 449 bytes, shorter than 450" short
"$MKEDITOR" VOK.EXE
cp -p VOK.EXE original
check "valid file, no terminal" 243 "voksetup needs a terminal: standard input and output must be one." \
  "start it from a terminal, with neither input nor output redirected" VOK.EXE
same_as_original() { cmp -s "$1" original && [ "$(stat -c %y "$1")" = "$(stat -c %y original)" ]; }
same_as_original VOK.EXE && passes=$((passes + 1)) ||
  { fails=$((fails + 1)); echo "FAIL: file touched"; }
# A standard output whose reader is gone: the report's write fails, and the
# program still ends quietly with its code, not by SIGPIPE (141).
gone() {  # gone ARGS...: runs voksetup with a broken pipe as its output
  perl -e '$SIG{PIPE} = "DEFAULT"; pipe(my $r, my $w) or die; close $r;
    open(STDOUT, ">&", $w) or die; close $w; exec @ARGV or die' "$VOKSETUP" "$@" < /dev/null 2> gone.err
}
# Only the reason line reaches standard error, which is still there.
gone_check() {  # gone_check CODE REASON ARGS...
  local want=$1 reason=$2 code
  shift 2
  gone "$@"
  code=$?
  if [ "$code" = "$want" ] && [ "$(cat gone.err)" = "voksetup: $reason" ]; then passes=$((passes + 1)); else
    fails=$((fails + 1)); echo "FAIL: reader gone ($*): code $code, $(cat gone.err)"; fi
}
gone_check 243 "start it from a terminal, with neither input nor output redirected" VOK.EXE
gone_check 4 "missing: No such file or directory" missing
check "lower-case keyword is a file name" 4 "xeq*set Not Found " "xeq*set: No such file or directory" xeq*set 1234
long=$(printf 'n%.0s' $(seq 100))
check "long name cut to 79" 4 "$(printf 'n%.0s' $(seq 79)) Not Found " "$(printf 'n%.0s' $(seq 79)): No such file or directory" "$long"
# At most 79 bytes, never inside a character of the locale's character set:
# a two-byte UTF-8 character at bytes 79 and 80 goes whole in C.UTF-8, and
# in the C locale, whose characters are bytes, the cut is at 79.
a78=$(printf 'a%.0s' $(seq 78))
LC_ALL=C.UTF-8 check "a character across byte 79, UTF-8" 4 "$a78 Not Found " "$a78: No such file or directory" "$a78"$'\xc3\xa9z.exe'
LC_ALL=C check "a character across byte 79, C" 4 "$a78"$'\xc3 Not Found ' "$a78"$'\xc3: No such file or directory' "$a78"$'\xc3\xa9z.exe'
check "memory mode without an image" 240 "VOK_MEMORY is not set: the editor's memory image is not known." \
  "XEQ*SET is for the editor, which names its memory image in VOK_MEMORY" 'XEQ*SET' 1234
# --help and --version only as the whole command line; a file of that name
# stays reachable.
out=$("$VOKSETUP" --help 2>"$WORK/err" </dev/null; echo "code=$?")
if [[ $out == Usage:*"XEQ*SET ADDRESS"*VOK_MEMORY*NO_COLOR*"See voksetup(1)."*code=0 && $out != *$'\e'* &&
      ! -s $WORK/err ]]; then passes=$((passes + 1)); else fails=$((fails + 1)); echo "FAIL: --help: $out"; fi
out=$("$VOKSETUP" --version </dev/null 2>&1; echo "code=$?")
[[ $out =~ ^voksetup\ [0-9]+\.[0-9]+\.[0-9]+$'\n'code=0$ ]] && passes=$((passes + 1)) ||
  { fails=$((fails + 1)); echo "FAIL: --version: $out"; }
out=$("$VOKSETUP" --help </dev/null 2>&1 >/dev/full; echo "code=$?")
[[ $out == "voksetup: standard output: No space left on device"$'\n'code=28 ]] && passes=$((passes + 1)) ||
  { fails=$((fails + 1)); echo "FAIL: --help to a full disk: $out"; }
out=$("$VOKCALL" --help 2>&1; echo "code=$?")
[[ $out == usage:*ADDRESS*"See vokcall(1)"*code=0 ]] && passes=$((passes + 1)) ||
  { fails=$((fails + 1)); echo "FAIL: vokcall --help: $out"; }
# An image that cannot be made the size asked for is not left behind.
for size in -5 0x7fffffffffffffff; do
  out=$("$VOKCALL" --image "$WORK/image" --size "$size" 0 2>&1 < /dev/null; echo "code=$?")
  [[ $out == *code=2 && ! -e $WORK/image ]] && passes=$((passes + 1)) ||
    { fails=$((fails + 1)); echo "FAIL: vokcall --size $size: $out; $(ls "$WORK")"; }
done
out=$("$MKEDITOR" --help 2>&1; echo "code=$?")
[[ $out == usage:*code=0 && ! -e ./--help ]] && passes=$((passes + 1)) ||
  { fails=$((fails + 1)); echo "FAIL: mkeditor --help: $out"; }
check "--help with another argument is a file name" 4 "--help Not Found " "--help: No such file or directory" --help more
check "./--help is a file name" 4 "./--help Not Found " "./--help: No such file or directory" ./--help
check "--HELP is a file name" 4 "--HELP Not Found " "--HELP: No such file or directory" --HELP
cp original ./--version
check "a file named --version" 243 "voksetup needs a terminal: standard input and output must be one." \
  "start it from a terminal, with neither input nor output redirected" ./--version
# Started with every standard descriptor closed, as by a careless daemon:
# the report and the reason line have nowhere to go, and must not go into
# the file.
perl -e 'close STDIN; close STDOUT; close STDERR; exec @ARGV or die' "$VOKSETUP" VOK.EXE
code=$?
[ "$code" = 243 ] && same_as_original VOK.EXE && passes=$((passes + 1)) ||
  { fails=$((fails + 1)); echo "FAIL: standard descriptors closed: code $code, $(cmp -l VOK.EXE original | wc -l) bytes changed"; }
# Each standard descriptor closed alone: still nothing goes into the file.
for fd in 0 1 2; do
  perl -e 'my $fd = shift; POSIX::close($fd); exec @ARGV or die' -MPOSIX "$fd" "$VOKSETUP" VOK.EXE 2>/dev/null
  code=$?
  [ "$code" = 243 ] && same_as_original VOK.EXE && passes=$((passes + 1)) ||
    { fails=$((fails + 1)); echo "FAIL: descriptor $fd closed: code $code, $(cmp -l VOK.EXE original | wc -l) bytes changed"; }
done
# Files that are not what they seem, through a symbolic link too.
mkdir adir
ln -s adir link-to-dir
ln -s /dev/null link-to-null
ln -s nowhere dangling
check "a directory" 4 "adir Not Found " "adir: Is a directory" adir
check "a link to a directory" 4 "link-to-dir Not Found " "link-to-dir: Is a directory" link-to-dir
check "a link to a device" 2 "Correct VOK signature not found." "link-to-null: not a regular file" link-to-null
check "a dangling link" 4 "dangling Not Found " "dangling: No such file or directory" dangling
# Without write permission (root may write anything: run as nobody).
if vok_as_other_user "a read-only file"; then
  vok_others_dir "$WORK" || exit 1
  others=$VOK_OTHERS
  cp original "$others/locked" && chmod 0444 "$others/locked"
  out=$(cd "$others" && setpriv --reuid=65534 --regid=65534 --clear-groups "$VOKSETUP" locked < /dev/null 2>&1; echo "code=$?")
  if [ "$out" = $'\nlocked Not Found \nvoksetup: locked: Permission denied\ncode=4' ]; then passes=$((passes + 1)); else fails=$((fails + 1)); echo "FAIL: read-only: $out"; fi
fi
# Run as root, another user's link on the way is not followed: not to the
# editor file, not to the memory image, not to the directory of vokcall's.
if [ "$(id -u)" -ne 0 ]; then
  vok_skip "root and a user's link" "needs root"
else
  mkdir rootdir && cp -p original rootdir/VOK.EXE && cp -p original roots
  ln -s roots users-link && chown -h 65534 users-link
  ln -s rootdir users-dir && chown -h 65534 users-dir
  refused="the symbolic link users-link belongs to uid 65534, neither root nor the file's owner; root does not follow it"
  check "root, a user's link" 4 "users-link Not Found " "users-link: $refused" users-link
  check "root, a user's directory link" 4 "users-dir/VOK.EXE Not Found " \
    "users-dir/VOK.EXE: ${refused//users-link/users-dir}" users-dir/VOK.EXE
  out=$(VOK_MEMORY=users-link "$VOKSETUP" "XEQ*SET" 0 < /dev/null 2>&1; echo "code=$?")
  [ "$out" = $'\nMemory image users-link cannot be opened for reading and writing.\nvoksetup: users-link: '"$refused"$'\ncode=241' ] &&
    passes=$((passes + 1)) || { fails=$((fails + 1)); echo "FAIL: root, a user's link as the image: $out"; }
  out=$("$VOKCALL" --setup "$VOKSETUP" --image users-dir/image 0 < /dev/null 2>&1; echo "code=$?")
  [ "$out" = "vokcall: users-dir/image: ${refused//users-link/users-dir}"$'\ncode=2' ] && [ ! -e rootdir/image ] &&
    passes=$((passes + 1)) || { fails=$((fails + 1)); echo "FAIL: root, vokcall through a user's link: $out"; }
  # Where openat2 is refused (an older kernel, a container's seccomp), the
  # walk does the same.
  if command -v strace >/dev/null; then
    for refusal in ENOSYS EPERM; do
      out=$(strace -f -o /dev/null -e inject=openat2:error=$refusal "$VOKSETUP" "$WORK/users-dir/VOK.EXE" < /dev/null 2>&1)
      [ "$out" = $'\n'"$WORK/users-dir/VOK.EXE Not Found "$'\n'"voksetup: $WORK/users-dir/VOK.EXE: ${refused//users-link/$WORK/users-dir}" ] &&
        passes=$((passes + 1)) || { fails=$((fails + 1)); echo "FAIL: root, openat2 refused ($refusal): $out"; }
      out=$(strace -f -o /dev/null -e inject=openat2:error=$refusal "$VOKSETUP" "$WORK/rootdir/VOK.EXE" < /dev/null 2>&1; echo "code=$?")
      [[ $out == *"voksetup needs a terminal"*code=243 ]] && passes=$((passes + 1)) ||
        { fails=$((fails + 1)); echo "FAIL: root, openat2 refused ($refusal), no link: $out"; }
    done
  fi
  cmp -s roots original && cmp -s rootdir/VOK.EXE original && passes=$((passes + 1)) ||
    { fails=$((fails + 1)); echo "FAIL: root's files written through a user's link"; }
fi


# ---- vokcall without a terminal: its command line, and what it does to the
# image it is given or makes. The setup, started on no terminal, loads the
# record and ends with 243; some cases start a stand-in instead.
mkdir "$WORK/vokcall" && cd "$WORK/vokcall" || exit 1
holds() {  # holds NAME CONDITION...
  local name=$1
  shift
  if "$@"; then passes=$((passes + 1)); else fails=$((fails + 1)); echo "FAIL: vokcall: $name"; fi
}
call() {  # call ARGS...: vokcall's output and status in $out, $err, $code
  out=$("$VOKCALL" --setup "$VOKSETUP" "$@" < /dev/null 2> err)
  code=$?
  err=$(cat err)
}
stamp() { stat -c '%s %y %a' "$1"; }
like() { [[ $1 == $2 ]]; }  # like TEXT PATTERN

# --size: a whole number, decimal or 0x hex, from the record's end to 16 MiB;
# anything else is refused before an image is made.
for size in 1e9 abc -1 '' 0x ' 4233' 4233x 4232 0x1000001 99999999999999999999999; do
  call --image img --size "$size" 4096
  holds "--size '$size': refused" [ "$code" = 2 ]
  holds "--size '$size': says why" like "$err" "vokcall: --size $size: *"
  holds "--size '$size': no image" [ ! -e img ]
done
for size in 4233 0x1000000; do
  call --image img --size "$size" --keep 4096
  holds "--size $size: the setup ran" [ "$code" = 243 ]
  holds "--size $size: that length" [ "$(stat -c %s img)" = $((size)) ]
  rm -f img
done

# An address the setup would split into more arguments (and so read as a
# file name) is refused.
for address in '4096 x' $'4096\t' ' 4096'; do
  call --image img "$address"
  holds "address '$address': refused" like "$code $err" "2 vokcall: address *: a blank or control character*"
  holds "address '$address': no image" [ ! -e img ]
done

# A name that exists is never made into an image, whatever it is.
echo "my notes" > notes.txt
touch -d '2001-02-03 04:05:06' notes.txt
before=$(stamp notes.txt)
call --image notes.txt 0
holds "an existing file: refused" [ "$code" = 2 ]
holds "an existing file: says why" like "$err" "*notes.txt: exists*--existing*"
holds "an existing file: kept as it was" [ "$(cat notes.txt)" = "my notes" -a "$(stamp notes.txt)" = "$before" ]
ln -s notes.txt link
ln -s nowhere dangling
for name in link dangling; do
  call --image "$name" 0
  holds "a link ($name): refused" [ "$code" = 2 ]
done
holds "links: nothing followed" [ "$(cat notes.txt)" = "my notes" -a "$(stamp notes.txt)" = "$before" -a ! -e nowhere ]

# A new image: the owner's alone, and the report names it only when kept.
(umask 0 && call --image fresh --keep 4096 && [ "$code" = 243 ] && [ "$(stat -c %a fresh)" = 600 ])
holds "a new image: mode 0600" [ $? = 0 ]
call --image named --keep 4096
holds "a kept image: named" like "$out" "*of named*"
call --image gone 4096
holds "a removed image: gone" [ ! -e gone ]
holds "a removed image: not named" like "$out" "*image now removed*"
holds "a removed image: its name not shown" [ "$(grep -c gone <<< "$out")" = 0 ]

# The setup is given the image vokcall holds, as a descriptor that
# VOK_MEMORY names, and no other descriptor of vokcall's.
cat > fds.sh << 'EOF'
#!/bin/sh
ls -l /proc/$$/fd > fds
echo "$VOK_MEMORY" > memory
EOF
chmod +x fds.sh
for image in seen ''; do
  "$VOKCALL" --setup ./fds.sh ${image:+--image "$image"} 4096 > /dev/null 2>&1 < /dev/null
  pattern=${image:-vok-memory}
  fd=$(sed -n 's|^/dev/fd/\([0-9]*\)$|\1|p' memory)
  holds "the setup inherits the image ${image:-made by default}, named by its descriptor" \
    [ -n "$fd" -a "$(grep -c "$pattern" fds)" = 1 -a "$(grep -c " $fd -> .*$pattern" fds)" = 1 ]
  holds "and not the image's directory" [ "$(grep -c " -> $PWD\$" fds)" = 0 ]
  rm -f fds memory
done

# A file renamed over the image's name after vokcall opened it (here by a
# stand-in that then starts the setup) is not what the setup opens: the
# image held has no record at 4096, the other file has one and is left
# alone; the report says the name leads elsewhere now. As root, and as a
# user where root can run one.
mkdir anyone && chmod 0777 anyone
"$MKEDITOR" anyone/VOK.EXE
tail -c 250 anyone/VOK.EXE | head -c 137 > anyone/record
# The setup is run from a copy beside the image: the build's own folder may
# lie in a TMPDIR or a clone other users cannot pass through.
cp "$VOKSETUP" anyone/voksetup
printf '#!/bin/sh\nmv over.img g.img\nexec ./voksetup "$@"\n' > anyone/swap.sh
chmod 0755 anyone/swap.sh
users=root
[ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && users="root nobody"
for user in $users; do
  as=()
  [ "$user" = nobody ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  (cd anyone && head -c 8192 /dev/zero > g.img && (head -c 4096 /dev/zero; cat record; head -c 3959 /dev/zero) > over.img &&
    cp over.img over.orig && chmod 0666 g.img over.img)
  out=$(cd anyone && "${as[@]}" "$VOKCALL" --setup ./swap.sh --existing --image g.img 4096 < /dev/null 2> err)
  code=$?
  holds "renamed over, as $user: the setup opened the image held ($code, $(cat anyone/err))" \
    like "$code $(cat anyone/err)" "2 voksetup: /dev/fd/*: no configuration record at 4096"
  holds "renamed over, as $user: the other file untouched" cmp -s anyone/g.img anyone/over.orig
  holds "renamed over, as $user: the report says so" like "$out" "*opened as g.img, a name that no longer leads to it*"
done

# Started with a standard descriptor closed, vokcall's image does not take
# its place: neither the report, nor an error of vokcall's, nor of the
# setup's start lands in it.
printf '#!/bin/sh\nreadlink -f "$VOK_MEMORY" > "%s/setup-saw"\n' "$PWD" > name.sh
chmod +x name.sh
closed() {  # closed FD ARGS...: vokcall with descriptor FD closed, its output in out
  local fd=$1
  shift
  out=$(perl -MPOSIX -e 'my $fd = shift; POSIX::close($fd); exec @ARGV or die' -- "$fd" "$VOKCALL" "$@" 2>/dev/null)
}
closed -1 --setup ./name.sh --keep 0
reference=$(cat setup-saw)
for fd in 0 1 2; do
  rm -f setup-saw
  closed "$fd" --setup ./name.sh --keep 0
  holds "descriptor $fd closed: the image as made" cmp -s "$(cat setup-saw)" "$reference"
  rm -f "$(cat setup-saw)"
done
closed 2 --setup /nonexistent/voksetup --keep 0
image=$(sed -n 's/^record at offset 0 (0x00000) of //p' <<< "$out")
holds "descriptor 2 closed, no setup: record unchanged ($out)" like "$out" "setup exit code 127*record unchanged"
holds "descriptor 2 closed, no setup: the image as made" cmp -s "$image" "$reference"
rm -f "$image" "$reference"
printf 'hello\n' > six.txt
closed 2 --existing --image six.txt 0
holds "descriptor 2 closed, an unusable image: untouched" [ "$(cat six.txt)" = hello ]

# The setup starts with the signals as vokcall found them: one found ignored
# (as under nohup) stays so, the others are at their defaults.
cat > ignored.sh << 'EOF'
#!/bin/sh
sed -n 's/^SigIgn:\t*//p' /proc/$$/status > ignored
EOF
chmod +x ignored.sh
ignored() { printf '%d' $(((0x$(cat ignored) >> ($1 - 1)) & 1)); }
(trap '' HUP && exec "$VOKCALL" --setup ./ignored.sh 4096 > /dev/null 2>&1 < /dev/null)
holds "found ignored: HUP stays ignored" [ "$(ignored 1)$(ignored 15)$(ignored 10)$(ignored 13)" = 1000 ]
"$VOKCALL" --setup ./ignored.sh 4096 > /dev/null 2>&1 < /dev/null
holds "found at their defaults: none ignored" [ "$(ignored 1)$(ignored 15)$(ignored 10)$(ignored 13)" = 0000 ]

# --existing: used as it is, never shortened, lengthened or removed; with
# --record the record is put in it, and nothing else changes.
"$MKEDITOR" VOK.EXE
tail -c 250 VOK.EXE | head -c 137 > record
head -c 8192 /dev/urandom > image
cp image image.orig
call --existing --image image 4096
holds "--existing: the setup ran on it (no record there)" like "$code $out" "2 *setup exit code 2*"
holds "--existing: untouched" cmp -s image image.orig
holds "--existing: named" like "$out" "*of image*"
call --existing --image image --record record 4096
expected=$( (head -c 4096 image.orig; cat record; tail -c +$((4096 + 137 + 1)) image.orig) | od -An -tx1)
holds "--existing --record: the setup found it" [ "$code" = 243 ]
holds "--existing --record: the record put in, nothing else" [ "$(od -An -tx1 image)" = "$expected" ]
head -c 4232 image.orig > short
cp short short.orig
call --existing --image short --record record 4096
holds "--existing, too short: refused" [ "$code" = 2 ]
holds "--existing, too short: says so" like "$err" "*short: is 4232 bytes, too short for the record at 4096"
holds "--existing, too short: untouched" cmp -s short short.orig
mkfifo fifo
call --existing --image fifo 0
holds "--existing, a FIFO: refused without waiting" like "$code $err" "2 *not a regular file"
call --existing --image link 0
holds "--existing, a link: refused" like "$code $err" "2 *symbolic link*"
call --existing 0
holds "--existing without --image: refused" [ "$code" = 2 ]
cp image image.now
call --existing --image image --size 9000 4096
holds "--existing with --size: refused" [ "$code" = 2 ]
holds "--existing with --size: untouched" cmp -s image image.now

# On a full disk an image's record has no room: said so, with vokcall's code
# for an image it cannot make, and the image removed; also where the
# filesystem cannot allocate ahead and the mapped write faults instead.
if [ "$(id -u)" -eq 0 ] && mkdir full && mount -t tmpfs -o size=64k tmpfs full 2>/dev/null; then
  trap 'umount "$WORK/vokcall/full"; rm -rf "$WORK"' EXIT
  head -c 1M /dev/zero > full/filler 2>/dev/null
  call --image full/img 4096
  holds "a full disk: no room ($code $err)" [ "$code $err" = "2 vokcall: full/img: no room on its disk for the record" ]
  holds "a full disk: the image removed" [ ! -e full/img ]
  if command -v strace >/dev/null; then
    out=$(strace -f -o /dev/null -e inject=fallocate:error=EOPNOTSUPP "$VOKCALL" --image full/img 4096 2>&1 < /dev/null)
    holds "a full disk, no allocation ahead: no room ($out)" [ "$out" = "vokcall: full/img: no room on its disk for the record" ]
    holds "a full disk, no allocation ahead: the image removed" [ ! -e full/img ]
  fi
fi

# --record from a FIFO with no writer is no record, said at once; from a
# pipe, through /dev/stdin, it is read as it comes.
out=$(timeout 10 "$VOKCALL" --setup "$VOKSETUP" --image fromfifo --record fifo 4096 2>&1 < /dev/null)
code=$?
holds "--record, a FIFO with no writer: refused at once ($code $out)" \
  [ "$code $out" = "2 vokcall: fifo: a FIFO with no writer holds no record (start its writer first)" ]
holds "--record, a FIFO with no writer: no image" [ ! -e fromfifo ]
out=$( (sleep 0.3; cat record) | "$VOKCALL" --setup "$VOKSETUP" --record /dev/stdin 4096 2>/dev/null)
holds "--record /dev/stdin from a pipe: read ($?)" like "$out" "*setup exit code 243*record unchanged"

# A setup that died by a signal: its status as 128 + N, the image removed.
cat > killed.sh << 'EOF'
#!/bin/sh
kill -KILL $$
EOF
chmod +x killed.sh
"$VOKCALL" --setup ./killed.sh --image killed 4096 > out 2>&1 < /dev/null
code=$?
holds "a killed setup: 137" [ "$code" = 137 ]
holds "a killed setup: image removed" [ ! -e killed ]

# Started with SIGCHLD ignored (a careless parent): the setup's status is
# still its own, not a reaped child's 0.
printf '#!/bin/sh\nexit 1\n' > saved.sh
chmod +x saved.sh
perl -e '$SIG{CHLD} = "IGNORE"; exec @ARGV or die' "$VOKCALL" --setup ./saved.sh 4096 > out 2>&1 < /dev/null
code=$?
holds "SIGCHLD found ignored: the setup's status" like "$code $(cat out)" "1 setup exit code 1*"

out=$("$VOKCALL" --version 2>&1; echo "code=$?")
holds "--version" like "$out" "vokcall [0-9]*.[0-9]*.[0-9]*"$'\n'"code=0"

echo "$passes passed, $fails failed"
vok_end "$fails"
