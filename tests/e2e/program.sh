#!/usr/bin/env bash
# The real voksetup in a real terminal (tmux): what a person sees, the exit
# code, and the file afterwards.
#   program.sh VOKSETUP MKEDITOR VOKCALL
set -u
. "$(dirname "$0")/tmux_lib.sh"
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

VOKSETUP=$(realpath "$1") MKEDITOR=$(realpath "$2") VOKCALL=$(realpath "$3")
WORK=$(mktemp -d -t voksetup-e2e-XXXXXX)
trap 'e2e_finish; rm -rf "$WORK"' EXIT
TERMS=${E2E_TERM:-xterm-256color}

fresh() {  # fresh NAME: an empty directory
  local d="$WORK/$1"
  mkdir -p "$d"
  echo "$d"
}

editor_file() {  # editor_file DIR: VOK.EXE with a known time; prints nothing
  "$MKEDITOR" "$1/VOK.EXE" 4096 200
  touch -d '2001-02-03 04:05:06.123456789' "$1/VOK.EXE"
  cp -p "$1/VOK.EXE" "$1/original"
}

row() { e2e_screen | sed -n "${1}p"; }
# The preview pane, columns 61 to 78 of rows 11 to 22, with colours.
preview_pane() { tm capture-pane -p -e -S 10 -E 21 | perl "$(dirname "$0")/cells.pl" 61 78; }
# pane_until differs|equals REF: the pane once it differs from (or equals)
# REF, or as it is after 3 s; so a slow machine does not fail the check.
pane_until() {
  local want=$1 ref=$2 now i
  for ((i = 0; i < 60; i++)); do
    now=$(preview_pane)
    if [ "$want" = differs ] && [ "$now" != "$ref" ]; then break; fi
    if [ "$want" = equals ] && [ "$now" = "$ref" ]; then break; fi
    sleep 0.05
  done
  printf '%s' "$now"
}
same_file() { cmp -s "$1/VOK.EXE" "$1/original" && [ "$(stat -c %y "$1/VOK.EXE")" = "$(stat -c %y "$1/original")" ]; }
sane_terminal() { [ "$(cat "$1/.stty-before")" = "$(cat "$1/.stty-after")" ]; }
# The bytes that differ between the file and the original, as "offset old new".
changed_bytes() {
  cmp -l "$1/VOK.EXE" "$1/original" | while read -r at new old; do echo "$((at - 1)) $((8#$old)) $((8#$new))"; done
}

test_not_found() {
  local d; d=$(fresh notfound)
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  local code; code=$(e2e_wait_exit "$d")
  e2e_check "not found: exit 4" [ "$code" = 4 ]
  e2e_check "not found: row 1 empty" [ -z "$(row 1)" ]
  e2e_check "not found: report on row 2" [ "$(row 2)" = "VOK.EXE Not Found" ]
  e2e_check "not found: terminal sane" sane_terminal "$d"
}

test_short_file() {
  local d; d=$(fresh short)
  head -c 449 /dev/zero > "$d/VOK.EXE"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_check "449 bytes: exit 2" [ "$(e2e_wait_exit "$d")" = 2 ]
  e2e_check "449 bytes: line" [ "$(row 2)" = "Correct VOK signature not found." ]
}

test_quit_unchanged() {
  local d; d=$(fresh unchanged)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Quit (no changes made)" || { e2e_check "main menu shown" false; return; }
  e2e_check "four-item menu has no item E" bash -c "! tmux -L $E2E_SOCKET capture-pane -p | grep -q 'E Quit'"
  e2e_check "main menu title" e2e_until e2e_shows "VOKSETUP  v1.55 Main Menu"
  e2e_keys End Enter
  e2e_check "quit unchanged: exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
  e2e_check "quit unchanged: line" [ "$(row 2)" = "VOK.EXE Not Changed" ]
  e2e_check "quit unchanged: file untouched" same_file "$d"
  e2e_check "quit unchanged: terminal sane" sane_terminal "$d"
}

