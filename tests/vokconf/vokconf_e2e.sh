#!/usr/bin/env bash
# The real vokconf binary as a user and a provisioning script call it: exit
# codes, output, file bytes and dates; then its installation (man page and
# completion).
#   vokconf_e2e.sh VOKCONF MKEDITOR BUILD-DIR
set -u
. "$(dirname "$0")/../support/script_lib.sh"
VOKCONF=$(realpath "$1") MKEDITOR=$(realpath "$2") BUILD=$(realpath "$3")
HERE=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d -t vokconf-e2e-XXXXXX)
trap 'rm -rf "$WORK" ${VOK_OTHERS_TMP:+"$VOK_OTHERS_TMP"}' EXIT
cd "$WORK"
passes=0 fails=0
ok() { passes=$((passes + 1)); }
bad() { fails=$((fails + 1)); echo "FAIL: $*"; }
expect() {  # expect NAME CONDITION...
  local name=$1
  shift
  if "$@"; then ok; else bad "$name"; fi
}
run() {  # run ARGS...: sets code, out, err
  "$VOKCONF" "$@" >"$WORK/.out" 2>"$WORK/.err"
  code=$?
  out=$(cat "$WORK/.out") err=$(cat "$WORK/.err")
}
stamp() { stat -c '%y %z %s' "$1"; }  # date, change time, length

"$MKEDITOR" VOK.EXE
touch -d '2001-02-03 04:05:06.123456789' VOK.EXE
cp -p VOK.EXE ORIGINAL.EXE

# show: the default file, and TOML that round-trips through apply unchanged.
run show
expect "show exit" [ "$code" -eq 0 ]
expect "show first lines" [ "$(printf '%s\n' "$out" | head -3)" = $'# VOK settings of VOK.EXE\noverall-background = "Black"\nruler.foreground = "Cyan"' ]
expect "show 33 lines" [ "$(printf '%s\n' "$out" | wc -l)" -eq 33 ]
printf '%s\n' "$out" >settings.toml
before=$(stamp VOK.EXE)
run apply settings.toml VOK.EXE
expect "apply of held settings: exit 0, no output" [ "$code" -eq 0 -a -z "$out" ]
expect "apply of held settings: no write" [ "$(stamp VOK.EXE)" = "$before" ]

# set: one line naming the file and the change; bytes beyond the record kept;
# length and date kept.
run set VOK.EXE text.foreground=yellow snow-checking=on
expect "set exit and line" [ "$code" -eq 0 -a "$out" = 'VOK.EXE: text.foreground "Light Gray" -> "Yellow", snow-checking false -> true' ]
expect "set keeps the date and length" [ "$(stat -c '%y %s' VOK.EXE)" = "$(stat -c '%y %s' ORIGINAL.EXE)" ]
expect "set changes two bytes" [ "$(cmp -l VOK.EXE ORIGINAL.EXE | wc -l)" -eq 2 ]

# A provisioning step: a dry run tells whether anything would change.
cp -p ORIGINAL.EXE FLEET1.EXE
cp -p ORIGINAL.EXE FLEET2.EXE
"$VOKCONF" show VOK.EXE >wanted.toml
before=$(stamp FLEET1.EXE)
run apply --dry-run wanted.toml FLEET1.EXE FLEET2.EXE
expect "dry run lists both" [ "$code" -eq 0 -a "$(printf '%s\n' "$out" | wc -l)" -eq 2 ]
expect "dry run writes nothing" [ "$(stamp FLEET1.EXE)" = "$before" ]
"$VOKCONF" show VOK.EXE | "$VOKCONF" apply - FLEET1.EXE FLEET2.EXE >/dev/null
run diff VOK.EXE FLEET2.EXE
expect "after apply from a pipe: no difference" [ "$code" -eq 0 -a -z "$out" ]
run diff ORIGINAL.EXE FLEET2.EXE
expect "diff exit 1, one line each" [ "$code" -eq 1 -a "$(printf '%s\n' "$out" | wc -l)" -eq 2 ]
run apply --dry-run wanted.toml FLEET1.EXE FLEET2.EXE
expect "second dry run: nothing to do" [ "$code" -eq 0 -a -z "$out" ]

