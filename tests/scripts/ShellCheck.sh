#!/usr/bin/env bash
# Runs shellcheck over every shell program of the clone's scripts/, tools/,
# packaging/ and tests/scripts/ (by name or by its #! line):
#   ShellCheck.sh SOURCE_DIR
set -uo pipefail
root="$1"
programs=()
for file in "$root"/scripts/* "$root"/tools/* "$root"/tools/*/* "$root"/packaging/* "$root"/tests/scripts/*; do
  [ -f "$file" ] || continue
  first=""
  IFS= read -r first <"$file" || true
  [[ "$file" == *.sh || "$first" =~ ^#!.*[/\ ](ba)?sh([[:space:]]|$) ]] && programs+=("$file")
done
shellcheck --external-sources --source-path=SCRIPTDIR "${programs[@]}" && echo "${#programs[@]} shell programs, no findings"
