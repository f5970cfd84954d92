#!/usr/bin/env bash
# Builds voksetup and starts it on a made-up editor file, demo/VOK.EXE.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
vok_need_packages "${VOK_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOK_TESTS=OFF >/dev/null
ninja -C build voksetup voksetup-mkeditor vokcall
mkdir -p demo
[ -f demo/VOK.EXE ] || build/tools/voksetup-mkeditor demo/VOK.EXE
cd demo
exec ../build/voksetup "$@"
