#!/usr/bin/env bash
# The release archives as shipped, and made twice:
#   ReproducibleArchiveTests.sh BUILD_DIR WORK_DIR VERSION
# packs BUILD_DIR, copies the clone's files (committed or not) into another,
# longer folder, builds there only what the archives hold, under another build
# folder name, packs that, and compares the two pairs of ZIPs byte for byte.
# Then checks what ships: no path of either clone in any file, stripped
# programs linked to their debug files, the stated minimum Windows, the
# checksums, the size, and the notices naming what the build linked.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1"
work="$2"
version="$3"
name="kxsearch-$version-win32"
# Affordable beside the other tests on a small machine.
jobs="$(nproc)"
((jobs <= 4)) || jobs=4

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

rm -rf "$work"
copy="$work/another-clone-in-a-longer-folder"
mkdir -p "$copy/build"
# TagLib is the distribution's, built once per machine: the copy uses the
# clone's, so that only our own code is built twice.
ln -s "$root/build/third-party" "$copy/build/third-party"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
  tar --null -T - -cf -) | (cd "$copy" && tar -xf -)
copy_build="$copy/build/release"
{
  cmake --preset windows -S "$copy" -B "$copy_build" &&
    cmake --build "$copy_build" -j "$jobs" --target kxsearch KXSearchHost KXSearchPluginFileSystem packaging/README.md
} >"$work/copy-build.log" 2>&1 || { tail -n 30 "$work/copy-build.log"; fail "building the copy"; exit 1; }

pack() {  # pack BUILD OUT
  (cd "$1" && cpack -G ZIP -B "$2") >"$2.log" 2>&1 || fail "cpack in $1: $(tail -n 20 "$2.log")"
}
pack "$build" "$work/first"
pack "$copy_build" "$work/second"

# Both pairs the same bytes; where not, the entries that differ.
for zip in "$name.zip" "$name-debug.zip"; do
  cmp -s "$work/first/$zip" "$work/second/$zip" && continue
  differing="$(python3 - "$work/first/$zip" "$work/second/$zip" <<'EOF'
import sys, zipfile
first, second = (zipfile.ZipFile(path) for path in sys.argv[1:3])
a = {i.filename: (i.CRC, i.date_time, i.external_attr) for i in first.infolist()}
b = {i.filename: (i.CRC, i.date_time, i.external_attr) for i in second.infolist()}
print(" ".join(sorted(n for n in a.keys() | b.keys() if a.get(n) != b.get(n))) or "(the ZIP's own layout)")
EOF
)"
  fail "$zip differs between the two builds: $differing"
done

unpacked="$work/unpacked"
mkdir -p "$unpacked"
for zip in "$name.zip" "$name-debug.zip"; do
  (cd "$unpacked" && cmake -E tar xf "$work/first/$zip") || fail "unpacking $zip"
  (cd "$work/first" && sha256sum --quiet -c "$zip.sha256") || fail "$zip.sha256 does not match $zip"
done
release="$unpacked/$name"

# SQLite, the metadata cache's store, is some 0.25 MB of the archive in each of
# KXSearchHost.dll and kxsearch.exe, which both hold the data services.
size="$(stat -c %s "$work/first/$name.zip")"
((size < 4500000)) || fail "$name.zip is $size bytes, not under 4.5 MB"

# No path of the machine that built it, in any file of either archive (the
# debug info included), for either clone, in 8-bit or UTF-16 text.
holding="$(python3 - "$unpacked" "$root" "$copy" "$(realpath "$root")" <<'EOF'
import os, sys
folder, paths = sys.argv[1], sys.argv[2:]
needles = [p.encode() for p in paths] + [p.encode("utf-16-le") for p in paths]
for top, _, files in os.walk(folder):
    for name in files:
        with open(os.path.join(top, name), "rb") as f:
            data = f.read()
        if any(needle in data for needle in needles):
            print(os.path.relpath(os.path.join(top, name), folder))
EOF
)"
[ -z "$holding" ] || fail "shipped files name the clone's or the copy's path: $holding"

