#!/usr/bin/env bash
# vokconf edit as a person uses it at a terminal, in tmux: the editor is a
# script standing in for one, the prompt after a bad line is answered by
# keys, and the file's bytes, date and the temporary file are checked.
#   vokconf_edit_e2e.sh VOKCONF MKEDITOR
set -u
VOKCONF=$(realpath "$1") MKEDITOR=$(realpath "$2")
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
. "$(dirname "$0")/../e2e/tmux_lib.sh"
WORK=$(mktemp -d -t vokconf-edit-XXXXXX)
trap 'e2e_finish; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
"$MKEDITOR" ORIGINAL.EXE
touch -d '2001-02-03 04:05:06' ORIGINAL.EXE
export TMPDIR="$WORK/tmp"
mkdir "$TMPDIR"

# The stand-in editor: the first run adds a bad line, the next one puts a
# good one in its place; with OTHER_HAND, another vokconf changes the file
# meanwhile. Each run notes the file's mode and name.
cat >editor.sh <<'END'
#!/bin/sh
runs=$(cat "$(dirname "$0")/runs" 2>/dev/null || echo 0)
echo $((runs + 1)) >"$(dirname "$0")/runs"
stat -c '%a %n' "$1" >>"$(dirname "$0")/seen"
if [ "$runs" -eq 0 ]; then
  echo 'ruler.colour = "Red"' >>"$1"
else
  sed -i -e '/^ruler.colour/d' -e 's/^text.foreground = .*/text.foreground = "Yellow"/' "$1"
fi
[ -n "${OTHER_HAND:-}" ] && "$VOKCONF" set VOK.EXE snow-checking=on >/dev/null
exit "${EDITOR_STATUS:-0}"
END
chmod +x editor.sh
fresh() { cp -p ORIGINAL.EXE VOK.EXE; rm -f runs seen .code .interrupted; }

# A bad line: the line is named, the user edits again and the good text is
# saved with the date kept.
fresh
e2e_start 100 20 xterm "$WORK" env EDITOR="$WORK/editor.sh" "$VOKCONF" edit
# The line the editor adds: after the comment and a line for each setting.
added=$(($("$VOKCONF" keys | wc -l) + 2))
e2e_check "bad line named" e2e_wait_for "VOK.EXE (edited):$added: unknown setting 'ruler.colour'"
e2e_check "asked to edit again" e2e_wait_for "Edit again? [y/n]"
e2e_check "not saved while asking" cmp -s VOK.EXE ORIGINAL.EXE
e2e_keys y Enter
code=$(e2e_wait_exit "$WORK")
e2e_check "edited again: exit 0 ($code)" [ "$code" = 0 ]
e2e_check "the change shown" e2e_wait_for 'VOK.EXE: text.foreground "Light Gray" -> "Yellow"'
e2e_check "one byte changed" [ "$(cmp -l VOK.EXE ORIGINAL.EXE | wc -l)" -eq 1 ]
e2e_check "date kept" [ "$(stat -c %y VOK.EXE)" = "$(stat -c %y ORIGINAL.EXE)" ]
e2e_check "editor ran twice on a private file" [ "$(cut -d' ' -f1 seen | tr '\n' ' ')" = "600 600 " ]
e2e_check "the same file both times" [ "$(cut -d' ' -f2 seen | uniq | wc -l)" -eq 1 ]
e2e_check "temporary file removed" [ -z "$(ls "$TMPDIR")" ]

# A setting changed by another hand while the editor is open, and left
# alone in the text, keeps that change.
fresh
echo 1 >runs
e2e_start 100 20 xterm "$WORK" env EDITOR="$WORK/editor.sh" OTHER_HAND=1 VOKCONF="$VOKCONF" "$VOKCONF" edit VOK.EXE
code=$(e2e_wait_exit "$WORK")
e2e_check "meanwhile: 0 ($code)" [ "$code" = 0 ]
e2e_check "meanwhile: both changes kept" [ "$("$VOKCONF" get VOK.EXE text.foreground snow-checking | tr '\n' ' ')" = "Yellow true " ]

# Giving up writes nothing: 65.
fresh
e2e_start 100 20 xterm "$WORK" env EDITOR="$WORK/editor.sh" "$VOKCONF" edit VOK.EXE
e2e_check "asked again" e2e_wait_for "Edit again? [y/n]"
e2e_keys n Enter
code=$(e2e_wait_exit "$WORK")
e2e_check "gave up: 65 ($code)" [ "$code" = 65 ]
e2e_check "gave up: said so" e2e_wait_for "VOK.EXE: nothing written"
e2e_check "gave up: file as it was" cmp -s VOK.EXE ORIGINAL.EXE
e2e_check "gave up: temporary file removed" [ -z "$(ls "$TMPDIR")" ]

# An interrupt at the question: nothing written, the file removed, as
# SIGINT ends a program.
# The pane's shell, which has the interrupt too, is kept by a trap.
fresh
# shellcheck disable=SC2016 # $@ and $? are the pane's shell's
e2e_start 100 20 xterm "$WORK" bash -c 'trap : INT; "$@"; echo $? >.interrupted' _ \
  env EDITOR="$WORK/editor.sh" "$VOKCONF" edit VOK.EXE
