#!/usr/bin/env bash
# The TagLib cache under its build lock:
#   TagLibCacheLockTests.sh WORK_DIR
# in a copy of the clone's bootstrap, a first use that finds no finished
# cache waits for the one that holds the lock, and once that one has finished
# it builds nothing; a stamp of another patch set counts as no cache.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$1"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

rm -rf "$work"
clone="$work/clone"
mkdir -p "$clone/scripts" "$clone/build/third-party/taglib"
cp "$root/scripts/bootstrap-taglib" "$clone/scripts/"
cp -r "$root/scripts/taglib-patches" "$clone/scripts/"
stamp="$clone/build/third-party/taglib/.complete"
echo "a digest of other patches" >"$stamp"

exec {lock}>"$clone/build/third-party/taglib.lock"
flock "$lock"
"$clone/scripts/bootstrap-taglib" 2>"$work/error" &
waiting=$!
sleep 1
kill -0 "$waiting" 2>/dev/null || fail "a first use with a stale cache did not wait for the lock"
# The holder finishes the build it was making.
(cd "$clone/scripts/taglib-patches" && sha256sum -- *.patch) >"$stamp"
flock -u "$lock"
status=0
wait "$waiting" || status=$?
[ "$status" = 0 ] || fail "the waiting first use ended with $status"
[ ! -s "$work/error" ] || fail "the waiting first use said '$(cat "$work/error")'"

((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
