#!/usr/bin/env bash
# Nothing of a search outlives what started it, and the prefix's server takes
# no terminal:
#   LifetimeTests.sh BUILD_DIR WORK_DIR
# kxsearch.exe ends with its launcher however the launcher ends (killed,
# as `timeout -s KILL` or an out-of-memory kill does), stops and continues
# with it (Ctrl-Z, fg); a server that ends while no search runs leaves none of
# the prefix's programs; the server is no session leader and has no
# controlling terminal even after a search over a link to a terminal.
# shellcheck disable=SC2317  # functions called through await, check and as_nobody
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"

kx_use_own_prefix
kxsearch="$root/scripts/kxsearch"
kx_make_long_search
"$kxsearch" --version >/dev/null 2>&1 || fail "set-up: scripts/kxsearch --version"

# The state letter of process PID (R, S, T, ...), empty once it has ended.
state_of() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  stat="${stat##*) }"
  [ "${stat%% *}" = Z ] || echo "${stat%% *}"
}
# await CONDITION...: true once CONDITION holds, checked for up to a minute.
await() {
  local i
  for ((i = 0; i < 600; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# The prefix's kxsearch.exe, once one runs, into program.
find_program() {
  local pid
  program=""
  for pid in $(kx_prefix_processes); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != kxsearch.exe ] || program="$pid"
  done
  [ -n "$program" ]
}
no_program() { ! find_program; }
in_state() { [ "$(state_of "$1")" = "$2" ]; }
running() { local s; s="$(state_of "$1")"; [ -n "$s" ] && [ "$s" != T ]; }
no_prefix_process() { [ -z "$(kx_prefix_processes)" ]; }

# The launcher killed: its kxsearch.exe follows (it was left running with
# parent 1, writing to the caller's output). Here it would wait for ever for
# its query on a pipe that is held open and never written.
mkfifo "$work/never"
exec {never}<>"$work/never"
"$kxsearch" -f "$tree/d0" -Q - <"$work/never" >/dev/null 2>&1 {never}>&- &
launcher=$!
await find_program || fail "killed launcher: kxsearch.exe never ran"
kill -KILL "$launcher"
wait "$launcher" 2>/dev/null
await no_program || fail "killed launcher: kxsearch.exe $program still runs"
exec {never}>&-

# Stopped and continued: kxsearch.exe stops with the launcher (it ran on and
# drew its count over the prompt) and continues with it, to the search's end.
# It waits for its query on a held pipe meanwhile, given once it has continued.
mkfifo "$work/query"
exec {query}<>"$work/query"
# The launcher holds no writer of the pipe, so that it ends once the query is given.
"$kxsearch" -f "$tree/d0" -Q - <"$work/query" >"$work/found.txt" 2>/dev/null {query}>&- &
launcher=$!
await find_program || fail "stopped launcher: kxsearch.exe never ran"
kill -TSTP "$launcher"
await in_state "$launcher" T || fail "SIGTSTP: the launcher did not stop"
await in_state "$program" T || fail "SIGTSTP: kxsearch.exe did not stop with the launcher"
kill -CONT "$launcher"
await running "$program" || fail "SIGCONT: kxsearch.exe did not continue with the launcher"
printf '%s' 'name contains "item-00"' >&"$query"
exec {query}>&-
status=0
wait "$launcher" || status=$?
[ "$status" = 0 ] || fail "stopped and continued: exit status $status"
[ "$(wc -l <"$work/found.txt")" = 10 ] || fail "stopped and continued: $(wc -l <"$work/found.txt") results, not 10"

# A link named like a media file to a terminal, searched: the server is no
# session leader, so a terminal it opens never becomes its controlling one.
mkdir -p "$work/terminal"
python3 -c 'import os, pty, signal
leader, follower = pty.openpty()
print(os.ttyname(follower), flush=True)
signal.pause()' >"$work/pty-name" &
pty_holder=$!
await test -s "$work/pty-name" || fail "no pseudo-terminal"
ln -s "$(cat "$work/pty-name")" "$work/terminal/song.mp3"
"$kxsearch" -f "$work/terminal" 'title contains "x"' >/dev/null 2>&1 </dev/null
read -r _ server _ <"$prefix/.kx-server"
read -r -a fields <<<"$(sed 's/^.*) //' "/proc/$server/stat")"
# After the name: state ppid pgrp session tty_nr ...
[ "${fields[3]}" != "$server" ] || fail "the server $server leads a session"
[ "${fields[4]}" = 0 ] || fail "the server $server has a controlling terminal ($((fields[4])))"
kill "$pty_holder" 2>/dev/null
wait "$pty_holder" 2>/dev/null

# The server ended while no search runs: the prefix's services go with it
# (they were left running for ever, about 150 MB per kill).
"$root/scripts/wine" --start-server
read -r _ server _ <"$prefix/.kx-server"
services="$(kx_prefix_processes | grep -vx "$server")"
[ -n "$services" ] || fail "no services run beside the server"
kill -KILL "$server"
await no_prefix_process || fail "after the server was killed: $(kx_prefix_processes | xargs) still run"

((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
