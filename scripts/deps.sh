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

# dpkg-dev: dpkg-buildflags, the hardening flags every build but the sanitizer
# and fuzzer ones compiles with.
VOK_BUILD_PACKAGES=(cmake ninja-build g++ dpkg-dev libncurses-dev libcli11-dev libtomlplusplus-dev)
# The sanitizer and fuzzer runtime of the clang that is installed (clang 14 on
# Debian 12, 19 on Debian 13); before clang is, the one of the default clang.
vok_clang_runtime() {
  local version
  if version=$(clang -dumpversion 2>/dev/null) && [ -n "$version" ]; then
    echo "libclang-rt-${version%%.*}-dev"
  else
    echo libclang-rt-dev
  fi
}

VOK_TEST_PACKAGES=(libgtest-dev libgmock-dev tmux clang "$(vok_clang_runtime)" file perl procps man-db lintian python3 jq)
