#!/usr/bin/env bash
# First use from many calls at once:
#   FirstUseTests.sh BUILD_DIR WORK_DIR
# on a prefix where the plug-in is not registered and no server runs, sixteen
# calls of scripts/kxsearch at once set up once: the others wait and say only
# that, every call finds what one call finds, and no surrogate process
# (dllhost.exe) is ever started for the plug-in's class.
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"

kx_use_own_prefix
plugin="$build/SearchComponent/src/Plug-Ins/KXSearchPluginFileSystem/KXSearchPluginFileSystem.dll"
wine regsvr32 /s /u "Z:${plugin//\//\\}" </dev/null >/dev/null 2>&1 || fail "unregistering the plug-in"
wineserver -k 2>/dev/null
wineserver -w

calls=16
for ((i = 0; i < calls; i++)); do
  "$root/scripts/kxsearch" -f "$root/samples/library" 'title contains "night"' >"$work/out.$i" 2>"$work/error.$i" &
done
statuses=()
for job in $(jobs -p); do
  status=0
  wait "$job" || status=$?
  statuses+=("$status")
done
expected="$root/samples/library/Rock/Midnight Highway.mp3"
for ((i = 0; i < calls; i++)); do
  [ "${statuses[i]}" = 0 ] || fail "call $i: exit status ${statuses[i]}"
  [ "$(cat "$work/out.$i")" = "$expected" ] || fail "call $i: printed '$(cat "$work/out.$i")'"
  unexpected="$(grep -v "^kxsearch: waiting for another kxsearch that is setting up $prefix\$" "$work/error.$i")"
  [ -z "$unexpected" ] || fail "call $i: said '$unexpected'"
done
for pid in $(kx_prefix_processes); do
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != dllhost.exe ] || fail "a dllhost.exe runs: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
done

wineserver -k 2>/dev/null
((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
