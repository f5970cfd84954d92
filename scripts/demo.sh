#!/usr/bin/env bash
# Builds voksetup and starts it on a made-up editor file, demo/VOK.EXE.
#   scripts/demo.sh [ARGUMENT...]   (passed to voksetup)
# Ends 0 when voksetup ended normally, whether it saved (its 1) or not (its
# 0), and says which; any other code of voksetup's is passed through.
set -euo pipefail
. "$(dirname "$0")/usage.sh"
vok_help_version "$0" "$@"
cd "$(dirname "$0")/.."
. scripts/deps.sh
vok_need_packages "${VOK_BUILD_PACKAGES[@]}"
# A build folder of its own: the tests' build keeps its configuration, so
# that ctest there never runs test programs that have stopped being built.
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOK_TESTS=OFF >/dev/null
ninja -C build-demo voksetup voksetup-mkeditor vokcall vokconf
mkdir -p demo
[ -f demo/VOK.EXE ] || build-demo/tools/voksetup-mkeditor demo/VOK.EXE
cd demo

# voksetup runs as a child so that its code can be read afterwards. Without
# job control it shares this script's process group, and so the terminal; a
# hangup or a kill meant for the demo is passed on to it, which then ends as
# it does on its own, terminal given back and report printed. Ctrl-C is a
# key to voksetup; this shell outlives it to say what happened.
../build-demo/voksetup "$@" <&0 &
setup=$!
trap 'kill -HUP "$setup" 2>/dev/null' HUP
trap 'kill -TERM "$setup" 2>/dev/null' TERM
trap ':' INT
rc=0
wait "$setup" || rc=$?
# wait also returns when a signal was caught; voksetup may still be running.
while kill -0 "$setup" 2>/dev/null; do
  rc=0
  wait "$setup" || rc=$?
done
case $rc in
  0) echo "demo: voksetup ended without saving (its exit code 0)" ;;
  1) echo "demo: voksetup saved the changes into demo/VOK.EXE (its exit code 1)" ;;
  *) echo "demo: voksetup ended with exit code $rc" >&2
     exit "$rc" ;;
esac
