#!/usr/bin/env bash
# An engine integrator with nothing but the release archive:
#   IntegratorTests.sh BUILD_DIR WORK_DIR VERSION
# packs the archive with the README's single command, unzips it, builds the sample engine with the command its README
# gives against the unzipped interfaces/ alone, registers in a fresh Wine
# prefix with the README's commands, searches a small folder, unregisters with
# the README's commands and checks that the registry holds nothing of ours,
# then does the same with the host unregistered before the plug-in.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1"
work="$2"
version="$3"
started=$SECONDS

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
step() { echo "[$((SECONDS - started)) s] $*"; }

rm -rf "$work"
mkdir -p "$work"
export KX_WINEPREFIX="$work/prefix"
source "$root/scripts/wine"
# The prefix (some 600 MB) is kept only for a look at a failure.
end() {
  wineserver -k 2>/dev/null || true
  [ "$failures" -ne 0 ] || rm -rf "$KX_WINEPREFIX"
}
trap end EXIT

step "the archive, packed with the README's command"
# The cpack line of the README's install block, for the build under test; it builds what it takes itself.
pack_command="$(awk '/^## Installing, and the release archive/ { found = 1 } found && /cpack/ { sub(/ *#.*/, ""); print; exit }' \
  "$root/README.md")"
[ -n "$pack_command" ] || { fail "the README gives no cpack command"; exit 1; }
(cd "$root" && eval "${pack_command//build\/kxsearch/\"\$build\"}") >"$work/cpack.log" 2>&1 ||
  { fail "$pack_command: $(tail -n 20 "$work/cpack.log")"; exit 1; }
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$build/kxsearch-$version-win32.zip")
top="$work/unpacked/kxsearch-$version-win32"
readme="$top/README.md"

# The lines of the first fenced block after the README's heading $1.
readme_block() {
  awk -v heading="$1" '
    $0 == heading { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    found && inside { print }
  ' "$readme"
}

step "the minimum Windows version"
minimum="$(sed -n 's/.*Windows [A-Za-z0-9]* (version \([0-9.]*\)) or later.*/\1/p' "$readme")"
[ -n "$minimum" ] || fail "the README names no minimum Windows version"
for binary in KXSearchPluginFileSystem.dll KXSearchHost.dll kxsearch.exe; do
  subsystem="$(i686-w64-mingw32-objdump -p "$top/$binary" |
    awk '$1 == "MajorSubsystemVersion" { major = $2 } $1 == "MinorSubsystemVersion" { print major "." $2 }')"
  [ "$subsystem" = "$minimum" ] || fail "$binary's PE header says Windows $subsystem, the README $minimum"
done

step "the sample engine, built as the README says"
build_command="$(readme_block "## The sample engine")"
[ -n "$build_command" ] || fail "the README gives no build command for the sample engine"
[[ "$build_command" != *"$root"* && "$build_command" != *"$build"* ]] || fail "the build command reaches outside the archive"
(cd "$top" && eval "$build_command") >"$work/sample-build.log" 2>&1 ||
  fail "the sample engine does not build: $(cat "$work/sample-build.log")"
[ -f "$top/minimal-engine.exe" ] || { fail "the build command made no minimal-engine.exe"; exit 1; }

# Tagged media files: a title and a year in the RIFF INFO list of a tiny WAV.
make_wav() {
  python3 - "$1" "$2" "$3" <<'EOF'
import struct, sys
path, title, year = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
def chunk(tag, data):
    data += b"\0" * (len(data) % 2)
    return tag + struct.pack("<I", len(data)) + data
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
info = b"INFO" + chunk(b"INAM", title + b"\0") + chunk(b"ICRD", year + b"\0")
body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"data", b"\x80" * 16) + chunk(b"LIST", info)
open(path, "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
EOF
}
library="$work/library"
mkdir -p "$library/Older"
make_wav "$library/Night Train.wav" "Night Train" 1997
make_wav "$library/Night Shift.wav" "Night Shift" 2005
make_wav "$library/Day Song.wav" "Day Song" 1990
make_wav "$library/Older/Nightfall.wav" "Nightfall" 1980
windows_library="Z:${library//\//\\}"

step "a fresh Wine prefix"
"$root/scripts/wine" --ensure-prefix || { fail "no Wine prefix"; exit 1; }

wine_in_top() { (cd "$top" && "$root/scripts/wine" "$@" </dev/null); }

step "kxsearch.exe before registration names the commands"
status=0
message="$(wine_in_top kxsearch.exe -f "$windows_library" night 2>&1 >/dev/null | tr -d '\r')" || status=$?
windows_top="Z:${top//\//\\}"
[ "$status" = 2 ] || fail "kxsearch.exe with nothing registered exited with $status: $message"
[[ "$message" == *"regsvr32 /s \"$windows_top\\KXSearchHost.dll\" && regsvr32 /s \"$windows_top\\KXSearchPluginFileSystem.dll\""* &&
  "$message" != *scripts/wine* ]] || fail "kxsearch.exe with nothing registered does not name regsvr32 with the DLLs' paths: $message"