# One key at a time; the readers' default file; many files for set and reset.
run get text.foreground snow-checking
expect "get from VOK.EXE" [ "$code" -eq 0 -a "$out" = $'Yellow\ntrue' ]
run check
expect "check reads VOK.EXE" [ "$code" -eq 0 -a "$out" = "VOK.EXE: record at byte 3846 of 4096, 250 from the end" ]
run keys
expect "keys: a line per setting" [ "$code" -eq 0 -a "$(printf '%s\n' "$out" | cut -f1 | tr '\n' ' ')" = "$(printf '%s\n' "$(cat settings.toml)" | sed -n 's/ = .*//p' | tr '\n' ' ')" ]
run show --factory
expect "show --factory is the made file's" [ "$code" -eq 0 -a "$out" = "$(sed 1s/VOK.EXE/the\ factory/ settings.toml)" ]
cp -p ORIGINAL.EXE M1.EXE
cp -p ORIGINAL.EXE "M 2.EXE"
run set text.foreground=red snow-checking=on -- M*.EXE
expect "set on many files" [ "$code" -eq 0 -a "$(printf '%s\n' "$out" | wc -l)" -eq 2 -a "$("$VOKCONF" get "M 2.EXE" text.foreground)" = Red ]
run reset snow-checking text.foreground -- M*.EXE
expect "reset on many files" [ "$code" -eq 0 ] && cmp -s M1.EXE ORIGINAL.EXE && cmp -s "M 2.EXE" ORIGINAL.EXE && ok || bad "reset: $out $err"
expect "reset keeps the date" [ "$(stat -c %y M1.EXE)" = "$(stat -c %y ORIGINAL.EXE)" ]
run set M1.EXE "M 2.EXE" text.foreground=red
expect "set FILE FILE K=V: 64, the other form named" [ "$code" -eq 64 ] && [[ $err == *"-- FILE..."* ]] && ok || bad "$err"
before=$(stamp VOK.EXE)
for command in factory "reset --all" "set text.foreground=red --" "reset alpha-filter --" "copy ORIGINAL.EXE" \
  "apply wanted.toml"; do
  # shellcheck disable=SC2086 # the command and its words
  run $command
  expect "$command and no file: 64 ($code)" [ "$code" -eq 64 ]
done
find . -name 'NO-MATCH*' -print0 | xargs -0 "$VOKCONF" factory 2>/dev/null
expect "xargs factory with no match: refused ($?)" [ $? -eq 123 ]
expect "no match changes no VOK.EXE" [ "$(stamp VOK.EXE)" = "$before" ]
# The provisioning snippet of the man page and the README: 0 on a change and
# on the re-run that changes nothing.
cp -p ORIGINAL.EXE SITE.EXE
snippet() { bash -c 'changes=$("$1" apply "$2" SITE.EXE) || exit; if [ -n "$changes" ]; then echo "changed: $changes"; fi' _ "$VOKCONF" wanted.toml >/dev/null 2>&1; }
snippet
expect "snippet, a change: 0" [ $? -eq 0 ]
snippet
expect "snippet, nothing to change: 0" [ $? -eq 0 ]
mv SITE.EXE SITE.GONE
snippet
expect "snippet, a failing file: its code" [ $? -eq 4 ]

# copy, factory, check.
cp -p ORIGINAL.EXE COPY.EXE
run copy VOK.EXE COPY.EXE
expect "copy" [ "$code" -eq 0 ] && cmp -s VOK.EXE COPY.EXE && ok || bad "copy gives the same file"
run factory COPY.EXE
expect "factory back to the made file" [ "$code" -eq 0 ] && cmp -s COPY.EXE ORIGINAL.EXE && ok || bad "factory bytes"
run check VOK.EXE
expect "check sound" [ "$code" -eq 0 -a "$out" = "VOK.EXE: record at byte 3846 of 4096, 250 from the end" ]

