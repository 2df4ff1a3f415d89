# shellcheck shell=bash disable=SC2034
# What every launcher test starts with, sourced with the test's own arguments
# (BUILD_DIR WORK_DIR ...): the clone's root, the build under test and the
# test's work folder, the project's Wine functions and prefix, prefix copies
# (kx_copy_prefix) and the failure count (fail MESSAGE).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1"
work="$2"
# shellcheck source=../../scripts/wine
source "$root/scripts/wine"
project_prefix="$WINEPREFIX"
# shellcheck source=CopyPrefix.sh
source "$root/tests/scripts/CopyPrefix.sh"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# An empty work folder and a prefix of the test's own in it (copied from the
# project's), so that stopping its server disturbs no other test; the
# launchers and Wine use it and the build under test.
kx_use_own_prefix() {
  rm -rf "$work"
  mkdir -p "$work"
  prefix="$work/prefix"
  kx_copy_prefix "$project_prefix" "$prefix"
  export KX_WINEPREFIX="$prefix" KX_BUILD="$build" WINEPREFIX="$prefix"
}

# A search that runs for seconds: ten thousand empty files under $work/tree,
# given a hundred times in "${folders[@]}".
kx_make_long_search() {
  tree="$work/tree"
  local d i
  for d in 0 1 2 3 4 5 6 7 8 9; do
    mkdir -p "$tree/d$d"
    (cd "$tree/d$d" && touch item-{000..999}.dat)
  done
  folders=()
  for ((i = 0; i < 100; i++)); do folders+=(-f "$tree"); done
}
