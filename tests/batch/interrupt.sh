#!/usr/bin/env bash
# Ctrl-C during a run: tintara-batch stops at once, finishing no more than the pictures it was
# converting, and leaves neither a partial output nor a temporary file; every output it did
# write is complete.
#   interrupt.sh /path/to/tintara-batch
set -euo pipefail
batch=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sixty pictures of three megapixels: several seconds of work.
mkdir "$tmp/in"
convert -size 2000x1500 plasma:fractal -seed 4 "$tmp/big.bmp"
"$batch" -q -t 0,0 -f jpeg -o "$tmp/in/p00.jpg" "$tmp/big.bmp"
for i in $(seq 1 59); do cp "$tmp/in/p00.jpg" "$tmp/in/p$(printf %02d "$i").jpg"; done
"$batch" -q -t 5,16 -o "$tmp/reference.bmp" "$tmp/in/p00.jpg"

outputs() { find "$tmp/out" -name '*.bmp' 2>/dev/null | wc -l; }
started() { [ "$(outputs)" -gt 0 ]; }

# Once its first output exists the run is under way. It is held (SIGSTOP) while its outputs are
# counted, and gets Ctrl-C before it goes on.
"$batch" -q -j 2 -t 5,16 -d "$tmp/out" "$tmp/in" &
pid=$!
until started; do
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the run ended before writing anything" >&2; exit 1; }
  sleep 0.01
done
kill -STOP "$pid"
before=$(outputs)
kill -INT "$pid"
kill -CONT "$pid"
status=0
wait "$pid" || status=$?

[ "$status" -eq 130 ] || { echo "FAIL: exit status $status, not 130 (finished before the signal?)" >&2; exit 1; }
# The two pictures under way may still be finished; no other one is begun.
[ "$(outputs)" -le $((before + 2)) ] || { echo "FAIL: $before outputs at the signal, $(outputs) at the end" >&2; exit 1; }
leftovers=$(find "$tmp/out" -name '.tintara-*' 2>/dev/null | wc -l)
[ "$leftovers" -eq 0 ] || { echo "FAIL: $leftovers temporary files left" >&2; exit 1; }
written=0
for file in "$tmp"/out/*.bmp; do
  [ -e "$file" ] || continue
  cmp -s "$file" "$tmp/reference.bmp" || { echo "FAIL: $file is not a complete output" >&2; exit 1; }
  written=$((written + 1))
done
[ "$written" -lt 60 ] || { echo "FAIL: every picture was written" >&2; exit 1; }
echo "PASS: interrupt.sh ($before of 60 written at the signal, $written at the end)"