# Failures: each file reported, the others done, the first failure's code.
head -c 300 /dev/zero >SHORT.EXE
cp -p ORIGINAL.EXE LAST.EXE
run set --dry-run NONE.EXE alpha-filter=on
expect "missing file: 4" [ "$code" -eq 4 -a "$err" = "vokconf: NONE.EXE: No such file or directory" ]
run apply wanted.toml SHORT.EXE NONE.EXE LAST.EXE
expect "short then missing: 2, last one done" [ "$code" -eq 2 -a "$(printf '%s\n' "$err" | wc -l)" -eq 2 -a -n "$out" ]
cmp -s LAST.EXE VOK.EXE && ok || bad "the file after the failures was changed"
# A file size limit below the record: the save refuses, nothing written.
cp -p ORIGINAL.EXE LIMIT.EXE
(ulimit -f 1; "$VOKCONF" set LIMIT.EXE alpha-filter=on >"$WORK/.out" 2>"$WORK/.err")
code=$?
expect "size limit: 3" [ "$code" -eq 3 ] && cmp -s LIMIT.EXE ORIGINAL.EXE && ok || bad "size limit: file changed: $(cat .err)"
# Command-line and settings-file faults write nothing, not even the good part.
cp -p ORIGINAL.EXE SAFE.EXE
run set SAFE.EXE alpha-filter=on text.foreground=purple
expect "bad value: 64 naming it" [ "$code" -eq 64 ] && [[ $err == *"'purple'"* ]] && ok || bad "message: $err"
printf 'alpha-filter = true\nruler.colour = "Red"\n' >bad.toml
run apply bad.toml SAFE.EXE
expect "bad settings: 65 naming the line" [ "$code" -eq 65 -a "$err" = "vokconf: bad.toml:2: unknown setting 'ruler.colour'" ]
run frobnicate SAFE.EXE
expect "unknown command: 64" [ "$code" -eq 64 ] && [[ $err == *"'frobnicate'"* ]] && ok || bad "message: $err"
cmp -s SAFE.EXE ORIGINAL.EXE && ok || bad "a refused command line wrote"
# A name with control characters is shown with '?', never as a sequence.
run show $'\e]2;TITLE\a.EXE'
expect "control characters in names" [ "$code" -eq 4 -a "$err" = "vokconf: ?]2;TITLE?.EXE: No such file or directory" ]
# A reader gone: a command that only reads ends at once and quietly, as a
# shell reports SIGPIPE; one that changes files finishes them all first.
for i in $(seq 200); do cp ORIGINAL.EXE "MANY$i.EXE" && cp ORIGINAL.EXE "PIPED$i.EXE"; done
# Each name 20 times: more output than a pipe holds, so that the reader is
# gone before the last line, however the two are scheduled.
many=() piped=()
for _ in $(seq 20); do many+=(MANY*.EXE) piped+=(PIPED*.EXE); done
for cmd in "show --json" "check" "check --json"; do
  # shellcheck disable=SC2086 # the command and its option
  "$VOKCONF" $cmd "${many[@]}" 2>.err | head -c 10 >/dev/null
  rc=${PIPESTATUS[0]}
  expect "$cmd into a closed pipe: 141 ($rc), nothing said" [ "$rc" -eq 141 -a ! -s .err ]