e2e_check "interrupted: asked" e2e_wait_for "Edit again? [y/n]"
e2e_keys C-c
for _ in $(seq 250); do [ -s .interrupted ] && break; sleep 0.02; done
code=$(cat .interrupted)
e2e_check "interrupted: ends as SIGINT does ($code)" [ "$code" = 130 ]
e2e_check "interrupted: file as it was" cmp -s VOK.EXE ORIGINAL.EXE
e2e_check "interrupted: temporary file removed" [ -z "$(ls "$TMPDIR")" ]

# An editor that fails applies nothing, even a good text: 1.
fresh
echo 1 >runs
e2e_start 100 20 xterm "$WORK" env EDITOR="$WORK/editor.sh" EDITOR_STATUS=3 "$VOKCONF" edit VOK.EXE
code=$(e2e_wait_exit "$WORK")
e2e_check "editor failed: 1 ($code)" [ "$code" = 1 ]
e2e_check "editor failed: said so" e2e_wait_for "the editor ended with status 3; nothing written"
e2e_check "editor failed: file as it was" cmp -s VOK.EXE ORIGINAL.EXE

# An editor with arguments, through the shell; VISUAL before EDITOR.
fresh
e2e_start 100 20 xterm "$WORK" env VISUAL="sed -i -e 's/^snow-checking = false/snow-checking = true/'" \
  EDITOR=false "$VOKCONF" edit
code=$(e2e_wait_exit "$WORK")
e2e_check "VISUAL with arguments: 0 ($code)" [ "$code" = 0 ]
e2e_check "VISUAL with arguments: saved" [ "$("$VOKCONF" get snow-checking)" = true ]

# Nothing changed in the editor: nothing written, 0.
fresh
e2e_start 100 20 xterm "$WORK" env EDITOR=true "$VOKCONF" edit VOK.EXE
code=$(e2e_wait_exit "$WORK")
e2e_check "unchanged: 0 ($code)" [ "$code" = 0 ]
e2e_check "unchanged: said so" e2e_wait_for "VOK.EXE: no change made"
e2e_check "unchanged: same file" cmp -s VOK.EXE ORIGINAL.EXE
# Only the comment taken out: no setting changed, the same.
fresh
e2e_start 100 20 xterm "$WORK" env VISUAL="sed -i 1d" "$VOKCONF" edit VOK.EXE
code=$(e2e_wait_exit "$WORK")
e2e_check "comment only: 0 ($code)" [ "$code" = 0 ]
e2e_check "comment only: said so" e2e_wait_for "VOK.EXE: no change made"
e2e_check "comment only: same file" cmp -s VOK.EXE ORIGINAL.EXE

# No temporary file to be made: the folder named, nothing written.
fresh
e2e_start 100 20 xterm "$WORK" env TMPDIR="$WORK/gone" EDITOR=true "$VOKCONF" edit VOK.EXE
code=$(e2e_wait_exit "$WORK")
e2e_check "no temporary file: 74 ($code)" [ "$code" = 74 ]
e2e_check "no temporary file: its folder named" e2e_wait_for "cannot make a temporary file in $WORK/gone: No such"

# Ended while the editor is open, by a kill of vokconf alone or by the
# terminal hanging up: the temporary file removed, nothing written.
temporary_made() { for _ in $(seq 250); do [ -n "$(ls "$TMPDIR")" ] && return 0; sleep 0.02; done; return 1; }
temporary_gone() { for _ in $(seq 250); do [ -z "$(ls "$TMPDIR")" ] && return 0; sleep 0.02; done; return 1; }
fresh
# shellcheck disable=SC2016 # $$ and $@ are the pane's shell's
e2e_start 100 20 xterm "$WORK" sh -c 'echo $$ >vokconf.pid; exec "$@"' sh \
  env EDITOR='exec sleep 30 #' "$VOKCONF" edit VOK.EXE
e2e_check "killed: editor open" temporary_made
kill -TERM "$(cat vokconf.pid)"
code=$(e2e_wait_exit "$WORK")
e2e_check "killed: ends as SIGTERM does ($code)" [ "$code" = 143 ]
e2e_check "killed: said so" e2e_wait_for "VOK.EXE: ended by signal 15; nothing written"
e2e_check "killed: temporary file removed" [ -z "$(ls "$TMPDIR")" ]
e2e_check "killed: file as it was" cmp -s VOK.EXE ORIGINAL.EXE
fresh
e2e_start 100 20 xterm "$WORK" env EDITOR='exec sleep 30 #' "$VOKCONF" edit VOK.EXE
e2e_check "hung up: editor open" temporary_made
e2e_cleanup
e2e_check "hung up: temporary file removed" temporary_gone
e2e_check "hung up: file as it was" cmp -s VOK.EXE ORIGINAL.EXE

# Without a terminal: 64, and no editor started.
fresh
EDITOR="$WORK/editor.sh" "$VOKCONF" edit VOK.EXE </dev/null >out 2>err
code=$?
e2e_check "no terminal: 64 ($code)" [ "$code" = 64 ]
e2e_check "no terminal: said so" grep -q "edit needs a terminal" err
e2e_check "no terminal: no editor" [ ! -e runs ]
e2e_summary
