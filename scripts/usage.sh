# Sourced first by the scripts that the README names: --help or --version as
# the whole command line prints the script's header comment (what it does,
# how it is called) or the project's version, and exits 0 without building
# or installing anything; a standard output that cannot be written is 1.
#   vok_help_version SCRIPT "$@"
vok_help_version() {
  local script=$1
  shift
  [ $# -eq 1 ] || return 0
  case $1 in
    --help)
      sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$script" || exit 1
      exit 0
      ;;
    --version)
      local version
      version=$(sed -n 's/^project(voksetup VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")
      # Named as the README calls it: scripts/test.sh, bench/run.
      echo "$(basename "$(dirname "$script")")/$(basename "$script") $version" || exit 1
      exit 0
      ;;
  esac
}