# Every file of each archive listed in its checksums (the release's
# SHA256SUMS, the debug archive's SHA256SUMS-debug), and each as listed.
# list | the files it covers (find's tests)
checksum_rows=(
  "SHA256SUMS|! -name SHA256SUMS ! -name SHA256SUMS-debug ! -name *.debug"
  "SHA256SUMS-debug|-name *.debug"
)
for row in "${checksum_rows[@]}"; do
  list="${row%%|*}"
  read -ra covered <<<"${row#*|}"
  listed="$(cut -c67- "$release/$list" | sort)"
  present="$(cd "$release" && find . -type f "${covered[@]}" -printf '%P\n' | sort)"
  [ "$listed" = "$present" ] || fail "$list lists:"$'\n'"$listed"$'\n'"not:"$'\n'"$present"
  (cd "$release" && sha256sum --quiet -c "$list") || fail "$list does not match the files"
done

# Each program: no debug info of its own, a link a debugger follows to the
# debug archive's file (its name and CRC-32), Vista as the minimum Windows,
# no link time. (Its version resource: the install tests.)
for program in kxsearch.exe KXSearchHost.dll KXSearchPluginFileSystem.dll; do
  binary="$release/$program"
  sections="$(i686-w64-mingw32-objdump -h "$binary" | awk '{print $2}')"
  ! grep -q '^\.debug_' <<<"$sections" || fail "$program carries debug sections"
  link="$(python3 - "$binary" "$binary.debug" "$work/debuglink" <<'EOF'
import subprocess, sys, zlib
binary, debug, section = sys.argv[1:4]
subprocess.run(["i686-w64-mingw32-objcopy", f"--dump-section=.gnu_debuglink={section}", binary, section + ".exe"],
               check=True)
with open(section, "rb") as f:
    link = f.read()
with open(debug, "rb") as f:
    crc = zlib.crc32(f.read())
name = link.partition(b"\0")[0].decode()
print(name, "matches" if int.from_bytes(link[-4:], "little") == crc else "has another CRC")
EOF
)"
  [ "$link" = "$program.debug matches" ] || fail "$program's debug link: '$link', not '$program.debug matches'"
  headers="$(i686-w64-mingw32-objdump -p "$binary" | awk -F'\t+' '{print $1 "=" $2}')"
  for field in MajorSubsystemVersion=6 MinorSubsystemVersion=0 MajorOSystemVersion=6 "Time/Date=Thu Jan  1 00:00:00 1970"; do
    grep -qxF "$field" <<<"$headers" || fail "$program's PE header lacks $field"
  done
done

# The notices name what this build linked: TagLib's, qpdf's and SQLite's Debian versions,
# and the compiler's and the Windows runtime's upstream versions.
taglib="$(sed -n '1s/^taglib (\([^)]*\)).*/\1/p' "$root/build/third-party/taglib/source/debian/changelog")"
qpdf="$(sed -n '1s/^qpdf (\([^)]*\)).*/\1/p' "$root/build/third-party/qpdf/source/debian/changelog")"
sqlite="$(cat "$root/build/third-party/sqlite/debian-version")"
# The upstream version of the Debian package that holds a library.
upstream_of() { dpkg-query -W -f '${Version}' "$(dpkg -S "$(realpath "$1")" | cut -d: -f1)" | cut -d- -f1; }
gcc="$(upstream_of "$(i686-w64-mingw32-g++-posix -print-file-name=libstdc++.a)")"
mingw="$(upstream_of "$(i686-w64-mingw32-g++-posix -print-file-name=libmingwex.a)")"
for named in "TagLib $taglib" "qpdf $qpdf" "SQLite $sqlite" "GCC $gcc" "mingw-w64 $mingw"; do
  grep -qF "$named" "$release/THIRD-PARTY-NOTICES" || fail "THIRD-PARTY-NOTICES does not name $named"
done
grep -qx "## $version (.*)" "$release/CHANGELOG.md" || fail "CHANGELOG.md has no section for $version"

((failures == 0)) && echo "all checks passed"
exit $((failures > 0))