test_typical_run() {
  local d; d=$(fresh typical)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || { e2e_check "typical: main menu" false; return; }
  e2e_keys Enter
  e2e_wait_for "Screen Color Selections" || { e2e_check "typical: colour menu" false; return; }
  e2e_check "typical: preview title" e2e_until e2e_shows "VOK Example"
  e2e_keys Down Down Enter
  e2e_wait_for "Foreground color" || { e2e_check "typical: fore/back menu" false; return; }
  e2e_keys Enter
  e2e_wait_for "Foreground Colors" || { e2e_check "typical: colour list" false; return; }
  local pane_before; pane_before=$(preview_pane)
  e2e_keys Down
  local pane_moved; pane_moved=$(pane_until differs "$pane_before")
  e2e_check "typical: preview repainted for the highlighted colour" [ "$pane_before" != "$pane_moved" ]
  e2e_keys Enter Escape Escape
  e2e_wait_for "Quit - Abandon Changes" || { e2e_check "typical: five-item menu" false; return; }
  e2e_keys d
  e2e_check "typical: exit 1" [ "$(e2e_wait_exit "$d")" = 1 ]
  e2e_check "typical: line" [ "$(row 2)" = "VOK.EXE Changes Saved" ]
  # Text foreground (+19) went from Light Gray to Dark Gray; nothing else.
  e2e_check "typical: only the text colour byte changed" [ "$(changed_bytes "$d")" = "$((4096 - 450 + 200 + 19)) 7 8" ]
  e2e_check "typical: length kept" [ "$(stat -c %s "$d/VOK.EXE")" = 4096 ]
  e2e_check "typical: time kept" [ "$(stat -c %y "$d/VOK.EXE")" = "$(stat -c %y "$d/original")" ]
  e2e_check "typical: terminal sane" sane_terminal "$d"
}

test_preview_after_escape() {
  local d; d=$(fresh escape)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  e2e_keys Enter
  e2e_wait_for "VOK Example" || return
  e2e_keys Down Down Enter Enter
  e2e_wait_for "Foreground Colors" || return
  local before; before=$(preview_pane)
  e2e_keys Down Down Down
  local moved; moved=$(pane_until differs "$before")
  e2e_keys Escape
  local after; after=$(pane_until equals "$before")
  e2e_check "escape: pane showed the highlighted colour" [ "$before" != "$moved" ]
  e2e_check "escape: pane shown again unchanged" [ "$before" = "$after" ]
  e2e_keys Escape Escape End Enter
  e2e_check "escape: exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
  e2e_check "escape: untouched" same_file "$d"
}

test_move_sends_two_items() {
  local d; d=$(fresh move)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  sleep 0.1
  tm pipe-pane -o "cat > $(printf %q "$d/move.out")"
  e2e_keys Down
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q "Operating Selections" "$d/move.out" 2>/dev/null && break
    sleep 0.03
  done
  sleep 0.05
  tm pipe-pane
  local sent; sent=$(cat "$d/move.out")
  local bytes; bytes=$(wc -c < "$d/move.out")
  # What a move sends: the item that loses the highlight and the one that
  # gains it, nothing else of the menu.
  e2e_check "move: the two items are sent" bash -c '[[ $1 == *"Color Selections"* && $1 == *"Operating Selections"* ]]' _ "$sent"
  e2e_check "move: nothing else is sent" bash -c '[[ $1 != *"Factory"* && $1 != *"Quit"* && $1 != *"VOKSETUP"* ]]' _ "$sent"
  e2e_check "move: $bytes bytes" [ "$bytes" -lt 200 ]
  e2e_keys End Enter
  e2e_wait_exit "$d" >/dev/null
}

