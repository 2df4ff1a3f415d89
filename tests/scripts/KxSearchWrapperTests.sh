#!/usr/bin/env bash
# scripts/kxsearch end to end: what the wrapper itself adds around kxsearch.exe.
#   KxSearchWrapperTests.sh BUILD_DIR WORK_DIR
# A captured run must not wait for Wine's helper processes (they once held the
# caller's pipe until the server idled out), a symbolic link to the wrapper
# must work from anywhere, without -f it searches the folder it is called in
# (or KXSEARCH_DEFAULT_FOLDER's), a terminated search keeps what it found, a
# search killed from outside or by its server's end ends as it should, a
# query too long for a Windows command line still works, another TMPDIR finds
# the same server, and Wine failing to start says why.
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"

kx_use_own_prefix
kxsearch="$root/scripts/kxsearch"
mkdir -p "$work/bin" "$work/elsewhere" "$work/music/Rock"
ln -s "$kxsearch" "$work/bin/kxsearch"
library="$root/samples/library"
cp "$library/Rock/Midnight Highway.mp3" "$work/music/Rock/"

now_us() { echo "${EPOCHREALTIME/./}"; }
stop_server() { wineserver -k 2>/dev/null; wineserver -w; }

# The first call registers the DLLs in the new prefix.
"$kxsearch" --version >/dev/null 2>&1 || fail "set-up: scripts/kxsearch --version"

expected="$library/Rock/Midnight Highway.mp3"
mine="$work/music/Rock/Midnight Highway.mp3"
# Each row runs against a stopped server and must return well before the
# server's idle time-out, the time a held pipe used to cost.
limit_us=$((kx_wineserver_idle * 1000000 / 2))
# name | command | output
cold_rows=(
  "stdout and stderr captured|\"\$kxsearch\" -f \"\$library\" 'title contains \"night\"' 2>&1|$expected"
  "stdout captured|\"\$kxsearch\" -f \"\$library\" 'title contains \"night\"'|$expected"
  "through a symbolic link, in the folder it searches|cd \"\$work/music\" && PATH=\"\$work/bin:\$PATH\" kxsearch title contains night 2>&1|$mine"
  "query on standard input|echo 'title contains \"night\"' | \"\$kxsearch\" -f \"\$library\" -Q - 2>&1|$expected"
)
for row in "${cold_rows[@]}"; do
  # The command may hold a pipe.
  name="${row%%|*}"
  command="${row#*|}"
  want="${command##*|}"
  command="${command%|*}"
  stop_server
  start="$(now_us)"
  status=0
  out="$(eval "$command")" || status=$?
  elapsed=$(($(now_us) - start))
  ((elapsed < limit_us)) || fail "$name: returned after $((elapsed / 1000)) ms (limit $((limit_us / 1000)) ms)"
  [ "$status" = 0 ] || fail "$name: exit status $status"
  [ "$out" = "$want" ] || fail "$name: printed '$out'"
done

# Without -f: the folder the call stands in, or the one the caller names;
# never the bundled sample library unless it is named. The server runs now.
# name | folder to run in | KXSEARCH_DEFAULT_FOLDER | output | exit status
folder_rows=(
  "the current folder|$work/music||$mine|0"
  "a folder without the title|$work/elsewhere|||1"
  "KXSEARCH_DEFAULT_FOLDER|$work/elsewhere|$work/music|$mine|0"
  "the sample library named|$work/elsewhere|$library|$expected|0"
)
for row in "${folder_rows[@]}"; do
  IFS='|' read -r name folder named want want_status <<<"$row"
  status=0
  out="$(cd "$folder" && KXSEARCH_DEFAULT_FOLDER="$named" "$kxsearch" title contains night 2>&1)" || status=$?
  [ "$status" = "$want_status" ] || fail "without -f, $name: exit status $status, not $want_status"
  [ "$out" = "$want" ] || fail "without -f, $name: printed '$out'"
done
help_text="$(cd "$work/music" && "$kxsearch" --help)"
[[ "$help_text" == *"without it, the current folder"$'\n'* ]] || fail "--help does not say that it searches the current folder"

