#!/usr/bin/env bash
# Where scripts/kxsearch places a search and the prefix's server:
#   PlacementTests.sh BUILD_DIR WORK_DIR
# a search alone runs on one CPU with the server; a second search gives every
# CPU back to both and to the server; KXSEARCH_PIN=0 never places (and gives
# a placed server every CPU back), KXSEARCH_PIN=1 puts every search on the
# server's CPU. The rows wait for a state, they time nothing.
# The state checks run through await.
# shellcheck disable=SC2317
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"

kx_cpus_of every
if [[ "$every" =~ ^[0-9]+$ ]]; then
  echo "one CPU only ($every): nothing to place"
  exit 0
fi
kx_use_own_prefix
"$root/scripts/kxsearch" --version >/dev/null 2>&1 || fail "set-up: scripts/kxsearch --version"
read -r _ server _ <"$prefix/.kx-server"

# A search long enough to be watched, stopped once its row is decided.
kx_make_long_search
searches=()
start_search() {  # start_search PIN (empty: the default)
  if [ -n "$1" ]; then
    KXSEARCH_PIN="$1" "$root/scripts/kxsearch" "${folders[@]}" 'name contains "nothing"' >/dev/null 2>&1 &
  else
    env -u KXSEARCH_PIN "$root/scripts/kxsearch" "${folders[@]}" 'name contains "nothing"' >/dev/null 2>&1 &
  fi
  searches+=("$!")
  await "a kxsearch.exe" program_of "$!"
}
# The same search run by scripts/wine itself, which becomes the program, as tools/bench runs it.
start_direct_search() {
  "$root/scripts/wine" "$build/host/cli/kxsearch.exe" --unix-paths "${folders[@]}" 'name contains "nothing"' \
    >/dev/null 2>&1 &
  searches+=("$!")
  await "a kxsearch.exe" program_of "$!"
}
# The searches' kxsearch.exe processes: each the child of its scripts/kxsearch, or the search itself.
programs() {
  local search
  for search in "${searches[@]}"; do
    if [ "$(cat "/proc/$search/comm" 2>/dev/null)" = kxsearch.exe ]; then echo "$search"; fi
    pgrep -x -P "$search" kxsearch.exe || true
  done
}
program_of() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = kxsearch.exe ] || pgrep -x -P "$1" kxsearch.exe >/dev/null; }
stop_searches() {
  kill -TERM "${searches[@]}" 2>/dev/null
  wait "${searches[@]}" 2>/dev/null
  searches=()
}
# await WHAT COMMAND...: until COMMAND succeeds, while the searches run.
await() {
  local what="$1" i
  shift
  for ((i = 0; i < 1000; i++)); do
    "$@" && return 0
    kill -0 "${searches[@]}" 2>/dev/null || break
    sleep 0.02
  done
  fail "$row: never $what"
  return 1
}
# on_one_cpu: every search and the server on the same single CPU.
on_one_cpu() {
  local cpus mine pid
  kx_cpus_of cpus "$server"
  [[ "$cpus" =~ ^[0-9]+$ ]] || return 1
  for pid in $(programs); do
    kx_cpus_of mine "$pid"
    [ "$mine" = "$cpus" ] || return 1
  done
}
# on_every_cpu: every search and the server on every CPU.
on_every_cpu() {
  local cpus pid
  for pid in "$server" $(programs); do
    kx_cpus_of cpus "$pid"
    [ "$cpus" = "$every" ] || return 1
  done
}

row="a search alone"
start_search ""
await "on one CPU with the server" on_one_cpu
row="a second search"
start_search ""
await "on every CPU with the first and the server" on_every_cpu
stop_searches

row="a program run through scripts/wine alone"
start_direct_search
await "on one CPU with the server" on_one_cpu
stop_searches

row="KXSEARCH_PIN=0, the server placed"
taskset -a -p -c "${every%%[,-]*}" "$server" >/dev/null
start_search 0
await "on every CPU with the server" on_every_cpu
stop_searches

row="KXSEARCH_PIN=1, two searches"
start_search 1
start_search 1
await "both on the server's CPU" on_one_cpu
stop_searches

wineserver -k 2>/dev/null
((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