done
printf 'grouped-hex = true\n' >piped.toml
"$VOKCONF" apply --json piped.toml "${piped[@]}" 2>.err | head -c 10 >/dev/null
rc=${PIPESTATUS[0]}
expect "apply into a closed pipe: 74 ($rc)" [ "$rc" -eq 74 -a "$(cat .err)" = "vokconf: standard output: cannot be written" ]
expect "apply into a closed pipe: every file changed" [ "$("$VOKCONF" apply --dry-run piped.toml PIPED*.EXE | wc -l)" -eq 0 ]
# A kill while files are being saved: the save under way still puts its
# file's date back.
mkdir KILLED
for i in $(seq 1500); do cp -p ORIGINAL.EXE "KILLED/$i.EXE"; done
# Nor is a changed file left without its line.
moved=0 unreported=0
for colour in Red Blue Green; do
  printf 'text.foreground = "%s"\n' "$colour" >killed.toml
  "$VOKCONF" apply killed.toml KILLED/*.EXE >killed.out &
  sleep "0.0$((RANDOM % 9 + 1))"
  kill -TERM $! 2>/dev/null
  wait $!
  moved=$((moved + $(stat -c %y KILLED/*.EXE | grep -vc "^$(stat -c %y ORIGINAL.EXE)$")))
  changed=$("$VOKCONF" show --json KILLED/*.EXE | grep -c "\"text\":{\"background\":\"Black\",\"foreground\":\"$colour\"}")
  unreported=$((unreported + changed - $(wc -l <killed.out)))
done
expect "killed while saving: no date moved ($moved)" [ "$moved" -eq 0 ]
expect "killed while saving: every changed file has its line ($unreported without)" [ "$unreported" -eq 0 ]
# A file the user may not write is still shown, checked, compared and
# copied from; only a change needs write access.
# Another user's files and links need root to make; that user works in a
# folder of theirs to reach.
if vok_as_other_user "another user's files" "needs root"; then
  vok_others_dir "$WORK" || exit 1
  others=$VOK_OTHERS
  cp -p ORIGINAL.EXE "$others/"
  cd "$others" || exit 1
  cp ORIGINAL.EXE READONLY.EXE
  chmod 444 READONLY.EXE
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$VOKCONF" "$@" >/dev/null 2>&1; }
  "$VOKCONF" show ORIGINAL.EXE >held.toml
  for args in "show READONLY.EXE" "check READONLY.EXE" "diff READONLY.EXE ORIGINAL.EXE" \
    "compare held.toml READONLY.EXE"; do
    # shellcheck disable=SC2086 # the command and its files
    as_nobody $args
    expect "$args by another user" [ $? -eq 0 ]
  done
  # A check that only reads: what apply would change, never 4 for want of
  # write access.
  printf 'alpha-filter = true\n' >on.toml
  line=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$VOKCONF" compare --json on.toml READONLY.EXE)
  expect "compare by another user: 1 and what apply would change ($line)" [ $? -eq 1 ] &&
    [[ $line == '{"file":"READONLY.EXE","changed":true,"changes":[{"key":"alpha-filter","old":false,"new":true}]}' ]] &&
    ok || bad "compare --json by another user"
  as_nobody set READONLY.EXE alpha-filter=on
  expect "set by another user: 4" [ $? -eq 4 ] && cmp -s READONLY.EXE ORIGINAL.EXE && ok || bad "READONLY.EXE written"
  # A dry run opens the file only to read it, yet refuses as the real run
  # does, and moves no date, the change time included.
  cp ORIGINAL.EXE SHARED.EXE
  chmod 666 SHARED.EXE
  before=$(stamp SHARED.EXE)
  dry=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$VOKCONF" set --dry-run SHARED.EXE alpha-filter=on 2>&1)
  dry_code=$?
  expect "dry run on another owner's file moved nothing" [ "$(stamp SHARED.EXE)" = "$before" ]
  real=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$VOKCONF" set SHARED.EXE alpha-filter=on 2>&1)
  real_code=$?
  expect "dry run foresees the refusal ($dry_code $dry; $real_code $real)" \
    [ "$dry_code" -eq 3 -a "$real_code" -eq 3 -a "$dry" = "$real" ]
  # On an overlay filesystem an open for writing copies the file up: a dry
  # run leaves the upper layer empty (where a mount can be made here).
  mkdir -p ovl/lower ovl/upper ovl/work ovl/merged && cp -p ORIGINAL.EXE ovl/lower/VOK.EXE
  # shellcheck disable=SC2016 # expanded by the inner shell
  overlay=$(unshare -m sh -c 'mount -t overlay overlay -o "lowerdir=$1/lower,upperdir=$1/upper,workdir=$1/work" \
    "$1/merged" 2>/dev/null || exit 100; "$2" set --dry-run "$1/merged/VOK.EXE" alpha-filter=on' sh "$PWD/ovl" "$VOKCONF" 2>&1)
  overlay_code=$?
  if [ "$overlay_code" -ne 100 ]; then
    expect "dry run on an overlay: the change foreseen, nothing copied up ($overlay_code $overlay)" \
      [ "$overlay_code" -eq 0 -a -n "$overlay" -a -z "$(ls ovl/upper)" ]
  fi
  # Run as root, a user's link to root's file is not followed.
  cp -p ORIGINAL.EXE ROOTS.EXE
  ln -s ROOTS.EXE USERS.EXE
  chown -h 65534 USERS.EXE
  run set USERS.EXE alpha-filter=on
  expect "root and a user's link: 4, the link named ($code $err)" [ "$code" -eq 4 ] &&
    [[ $err == *"symbolic link USERS.EXE belongs to uid 65534"* ]] && cmp -s ROOTS.EXE ORIGINAL.EXE && ok ||
    bad "ROOTS.EXE written through USERS.EXE"
  cd "$WORK" || exit 1
fi
# A closed standard output is no free descriptor for the next editor file:
# the lines would be written into it.
"$VOKCONF" check MANY*.EXE >&-
rc=$?
changed=0
for f in MANY*.EXE; do cmp -s "$f" ORIGINAL.EXE || changed=$((changed + 1)); done
expect "closed output: 74 ($rc), no file written ($changed)" [ "$rc" -eq 74 -a "$changed" -eq 0 ]
"$VOKCONF" apply --dry-run wanted.toml MANY*.EXE >&- 2>&-
rc=$?
changed=0
for f in MANY*.EXE; do cmp -s "$f" ORIGINAL.EXE || changed=$((changed + 1)); done
expect "closed output and errors: 74 ($rc), none written ($changed)" [ "$rc" -eq 74 -a "$changed" -eq 0 ]
printf 'alpha-filter = true\n' | "$VOKCONF" apply - LAST.EXE <&-
expect "closed input: 65" [ $? -eq 65 ]
run show --json MANY1.EXE MANY2.EXE
expect "json: a line per file" [ "$code" -eq 0 -a "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] && [[ $out == '{"file":"MANY1.EXE","settings":{'* ]] && ok || bad "json: $out"
# Every command's JSON names each file exactly, odd bytes and all.
if command -v python3 >/dev/null; then
  python3 "$HERE/json_names.py" "$VOKCONF" "$MKEDITOR" "$WORK" && ok || bad "json names"
else
  vok_skip "file names in the JSON" "python3 is not installed"
fi
# What show prints apply takes back, in both forms, bytes beyond the lists too.
cp -p ORIGINAL.EXE ODD.EXE
"$VOKCONF" set ODD.EXE text.foreground=200 overall-background=8 >/dev/null
for form in toml json; do
  cp -p ORIGINAL.EXE "COPY-$form.EXE"
  if [ $form = toml ]; then
    "$VOKCONF" show ODD.EXE | "$VOKCONF" apply - "COPY-$form.EXE" >/dev/null
  elif command -v jq >/dev/null; then
    "$VOKCONF" show --json ODD.EXE | jq .settings | "$VOKCONF" apply - "COPY-$form.EXE" >/dev/null
  else
    vok_skip "show --json | jq | apply" "jq is not installed; the JSON applied whole"
    "$VOKCONF" show --json ODD.EXE | "$VOKCONF" apply - "COPY-$form.EXE" >/dev/null
  fi
  run diff ODD.EXE "COPY-$form.EXE"
  expect "show | apply as $form: a copy ($out)" [ "$code" -eq 0 ]
done
"$VOKCONF" show NONE.EXE 2>/dev/null | "$VOKCONF" apply - LAST.EXE 2>/dev/null
expect "a failed show into apply: 65" [ $? -eq 65 ]
for args in --help --version "check --help"; do
  # shellcheck disable=SC2086 # the command and its option
  "$VOKCONF" $args >/dev/full 2>/dev/null
  expect "$args to a full disk: 74" [ $? -eq 74 ]
done
run --help
expect "help" [ "$code" -eq 0 ] && [[ $out == *"Usage: vokconf"* ]] && ok || bad "help: $out"

# Past what one command line holds: 10,000 names of 250 bytes (hard links
# to one file) through a list on standard input, no xargs, the codes whole.
if command -v python3 >/dev/null; then
  cp ORIGINAL.EXE LINKED.EXE && mkdir LISTED && python3 -c '
import os
for i in range(10000):
    os.link("LINKED.EXE", "LISTED/%05d-%s.EXE" % (i, "x" * 240))'
  "$VOKCONF" show ORIGINAL.EXE >held.toml
  printf 'alpha-filter = true\n' >on.toml
  count=$(find LISTED -name '*.EXE' -print0 | "$VOKCONF" compare --json held.toml --files0-from=- | grep -c '"changed":false')
  expect "10,000 long names through --files0-from=-: a line each ($count)" [ "$count" -eq 10000 ]
  find LISTED -name '*.EXE' -print0 | "$VOKCONF" compare --files0-from=- on.toml >/dev/null
  expect "compare through a list: 1" [ $? -eq 1 ]
  find LISTED -name '00001-*' -print0 | "$VOKCONF" apply --exit-changed --files0-from=- on.toml >/dev/null
  expect "--exit-changed through a list: 10" [ $? -eq 10 ]
  # One file under every name: all are on now.
  printf '%s\n' LISTED/00002-* | "$VOKCONF" set --files-from=- alpha-filter=on --exit-changed
  expect "every word of set is a setting with a list: 0, already on" [ $? -eq 0 ]
fi
# Installed: the binary, the page and the completion where bash-completion
# looks for it, and all three work.
prefix="$WORK/prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
expect "installed binary" [ -x "$prefix/bin/vokconf" ]
completion="$prefix/share/bash-completion/completions/vokconf"
expect "installed completion" [ -f "$completion" ]
if command -v man >/dev/null; then
  page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/vokconf.1.gz" 2>&1)
  for section in SYNOPSIS COMMANDS SETTINGS "EXIT STATUS" EXAMPLES; do
    [[ $page == *"$section"* ]] && ok || bad "man page lacks $section"
  done
fi
[ -n "$(command -v man)" ] || vok_skip "the man page" "man (man-db) is not installed"
complete_words() {  # complete_words LINE: what TAB offers at its end, as bash calls it, vokconf installed
  PATH="$prefix/bin:$PATH" bash -c '. "$1"; COMP_LINE=$2; COMP_POINT=${#2}; _vokconf; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion" "$1"
}
expect "completes commands" [ "$(complete_words "vokconf " | tr '\n' ' ')" = "show get keys set reset apply copy diff compare validate factory check edit --help --version " ]
expect "completes a setting name" [ "$(complete_words "vokconf set VOK.EXE text.f")" = "text.foreground=" ]
offered=$(complete_words "vokconf set VOK.EXE text.foreground=Li" | tr '\n' ' ')
expect "completes colours ($offered)" [ "$offered" = "Light-Gray Light-Blue Light-Green Light-Cyan Light-Red Light-Magenta " ]
offered=$(complete_words "vokconf set -n VOK.EXE ruler.background=L" | tr '\n' ' ')
expect "backgrounds only ($offered)" [ "$offered" = "Light-Gray " ]
expect "completes switches" [ "$(complete_words "vokconf set VOK.EXE alpha-filter=o" | tr '\n' ' ')" = "on off " ]
expect "completes options" [ "$(complete_words "vokconf show --j")" = "--json" ]
expect "completes files" [ "$(complete_words "vokconf diff ORIG")" = "ORIGINAL.EXE" ]
cp ORIGINAL.EXE "WITH BLANK*.EXE"
offered=$(complete_words 'vokconf show WITH\ B' | tr '\n' '|')
expect "a name with a blank whole ($offered)" [ "$offered" = "WITH BLANK*.EXE|" ]
offered=$(complete_words "vokconf set 'WITH BLANK*.EXE' snow" | tr '\n' '|')
expect "a quoted name is one word ($offered)" [ "$offered" = "snow-checking=|" ]
offered=$(complete_words "vokconf set -- -n alpha-f" | tr '\n' '|')
expect "after --, -n is the file ($offered)" [ "$offered" = "alpha-filter=|" ]
# What TAB offers for each line: colours and switches in any case, the
# forms with files after "--", keys after get's and reset's file.
while IFS=';' read -r line wanted; do
  offered=$(complete_words "$line" | tr '\n' '|')
  expect "completes '$line' ($offered)" [ "$offered" = "$wanted" ]
done <<'END'
vokconf set VOK.EXE text.foreground=yEL;Yellow|
vokconf set VOK.EXE alpha-filter=OF;off|
vokconf set text.foreground=red alpha-f;alpha-filter=|
vokconf set text.foreground=red -- ORIG;ORIGINAL.EXE|
vokconf get ORIGINAL.EXE snow;snow-checking|
vokconf reset alpha-filter -- ORIG;ORIGINAL.EXE|
vokconf reset --all ORIG;ORIGINAL.EXE|
vokconf reset --;--dry-run|--json|--exit-changed|--all|--files-from=|--files0-from=|--help|
vokconf show --f;--factory|--files-from=|--files0-from=|
vokconf keys --;--json|--help|
vokconf compare --;--json|--files-from=|--files0-from=|--help|
vokconf apply --files0;--files0-from=|
vokconf show --files-from=ORIG;ORIGINAL.EXE|
vokconf set text.f;text.foreground=|
vokconf set ORIG;ORIGINAL.EXE|
vokconf set text.background=li;Light-Gray|
END
# The keys and their values come from the program that is completed.
mkdir stand-in
printf '#!/bin/sh\nprintf "made-up.key\\tNorth, South, or 0 to 255\\n"\n' >stand-in/vokconf
chmod +x stand-in/vokconf
offered=$(complete_words "stand-in/vokconf set made" | tr '\n' '|')
expect "keys from the program ($offered)" [ "$offered" = "made-up.key=|" ]
offered=$(complete_words "stand-in/vokconf set A.EXE made-up.key=s" | tr '\n' '|')
expect "values from the program ($offered)" [ "$offered" = "South|" ]
echo "vokconf e2e: $passes passed, $fails failed"
vok_end "$fails"
