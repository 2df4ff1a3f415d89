#!/usr/bin/env bash
# The metadata cache never changes an answer:
#   MetaDataCacheTests.sh BUILD_DIR WORK_DIR
# through scripts/kxsearch, every field of --format json without the cache,
# then with a fresh one twice (cold, warm), over the sample library, the
# mutated-media set and a tree of media, documents and photos; again after tags
# changed with the write time restored (touch -r). Then the faults: a cache of
# garbage, one cut short, a place that cannot be written, two searches at once
# on a fresh cache, a full disk and a search killed while it writes each give
# the same answers and at most one warning, and so does the next search. And
# where the launcher puts the cache, --no-cache and --clear-cache.
# shellcheck disable=SC2317  # functions called through check
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"

kx_use_own_prefix
kxsearch="$root/scripts/kxsearch"
"$kxsearch" --version >/dev/null 2>&1 || fail "set-up: scripts/kxsearch --version"

# The trees, each made once.
trees="$work/trees"
mkdir -p "$trees"
cp -r "$root/samples/library" "$trees/library"
"$root/tools/mutated-media" --write-variants "$trees/mutated" --seed 1 --count 40 ||
  fail "set-up: tools/mutated-media --write-variants"
mkdir -p "$trees/mixed"
cp -r "$root/samples/library" "$trees/mixed/media"
cp -r "$root/tests/fixtures/documents" "$root/tests/fixtures/photos" "$trees/mixed/"

# Every field kxsearch shows, in one --fields list.
all_fields="$("$root/scripts/wine" "$build/host/cli/kxsearch.exe" --describe-options </dev/null 2>/dev/null | tr -d '\r' |
  awk -F '\t' '$1 == "fields" { gsub(/ /, ",", $2); print $2 }')"
[ -n "$all_fields" ] || fail "set-up: kxsearch.exe --describe-options gave no fields"

# search NAME CACHE FOLDER: one search of every file with every field into
# $work/runs/NAME.{out,err,status}; CACHE is the cache file's Linux path, or -
# for --no-cache (with a cache named all the same, which must stay unmade).
mkdir -p "$work/runs"
search() {
  local name="$1" cache="$2" folder="$3" status=0 options=()
  [ "$cache" != - ] || { cache="$work/unused.db" && options=(--no-cache); }
  KXSEARCH_METADATA_CACHE="$cache" "$kxsearch" -f "$folder" --format json --fields "$all_fields" --sort path \
    "${options[@]}" 'size >= 0' >"$work/runs/$name.out" 2>"$work/runs/$name.err" || status=$?
  echo "$status" >"$work/runs/$name.status"
}
# same NAME BASELINE: the run gave the baseline's status, results and messages.
same() {
  local part
  for part in status out err; do
    cmp -s "$work/runs/$1.$part" "$work/runs/$2.$part" ||
      fail "$1: its $part differs from $2's: $(diff "$work/runs/$2.$part" "$work/runs/$1.$part" | head -n 5)"
  done
}

# kept FILE: the rows the cache file holds (SQLite's own reader, read-only).
kept() {
  python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
tables = [name for (name,) in db.execute("select name from sqlite_master where type = \"table\"")]
print(max([db.execute("select count(*) from \"%s\"" % name).fetchone()[0] for name in tables] or [0]))' "$1" 2>/dev/null ||
    echo 0
}
# A file changed within the last two seconds is read again rather than kept
# (a coarse clock could hide its next change): wait until the tree's last change is older.
settle() { while [ -n "$(find "$1" -newerct '-2.2 seconds' -print -quit)" ]; do sleep 0.1; done; }
# Whether this build keeps a cache at all.
settle "$trees"
search probe "$work/probe.db" "$trees/library"
cache_works=0
(($(kept "$work/probe.db") > 0)) && cache_works=1
echo "the cache is $( ((cache_works)) || echo "not ")built: the rows below check the answers$( ((cache_works)) &&
  echo ", the warnings and the cache's use")"

# name | tree | files changed with their write time kept: file@old@new, separated by ;
equality_rows=(
  "library|library|Rock/Midnight Highway.mp3@Midnight Highway@Midnight Hallway;Classical/Silver Nocturne.flac@Silver Nocturne@Silver Nocturna"
  "mutated|mutated|"
  "mixed|mixed|documents/trip.md@Trip Notes@Trip Nodes;photos/camera.jpg@Canon EOS R5@Canon EOS R6;media/Rock/Midnight Highway.mp3@Midnight Highway@Midnight Hallway"
)
for row in "${equality_rows[@]}"; do
  IFS='|' read -r name tree changes <<<"$row"
  folder="$trees/$tree"
  cache="$work/$name.db"
  search "$name-none" - "$folder"
  grep -q '"path"' "$work/runs/$name-none.out" || fail "$name: the search without the cache found nothing"
  search "$name-cold" "$cache" "$folder"
  same "$name-cold" "$name-none"
  ((cache_works == 0 || $(kept "$cache") > 0)) || fail "$name: the cold search kept nothing"
  search "$name-warm" "$cache" "$folder"
  same "$name-warm" "$name-none"
  [ -n "$changes" ] || continue
  # The same size and write time, the same file: only the change time tells.
  IFS=';' read -ra edits <<<"$changes"
  for edit in "${edits[@]}"; do
    IFS='@' read -r file old new <<<"$edit"
    cp -p "$folder/$file" "$work/reference"
    python3 -c 'import sys
