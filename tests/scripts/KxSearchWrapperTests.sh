#!/usr/bin/env bash
# scripts/kxsearch end to end: what the wrapper itself adds around kxsearch.exe.
#   KxSearchWrapperTests.sh BUILD_DIR WORK_DIR
# A captured run must not wait for Wine's helper processes (they once held the
# caller's pipe until the server idled out), a symbolic link to the wrapper
# must work from anywhere, a terminated search keeps what it found, a search
# killed from outside ends as it should, a query too long for a Windows
# command line still works, and Wine failing to start says why.
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"

kx_use_own_prefix
# Temporary files of its own (the query files it checks for): the shared /tmp
# holds those of every other run. Wine keeps the prefix's server there too.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
kxsearch="$root/scripts/kxsearch"
mkdir -p "$work/bin" "$work/elsewhere"
ln -s "$kxsearch" "$work/bin/kxsearch"

now_us() { echo "${EPOCHREALTIME/./}"; }
stop_server() { wineserver -k 2>/dev/null; wineserver -w; }

# The first call registers the DLLs in the new prefix.
"$kxsearch" --version >/dev/null 2>&1 || fail "set-up: scripts/kxsearch --version"

expected="$root/samples/library/Rock/Midnight Highway.mp3"
# Each row runs against a stopped server and must return well before the
# server's idle time-out, the time a held pipe used to cost.
limit_us=$((kx_wineserver_idle * 1000000 / 2))
cold_rows=(
  "stdout and stderr captured|\"\$kxsearch\" 'title contains \"night\"' 2>&1"
  "stdout captured|\"\$kxsearch\" 'title contains \"night\"'"
  "through a symbolic link, from another folder|cd \"\$work/elsewhere\" && PATH=\"\$work/bin:\$PATH\" kxsearch title contains night 2>&1"
  "query on standard input|echo 'title contains \"night\"' | \"\$kxsearch\" -Q - 2>&1"
)
for row in "${cold_rows[@]}"; do
  name="${row%%|*}"
  stop_server
  start="$(now_us)"
  status=0
  out="$(eval "${row#*|}")" || status=$?
  elapsed=$(($(now_us) - start))
  ((elapsed < limit_us)) || fail "$name: returned after $((elapsed / 1000)) ms (limit $((limit_us / 1000)) ms)"
  [ "$status" = 0 ] || fail "$name: exit status $status"
  [ "$out" = "$expected" ] || fail "$name: printed '$out'"
done

# scripts/test starts the server when a wrapper call has left one running.
scripts_test_start="$("$root/scripts/wine" --start-server 2>&1)" ||
  fail "starting the server while it runs: '$scripts_test_start'"

# Wine ends a program on SIGTERM or SIGHUP without a word; through the wrapper
# the search stops as on Ctrl-C and what it found is written. The signal goes
# to the wrapper's whole process group, as `timeout` sends it.
# The title is read from every file that the name does not match, so the search lasts many seconds.
kx_make_long_search
for signal in TERM HUP; do
  setsid bash -c 'exec "$@"' - "$kxsearch" "${folders[@]}" 'name contains "item-00" or title contains "zz"' \
    >"$work/found.txt" 2>/dev/null &
  group=$!
  sleep 2
  kill -"$signal" -- -"$group"
  status=0
  wait "$group" || status=$?
  [ "$status" = 130 ] || fail "SIG$signal: exit status $status, not 130 (interrupted)"
  lines="$(wc -l <"$work/found.txt")"
  ((lines > 0)) || fail "SIG$signal: nothing written"
  ! grep -qv "^$tree/d[0-9]*/item-00[0-9].dat\$" "$work/found.txt" || fail "SIG$signal: a line is not a found path"
done

# The process named NAME among the prefix's, once it runs.
await_process() {
  local i pid
  for ((i = 0; i < 600; i++)); do
    for pid in $(kx_prefix_processes); do
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != "$1" ] || { echo "$pid"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# A search ended from outside: kxsearch.exe killed gives 137 and not a word
# of the shell's; the prefix's server killed ends the search with exit 2 and
# one line saying so, and leaves nothing of the prefix running.
# name | what is killed | exit status | standard error
kill_rows=(
  "kxsearch.exe killed|kxsearch.exe|137|"
  "the Wine server killed|wineserver|2|kxsearch: the Wine server of $prefix ended during the search*"
)
for row in "${kill_rows[@]}"; do
  IFS='|' read -r name victim expected_status expected_error <<<"$row"
  "$kxsearch" "${folders[@]}" 'name contains "item-00"' >/dev/null 2>"$work/error.txt" &
  search=$!
  program="$(await_process kxsearch.exe)" || fail "$name: kxsearch.exe never ran"
  [ "$victim" != wineserver ] || read -r _ program <"$prefix/.kx-server"
  kill -KILL "$program"
  status=0
  wait "$search" || status=$?
  [ "$status" = "$expected_status" ] || fail "$name: exit status $status, not $expected_status"
  # shellcheck disable=SC2053
  [[ "$(cat "$work/error.txt")" == $expected_error ]] || fail "$name: said '$(cat "$work/error.txt")'"
  [ "$victim" != wineserver ] || [ -z "$(kx_prefix_processes)" ] || fail "$name: left $(kx_prefix_processes | xargs)"
done

# A query longer than a Windows command line takes goes to kxsearch.exe in a
# query file: the same answer as through -Q. One that cannot move is refused.
long='title contains "night"'
for ((i = 0; i < 1500; i++)); do long+=" or name contains \"no-such-name-$i\""; done
printf '%s' "$long" >"$work/long-query.txt"
long_expected="$("$kxsearch" --format long -Q "$work/long-query.txt" 2>&1)"
# name | arguments | output (a pattern; empty: as through -Q) | exit status
long_rows=(
  "one argument|--format long \"\$long\"||0"
  "many words, an option after them|\$long --format long||0"
  "words after --|--format long -- \$long||0"
  "bundled short options before|-Hf \"\$root/samples/library\" --format long \"\$long\"||0"
  "a long refinement|-r \"\$long\" night|kxsearch: the command line is too long for Windows*-Q FILE|2"
)
for row in "${long_rows[@]}"; do
  IFS='|' read -r name arguments expected expected_status <<<"$row"
  args=()
  eval "args=($arguments)"
  status=0
  out="$("$kxsearch" "${args[@]}" 2>&1)" || status=$?
  [ "$status" = "$expected_status" ] || fail "long query, $name: exit status $status, not $expected_status"
  # shellcheck disable=SC2053
  [[ "$out" == ${expected:-"$long_expected"} ]] || fail "long query, $name: printed '${out:0:200}'"
done
[ -z "$(find "$TMPDIR" -maxdepth 1 -name 'kxsearch-query.*')" ] || fail "a query file was left in $TMPDIR"

# Wine cannot start under a low address-space limit: exit 2 with the reason.
status=0
out="$(ulimit -v 1000000 && "$kxsearch" 'title contains "night"' 2>&1)" || status=$?
[ "$status" = 2 ] || fail "under ulimit -v 1000000: exit status $status, not 2"
[[ "$out" == "kxsearch: Wine cannot start under the virtual memory limit of 1000000 KiB (ulimit -v)"* ]] ||
  fail "under ulimit -v 1000000: said '$out'"

stop_server
((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
