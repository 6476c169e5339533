#!/usr/bin/env bash
# The Japanese manual pages as the build makes them (packaging/translate-manual), formatted for a
# terminal as man formats them, 80 and 60 columns wide: their lines break as Japanese text breaks
# and leave English words whole. No line ends inside a hyphenated word or after an opening mark,
# none starts with a closing mark, a comma, a full stop, a small kana or a long vowel mark, the
# apostrophes of the English page do not turn into typographic quotes, and at 80 columns every
# line fits (the 60 columns' examples and formulas are wider, as in English).
#   japanese_manual.sh SOURCE_DIR
set -uo pipefail
source=$1
command -v po4a-translate >/dev/null || { echo "SKIP: po4a-translate is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Fails the test when PATTERN matches lines of the page: broken PATTERN WHAT.
broken() {
  local lines
  lines=$(printf '%s\n' "$text" | grep -n -E -- "$1") || return 0
  echo "FAIL: $program.1 at $width columns: $2:"
  echo "$lines"
  failures=$((failures + 1))
}

for program in tintara tintara-batch; do
  "$source/packaging/translate-manual" "$source/docs/$program.1" "$source/po/man/ja.po" "$work/$program.1" ||
    { echo "FAIL: translate-manual failed for $program.1"; failures=$((failures + 1)); continue; }
  for width in 80 60; do
    text=$(groff -Kutf8 -man -Tutf8 -P-cbou -rLL=$((width - 2))n "$work/$program.1")
    broken '‐$' 'a word hyphenated at the end of a line'
    broken '[「『（【(]$' 'a line ends with an opening mark'
    broken '^ *[、。」』）】ーぁぃぅぇぉっゃゅょァィゥェォッャュョ]' 'a line starts with a mark that closes the text before it'
    broken '[“”]' "a typographic quote where the English page has apostrophes"
  done
  text=$(groff -Kutf8 -man -Tutf8 -P-cbou -rLL=78n "$work/$program.1")
  wide=$(printf '%s\n' "$text" | while IFS= read -r line; do
    [ "$(printf '%s\n' "$line" | LC_ALL=ja_JP.UTF-8 wc -L)" -le 80 ] || printf '%s\n' "$line"; done)
  [ -z "$wide" ] || { echo "FAIL: $program.1 has lines over 80 columns:"; echo "$wide"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "PASS: japanese_manual.sh"
exit $((failures > 0))
