#!/usr/bin/env bash
# A pick menu on the real terminal: what it draws where and in which
# colours, which keys and mouse reports reach it, and the terminal it leaves
# behind; for several terminal types, with and without UTF-8, without colour.
#   menu_demo.sh MENU_DEMO
set -u
if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed; the menu is not tried on a terminal"
  exit 77
fi
# This script and the tmux server read the screen as UTF-8 (tmux_lib.sh);
# each run sets the program's own locale.
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../tmux_lib.sh"
DEMO=$(realpath "$1")
WORK=$(mktemp -d -t vok-menu-demo-XXXXXX)
trap 'e2e_finish; rm -rf "$WORK"' EXIT

# The menu: Left 25, Top 5, Margin 2, frame style 5 with a title and a
# subtitle, five items: box columns 25 to 40, rows 5 to 16; title row 6,
# subtitle row 7, separator row 8, items on rows 10 to 14 with their text
# from column 29 and the marker in column 28; shadow in column 24 (rows 6 to
# 16) and on row 17 (columns 24 to 38).
TOP=5 BOTTOM=16 LEFT=25 RIGHT=40 FIRST_ITEM=10 MARKER=28 TEXT=29

CASE=""     # what the current run is, for the messages
TERM_NAME="" LOCALE="" DIR=""
UTF8=1

# start NAME COLS ROWS TERM LOCALE STYLE [VAR=VALUE...]: runs the demo.
start() {
  CASE=$1
  local cols=$2 rows=$3
  TERM_NAME=$4 LOCALE=$5
  local style=$6
  shift 6
  [ "$LOCALE" = C ] && UTF8=0 || UTF8=1
  DIR="$WORK/run$((E2E_RUN + 1))"
  mkdir -p "$DIR"
  # TERM goes in the command: tmux gives a new pane its default-terminal.
  e2e_start "$cols" "$rows" "$TERM_NAME" "$DIR" env TERM="$TERM_NAME" LC_ALL="$LOCALE" LANG="$LOCALE" "$@" "$DEMO" "$style"
  e2e_wait_for "Pick one" || { check "menu shown" false; return 1; }
}

check() {  # check WHAT CONDITION...
  local what=$1
  shift
  e2e_check "$CASE [$TERM_NAME $LOCALE]: $what" "$@"
}

row() { e2e_screen | sed -n "${1}p"; }
at() {  # at ROW COL [LEN]: the text there
  local line
  line=$(row "$1")
  printf '%s' "${line:$(($2 - 1)):${3:-1}}"
}
is() {  # is ROW COL TEXT: the screen shows TEXT there
  local got
  got=$(at "$1" "$2" "${#3}")
  [ "$got" = "$3" ] || { echo "  row $1 column $2: '$got', not '$3'" >&2; return 1; }
}
style() {  # style ROW COL: "{fg,bg,flags}" of that cell
  tm capture-pane -p -e -S $(($1 - 1)) -E $(($1 - 1)) | perl "$HERE/../cells.pl" "$2" "$2" | sed 's/^.//'
}
has_style() {
  local got
  got=$(style "$1" "$2")
  [ "$got" = "$3" ] || { echo "  row $1 column $2: style $got, not $3" >&2; return 1; }
}
repeat() { local s="" i; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }

# The characters as the terminal shows them: Unicode, or without UTF-8 the
# letters of the line-drawing set (as tmux keeps them) and ASCII.
glyphs() {
  if [ "$UTF8" = 1 ]; then
    G_TL=┌ G_TR=┐ G_BL=└ G_BR=┘ G_H=─ G_V=│ G_LT=├ G_RT=┤ G_MARK=■ G_BLOCK=█ G_HALF=▀
  else
    # The full block is in the line-drawing set of some terminals only.
    G_TL=l G_TR=k G_BL=m G_BR=j G_H=q G_V=x G_LT=t G_RT=u G_MARK='#' G_HALF='#'
    G_BLOCK=$(at 6 24)
    [ "$G_BLOCK" = 0 ] || G_BLOCK='#'
  fi
}

marker_on() {  # marker_on ITEM: the marker stands before ITEM and only there
  local i want
  for ((i = 1; i <= 5; i++)); do
    want=" "
    [ "$i" = "$1" ] && want=$G_MARK
    [ "$(at $((FIRST_ITEM + i - 1)) $MARKER)" = "$want" ] || return 1
  done
}
wait_marker() {  # wait_marker ITEM
  local i
  for ((i = 0; i < 100; i++)); do
    marker_on "$1" && return 0
    sleep 0.02
  done
  echo "  the marker is not on item $1" >&2
  return 1
}

