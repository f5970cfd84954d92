# Sourced by the test scripts: one locale for all of them, the parts they
# skip and why, and a folder another user can reach.
set -u

# Messages, sorting and the screen are read as C.UTF-8 gives them, whatever
# the caller's locale.
export LC_ALL=C.UTF-8
unset LANGUAGE

VOK_SKIPPED=()
# vok_skip PART REASON: PART is not tried here, for REASON.
vok_skip() { VOK_SKIPPED+=("$1: $2"); }

# vok_end FAILS: the script's exit code: 1 after a failure, else 77 (which
# the test runner counts as skipped) when a part was skipped, each named
# with its reason, else 0.
vok_end() {
  [ "$1" -eq 0 ] || return 1
  [ ${#VOK_SKIPPED[@]} -eq 0 ] && return 0
  local s
  for s in "${VOK_SKIPPED[@]}"; do echo "SKIP: $s"; done
  return 77
}

# vok_as_other_user PART [WHY]: whether a program can be run here as
# another user (as root, with setpriv); if not, PART is skipped, for WHY
# when root is missing.
vok_as_other_user() {
  if [ "$(id -u)" -ne 0 ]; then
    vok_skip "$1" "${2:-runs as another user, which needs root}"
    return 1
  fi
  if ! command -v setpriv >/dev/null; then
    vok_skip "$1" "setpriv (util-linux) is not installed"
    return 1
  fi
}

# vok_reachable DIR: every folder from / to DIR lets other users pass.
vok_reachable() {
  local d
  d=$(realpath "$1")
  while :; do
    [ $((8#$(stat -c %a "$d") & 1)) -eq 1 ] || return 1
    [ "$d" = / ] && return 0
    d=$(dirname "$d")
  done
}

# vok_others_dir DIR: sets VOK_OTHERS to a folder, mode 0755, that a
# program run as another user can reach: DIR/others (DIR made 0755 too), or
# when DIR lies in a TMPDIR closed to others (a 0700 one, as pam_tmpdir
# gives root) a fresh one in /tmp, named in the log, which VOK_OTHERS_TMP
# names for the caller to remove.
VOK_OTHERS="" VOK_OTHERS_TMP=""
vok_others_dir() {
  if vok_reachable "$(dirname "$1")"; then
    VOK_OTHERS="$1/others"
    chmod 0755 "$1" && mkdir -p "$VOK_OTHERS" && chmod 0755 "$VOK_OTHERS"
    return
  fi
  VOK_OTHERS_TMP=$(mktemp -d /tmp/voksetup-others-XXXXXX) || return 1
  VOK_OTHERS=$VOK_OTHERS_TMP
  chmod 0755 "$VOK_OTHERS"
  echo "note: $1 is closed to other users; their files in $VOK_OTHERS"
}
