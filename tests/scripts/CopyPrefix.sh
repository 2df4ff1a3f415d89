# shellcheck shell=bash
# kx_copy_prefix FROM TO: a Wine prefix for one test, made from the project's.
# A new one takes Wine ~15 s to make; a copy whose files link to the project's
# costs nothing. Wine replaces its files rather than writing into them, but the
# few at the top (registry, time stamps) are real copies all the same, and the
# launchers' own state there (registration stamp, locks, server, programs) is
# left out: it belongs to the project's prefix.
kx_copy_prefix() {
  local from="$1" to="$2" file
  cp -al "$from" "$to"
  for file in "$to"/* "$to"/.[!.]*; do
    [ ! -f "$file" ] || cp --remove-destination -p "$from/${file##*/}" "$file"
  done
  rm -rf "$to/kxsearch-registration" "$to"/.kx-*
  # Wine finds a prefix's server by the device and inode of its folder: a
  # server still idling for a removed prefix whose inode the copy now has
  # would answer for the copy, with the removed prefix's registry.
  WINEPREFIX="$to" wineserver -k 2>/dev/null || true
}
