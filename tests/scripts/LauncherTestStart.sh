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

# A search that runs for seconds: a hundred thousand empty files in the
# hundred folders $work/tree/d0 to d99, each given in "${folders[@]}" (a folder
# given twice is walked once).
kx_make_long_search() {
  tree="$work/tree"
  local d
  folders=()
  for ((d = 0; d < 100; d++)); do
    mkdir -p "$tree/d$d"
    (cd "$tree/d$d" && touch item-{000..999}.dat)
    folders+=(-f "$tree/d$d")
  done
}