# The highlight follows real pointer motion: the terminal is asked for
# any-motion reports while the menus are up, and a move of two rows or more
# between two reads moves the highlight one item. MARK is the marker before
# the highlighted item, VBAR the box's side: what a UTF-8 locale draws.
MARK=■ VBAR=│
highlighted() { e2e_screen | grep "$MARK[A-Z] " | sed "s/.*$MARK[A-Z] //; s/ *$VBAR.*//"; }
highlight_is() { [ "$(highlighted)" = "$1" ]; }
highlight_becomes() {  # highlight_becomes ITEM: true once ITEM is highlighted
  e2e_until highlight_is "$1" && return 0
  echo "highlight on '$(highlighted)', not '$1'" >&2
  return 1
}
test_mouse_motion() {
  local d; d=$(fresh mouse)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  e2e_check "mouse: any-motion reports on at the main menu" [ "$(tm display-message -p '#{mouse_all_flag}')" = 1 ]
  # The screen and linux entries ask for the older encoding, which is
  # enough for 80 columns.
  case $TERM_NAME in
    xterm*) e2e_check "mouse: SGR reports" [ "$(tm display-message -p '#{mouse_sgr_flag}')" = 1 ] ;;
  esac
  e2e_attach "$d" || return
  e2e_pointer 40 13
  e2e_pointer 40 16
  e2e_check "mouse: three rows down moves one item" highlight_becomes "Operating Selections"
  e2e_pointer 40 19
  e2e_check "mouse: and again" highlight_becomes "Factory Settings"
  # Moves below the threshold, then one that must register: had either of
  # the first moved the highlight, the last would not end on the item above.
  e2e_pointer 40 20
  e2e_pointer 41 20
  e2e_pointer 40 10
  e2e_check "mouse: one row or column is below the threshold; up" highlight_becomes "Operating Selections"
  # In a screen's menu too, and back at the main menu after it.
  e2e_keys Enter
  e2e_wait_for "Alpha Filter" || return
  e2e_pointer 40 14
  e2e_check "mouse: in the options menu" e2e_until e2e_shows "${MARK}B Grouped Hex"
  e2e_keys Escape
  e2e_wait_for "Color Selections" || return
  e2e_check "mouse: still on after a screen" [ "$(tm display-message -p '#{mouse_all_flag}')" = 1 ]
  e2e_keys End Enter
  e2e_check "mouse: exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
  e2e_check "mouse: reports off after the end" [ "$(tm display-message -p '#{mouse_all_flag}#{mouse_any_flag}')" = 00 ]
  e2e_check "mouse: untouched" same_file "$d"
  e2e_detach
}

# In the C locale the boxes come from the terminal's line-drawing set (tmux
# shows its letters: l, q, x...) and the marker is '#'; the keys and the
# report are the same.
test_c_locale() {
  local d; d=$(fresh c-locale)
  editor_file "$d"
  E2E_LOCALE=C e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || { e2e_check "C locale: main menu" false; return; }
  local MARK='#' VBAR=x
  e2e_check "C locale: the marker is #" highlight_becomes "Color Selections"
  e2e_check "C locale: line-drawing corners" bash -c "tmux -L $E2E_SOCKET capture-pane -p | grep -q 'lqqqq.*k'"
  e2e_check "C locale: nothing but ASCII on screen" bash -c "! tmux -L $E2E_SOCKET capture-pane -p | LC_ALL=C grep -q '[^ -~]'"
  e2e_keys Down
  e2e_check "C locale: the marker moves" highlight_becomes "Operating Selections"
  e2e_keys End Enter
  e2e_check "C locale: exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
  e2e_check "C locale: line" [ "$(row 2)" = "VOK.EXE Not Changed" ]
  e2e_check "C locale: untouched" same_file "$d"
}

# A terminal too small: the notice reads whole, and the menu comes once the
# window is large enough.
test_too_small() {
  local d; d=$(fresh small)
  editor_file "$d"
  e2e_start 20 10 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "least 80 x 24." || return
  local want=$'\n\n\n  The terminal is\n      20 x 10.\n Please make it at\n   least 80 x 24.'
  e2e_check "small: the notice whole at 20 x 10" [ "$(e2e_screen)" = "$want" ]
  tm resize-window -x 80 -y 25
  e2e_wait_for "Color Selections" || e2e_check "small: the menu once large enough" false
  e2e_keys End Enter
  e2e_check "small: exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
}

