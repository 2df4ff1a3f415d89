#!/usr/bin/env bash
# What scripts/kxsearch refuses rather than hang, run something of the
# caller's or fail with a stray shell error:
#   RefusalTests.sh BUILD_DIR WORK_DIR
# a limit of open files Wine cannot work under, query files that block or
# never end, another user's prefix or clone, an unwritable prefix folder
# (each with exit 2 and what to do, --version too), and a current folder
# that holds a CMake project of its own, which first use must not configure.
# shellcheck disable=SC2317  # functions called through await, check and as_nobody
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"

kx_use_own_prefix
kxsearch="$root/scripts/kxsearch"
library="$root/samples/library"
# The build's stamp and the registration, made by a call of the test's own user.
"$kxsearch" --version >/dev/null 2>&1 || fail "set-up: scripts/kxsearch --version"

# check NAME STATUS PATTERN COMMAND...: COMMAND exits with STATUS and says
# what PATTERN matches.
check() {
  local name="$1" want_status="$2" pattern="$3" status=0 out
  shift 3
  out="$("$@" 2>&1)" || status=$?
  [ "$status" = "$want_status" ] || fail "$name: exit status $status, not $want_status ('$out')"
  # shellcheck disable=SC2053
  [[ "$out" == $pattern ]] || fail "$name: said '$out'"
}

# Starved or odd inputs: exit 2 with the reason, never a hang.
few_files() { ulimit -n 16 && "$kxsearch" -f "$library" 'title contains "night"'; }
check "ulimit -n 16" 2 "kxsearch: Wine cannot run under the open-file limit of 16 (ulimit -n)*raise*" few_files
blocking="cannot read the query file*which may block or never end*-Q -"
# name | arguments | what it says
query_file_rows=(
  "a file of /proc that blocks|-Q /proc/kmsg|$blocking"
  "a file of /sys, bundled|-RQ/sys/kernel/mm/transparent_hugepage/enabled|$blocking"
  "the long form|--query-file=/proc/self/status|$blocking"
  "a device|-f $library -Q /dev/zero|cannot read the query file /dev/zero: it is a device*"
)
for row in "${query_file_rows[@]}"; do
  IFS='|' read -r name arguments pattern <<<"$row"
  read -ra args <<<"$arguments"
  check "query file, $name" 2 "kxsearch: $pattern" "$kxsearch" "${args[@]}"
done

# Another user's prefix or clone, and a prefix folder the user cannot write:
# run as nobody (root reads and writes any folder), where nobody reaches the
# clone at all (a clone in a private folder, as mktemp -d makes, it cannot).
nobody_reaches() { setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$kxsearch"; }
if [ "$(id -u)" = 0 ] && ! nobody_reaches; then
  echo "skipped: the rows of another user's prefix or clone, since another user cannot reach $kxsearch"
elif [ "$(id -u)" = 0 ]; then
  mkdir -p "$work/locked" "$work/nobody"
  chown 65534:65534 "$work/nobody"
  as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/nobody" KX_BUILD="$build" "$@" \
      "$kxsearch" --version
  }
  advice="*set KX_WINEPREFIX to a folder of your own*"
  check "another user's prefix" 2 "kxsearch: the Wine prefix $prefix belongs to root*$advice" \
    as_nobody KX_WINEPREFIX="$prefix"
  check "a prefix folder that cannot be written" 2 \
    "kxsearch: cannot make the Wine prefix $work/locked/prefix: $work/locked cannot be written (it belongs to root)*$advice" \
    as_nobody KX_WINEPREFIX="$work/locked/prefix"
  check "another user's clone, its build not current" 2 \
    "kxsearch: the build $work/locked/build is not current, and $work/locked cannot be written (it belongs to root)*git clone $root*" \
    as_nobody KX_WINEPREFIX="$work/nobody/prefix" KX_BUILD="$work/locked/build"
fi

# First use on a disk that fills: the prefix is not counted as made (a later
# call failed at registration, blaming something else), the cause is said,
# and once there is room the next call makes it anew. A small tmpfs for the
# full disk.
if [ "$(id -u)" = 0 ] && mkdir -p "$work/small" && mount -t tmpfs -o size=32m tmpfs "$work/small"; then
  trap 'umount "$work/small" 2>/dev/null' EXIT
  small_prefix="$work/small/prefix"
  make_small_prefix() { KX_WINEPREFIX="$small_prefix" "$root/scripts/wine" --ensure-prefix; }
  for attempt in first second; do
    check "the $attempt prefix on a full disk" 2 \
      "scripts/wine: the Wine prefix $small_prefix could not be made whole (No space left on device in $small_prefix*" \
      make_small_prefix
  done
  mount -o remount,size=2g "$work/small"
  check "the prefix once there is room" 0 "" make_small_prefix
  [ -f "$small_prefix/kxsearch-prefix-made" ] || fail "the prefix made once there is room is not stamped made"
  (export WINEPREFIX="$small_prefix" && wineserver -k 2>/dev/null; wineserver -w)
  umount "$work/small"
fi

# A current folder holding a CMake project with a preset of the project's
# name (a downloaded source tree): first use configures the clone's own
# sources, never that one, whose configure would run its code. The build
# itself is stopped by a cmake in front of the real one.
foreign="$work/foreign"
mkdir -p "$foreign" "$work/shim"
# shellcheck disable=SC2016  # the preset's own ${sourceDir}
printf '%s\n' '{"version": 3, "configurePresets": [{"name": "windows", "generator": "Ninja", "binaryDir": "${sourceDir}/b"}]}' \
  >"$foreign/CMakePresets.json"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(foreign NONE)\nexecute_process(COMMAND touch "%s/ran")\n' \
  "$foreign" >"$foreign/CMakeLists.txt"
printf '#!/bin/sh\ncase " $* " in *" --build "*) echo "the test stops the build" >&2; exit 1 ;; esac\nexec %s "$@"\n' \
  "$(command -v cmake)" >"$work/shim/cmake"
chmod +x "$work/shim/cmake"
status=0
(cd "$foreign" && PATH="$work/shim:$PATH" KX_BUILD="$work/fresh-build" "$kxsearch" --version) >"$work/first-use.txt" 2>&1 ||
  status=$?
[ "$status" = 2 ] || fail "first use in a foreign project: exit status $status, not 2 (the stopped build)"
grep -q "the build failed" "$work/first-use.txt" || fail "first use in a foreign project said: $(cat "$work/first-use.txt")"
[ ! -e "$foreign/ran" ] || fail "first use configured the CMake project of the current folder"
grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$work/fresh-build/CMakeCache.txt" 2>/dev/null ||
  fail "first use did not configure the clone: $(grep CMAKE_HOME_DIRECTORY "$work/fresh-build/CMakeCache.txt" 2>&1)"

wineserver -k 2>/dev/null
((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
