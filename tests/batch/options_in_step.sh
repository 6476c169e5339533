#!/usr/bin/env bash
# The options tintara-batch's --help lists, in English and in Japanese, are the ones its manual
# pages (English, and Japanese as the build makes it) describe and its bash, zsh and fish
# completions offer, and the samples it names are the ones the completions offer: each list, one
# name a line, compared with --help's. The Japanese page has every paragraph translated, and
# every line of --help fits 80 columns in both languages.
#   options_in_step.sh /path/to/tintara-batch SOURCE_DIR
set -uo pipefail
batch=$1 source=$2
failures=0

# --help: the names column of the option lines.
help=$(LC_ALL=C "$batch" --help | grep -E '^  +-' | cut -c1-24 | grep -oE -- '(^| )--?[a-z][a-z-]*' | tr -d ' ' | sort -u)
[ "$(echo "$help" | wc -l)" -gt 15 ] || { echo "FAIL: --help lists only: $help"; exit 1; }

# Japanese --help: the same names column.
help_ja=$(LC_ALL=ja_JP.UTF-8 "$batch" --help | grep -E '^  +-' | cut -c1-24 | grep -oE -- '(^| )--?[a-z][a-z-]*' | tr -d ' ' | sort -u)

# A manual page's options: the tags of its paragraphs (the line after .TP), in roff's escapes.
tags() { awk '/^\.TP/ { getline; print }' "$1" | sed 's/\\-/-/g; s/\\f[BIRP]//g' | grep -oE -- '(^| )--?[a-z][a-z-]*' | tr -d ' ' | sort -u; }
manual=$(tags "$source/docs/tintara-batch.1")
# The Japanese page, made as the build makes it; none where po4a is missing.
manual_ja=$help
if command -v po4a-translate >/dev/null; then
  "$source/packaging/translate-manual" "$source/docs/tintara-batch.1" "$source/po/man/ja.po" /tmp/options_in_step.ja.$$
  manual_ja=$(tags /tmp/options_in_step.ja.$$)
  rm -f /tmp/options_in_step.ja.$$
  "$source/scripts/update-translations" --check >/dev/null 2>&1 ||
    { echo "FAIL: a paragraph of the manual pages or a text has no Japanese translation"; failures=$((failures + 1)); }
else
  echo "SKIP: po4a-translate is not installed; the Japanese page is not compared"
fi
# bash: the words offered for an option being typed.
bash_words=$(grep -oE "options='[^']*'" "$source/packaging/completions/tintara-batch.bash" | cut -d"'" -f2 | tr ' ' '\n' |
  sort -u)
# zsh: the option lines given to _arguments, without their lists of excluded options.
zsh_specs=$(grep -E "^  ['\"({]" "$source/packaging/completions/_tintara-batch" | sed -E "s/(['\"])\([^)]*\)/\1/g" |
  grep -oE -- "(^|[ {,'\"])--?[a-z][a-z-]*" | tr -d " {,'\"" | sort -u)
# fish: -s X and -l NAME.
fish=$(grep -oE -- ' -[sl] [a-z][a-z-]*' "$source/packaging/completions/tintara-batch.fish" |
  sed -E 's/^ -s /-/; s/^ -l /--/' | sort -u)

# The samples: the English names --help gives before each window's name in brackets, the
# description's wrapped lines joined.
help_samples=$(LC_ALL=C "$batch" --help | awk '/--sample/ { on = 1; print; next } /^ +-/ { on = 0 } on' |
  tr -s '\n ' ' ' | grep -oE '[a-z]+ \(' | tr -d ' (' | sort)
words() { tr ' ' '\n' | sort; }
bash_samples=$(grep -oE "samples='[^']*'" "$source/packaging/completions/tintara-batch.bash" | cut -d"'" -f2 | words)
zsh_samples=$(grep -oE ':sample:\([^)]*\)' "$source/packaging/completions/_tintara-batch" | sed -E 's/.*\((.*)\)/\1/' | words)
fish_samples=$(grep -- '-l sample' "$source/packaging/completions/tintara-batch.fish" | grep -oE -- "-a '[^']*'" |
  cut -d"'" -f2 | words)

# Each list against --help's: compare EXPECTED NAME.
compare() {
  diff -u <(echo "$1") <(echo "${!2}") >/tmp/options_in_step.$$ ||
    { echo "FAIL: $2 differs from --help (- --help, + $2):"; cat /tmp/options_in_step.$$; failures=$((failures + 1)); }
}
for list in help_ja manual manual_ja bash_words zsh_specs fish; do compare "$help" "$list"; done
for locale in C.UTF-8 ja_JP.UTF-8; do
  wide=$(LC_ALL=$locale "$batch" --help | while IFS= read -r line; do
    [ "$(printf '%s\n' "$line" | LC_ALL=$locale wc -L)" -le 80 ] || printf '%s\n' "$line"; done)
  [ -z "$wide" ] || { echo "FAIL: --help in $locale has lines over 80 columns:"; echo "$wide"; failures=$((failures + 1)); }
done
for list in bash_samples zsh_samples fish_samples; do compare "$help_samples" "$list"; done
[ "$(echo "$help_samples" | wc -l)" -ge 3 ] || { echo "FAIL: --help names too few samples: $help_samples"; failures=$((failures + 1)); }
rm -f /tmp/options_in_step.$$
[ "$failures" -eq 0 ] && echo "PASS: options_in_step.sh ($(echo "$help" | wc -l) options)"
exit $((failures > 0))