# The sizes the field throws at a terminal: one row, then 65535 x 65535 (which
# curses refuses), then 80 x 25 again, set on the pane's terminal as stty
# does, with a colour list open: the list is back and takes keys.
test_wild_resizes() {
  local d tty; d=$(fresh wild)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  e2e_keys A C A
  e2e_wait_for "Foreground Colors" || { e2e_check "wild: the colour list" false; return; }
  tty=$(tm display -p '#{pane_tty}')
  stty -F "$tty" rows 1 cols 80 && sleep 0.2
  stty -F "$tty" rows 65535 cols 65535 && sleep 0.2
  stty -F "$tty" rows 25 cols 80
  e2e_wait_for "Foreground Colors" 3 || e2e_check "wild: the list back at 80 x 25" false
  e2e_keys Escape Escape Escape End Enter
  e2e_check "wild: keys act, exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
}

# A paste is not typing: "cbd" and a return pasted into the main menu choose
# nothing; ten Downs sent at once move the highlight ten items.
test_paste_and_queued_keys() {
  local d; d=$(fresh paste)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  tm set-buffer $'cbd\r'
  tm paste-buffer -p
  sleep 0.3
  e2e_check "paste: nothing chosen" [ "$(highlighted)" = "Color Selections" ]
  e2e_check "paste: still the main menu" bash -c "tmux -L $E2E_SOCKET capture-pane -p | grep -qF 'Quit (no changes made)'"
  tm send-keys Down Down Down Down Down Down Down Down Down Down
  e2e_check "queued keys: each acts" highlight_becomes "Factory Settings"
  e2e_keys End Enter
  e2e_check "paste: exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
  e2e_check "paste: file untouched" same_file "$d"
}

test_abandon_and_escape_on_save() {
  local keys
  for keys in "b Enter Escape e" "b Enter Escape Down Down Down Escape"; do
    local d; d=$(fresh "abandon-${keys// /-}")
    editor_file "$d"
    e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
    e2e_wait_for "Color Selections" || return
    # shellcheck disable=SC2086
    e2e_keys $keys
    e2e_check "'$keys': exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
    e2e_check "'$keys': line" [ "$(row 2)" = "VOK.EXE Not Changed" ]
    e2e_check "'$keys': untouched" same_file "$d"
  done
}

test_option_twice() {
  local d; d=$(fresh twice)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  e2e_keys b
  e2e_wait_for "Alpha Filter" || return
  e2e_check "options: Off shown" e2e_until e2e_shows "A Alpha Filter           Off"
  e2e_keys Enter
  e2e_wait_for "A Alpha Filter           On" || e2e_check "options: On after one switch" false
  e2e_keys Escape
  e2e_wait_for "Quit - Abandon Changes" || e2e_check "options: five items after a change" false
  e2e_keys b Enter Escape
  e2e_wait_for "Quit (no changes made)" || e2e_check "options: four items after switching back" false
  e2e_keys End Enter
  e2e_check "options: exit 0" [ "$(e2e_wait_exit "$d")" = 0 ]
  e2e_check "options: untouched" same_file "$d"
}

test_factory_restore() {
  local d; d=$(fresh factory)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  # Change an option, then restore the factory settings: the demo file holds
  # the factory record, so the restore undoes the change.
  e2e_keys b Enter Escape c
  e2e_wait_for "Restore To Factory Settings" || return
  e2e_keys b
  e2e_wait_for "Quit (no changes made)" || e2e_check "factory: restore gives the loaded bytes back" false
  # Now a real change, restored over by the factory values, and saved.
  e2e_keys b Down Enter Escape c b
  e2e_wait_for "Quit (no changes made)" || e2e_check "factory: second restore" false
  e2e_keys b Enter Escape d
  e2e_check "factory: exit 1" [ "$(e2e_wait_exit "$d")" = 1 ]
  e2e_check "factory: only the Alpha Filter byte changed" [ "$(changed_bytes "$d")" = "$((4096 - 450 + 200 + 131)) 0 1" ]
}

test_break_key() {
  local d; d=$(fresh break)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || return
  e2e_keys b Enter C-c
  e2e_check "break: exit 255" [ "$(e2e_wait_exit "$d")" = 255 ]
  e2e_check "break: line" [ "$(row 2)" = "Break!" ]
  e2e_check "break: untouched" same_file "$d"
  e2e_check "break: terminal sane" sane_terminal "$d"
}

