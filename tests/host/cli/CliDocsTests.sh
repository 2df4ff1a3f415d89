#!/usr/bin/env bash
# The man page and the shell completions that packaging/cli-docs made from
# kxsearch's option table:
#   CliDocsTests.sh DOCS_DIR WORK_DIR
# The man page renders without a warning and teaches the query language; the
# completions offer, row by row, what each option takes (bash non-interactive,
# fish through `complete -C`, zsh typed into its line editor on a
# pseudo-terminal).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
docs="$1"
work="$2"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
rm -rf "$work"
mkdir -p "$work/with space" "$work/plain"
touch "$work/with space/song one.ogg"

man_page="$docs/kxsearch.1"
warnings="$(groff -man -ww -z "$man_page" 2>&1)" || fail "groff failed on the man page"
[ -z "$warnings" ] || fail "the man page: $warnings"
rendered="$(MANWIDTH=100 man -l "$man_page" 2>/dev/null || groff -man -Tutf8 "$man_page" 2>/dev/null)"
for part in "QUERY LANGUAGE" "Query language" "Property aliases" "KXSEARCH.Property.FileName" "name, filename" "EXAMPLES" "EXIT STATUS" \
  "without it, the current folder" "--fields LIST" "--format F" "ENVIRONMENT" "TZ" "KXSEARCH_DEFAULT_FOLDER" \
  "KXSEARCH_PIN" "NO_COLOR" "LS_COLORS" "KXSEARCH_TRACE_FILE" "FILES" "kxsearch/metadata.db" "XDG_CACHE_HOME" \
  "KXSEARCH_METADATA_CACHE" "--clear-cache" "--no-cache"; do
  [[ "$rendered" == *"$part"* ]] || fail "the man page lacks '$part'"
done
# The installed page describes the installed kxsearch, which brings no sample library.
[[ "$rendered" != *"sample library"* ]] || fail "the man page refers to the clone's sample library"

# bash: the completions of the last word, one per line, as a completion function leaves them.
bash_complete() {  # bash_complete WORD...
  bash -c 'compopt() { printf "%s\n" "$*" >>"$log"; }
    source "$1" && complete -p kxsearch >/dev/null && shift && COMP_WORDS=(kxsearch "$@") &&
    COMP_CWORD=$# && { _kxsearch; printf "%s\n" "${COMPREPLY[@]}" | sed "/^\$/d" | sort; }' - "$docs/kxsearch.bash" "$@"
}
fish_complete() {  # fish_complete LINE
  # shellcheck disable=SC2016 # fish's own variables
  fish -c 'source $argv[1]; complete -C $argv[2]' "$docs/kxsearch.fish" "$1" | cut -f1 | sort
}
export log="$work/compopt"
# words typed, separated by ";" (a trailing ";" types an empty word) | completions, separated by ";"
rows=(
  "--fo|--folder;--folders;--follow;--format"
  "--format;|json;long;paths"
  "--format=j|--format=json"
  "--format;=|json;long;paths"
  "--format;=;j|json"
  "--trace;w|warning"
  "-r;art|artist"
  "tit|title"
  "--fields;title,ar|title,artist"
  "--fields=title, al|--fields=title, album;--fields=title, albumartist"
  "--fields;title,KXDS.MetaData.Chan|title,KXDS.MetaData.Channels"
  "-f;$work/wi|$work/with space"
  "--folder=$work/pl|--folder=$work/plain"
  "-Q;$work/with space/so|$work/with space/song one.ogg"
)
for row in "${rows[@]}"; do
  IFS=';' read -ra words <<<"${row%%|*}"
  [[ "${row%%|*}" != *";" ]] || words+=("")
  expected="$(printf '%s\n' "${row#*|}" | tr ';' '\n' | sort)"
  got="$(bash_complete "${words[@]}")"
  [ "$got" = "$expected" ] || fail "bash, completing '${words[*]}': '${got//$'\n'/;}', not '${expected//$'\n'/;}'"
done
# A folder or file name with a space stays one word: bash is told the replies are file names.
: >"$log"
bash_complete -f "$work/wi" >/dev/null
grep -qx -- "-o filenames" "$log" || fail "bash completes -f without 'compopt -o filenames'"

if command -v fish >/dev/null; then
  fish_rows=(
    "kxsearch --format |json|long|paths"
    "kxsearch --format=j|--format=json"
    "kxsearch --trace w|warning"
    "kxsearch --fields title,ar|title,artist"
    "kxsearch --fields=title,alb|--fields=title,album|--fields=title,albumartist"
    "kxsearch --fields title,KXDS.MetaData.Chan|title,KXDS.MetaData.Channels"
  )
  for row in "${fish_rows[@]}"; do
    expected="$(printf '%s\n' "${row#*|}" | tr '|' '\n' | sort)"
    got="$(fish_complete "${row%%|*}")"
    [ "$got" = "$expected" ] || fail "fish, completing '${row%%|*}': '${got//$'\n'/|}', not '${expected//$'\n'/|}'"
  done
else
  echo "SKIPPED: fish is not installed (scripts/bootstrap installs it)"
fi

if command -v zsh >/dev/null; then
  zsh -n "$docs/_kxsearch" || fail "zsh cannot parse _kxsearch"
  # line typed | matches offered (all of them for words, at least these for paths)
  zsh_rows=(
    "kxsearch --format |json;long;paths"
    "kxsearch --format=j|json"
    "kxsearch --trace w|warning"
    "kxsearch tit|title"
    "kxsearch --fields title,ar|artist"
    "kxsearch --fields=title,alb|album;albumartist"
    "kxsearch --fields title,KXDS.MetaData.Chan|KXDS.MetaData.Channels"
    "kxsearch -f $work/wi|with space"
    "kxsearch --folder=$work/pl|plain"
  )
  for row in "${zsh_rows[@]}"; do
    : >"$work/zsh-matches"
    timeout 30 zsh "$here/ZshComplete.zsh" "$docs" "$work/zsh-matches" "${row%%|*}" >/dev/null 2>&1
    got="$(sort -u "$work/zsh-matches")"
    expected="$(printf '%s\n' "${row#*|}" | tr ';' '\n' | sort)"
    if [[ "${row%%|*}" == *" -f "* || "${row%%|*}" == *"--folder="* ]]; then
      got="$(grep -Fx -f <(printf '%s\n' "$expected") <<<"$got")"
    fi
    [ "$got" = "$expected" ] || fail "zsh, completing '${row%%|*}': '${got//$'\n'/;}', not '${expected//$'\n'/;}'"
  done
else
  echo "SKIPPED: zsh is not installed (scripts/bootstrap installs it)"
fi

((failures == 0)) && echo "all rows passed"
exit $((failures > 0))