path, old, new = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
data = open(path, "rb").read()
assert old in data and len(old) == len(new)
open(path, "r+b").write(data.replace(old, new))' "$folder/$file" "$old" "$new" || fail "$name: could not edit $file"
    touch -r "$work/reference" "$folder/$file"
  done
  settle "$folder"
  search "$name-changed-none" - "$folder"
  ! cmp -s "$work/runs/$name-changed-none.out" "$work/runs/$name-none.out" || fail "$name: the edits changed no answer"
  search "$name-changed" "$cache" "$folder"
  same "$name-changed" "$name-changed-none"
  search "$name-changed-warm" "$cache" "$folder"
  same "$name-changed-warm" "$name-changed-none"
done

# --no-cache neither reads nor fills the cache.
search no-cache - "$trees/library"
[ ! -e "$work/unused.db" ] || fail "--no-cache made the cache file"

# Faults, over the library as edited above (baseline library-changed-none).
# expect_warned NAME [WARNING]: the run gave the baseline's answers and, with
# a cache, said exactly WARNING besides (@ stands for the cache file), or
# nothing; without one, nothing.
expect_warned() {
  local name="$1" cache="${cache_of[$1]}" warning="${2:-}" part
  for part in status out; do
    cmp -s "$work/runs/$name.$part" "$work/runs/library-changed-none.$part" || fail "$name: its $part differs"
  done
  ((cache_works)) || warning=""
  [ -z "$warning" ] || warning="kxsearch: warning: ${warning//@/$cache}"
  [ "$(cat "$work/runs/$name.err")" = "$warning" ] ||
    fail "$name: said '$(cat "$work/runs/$name.err")', not '$warning'"
}
declare -A cache_of
# search_with NAME CACHE: search the library with the cache CACHE.
library="$trees/library"
search_with() { cache_of[$1]="$2" && search "$1" "$2" "$library"; }
replaced="The metadata cache '@' was damaged (SQLite error %s): this search goes on without it, and an empty cache"
replaced+=" now takes its place."
# How a cache file is spoilt, and what SQLite makes of it: NAME FILE.
spoil_garbage() { head -c 20000 /dev/urandom >"$1"; }
spoil_truncated() { cp "$work/library.db" "$1" && truncate -s 9000 "$1"; }
# name | the warning
spoilt_rows=(
  "garbage|${replaced/\%s/26: file is not a database}"
  "truncated|${replaced/\%s/11: database disk image is malformed}"
)
for row in "${spoilt_rows[@]}"; do
  IFS='|' read -r name warning <<<"$row"
  "spoil_$name" "$work/$name.db" || fail "$name: could not spoil the cache"
  search_with "$name" "$work/$name.db"
  expect_warned "$name" "$warning"
  # Made anew, empty: it fills again.
  search_with "$name-next" "$work/$name.db"
  expect_warned "$name-next"
done

# Two searches at once on a fresh cache: both right, and a wait is no fault.
cache_of[at-once-1]="$work/at-once.db"
cache_of[at-once-2]="$work/at-once.db"
search at-once-1 "$work/at-once.db" "$library" &
search at-once-2 "$work/at-once.db" "$library" &
wait
search_with at-once-next "$work/at-once.db"
for name in at-once-1 at-once-2 at-once-next; do expect_warned "$name"; done
((cache_works == 0 || $(kept "$work/at-once.db") > 0)) || fail "at once: nothing was kept"

# A place that cannot be written, as a user sees it: root's override of file
# permissions dropped, for the prefix's server too (which opens the files), so
# a server of its own.
# shellcheck disable=SC2054  # the commas are setpriv's
drop_override=(setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search)
mkdir -p "$work/read-only"
chmod 555 "$work/read-only"
if ! "${drop_override[@]}" test ! -w "$work/read-only" 2>/dev/null; then
  echo "skipped: the unwritable place, since setpriv cannot drop the override of file permissions here"