# Every signal whose default ends the process (of the real-time ones the
# first, one between and the last), sent while a screen is up with a change
# made: the terminal is given back as tmux sees it, and the file is
# untouched. INT, TERM and HUP end through the exit report with its
# code; the others end as the signal itself does, so the shell sees it.
terminal_given_back() {
  [ "$(tm display-message -p '#{alternate_on} #{mouse_any_flag} #{mouse_all_flag} #{cursor_flag}')" = "0 0 0 1" ]
}
test_signals() {
  local sig name code line
  for sig in TERM:143:Terminated. HUP:129:"Hung up." INT:255:Break! \
    QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 ALRM STKFLT XCPU VTALRM PROF IO PWR SYS RTMIN RTMIN+5 RTMAX; do
    IFS=: read -r name code line <<< "$sig"
    [ -n "$code" ] || code=$((128 + $(kill -l "$name")))
    local d; d=$(fresh "signal-$name")
    editor_file "$d"
    e2e_start 80 25 "$TERM_NAME" "$d" bash -c 'ulimit -c 0; exec "$0"' "$VOKSETUP"
    e2e_wait_for "Color Selections" || return
    e2e_keys b Enter
    e2e_wait_for "Alpha Filter           On" || return
    local pid; pid=$(e2e_child "$(tm display-message -p '#{pane_pid}')" voksetup) || return
    kill -"$name" "$pid"
    e2e_check "SIG$name: exit $code" [ "$(e2e_wait_exit "$d")" = "$code" ]
    [ -z "$line" ] || e2e_check "SIG$name: line" [ "$(row 2)" = "$line" ]
    e2e_check "SIG$name: terminal given back" terminal_given_back
    e2e_check "SIG$name: untouched" same_file "$d"
    e2e_check "SIG$name: terminal sane" sane_terminal "$d"
  done
}

test_memory_mode() {
  local addr
  for addr in 74565 '$12345' '$12abc'; do
    local d; d=$(fresh "memory-$addr")
    e2e_start 80 25 "$TERM_NAME" "$d" "$VOKCALL" --setup "$VOKSETUP" --image "$d/image" --keep "$addr"
    e2e_wait_for "Color Selections" || return
    e2e_keys b Enter Escape d
    e2e_wait_for "setup exit code" || return
    e2e_check "memory $addr: report" [ "$(row 2)" = "VOK.EXE Changes Saved" ]
    e2e_check "memory $addr: exit 1" e2e_until e2e_shows "setup exit code 1"
    e2e_check "memory $addr: Alpha Filter byte changed" e2e_until e2e_shows "byte +131: 0 -> 1"
    e2e_check "memory $addr: one byte" e2e_until e2e_shows "1 byte(s) changed"
  done
  local d; d=$(fresh memory-unchanged)
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKCALL" --setup "$VOKSETUP" --image "$d/image" 4096
  e2e_wait_for "Color Selections" || return
  e2e_keys End Enter
  e2e_wait_for "setup exit code" || return
  e2e_check "memory unchanged: exit 0" e2e_until e2e_shows "setup exit code 0"
  e2e_check "memory unchanged: record unchanged" e2e_until e2e_shows "record unchanged"
}

# A signal to the caller, as a user kills the editor: the setup gets it too,
# gives the terminal back, and the caller still removes its image and ends
# with the setup's status. A kill -9 of the setup gives nothing back: the
# caller, on the same terminal, does.
test_memory_mode_caller_signalled() {
  local name target code
  for name in TERM:caller:143 HUP:caller:129 USR1:caller RTMIN+5:caller KILL:setup; do
    IFS=: read -r name target code <<< "$name"
    [ -n "$code" ] || code=$((128 + $(kill -l "$name")))
    local d; d=$(fresh "memory-$target-$name")
    e2e_start 80 25 "$TERM_NAME" "$d" "$VOKCALL" --setup "$VOKSETUP" --image "$d/image" 4096
    e2e_wait_for "Color Selections" || return
    e2e_keys b Enter
    e2e_wait_for "Alpha Filter           On" || return
    local caller setup
    caller=$(e2e_child "$(tm display-message -p '#{pane_pid}')" vokcall) || return
    setup=$(e2e_child "$caller" voksetup) || return
    if [ "$target" = caller ]; then kill -s "$name" "$caller"; else kill -s "$name" "$setup"; fi
    e2e_check "$target SIG$name: the caller's status" [ "$(e2e_wait_exit "$d")" = "$code" ]
    e2e_check "$target SIG$name: the setup ended" bash -c "! kill -0 $setup 2>/dev/null"
    e2e_check "$target SIG$name: terminal given back" terminal_given_back
    e2e_check "$target SIG$name: terminal sane" sane_terminal "$d"
    e2e_check "$target SIG$name: image removed" [ ! -e "$d/image" ]
    e2e_check "$target SIG$name: reported" bash -c "tmux -L $E2E_SOCKET capture-pane -p | grep -qF 'setup exit code $code'"
  done
}