# A call with another TMPDIR (Debian's Wine keeps the server's socket there)
# finds the running server rather than starting a second one.
read -r _ server_before _ <"$prefix/.kx-server"
mkdir -p "$work/other-tmp"
out="$(TMPDIR="$work/other-tmp" "$kxsearch" -f "$library" title contains night 2>&1)" || fail "with another TMPDIR: '$out'"
read -r _ server_after _ <"$prefix/.kx-server"
[ "$server_after" = "$server_before" ] || fail "with another TMPDIR: server $server_after, not $server_before"
[ -z "$(find "$work/other-tmp" -mindepth 1)" ] || fail "with another TMPDIR, Wine wrote: $(find "$work/other-tmp" -mindepth 1)"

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
# of the shell's; the prefix's server ended by any signal (SIGINT and SIGTERM
# shut it down, ending its programs first) ends the search with exit 2 and
# one line saying so, and leaves nothing of the prefix running.
# name | what is killed | signal | exit status | standard error
server_ended="kxsearch: the Wine server of $prefix ended during the search*"
kill_rows=(
  "kxsearch.exe killed|kxsearch.exe|KILL|137|"
  "the Wine server killed|wineserver|KILL|2|$server_ended"
  "the Wine server interrupted|wineserver|INT|2|$server_ended"
  "the Wine server terminated|wineserver|TERM|2|$server_ended"
)
for row in "${kill_rows[@]}"; do
  IFS='|' read -r name victim signal expected_status expected_error <<<"$row"
  "$kxsearch" "${folders[@]}" 'name contains "item-00"' >/dev/null 2>"$work/error.txt" &
  search=$!
  program="$(await_process kxsearch.exe)" || fail "$name: kxsearch.exe never ran"
  [ "$victim" != wineserver ] || read -r _ program _ <"$prefix/.kx-server"
  kill -"$signal" "$program"
  status=0
  wait "$search" || status=$?
  [ "$status" = "$expected_status" ] || fail "$name: exit status $status, not $expected_status"
  # shellcheck disable=SC2053
  [[ "$(cat "$work/error.txt")" == $expected_error ]] || fail "$name: said '$(cat "$work/error.txt")'"
  [ "$victim" != wineserver ] || [ -z "$(kx_prefix_processes)" ] || fail "$name: left $(kx_prefix_processes | xargs)"
done

# A query longer than a Windows command line takes goes to kxsearch.exe in a
# query file: the same answer as through -Q. One that cannot move is refused.
# Query files go to the caller's TMPDIR (Wine's is /tmp whatever it says).
query_tmp="$work/tmp"
mkdir -p "$query_tmp"
long='title contains "night"'
for ((i = 0; i < 1500; i++)); do long+=" or name contains \"no-such-name-$i\""; done
printf '%s' "$long" >"$work/long-query.txt"
# In the sample library, which they search without -f.
long_expected="$(cd "$library" && "$kxsearch" --format long -Q "$work/long-query.txt" 2>&1)"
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
  out="$(cd "$library" && TMPDIR="$query_tmp" "$kxsearch" "${args[@]}" 2>&1)" || status=$?
  [ "$status" = "$expected_status" ] || fail "long query, $name: exit status $status, not $expected_status"
  # shellcheck disable=SC2053
  [[ "$out" == ${expected:-"$long_expected"} ]] || fail "long query, $name: printed '${out:0:200}'"
done
[ -z "$(find "$query_tmp" -mindepth 1)" ] || fail "a query file was left in $query_tmp: $(find "$query_tmp" -mindepth 1)"
# A query file that cannot be written whole (a full disk; here a file size
# limit of 1 KiB, with SIGXFSZ ignored so that the write fails) is no
# shorter query: exit 2 and the reason. The server is started before the
# limit, which it must not inherit.
"$root/scripts/wine" --start-server
status=0
out="$(trap '' XFSZ && ulimit -f 1 && cd "$library" && TMPDIR="$query_tmp" "$kxsearch" "$long" 2>&1)" || status=$?
[ "$status" = 2 ] || fail "long query, the query file unwritable: exit status $status, not 2"
[[ "$out" == "kxsearch: cannot write the query file $query_tmp/kxsearch-query."*": File too large" ]] ||
  fail "long query, the query file unwritable: said '$out'"

# Wine cannot start under a low address-space limit: exit 2 with the reason.
status=0
out="$(ulimit -v 1000000 && "$kxsearch" -f "$library" 'title contains "night"' 2>&1)" || status=$?
[ "$status" = 2 ] || fail "under ulimit -v 1000000: exit status $status, not 2"
[[ "$out" == "kxsearch: Wine cannot start under the virtual memory limit of 1000000 KiB (ulimit -v)"* ]] ||
  fail "under ulimit -v 1000000: said '$out'"

stop_server
((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
