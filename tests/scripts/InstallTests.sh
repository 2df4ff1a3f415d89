#!/usr/bin/env bash
# The install and the release archive end to end:
#   InstallTests.sh BUILD_DIR WORK_DIR VERSION
# installs into a temporary prefix, runs the installed kxsearch from another
# folder with only that prefix's bin and the system's on PATH, checks the man
# page, the bash completion and the archive, then uninstalls.
set -uo pipefail
# shellcheck source=LauncherTestStart.sh
source "${BASH_SOURCE[0]%/*}/LauncherTestStart.sh"
version="$3"

rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix="$work/prefix"
library="$work/library"
cp -r "$root/samples/library" "$library"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
# The user's prefix, made from the project's (a new one costs ~15 s); the
# launcher registers the installed DLLs there on first use.
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_DATA_HOME/kxsearch"
kx_copy_prefix "$project_prefix" "$XDG_DATA_HOME/kxsearch/wine-prefix"
# The metadata cache's place too, made private on first use.
export XDG_CACHE_HOME="$work/cache"
unset KX_WINEPREFIX WINEPREFIX KXSEARCH_METADATA_CACHE
touch "$work/before-runs"
sleep 0.01

installed() { (cd "$1" && shift && PATH="$prefix/bin:/usr/bin:/bin" kxsearch "$@" 2>&1); }
# folder to run in | arguments | expected output, with @LIB@ for the library copy | exit status
rows=(
  "$work/elsewhere|-f @LIB@ name contains \"Midnight\"|@LIB@/Rock/Midnight Highway.mp3|0"
  "$work/elsewhere|-f @LIB@ title contains \"night\"|@LIB@/Rock/Midnight Highway.mp3|0"
  "$work/elsewhere|-f @LIB@ title contains nosuchtitle||1"
  "$library|title contains \"night\"|@LIB@/Rock/Midnight Highway.mp3|0"
  "$work/elsewhere|title contains \"night\"||1"
  "$work/elsewhere|-f @LIB@ title contains|kxsearch: malformed query*|2"
  "$work/elsewhere|--version|kxsearch $version|0"
  "$work/elsewhere|--clear-cache|cleared the metadata cache $work/cache/kxsearch/metadata.db|0"
)
for row in "${rows[@]}"; do
  IFS='|' read -r folder arguments expected status <<<"$row"
  args=()
  eval "args=(${arguments//@LIB@/\"\$library\"})"
  got_status=0
  got="$(installed "$folder" "${args[@]}")" || got_status=$?
  expected="${expected//@LIB@/$library}"
  # shellcheck disable=SC2053
  [[ "$got" == $expected ]] || fail "kxsearch $arguments in ${folder#"$work"/}: printed '$got', not '$expected'"
  [ "$got_status" = "$status" ] || fail "kxsearch $arguments in ${folder#"$work"/}: exit status $got_status, not $status"
done
[ "$(stat -c %a "$work/cache/kxsearch")" = 700 ] || fail "the metadata cache's folder is not private"
written="$(find "$prefix" "$root" \( -path "$root/build" -o -path "$root/.wine-prefix" -o -path "$root/.git" \
  -o -path "$root/.cache" \) -prune \
  -o -newer "$work/before-runs" -print)"
[ -z "$written" ] || fail "the installed kxsearch wrote into the install folder or the clone: $written"

# One version everywhere: kxsearch --version (above), the archive's name and
# the programs' version resources, whose product version is the release's but
# for the plug-in's, which its contract fixes.
for row in "kxsearch.exe|$version" "KXSearchHost.dll|$version" "KXSearchPluginFileSystem.dll|16.0.0.0"; do
  program="${row%%|*}"
  resource="$(strings -el "$prefix/lib/kxsearch/$program")"
  for field in "FileVersion|$version" "ProductVersion|${row#*|}" "OriginalFilename|$program"; do
    got="$(grep -A1 -x "${field%%|*}" <<<"$resource" | tail -n 1)"
    [ "$got" = "${field#*|}" ] || fail "$program's ${field%%|*} is '$got', not '${field#*|}'"
  done