# The caller killed by a signal it cannot pass on (kill -9): the setup is
# told of it as of a hangup, and gives the terminal back to the shell
# instead of reading keys beside it.
test_memory_mode_caller_killed() {
  local d; d=$(fresh memory-caller-KILL)
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKCALL" --setup "$VOKSETUP" --image "$d/image" 4096
  e2e_wait_for "Color Selections" || return
  local caller setup i
  caller=$(e2e_child "$(tm display-message -p '#{pane_pid}')" vokcall) || return
  setup=$(e2e_child "$caller" voksetup) || return
  kill -KILL "$caller"
  e2e_check "caller SIGKILL: the caller's status" [ "$(e2e_wait_exit "$d")" = 137 ]
  for ((i = 0; i < 150; i++)); do kill -0 "$setup" 2>/dev/null || break; sleep 0.02; done
  e2e_check "caller SIGKILL: the setup ended" bash -c "! kill -0 $setup 2>/dev/null"
  e2e_check "caller SIGKILL: terminal given back" terminal_given_back
  # Read once the setup has ended: the shell's .stty-after may come first.
  e2e_check "caller SIGKILL: terminal sane" \
    [ "$(stty -g -F "$(tm display-message -p '#{pane_tty}')")" = "$(cat "$d/.stty-before")" ]
}

# The caller stopped by a SIGTSTP sent to it alone: it stops only once the
# setup has stopped and given the terminal back, and both go on after fg.
# A shell with job control runs it, as a job of its own; fg once told to.
test_memory_mode_caller_stopped() {
  local d; d=$(fresh memory-caller-TSTP)
  e2e_start 80 25 "$TERM_NAME" "$d" bash -c 'set -m; "$@"; until [ -e .go ]; do sleep 0.02; done; fg > /dev/null' \
    job "$VOKCALL" --setup "$VOKSETUP" --image "$d/image" 4096
  e2e_wait_for "Color Selections" || return
  local caller setup i both
  caller=$(pgrep -f -P "$(pgrep -P "$(tm display-message -p '#{pane_pid}')" bash)" vokcall)
  setup=$(pgrep -P "$caller" voksetup)
  kill -TSTP "$caller"
  both() { echo "$(ps -o stat= -p "$caller" | cut -c1)$(ps -o stat= -p "$setup" | cut -c1)"; }
  for ((i = 0; i < 150; i++)); do [ "$(both)" = TT ] && break; sleep 0.02; done
  e2e_check "caller SIGTSTP: both stopped" [ "$(both)" = TT ]
  e2e_check "caller SIGTSTP: terminal given back" terminal_given_back
  touch "$d/.go"
  e2e_wait_for "Color Selections" || return
  e2e_keys End Enter
  e2e_check "caller SIGTSTP: then ends as usual" [ "$(e2e_wait_exit "$d")" = 0 ]
}

