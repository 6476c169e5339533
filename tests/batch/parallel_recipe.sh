#!/usr/bin/env bash
# Runs the README's GNU parallel recipe on this machine alone (local jobs only) and checks that
# its outputs equal a plain tintara-batch run's, byte for byte.
#   parallel_recipe.sh README.md /path/to/tintara-batch /path/to/photo.jpg
set -euo pipefail
readme=$1 batch=$2 photo=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"  # parallel keeps its state in ~/.parallel
export PATH="$(dirname "$batch"):$PATH"

# A folder of pictures, some in sub-folders and with spaces in their names.
mkdir -p "$tmp/scans/roll 1" "$tmp/scans/roll 2/deep"
for name in a "b c" d; do cp "$photo" "$tmp/scans/roll 1/$name.jpg"; done
cp "$photo" "$tmp/scans/roll 2/deep/e.JPG"
"$batch" -q -t 5,16 -o "$tmp/scans/roll 2/sepia.bmp" "$photo"
cp -r "$tmp/scans" "$tmp/plain"

# The recipe's commands, after the line that names the machines.
recipe=$(sed -n '/^hosts=/,/^```$/p' "$readme" | sed '1d;$d')
[ -n "$recipe" ] || { echo "FAIL: no recipe in $readme" >&2; exit 1; }
(cd "$tmp" && hosts=2/: && eval "$recipe")
tint=$(grep -o -- '-t -\?[0-9]*,-\?[0-9]*' <<<"$recipe")
# shellcheck disable=SC2086
"$batch" -q -r $tint "$tmp/plain"

count=0
while IFS= read -r -d '' file; do
  cmp "$file" "$tmp/scans/${file#"$tmp/plain/"}" || { echo "FAIL: ${file#"$tmp/plain/"} differs" >&2; exit 1; }
  count=$((count + 1))
done < <(find "$tmp/plain" -name '*-tinted.bmp' -print0)
[ "$count" -eq 5 ] || { echo "FAIL: $count outputs of the plain run, not 5" >&2; exit 1; }
[ "$(find "$tmp/scans" -name '*-tinted.bmp' | wc -l)" -eq 5 ] || { echo "FAIL: the recipe wrote other files" >&2; exit 1; }
echo "PASS: parallel_recipe.sh"
