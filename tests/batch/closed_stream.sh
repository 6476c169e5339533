#!/usr/bin/env bash
# A reader that goes away (`tintara-batch -v ... 2>&1 | head -c 10`): the messages stop, the
# conversions do not. The run ends with every output written whole and no temporary file left.
#   closed_stream.sh /path/to/tintara-batch
set -euo pipefail
batch=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/fifty" "$tmp/tmpdir"
convert -size 640x480 plasma:fractal -seed 4 "$tmp/picture.bmp"
"$batch" -q -t 0,0 -f jpeg -o "$tmp/picture.jpg" "$tmp/picture.bmp"
for i in $(seq -w 1 50); do cp "$tmp/picture.jpg" "$tmp/fifty/p$i.jpg"; done
"$batch" -q -t 5,16 -o "$tmp/reference.bmp" "$tmp/picture.jpg"

# A pipe whose reader is gone before the first line is written: opened for reading and writing
# so that its writing end opens without waiting, then its reading end is closed.
mkfifo "$tmp/pipe"
exec 3<>"$tmp/pipe" 4>"$tmp/pipe" 3<&-
status=0
TMPDIR="$tmp/tmpdir" "$batch" -v -t 5,16 -d "$tmp/out" "$tmp/fifty" 2>&4 || status=$?
exec 4>&-

[ "$status" -eq 0 ] || { echo "FAIL: exit status $status" >&2; exit 1; }
names=$(ls -A "$tmp/out" | wc -l)
[ "$names" -eq 50 ] || { echo "FAIL: $names names in the output folder, not 50" >&2; ls -A "$tmp/out" >&2; exit 1; }
for file in "$tmp"/out/*.bmp; do
  cmp -s "$file" "$tmp/reference.bmp" || { echo "FAIL: $file is not a complete output" >&2; exit 1; }
done
[ -z "$(ls -A "$tmp/tmpdir")" ] || { echo "FAIL: a temporary file was left in \$TMPDIR" >&2; exit 1; }
echo "PASS: closed_stream.sh (50 of 50 written)"