# finish CODE REPORT: the program ends with CODE, prints REPORT on row 2 of
# a cleared screen, and leaves the terminal as it found it.
finish() {
  local code
  code=$(e2e_wait_exit "$DIR")
  check "exit code $1" [ "$code" = "$1" ]
  check "row 1 empty" [ -z "$(row 1)" ]
  check "report '$2'" [ "$(row 2)" = "$2" ]
  check "stty settings as before" [ "$(cat "$DIR/.stty-before")" = "$(cat "$DIR/.stty-after")" ]
  local modes
  local flags='#{alternate_on}#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}'
  modes=$(tm display -p "$flags#{keypad_cursor_flag}#{keypad_flag}#{cursor_flag}")
  check "normal screen, mouse and keypad modes off, cursor shown ($modes)" [ "$modes" = "00000001" ]
}

check_layout() {
  glyphs
  check "top frame" is $TOP $LEFT "$G_TL$(repeat "$G_H" $((RIGHT - LEFT - 1)))$G_TR"
  check "separator" is 8 $LEFT "$G_LT$(repeat "$G_H" $((RIGHT - LEFT - 1)))$G_RT"
  check "bottom frame" is $BOTTOM $LEFT "$G_BL$(repeat "$G_H" $((RIGHT - LEFT - 1)))$G_BR"
  local r ok=true
  for ((r = TOP + 1; r < BOTTOM; r++)); do
    [ "$r" = 8 ] && continue
    [ "$(at $r $LEFT)" = "$G_V" ] && [ "$(at $r $RIGHT)" = "$G_V" ] || ok=false
  done
  check "frame sides" $ok
  check "title centred" is 6 28 "Demo Menu"
  check "subtitle centred" is 7 29 "Pick one"
  check "blank row under the headings" is 9 $((LEFT + 1)) "$(repeat " " $((RIGHT - LEFT - 1)))"
  local i items=("1 Alpha  " "2 Bravo  " "3 Charlie" "4 Delta  " "5 Echo   ")
  for ((i = 0; i < 5; i++)); do check "item $((i + 1))" is $((FIRST_ITEM + i)) $TEXT "${items[$i]}"; done
  check "marker on item 1" marker_on 1
  ok=true
  for ((r = TOP + 1; r <= BOTTOM; r++)); do [ "$(at $r 24)" = "$G_BLOCK" ] || ok=false; done
  check "shadow column" $ok
  check "no shadow beside the top frame row" is $TOP 24 " "
  check "shadow row" is 17 24 "$(repeat "$G_HALF" 15)"
  local last
  last=$(row 17)
  last=${last%"${last##*[! ]}"}
  check "shadow row ends at column 38" [ "${#last}" = 38 ]
  check "first row of the screen" is 1 1 "Menu demo"
}

# The default colours: items Light Gray on Blue, highlight White on Red,
# headings White on Blue, frame and marker Light Red, shadow Dark Gray.
check_colours_256() {
  check "frame colours" has_style $TOP $LEFT "{203,19,}"
  check "title colours" has_style 6 28 "{231,19,}"
  check "item colours" has_style 11 $TEXT "{248,19,}"
  check "highlight colours" has_style $FIRST_ITEM $TEXT "{231,124,}"
  check "marker colours" has_style $FIRST_ITEM $MARKER "{203,124,}"
  check "shadow colours" has_style 6 24 "{240,16,}"
}
check_colours_8() {  # bright foregrounds as bold
  check "frame colours" has_style $TOP $LEFT "{1,4,1,}"
  check "item colours" has_style 11 $TEXT "{7,4,}"
  check "highlight colours" has_style $FIRST_ITEM $TEXT "{7,1,1,}"
  check "marker colours" has_style $FIRST_ITEM $MARKER "{1,1,1,}"
  check "shadow colours" has_style 6 24 "{0,0,1,}"
}

# Mouse reports in the encoding ncurses asked the terminal for: SGR where
# terminfo says xterm does it, the original X10 bytes elsewhere.
mouse() {  # mouse BUTTON-CODE COL ROW [release]
  local b=$1 x=$2 y=$3 bytes
  if [[ $TERM_NAME == xterm* ]]; then
    bytes=$(printf '\e[<%d;%d;%d%s' "$b" "$x" "$y" "$([ "${4:-}" = release ] && echo m || echo M)")
  else
    [ "${4:-}" = release ] && b=3
    bytes=$(printf '\e[M%b' "$(printf '\\x%02x\\x%02x\\x%02x' $((b + 32)) $((x + 32)) $((y + 32)))")
  fi
  tm send-keys -H $(printf '%s' "$bytes" | od -An -tx1)
  sleep 0.05
}

