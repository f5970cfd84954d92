# Helpers for end-to-end tests: run a program in a detached tmux pane of a
# private tmux server, type at it, and read the screen as a person sees it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/script_lib.sh"

E2E_RUN=0
E2E_SOCKET="vok-e2e-$$-0"
E2E_FAILS=0
E2E_PASSES=0

# The script and the tmux server read the screen as UTF-8 (script_lib.sh);
# the program in the pane gets E2E_LOCALE, C.UTF-8 unless a test sets
# another, so no test inherits the caller's locale.
E2E_LOCALE=C.UTF-8

# The servers' sockets go in a folder of this run's own, under TMPDIR: tmux
# 3.3 leaves a socket file behind after kill-server, and the folder goes at
# the end. A socket's path holds at most 107 bytes: under a TMPDIR too deep
# for that, the folder is a short one in /tmp instead, named in the log.
TMUX_TMPDIR=$(mktemp -d -t vok-e2e-tmux.XXXXXX)
e2e_longest_socket="$TMUX_TMPDIR/tmux-$(id -u)/vok-e2e-$$-9999"
if [ "$(printf %s "$e2e_longest_socket" | wc -c)" -gt 107 ]; then
  rmdir "$TMUX_TMPDIR"
  TMUX_TMPDIR=$(mktemp -d /tmp/vok-e2e.XXXXXX)
  echo "note: TMPDIR is too long for a tmux socket; sockets in $TMUX_TMPDIR"
fi
export TMUX_TMPDIR

# tmux runs a pane's command with $SHELL, else the user's login shell: for
# a build user such as nobody that is nologin, and no pane would start.
export SHELL=/bin/sh
tm() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -f "$TMUX_TMPDIR/tmux-$(id -u)/$E2E_SOCKET"
}
# e2e_finish: the last server and the sockets' folder; every script's EXIT
# trap calls it.
e2e_finish() {
  e2e_cleanup
  rm -rf "$TMUX_TMPDIR"
}
trap e2e_finish EXIT

# e2e_start COLS ROWS TERM DIR COMMAND...: starts the command in a new pane;
# its exit code lands in DIR/.code when it ends.
e2e_start() {
  local cols=$1 rows=$2 term=$3 dir=$4
  shift 4
  # A server of its own for every run: reusing a socket that is being shut
  # down races with the old server's exit.
  e2e_cleanup
  E2E_RUN=$((E2E_RUN + 1))
  E2E_SOCKET="vok-e2e-$$-$E2E_RUN"
  local cmd
  printf -v cmd '%q ' "$@"
  # tmux sets its own TERM in every pane, whatever -e says: set it in the
  # command itself, with the locale.
  tm new-session -d -x "$cols" -y "$rows" \
    "cd $(printf %q "$dir") && export TERM=$term LC_ALL=$E2E_LOCALE && stty -g > .stty-before; $cmd; echo \$? > .code; stty -g > .stty-after; sleep 30"
  tm set-option -g status off >/dev/null
}

# e2e_attach DIR: attaches a client to the pane on a terminal of its own, so
# that mouse reports written to that terminal reach the program through
# tmux, as the pointer's would: only as the program asked for them.
e2e_attach() {
  local fifo="$1/.client-in"
  rm -f "$fifo"
  mkfifo "$fifo"
  tm set-option -g mouse on >/dev/null
  tm set-option -g window-size manual >/dev/null
  TERM=xterm-256color script -qfc "tmux -L $E2E_SOCKET -f /dev/null attach" /dev/null < "$fifo" > "$1/.client-out" 2>&1 &
  exec 7> "$fifo"
  local i
  for ((i = 0; i < 250; i++)); do
    [ -n "$(tm list-clients 2>/dev/null)" ] && return 0
    sleep 0.02
  done
  echo "the client did not attach" >&2
  return 1
}
e2e_detach() { exec 7>&-; }

# e2e_pointer COLUMN ROW: the pointer moves to that cell (from 1), no button
# held, as an SGR motion report of the client's terminal.
e2e_pointer() { printf '\033[<35;%d;%dM' "$1" "$2" >&7; }

e2e_screen() { tm capture-pane -p; }
e2e_screen_attrs() { tm capture-pane -p -e; }

# The deadlines are generous: a loaded machine (four builds testing at
# once) may take seconds for what takes milliseconds alone, and a check
# that holds returns at once.
E2E_DEADLINE=${E2E_DEADLINE:-10}

# e2e_until CONDITION...: true once CONDITION holds (within E2E_DEADLINE s).
e2e_until() {
  local i
  for ((i = 0; i < E2E_DEADLINE * 50; i++)); do
    "$@" && return 0
    sleep 0.02
  done
  return 1
}
# e2e_shows TEXT: TEXT (a fixed string) is on screen now, also where it
# wraps onto the next row (a long path in a message).
e2e_shows() { tm capture-pane -p -J | grep -qF -- "$1"; }

# e2e_wait_for TEXT [SECONDS]: waits until TEXT (a fixed string) is on screen.
e2e_wait_for() {
  local text=$1 limit=${2:-$E2E_DEADLINE} i
  for ((i = 0; i < limit * 50; i++)); do
    e2e_shows "$text" && return 0
    sleep 0.02
  done
  echo "--- screen while waiting for: $text" >&2
  e2e_screen >&2
  return 1
}

# e2e_wait_exit DIR [SECONDS]: waits for the program's exit code and prints it.
e2e_wait_exit() {
  local dir=$1 limit=${2:-$E2E_DEADLINE} i
  for ((i = 0; i < limit * 50; i++)); do
    if [ -s "$dir/.code" ]; then cat "$dir/.code"; return 0; fi
    sleep 0.02
  done
  echo "timeout"
  return 1
}

# One key at a time, as a person types: Escape followed at once by a letter
# would arrive as Alt with that letter.
e2e_keys() {
  local k
  for k in "$@"; do
    tm send-keys "$k"
    case $k in Escape) sleep 0.12 ;; *) sleep 0.03 ;; esac
  done
}

e2e_check() {  # e2e_check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    E2E_PASSES=$((E2E_PASSES + 1))
  else
    E2E_FAILS=$((E2E_FAILS + 1))
    echo "FAIL: $name" >&2
  fi
}

# e2e_child PARENT NAME: the pid of PARENT's child NAME, once there is one.
e2e_child() {
  local pid i
  for ((i = 0; i < E2E_DEADLINE * 50; i++)); do
    pid=$(pgrep -P "$1" -x "$2") && { echo "$pid"; return 0; }
    sleep 0.02
  done
  echo "no $2 under pid $1" >&2
  return 1
}

e2e_summary() {
  echo "$E2E_PASSES passed, $E2E_FAILS failed"
  vok_end "$E2E_FAILS"
}
