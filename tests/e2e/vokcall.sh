#!/usr/bin/env bash
# vokcall without a terminal: its command line, and what it does to the
# image it is given or makes. The setup, started on no terminal, loads the
# record and ends with 243; some cases start a stand-in instead.
#   vokcall.sh VOKCALL VOKSETUP MKEDITOR
set -u
VOKCALL=$(realpath "$1") VOKSETUP=$(realpath "$2") MKEDITOR=$(realpath "$3")
WORK=$(mktemp -d /tmp/voksetup-vokcall-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
passes=0 fails=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then passes=$((passes + 1)); else fails=$((fails + 1)); echo "FAIL: $name"; fi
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
  check "--size '$size': refused" [ "$code" = 2 ]
  check "--size '$size': says why" like "$err" "vokcall: --size $size: *"
  check "--size '$size': no image" [ ! -e img ]
done
for size in 4233 0x1000000; do
  call --image img --size "$size" --keep 4096
  check "--size $size: the setup ran" [ "$code" = 243 ]
  check "--size $size: that length" [ "$(stat -c %s img)" = $((size)) ]
  rm -f img
done

# A name that exists is never made into an image, whatever it is.
echo "my notes" > notes.txt
touch -d '2001-02-03 04:05:06' notes.txt
before=$(stamp notes.txt)
call --image notes.txt 0
check "an existing file: refused" [ "$code" = 2 ]
check "an existing file: says why" like "$err" "*notes.txt: exists*--existing*"
check "an existing file: kept as it was" [ "$(cat notes.txt)" = "my notes" -a "$(stamp notes.txt)" = "$before" ]
ln -s notes.txt link
ln -s nowhere dangling
for name in link dangling; do
  call --image "$name" 0
  check "a link ($name): refused" [ "$code" = 2 ]
done
check "links: nothing followed" [ "$(cat notes.txt)" = "my notes" -a "$(stamp notes.txt)" = "$before" -a ! -e nowhere ]

# A new image: the owner's alone, and the report names it only when kept.
(umask 0 && call --image fresh --keep 4096 && [ "$code" = 243 ] && [ "$(stat -c %a fresh)" = 600 ])
check "a new image: mode 0600" [ $? = 0 ]
call --image named --keep 4096
check "a kept image: named" like "$out" "*of named*"
call --image gone 4096
check "a removed image: gone" [ ! -e gone ]
check "a removed image: not named" like "$out" "*image now removed*"
check "a removed image: its name not shown" [ "$(grep -c gone <<< "$out")" = 0 ]

# The image's descriptor is not the setup's: it opens the image itself.
cat > fds.sh << 'EOF'
#!/bin/sh
ls -l /proc/$$/fd > fds
EOF
chmod +x fds.sh
"$VOKCALL" --setup ./fds.sh --image seen 4096 > /dev/null 2>&1 < /dev/null
check "the setup does not inherit the image" [ -s fds -a "$(grep -c seen fds)" = 0 ]
rm fds
"$VOKCALL" --setup ./fds.sh 4096 > /dev/null 2>&1 < /dev/null
check "nor the one made by default" [ -s fds -a "$(grep -c vok-memory fds)" = 0 ]

# --existing: used as it is, never shortened, lengthened or removed; with
# --record the record is put in it, and nothing else changes.
"$MKEDITOR" VOK.EXE
tail -c 250 VOK.EXE | head -c 137 > record
head -c 8192 /dev/urandom > image
cp image image.orig
call --existing --image image 4096
check "--existing: the setup ran on it (no record there)" like "$code $out" "2 *setup exit code 2*"
check "--existing: untouched" cmp -s image image.orig
check "--existing: named" like "$out" "*of image*"
call --existing --image image --record record 4096
expected=$( (head -c 4096 image.orig; cat record; tail -c +$((4096 + 137 + 1)) image.orig) | od -An -tx1)
check "--existing --record: the setup found it" [ "$code" = 243 ]
check "--existing --record: the record put in, nothing else" [ "$(od -An -tx1 image)" = "$expected" ]
head -c 4232 image.orig > short
cp short short.orig
call --existing --image short --record record 4096
check "--existing, too short: refused" [ "$code" = 2 ]
check "--existing, too short: says so" like "$err" "*short: is 4232 bytes, too short for the record at 4096"
check "--existing, too short: untouched" cmp -s short short.orig
mkfifo fifo
call --existing --image fifo 0
check "--existing, a FIFO: refused without waiting" like "$code $err" "2 *not a regular file"
call --existing --image link 0
check "--existing, a link: refused" like "$code $err" "2 *symbolic link*"
call --existing 0
check "--existing without --image: refused" [ "$code" = 2 ]
cp image image.now
call --existing --image image --size 9000 4096
check "--existing with --size: refused" [ "$code" = 2 ]
check "--existing with --size: untouched" cmp -s image image.now

# A setup that died by a signal: its status as 128 + N, the image removed.
cat > killed.sh << 'EOF'
#!/bin/sh
kill -KILL $$
EOF
chmod +x killed.sh
"$VOKCALL" --setup ./killed.sh --image killed 4096 > out 2>&1 < /dev/null
code=$?
check "a killed setup: 137" [ "$code" = 137 ]
check "a killed setup: image removed" [ ! -e killed ]

out=$("$VOKCALL" --version 2>&1; echo "code=$?")
check "--version" like "$out" "vokcall [0-9]*.[0-9]*.[0-9]*"$'\n'"code=0"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
