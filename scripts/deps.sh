# Sourced by the other scripts: installs the Debian packages they need when
# any is missing (through sudo when not root).
vok_need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

VOK_BUILD_PACKAGES=(cmake ninja-build g++ libncurses-dev libcli11-dev libtomlplusplus-dev)
VOK_TEST_PACKAGES=(libgtest-dev libgmock-dev tmux clang libclang-rt-14-dev dpkg-dev perl procps man-db)
