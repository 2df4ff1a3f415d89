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