# The image shortened below the record while the menu was up: the setup
# writes nothing, and the caller reads no memory that is gone.
test_memory_mode_image_shrunk() {
  local d; d=$(fresh memory-shrunk)
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKCALL" --setup "$VOKSETUP" --image "$d/image" --keep 4096
  e2e_wait_for "Color Selections" || return
  e2e_keys b Enter Escape
  truncate -s 100 "$d/image"
  e2e_keys d
  e2e_check "shrunk: caller exit 3" [ "$(e2e_wait_exit "$d")" = 3 ]
  e2e_check "shrunk: setup exit 3" bash -c "tmux -L $E2E_SOCKET capture-pane -p | grep -qF 'setup exit code 3'"
  e2e_check "shrunk: record gone" bash -c "tmux -L $E2E_SOCKET capture-pane -p | grep -qF 'the record is gone'"
  e2e_check "shrunk: not grown" [ "$(stat -c %s "$d/image")" = 100 ]
}

# A terminal that curses cannot take over (sizes beyond its means from the
# environment): refused as no terminal, with a reason that points there.
test_terminal_not_taken_over() {
  local d; d=$(fresh not-taken-over)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" env LINES=100000 COLUMNS=100000 "$VOKSETUP"
  e2e_check "not taken over: exit 243" [ "$(e2e_wait_exit "$d")" = 243 ]
  e2e_check "not taken over: reason" bash -c "tmux -L $E2E_SOCKET capture-pane -p -J | grep -qF 'check TERM, and LINES and COLUMNS'"
  e2e_check "not taken over: untouched" same_file "$d"
  e2e_check "not taken over: terminal given back" terminal_given_back
}

test_refusal_renamed_over() {
  local d; d=$(fresh renamed)
  editor_file "$d"
  ln "$d/VOK.EXE" "$d/old"  # the file that was read, still to be seen after the rename
  "$MKEDITOR" "$d/other.EXE" 4096 100
  touch -d '2002-03-04 05:06:07.5' "$d/other.EXE"
  cp -p "$d/other.EXE" "$d/other.orig"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || { e2e_check "renamed: main menu" false; return; }
  e2e_keys b Enter Escape
  e2e_wait_for "Quit - Save Changes" || { e2e_check "renamed: five-item menu" false; return; }
  mv "$d/other.EXE" "$d/VOK.EXE"
  e2e_keys d
  e2e_check "renamed: exit 3" [ "$(e2e_wait_exit "$d")" = 3 ]
  e2e_check "renamed: line" [ "$(row 2)" = "Access failure while attempting to write changes." ]
  e2e_check "renamed: why, on the row below" [ "$(row 3)" = "voksetup: VOK.EXE now names another file; nothing written" ]
  e2e_check "renamed: the new file untouched" cmp -s "$d/VOK.EXE" "$d/other.orig"
  e2e_check "renamed: the new file's date kept" [ "$(stat -c %y "$d/VOK.EXE")" = "$(stat -c %y "$d/other.orig")" ]
  e2e_check "renamed: the old file untouched" cmp -s "$d/old" "$d/original"
  e2e_check "renamed: the old file's date kept" [ "$(stat -c %y "$d/old")" = "$(stat -c %y "$d/original")" ]
  e2e_check "renamed: terminal sane" sane_terminal "$d"
}

# The second session, in window 1: its main menu up (up to 5 s); then
# Grouped Hex switched and saved, its exit code in DIR/.code2.
second_session_menu() {
  local i
  for ((i = 0; i < 250; i++)); do
    tm capture-pane -p -t :1 | grep -qF "Color Selections" && break
    sleep 0.02
  done
}
second_session_saves() {
  local k i
  for k in b Down Enter Escape d; do
    tm send-keys -t :1 "$k"
    case $k in Escape) sleep 0.12 ;; *) sleep 0.03 ;; esac
  done
  for ((i = 0; i < 250; i++)); do [ -s "$1/.code2" ] && break; sleep 0.02; done
}

