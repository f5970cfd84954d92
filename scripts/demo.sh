#!/usr/bin/env bash
# Builds voksetup and starts it on a made-up editor file, demo/VOK.EXE.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vok_need_packages "${VOK_BUILD_PACKAGES[@]}"
# A build folder of its own: the tests' build keeps its configuration, so
# that ctest there never runs test programs that have stopped being built.
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOK_TESTS=OFF >/dev/null
ninja -C build-demo voksetup voksetup-mkeditor vokcall
mkdir -p demo
[ -f demo/VOK.EXE ] || build-demo/tools/voksetup-mkeditor demo/VOK.EXE
cd demo
exec ../build-demo/voksetup "$@"