else
  wineserver -k 2>/dev/null
  wineserver -w
  cache="$work/read-only/metadata.db"
  unusable="The metadata cache '@' cannot be used (SQLite error 14: unable to open database file): this search goes on"
  unusable+=" without it. Delete the file to clear the cache, or make its folder writable."
  for name in read-only read-only-next; do
    cache_of[$name]="$cache"
    "${drop_override[@]}" bash -c "$(declare -p all_fields kxsearch work; declare -f search); search $name '$cache' '$library'"
    expect_warned "$name" "$unusable"
  done
  # Back to a server with the override, for the rows that follow.
  wineserver -k 2>/dev/null
  wineserver -w
fi

# A full disk: a cache made on a small file system that then fills.
if [ "$(id -u)" = 0 ] && mkdir -p "$work/full" && mount -t tmpfs -o size=256k tmpfs "$work/full"; then
  trap 'umount "$work/full" 2>/dev/null' EXIT
  search_with full-made "$work/full/metadata.db"
  expect_warned full-made
  dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null
  full="The metadata cache '@' cannot be used (SQLite error 10: disk I/O error): this search goes on without it."
  full+=" Delete the file to clear the cache, or make its folder writable."
  for name in full full-next; do
    search_with "$name" "$work/full/metadata.db"
    expect_warned "$name" "$full"
  done
  umount "$work/full"
else
  echo "skipped: the full disk, since no small file system can be mounted here"
fi

# A search killed while it writes: a tree of 6,600 files (hard links to the
# library's), killed once its first batch is written; the cache it leaves
# behind gives the right answers. Meanwhile --clear-cache is refused.
big="$work/big"
mkdir -p "$big"
for ((copy = 0; copy < 200; copy++)); do cp -al "$library" "$big/set-$copy"; done
settle "$big"
search big-none - "$big"
cache="$work/killed.db"
if ((cache_works == 0)); then
  echo "skipped: the search killed while it writes, since this build keeps no cache"
else
  KXSEARCH_METADATA_CACHE="$cache" "$kxsearch" -f "$big" 'size >= 0' >/dev/null 2>&1 &
  searching=$!
  while [ ! -s "$cache-wal" ] && kill -0 "$searching" 2>/dev/null; do sleep 0.02; done
  if ! kill -0 "$searching" 2>/dev/null; then
    fail "killed: the search ended before it wrote"
  else
    said="$(KXSEARCH_METADATA_CACHE="$cache" "$kxsearch" --clear-cache 2>&1)" && fail "--clear-cache while in use: cleared"
    [ "$said" = "kxsearch: cannot clear the metadata cache $cache: another search is using it; clear it once that search has ended" ] ||
      fail "--clear-cache while in use: said '$said'"
  fi
  # The launcher takes kxsearch.exe with it.
  kill -KILL "$searching"
  wait "$searching" 2>/dev/null
  for ((i = 0; i < 600; i++)); do
    alive=0
    for process in /proc/[0-9]*; do
      grep -qzxF "WINEPREFIX=$prefix" "$process/environ" 2>/dev/null &&
        grep -qaF kxsearch.exe "$process/cmdline" 2>/dev/null && alive=1 && break
    done
    ((alive)) || break
    sleep 0.1
  done
  ((alive == 0)) || fail "killed: kxsearch.exe outlived its launcher"
fi
search killed-next "$cache" "$big"
same killed-next big-none
search killed-warm "$cache" "$big"
same killed-warm big-none

# Where the launcher keeps the cache, as --clear-cache names it; what it deletes.
clear_cache() { "$kxsearch" --clear-cache 2>&1; }
place="$build/metadata-cache/metadata.db"
said="$(env -u KXSEARCH_METADATA_CACHE "$kxsearch" --clear-cache 2>&1)"
[[ "$said" == "cleared the metadata cache $place" || "$said" == *"cache $place: another search is using it"* ]] ||
  fail "the clone's cache: --clear-cache said '$said', not $place"
[ "$(stat -c %a "${place%/*}")" = 700 ] || fail "the clone's cache folder is not private: $(stat -c %a "${place%/*}")"
pieces=("$work/own.db" "$work/own.db-wal" "$work/own.db-shm" "$work/own.db.4242.1.new")
touch "${pieces[@]}" "$work/own.db.kept"
said="$(KXSEARCH_METADATA_CACHE="$work/own.db" clear_cache)"
[ "$said" = "cleared the metadata cache $work/own.db" ] || fail "a cache of the caller's: --clear-cache said '$said'"
for file in "${pieces[@]}"; do [ ! -e "$file" ] || fail "--clear-cache left $file"; done
[ -e "$work/own.db.kept" ] || fail "--clear-cache removed a file of another name"
said="$(KXSEARCH_METADATA_CACHE="" clear_cache)"
[ "$said" = "kxsearch keeps no metadata cache: KXSEARCH_METADATA_CACHE is not set, so there is nothing to clear" ] ||
  fail "no cache: --clear-cache said '$said'"

wineserver -k 2>/dev/null
if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "all metadata cache rows passed"
