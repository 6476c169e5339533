#!/usr/bin/env bash
# The completions of tintara-batch in each installed shell, run as the shell runs them, give the
# same answers for one table of command lines: options, samples and formats after their option
# and after --name=, folders after -d, files elsewhere. Answers are compared without what a
# shell repeats of the word (fish's --sample=) and without a folder's trailing slash.
#   completions.sh COMPLETIONS_FOLDER
set -uo pipefail
completions=$(cd "$1" && pwd) here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
mkdir -p "$tmp/photos" && touch "$tmp/photos.jpg" && cd "$tmp" || exit 1

# bash: the function called as bash calls it, with the line split into words as bash splits it
# (an "=" is a word of its own, COMP_WORDBREAKS holding it; after "--sample=" the word being
# completed is the "=").
complete_bash() {
  local words
  read -ra words <<<"${1//=/ = }"
  [[ $1 == *" " ]] && words+=("")
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tintara_batch; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completions/tintara-batch.bash" "${words[@]}"
}
complete_zsh() { zsh "$here/complete_zsh.zsh" "$completions" "$1"; }
complete_fish() { fish --no-config -c "source '$completions/tintara-batch.fish'; complete -C '$1'" | cut -f1; }

# The answers of a shell, one line: sorted, without --name= in front and a slash at the end.
answers() { "complete_$1" "$2" | sed -E 's/^--[a-z-]+=//; s|/$||' | grep -v '^$' | sort -u | tr '\n' ' '; }

options='--auto-orient --balance --dry-run --export-lut --format --grid --help --highlights --jobs --keep-luminance --lut-size --match --match-region --neutral-ends --no-clobber --output --output-folder --quality --quiet --recursive --ring-around --sample --shadows --step --strict --strip --tint --verbose --version --wedge -d -f -h -j -n -o -q -r -s -t -v '
for shell in bash zsh fish; do
  command -v $shell >/dev/null || { echo "SKIP: $shell is not installed"; continue; }
  while IFS='|' read -r line expected; do
    got=$(answers $shell "tintara-batch $line")
    [ "$got" = "$expected" ] || { echo "FAIL ($shell): '$line' gives '$got', not '$expected'"; failures=$((failures + 1)); }
  done <<TABLE
-|$options
--sa|--sample 
--output-f|--output-folder 
-s se|sepia 
--highlights=s|sepia suntan 
--sample=|bw sepia suntan 
--sample=s|sepia suntan 
-f j|jpeg jpg 
--format=t|tiff 
-d pho|photos 
--output-folder=pho|photos 
pho|photos photos.jpg 
-t 5,16 -o pho|photos photos.jpg 
TABLE
done
[ "$failures" -eq 0 ] && echo "PASS: completions.sh"
exit $((failures > 0))