done

# The archive holds the three programs, the integrators' README, the changes,
# the notices, the checksums and every interface as IDL and header.
archive="$work/package/kxsearch-$version-win32.zip"
(cd "$build" && cpack -G ZIP -B "$work/package") >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
expected_files=(CHANGELOG.md KXSearchHost.dll KXSearchPluginFileSystem.dll README.md SHA256SUMS THIRD-PARTY-NOTICES
  kxsearch.exe examples/minimal-engine.cpp interfaces/KXPropertyKeys.h "samples/Night Train.wav")
for idl in "$root"/interfaces/*.idl; do
  name="${idl##*/}"
  expected_files+=("interfaces/$name" "interfaces/${name%.idl}.h")
done
expected_list="$(printf "kxsearch-$version-win32/%s\n" "${expected_files[@]}" | sort)"
got_list="$(cmake -E tar tf "$archive" 2>&1 | grep -v '/$' | sort)"
[ "$got_list" = "$expected_list" ] || fail "the archive holds:"$'\n'"$got_list"$'\n'"not:"$'\n'"$expected_list"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$archive")
# shellcheck disable=SC2016  # the README's own backticks
grep -q '| `KXTraceLogger` | {990D11B7-7137-4EE2-982D-0EC6B32417C2} |' "$work/unpacked/kxsearch-$version-win32/README.md" ||
  fail "the README does not list the trace logger's class id among what the host provides"

# The man page renders without a warning.
man_warnings="$(groff -man -ww -z "$prefix/share/man/man1/kxsearch.1" 2>&1)" || fail "groff failed"
[ -z "$man_warnings" ] || fail "the man page: $man_warnings"

# The bash completion, as a non-interactive bash loads it.
completion="$prefix/share/bash-completion/completions/kxsearch"
complete_words() {  # complete_words WORD...: the completions of the last word
  bash -c 'source "$1" && complete -p kxsearch >/dev/null && shift && COMP_WORDS=(kxsearch "$@") &&
    COMP_CWORD=$# && _kxsearch && printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' - "$completion" "$@"
}
# The long options that --help lists beginning with PREFIX, as completions show them.
help_options() {
  installed "$work/elsewhere" --help | grep -oE -- "(^|[ ,])$1[a-z0-9-]*" | tr -d ' ,' | sort -u | tr '\n' ' '
}
# words typed | completions offered
completion_rows=(
  "--fo|$(help_options --fo)"
  "--format |json long paths "
  "--trace w|warning "
  "-f $work/els|$work/elsewhere "
  "-R -Q $library/Rock/Midnight|$library/Rock/Midnight Highway.mp3 "
)
for row in "${completion_rows[@]}"; do
  read -ra words <<<"${row%%|*}"
  [[ "${row%%|*}" = *" " ]] && words+=("")
  got="$(complete_words "${words[@]}")"
  [ "$got" = "${row#*|}" ] || fail "completing '${row%%|*}': '$got', not '${row#*|}'"
done

# Uninstalling leaves nothing of ours in the prefix, and names the user's prefix.
said="$("$prefix/lib/kxsearch/uninstall" 2>&1)" || fail "uninstall: $said"
[[ "$said" == *"$XDG_DATA_HOME/kxsearch"* ]] || fail "uninstall does not name the user's prefix: $said"
[[ "$said" == *"$XDG_CACHE_HOME/kxsearch"* ]] || fail "uninstall does not name the metadata cache: $said"
left="$(find "$prefix" -mindepth 1)"
[ -z "$left" ] || fail "uninstall left: $left"
[ -f "$XDG_DATA_HOME/kxsearch/wine-prefix/system.reg" ] || fail "uninstall removed the user's prefix"

WINEPREFIX="$XDG_DATA_HOME/kxsearch/wine-prefix" wineserver -k 2>/dev/null
((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