test_keys() {  # layout, colours and the moving keys, then Enter
  start "keys" 80 25 "$1" "$2" 1 || return
  check_layout
  case $1 in
    xterm-256color) [ "$UTF8" = 1 ] && check_colours_256 ;;
    *) [ "$UTF8" = 1 ] && check_colours_8 ;;
  esac
  e2e_keys Down Down
  check "Down, Down: item 3" wait_marker 3
  [ "$1" = xterm-256color ] && [ "$UTF8" = 1 ] && check "highlight follows" has_style 12 $TEXT "{231,124,}"
  [ "$1" = xterm-256color ] && [ "$UTF8" = 1 ] && check "old highlight gone" has_style $FIRST_ITEM $TEXT "{248,19,}"
  e2e_keys Up
  check "Up: item 2" wait_marker 2
  e2e_keys End
  check "End: item 5" wait_marker 5
  e2e_keys Home
  check "Home: item 1" wait_marker 1
  e2e_keys Left
  check "Left from item 1: item 5" wait_marker 5
  e2e_keys Right
  check "Right from item 5: item 1" wait_marker 1
  e2e_keys Space
  check "Space: item 2" wait_marker 2
  e2e_keys Enter
  finish 0 "Pick 2 Escaped 0 Keys 208 208 200 207 199 203 205 32 13"
}

test_digit() {
  start "digit" 80 25 "$1" "$2" 1 || return
  e2e_keys 6 4
  finish 0 "Pick 4 Escaped 0 Keys 54 52"
}

test_escape() {
  start "escape" 80 25 "$1" "$2" 1 || return
  e2e_keys Down Escape
  finish 0 "Pick 2 Escaped 1 Keys 208 27"
}

test_function_keys() {
  start "function keys" 80 25 "$1" "$2" 3 || return
  check "F prefixes" is $FIRST_ITEM $TEXT "F1 Alpha  "
  e2e_keys F6 F4
  finish 0 "Pick 4 Escaped 0 Keys 192 190"
}

test_letters() {
  start "letters" 80 25 "$1" "$2" 2 || return
  check "letter prefixes" is $((FIRST_ITEM + 2)) $TEXT "C Charlie"
  e2e_keys f c
  finish 0 "Pick 3 Escaped 0 Keys 102 99"
}

test_mouse() {
  start "mouse" 80 25 "$1" "$2" 1 || return
  glyphs
  mouse 35 40 13  # the pointer is first seen here
  mouse 35 40 16  # three rows down
  check "pointer down: item 2" wait_marker 2
  mouse 65 40 16  # wheel down
  check "wheel down: item 3" wait_marker 3
  mouse 64 40 16  # wheel up
  check "wheel up: item 2" wait_marker 2
  mouse 35 40 15  # one row up
  check "pointer up: item 1" wait_marker 1
  mouse 0 40 15
  mouse 0 40 15 release
  finish 0 "Pick 1 Escaped 0 Keys 129 129 128 128 133"
}

test_right_button() {
  start "right button" 80 25 "$1" "$2" 1 || return
  mouse 2 40 13
  mouse 2 40 13 release
  finish 0 "Pick 1 Escaped 1 Keys 132"
}

test_break() {
  start "break key" 80 25 "$1" "$2" 1 || return
  e2e_keys Down C-c
  finish 255 "Interrupt 2 Keys 208"
}

test_24_rows() {
  start "80 x 24" 80 24 xterm-256color C.UTF-8 1 || return
  check_layout
  check "25th row out of sight" [ "$(tm display -p '#{pane_height}')" = 24 ]
  check "nothing of row 25 on row 24" [ -z "$(row 24)" ]
  tm resize-window -x 70 -y 20
  e2e_wait_for "at least 80 x 24" >/dev/null
  check "too small: notice" bash -c "tmux -L $E2E_SOCKET capture-pane -p | grep -qF 'The terminal is 70 x 20.'"
  e2e_keys Down  # not for a menu that cannot be seen
  tm resize-window -x 80 -y 24
  e2e_wait_for "Pick one" >/dev/null
  check "large enough again: menu back" is 6 28 "Demo Menu"
  check "large enough again: highlight kept" marker_on 1
  e2e_keys Enter
  finish 0 "Pick 1 Escaped 0 Keys 13"
}

test_no_color() {
  start "NO_COLOR" 80 25 xterm-256color C.UTF-8 1 NO_COLOR=1 || return
  glyphs
  # The monochrome menu: everything on black, White frame and highlight.
  check "layout" is $FIRST_ITEM $TEXT "1 Alpha  "
  check "frame bold" has_style $TOP $LEFT "{d,d,1,}"
  check "item plain" has_style 11 $TEXT "{d,d,}"
  check "highlight bold" has_style $FIRST_ITEM $TEXT "{d,d,1,}"
  check "marker" marker_on 1
  check "dark grey on black shows nothing" is 6 24 " "
  e2e_keys End Enter
  finish 0 "Pick 5 Escaped 0 Keys 207 13"
}

for t in xterm-256color xterm screen linux; do
  for l in C.UTF-8 C; do
    test_keys $t $l
    test_function_keys $t $l
    test_mouse $t $l
    test_break $t $l
  done
done
test_digit xterm-256color C.UTF-8
test_escape xterm-256color C.UTF-8
test_letters xterm-256color C.UTF-8
test_right_button xterm-256color C.UTF-8
test_right_button screen C.UTF-8
test_24_rows
test_no_color

e2e_summary