# Two sessions on one file, in two windows: the first to save wins; the
# other's edits were made on a record that is gone, and it writes nothing.
test_two_sessions() {
  local d; d=$(fresh two-sessions)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  tm new-window -d -t :1 "cd $(printf %q "$d") && export TERM=$TERM_NAME && $(printf %q "$VOKSETUP"); echo \$? > .code2; sleep 30"
  e2e_wait_for "Color Selections" || { e2e_check "two: first session's menu" false; return; }
  second_session_menu
  e2e_keys b Enter Escape d
  e2e_check "two: the first save, exit 1" [ "$(e2e_wait_exit "$d")" = 1 ]
  second_session_saves "$d"
  e2e_check "two: the later save, exit 3" [ "$(cat "$d/.code2" 2>/dev/null)" = 3 ]
  e2e_check "two: the later save says why" \
    [ "$(tm capture-pane -p -J -t :1 | sed -n 3p)" = "voksetup: VOK.EXE was changed by another program since it was read; nothing written" ]
  e2e_check "two: only the first session's change" [ "$(changed_bytes "$d")" = "$((4096 - 450 + 200 + 131)) 0 1" ]
  e2e_check "two: date kept" [ "$(stat -c %y "$d/VOK.EXE")" = "$(stat -c %y "$d/original")" ]
}

# Only the date moved while the menu was up (touch): the same file, so the
# change is saved, and the file keeps the date it was given.
test_touched_while_menu_up() {
  local d; d=$(fresh touched)
  editor_file "$d"
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKSETUP"
  e2e_wait_for "Color Selections" || { e2e_check "touched: main menu" false; return; }
  e2e_keys b Enter Escape
  e2e_wait_for "Quit - Save Changes" || { e2e_check "touched: five-item menu" false; return; }
  touch -d '2011-12-13 14:15:16.75' "$d/VOK.EXE"
  e2e_keys d
  e2e_check "touched: exit 1" [ "$(e2e_wait_exit "$d")" = 1 ]
  e2e_check "touched: saved" [ "$(row 2)" = "VOK.EXE Changes Saved" ]
  e2e_check "touched: only the option's byte" [ "$(changed_bytes "$d")" = "$((4096 - 450 + 200 + 131)) 0 1" ]
  e2e_check "touched: the new date kept" [ "$(stat -c %y "$d/VOK.EXE")" = "2011-12-13 14:15:16.750000000 +0000" ]
}

# Two memory-mode sessions on one image: the later save finds the record
# changed since it was read and writes nothing.
test_two_memory_sessions() {
  local d; d=$(fresh two-memory)
  e2e_start 80 25 "$TERM_NAME" "$d" "$VOKCALL" --setup "$VOKSETUP" --image "$d/image" --keep 4096
  e2e_wait_for "Color Selections" || { e2e_check "two memory: first session's menu" false; return; }
  tm new-window -d -t :1 "cd $(printf %q "$d") && export TERM=$TERM_NAME VOK_MEMORY=$(printf %q "$d/image") && $(printf %q "$VOKSETUP") 'XEQ*SET' 4096; echo \$? > .code2; sleep 30"
  second_session_menu
  e2e_keys b Enter Escape d
  e2e_wait_for "setup exit code 1" || { e2e_check "two memory: the first save, exit 1" false; return; }
  second_session_saves "$d"
  e2e_check "two memory: the later save, exit 3" [ "$(cat "$d/.code2" 2>/dev/null)" = 3 ]
  e2e_check "two memory: the later save says why" bash -c \
    "tmux -L $E2E_SOCKET capture-pane -p -J -t :1 | grep -qF 'image was changed by another program since it was read; nothing written'"
  e2e_check "two memory: only the first session's change" [ "$(od -An -tu1 -j $((4096 + 131)) -N 2 "$d/image" | tr -s ' ')" = " 1 0" ]
}

for TERM_NAME in $TERMS; do
  # E2E_ONLY=test_name runs one test.
  [ -n "${E2E_ONLY:-}" ] && { $E2E_ONLY; continue; }
  test_not_found
  test_short_file
  test_quit_unchanged
  test_typical_run
  test_preview_after_escape
  test_move_sends_two_items
  test_mouse_motion
  test_c_locale
  test_too_small
  test_wild_resizes
  test_paste_and_queued_keys
  test_abandon_and_escape_on_save
  test_option_twice
  test_factory_restore
  test_break_key
  test_signals
  test_memory_mode
  test_memory_mode_caller_signalled
  test_memory_mode_caller_killed
  test_memory_mode_caller_stopped
  test_memory_mode_image_shrunk
  test_terminal_not_taken_over
  test_refusal_renamed_over
  test_two_sessions
  test_touched_while_menu_up
  test_two_memory_sessions
done
e2e_summary