# Every id the interfaces declare, the AppID and its module's name.
mapfile -t our_ids < <(sed -n 's/.*uuid(\([0-9A-Fa-f-]*\)).*/\1/p' "$top"/interfaces/*.idl | sort -u)
[ "${#our_ids[@]}" -gt 10 ] || fail "found only ${#our_ids[@]} ids in the archive's interfaces"
our_ids+=(166043AE-2721-4C6D-8511-4EA241ECCC22 KXSearchPluginFileSystem)
# The keys that hold ours: class, interface and AppID keys by name (one Wine
# program for all, as each costs a start), the plug-in registry whole.
registry_dump() {
  wine_in_top cmd /c 'reg query HKCR\CLSID & reg query HKCR\Interface & reg query HKCR\AppID & reg query HKLM\Software\KXSearch /s' \
    2>/dev/null | tr -d '\r'
}
left_of_ours() {
  local dump id
  dump="$(registry_dump)"
  for id in "${our_ids[@]}" 'Software\KXSearch'; do grep -iF -- "$id" <<<"$dump" | head -n 2; done
}
run_block() {
  local line status
  while read -r line; do
    [ -n "$line" ] || continue
    status=0
    # shellcheck disable=SC2086
    wine_in_top $line >"$work/command.log" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "'$line' exited with $status: $(tr -d '\r' <"$work/command.log")"
  done
}

register="$(readme_block "## Registration")"
unregister="$(readme_block "## Uninstalling")"
[ "$(grep -c regsvr32 <<<"$register")" = 3 ] || fail "the README's registration is not three regsvr32 commands: $register"
[ "$(grep -c regsvr32 <<<"$unregister")" = 3 ] || fail "the README's uninstall is not three regsvr32 commands: $unregister"

step "registration as the README says"
run_block <<<"$register"
registered="$(registry_dump)"
for id in C0571E5B-F4A5-46D8-90EB-85A3D3C0B8A2 64014770-1173-44C7-BBD9-143B3B4EE552 'Software\KXSearch\Plugins'; do
  grep -qiF -- "$id" <<<"$registered" || fail "registration wrote no $id"
done
grep -qiF 990D11B7-7137-4EE2-982D-0EC6B32417C2 <<<"$registered" &&
  fail "regsvr32 KXSearchHost.dll registered the trace logger, which the README says it serves in-process only"

step "the sample engine searches"
status=0
output="$(wine_in_top minimal-engine.exe "$windows_library" 2>"$work/sample.err" | tr -d '\r')" || status=$?
[ "$status" = 0 ] || fail "minimal-engine.exe exited with $status: $(cat "$work/sample.err")"
expected_results="$(printf '%s\n' "result: Night Train.wav" "  path: $windows_library\\Night Train.wav" "  title: Night Train" \
  "  first bytes: RIFF" "result: Nightfall.wav" "  path: $windows_library\\Older\\Nightfall.wav" "  title: Nightfall" \
  "  first bytes: RIFF")"
# The walk's order is the file system's: compare each result's block.
got_results="$(grep -A3 '^result: ' <<<"$output" | grep -v '^--$' | paste - - - - | sort | tr '\t' '\n')"
want_results="$(paste - - - - <<<"$expected_results" | sort | tr '\t' '\n')"
[ "$got_results" = "$want_results" ] || fail "the sample found:"$'\n'"$got_results"$'\n'"not:"$'\n'"$want_results"
expected_lines=(
  "plug-in: {C0571E5B-F4A5-46D8-90EB-85A3D3C0B8A2} KXSearchLib $version"
  "states: Running Completed"
  "released: Aborted"
  "stopped: Running Completed Aborted; state Aborted"
)
for line in "${expected_lines[@]}"; do
  grep -qxF -- "$line" <<<"$output" || fail "the sample did not print '$line':"$'\n'"$output"
done

step "the sample engine's first search: the archive's own media file"
status=0
output="$(wine_in_top minimal-engine.exe "$windows_top\\samples" 2>"$work/sample.err" | tr -d '\r')" || status=$?
[ "$status" = 0 ] || fail "minimal-engine.exe samples exited with $status: $(cat "$work/sample.err")"
grep -qxF "result: Night Train.wav" <<<"$output" || fail "minimal-engine.exe samples found:"$'\n'"$output"

step "uninstalling as the README says"
run_block <<<"$unregister"
left="$(left_of_ours)"
[ -z "$left" ] || fail "after the README's uninstall the registry still holds:"$'\n'"$left"

# Out of order, the plug-in's uninstall fails (the plug-in registry is gone) and the host's took the entry.
step "uninstalling the host first"
run_block <<<"$register"
run_block < <(grep KXSearchHost.dll <<<"$unregister")
status=0
wine_in_top regsvr32 /u /n /i KXSearchPluginFileSystem.dll >"$work/command.log" 2>&1 || status=$?
[ "$status" != 0 ] || fail "the plug-in's uninstall after the host's reported success"
run_block < <(grep -v KXSearchHost.dll <<<"$unregister" | grep -v '/u /n /i')
left="$(left_of_ours)"
[ -z "$left" ] || fail "after uninstalling the host first the registry still holds:"$'\n'"$left"

step "done"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
