#!/usr/bin/env bash
# Ctrl-C in every phase of a run: tintara-batch stops (status 130) and leaves neither a partial
# output nor a temporary file, an old output whole, and every output it did write complete.
# Each phase is told from outside by what the command has read or written so far
# (/proc/PID/io), never by time:
#   folder        a folder of sixty pictures, once its first output exists: no more pictures
#                 are begun
#   jpeg-rows     a JPEG written over an old one, half way through the input's rows
#   webp-encode   a lossless WebP, once the whole input is read (its encoding takes seconds)
#   stdin-wait    standard input from a FIFO that gave half a picture and waits
#   stdout-full   -o - into a pipe that nobody reads, once the pipe is full
#   interrupt.sh /path/to/tintara-batch
set -euo pipefail
batch=$1
tmp=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $phase: $*" >&2; exit 1; }

# Sixty pictures of three megapixels: several seconds of work.
mkdir "$tmp/in"
convert -size 2000x1500 plasma:fractal -seed 4 "$tmp/big.bmp"
"$batch" -q -t 0,0 -f png -o "$tmp/big.png" "$tmp/big.bmp"
"$batch" -q -t 0,0 -f jpeg -o "$tmp/in/p00.jpg" "$tmp/big.bmp"
for i in $(seq 1 59); do cp "$tmp/in/p00.jpg" "$tmp/in/p$(printf %02d "$i").jpg"; done
"$batch" -q -t 5,16 -o "$tmp/reference.bmp" "$tmp/in/p00.jpg"
mkdir "$tmp/out"
mkfifo "$tmp/fifo"

io() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/io" 2>/dev/null || echo 0; }
outputs() { find "$tmp/out" -name '*.bmp' | wc -l; }
size() { stat -c %s "$1"; }

# Sends Ctrl-C once the condition (a shell expression) holds, however long a loaded machine
# takes. The condition is checked while the command is held (SIGSTOP), so that it cannot end
# between the check and the signal; one that does not hold within two minutes fails.
interrupt_when() {
  local waited=0
  while :; do
    kill -STOP "$pid" 2>/dev/null || fail "the run ended before the phase began"
    if eval "$1"; then
      kill -INT "$pid"
      kill -CONT "$pid"
      return
    fi
    kill -CONT "$pid"
    [ "$waited" -lt 12000 ] || fail "the phase did not begin within two minutes"
    sleep 0.01
    waited=$((waited + 1))
  done
}

# Waits for the command's end; one still running two minutes after the signal fails.
finish() {
  local waited=0
  while kill -0 "$pid" 2>/dev/null; do
    [ "$waited" -lt 12000 ] || fail "still running two minutes after the signal"
    sleep 0.01
    waited=$((waited + 1))
  done
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 130 ] || fail "exit status $status, not 130"
}

phase_folder() {
  "$batch" -q -j 2 -t 5,16 -d "$tmp/out" "$tmp/in" &
  pid=$!
  local before=0
  interrupt_when 'before=$(outputs); [ "$before" -gt 0 ]'
  finish
  # The two pictures under way may still be finished; no other one is begun.
  [ "$(outputs)" -le $((before + 2)) ] || fail "$before outputs at the signal, $(outputs) at the end"
  local written=0 file
  for file in "$tmp"/out/*.bmp; do
    cmp -s "$file" "$tmp/reference.bmp" || fail "$file is not a complete output"
    written=$((written + 1))
  done
  [ "$written" -lt 60 ] || fail "every picture was written"
}

phase_jpeg_rows() {
  echo old >"$tmp/out/old.jpg"
  "$batch" -q -t 5,16 -o "$tmp/out/old.jpg" "$tmp/big.png" &
  pid=$!
  interrupt_when '[ "$(io rchar)" -gt $(($(size "$tmp/big.png") / 2)) ]'
  finish
  [ "$(cat "$tmp/out/old.jpg")" = old ] || fail "the old file was changed"
}

phase_webp_encode() {
  "$batch" -q -t 5,16 -o "$tmp/out/new.webp" "$tmp/big.png" &
  pid=$!
  interrupt_when '[ "$(io rchar)" -ge "$(size "$tmp/big.png")" ]'
  finish
}

phase_stdin_wait() {
  "$batch" -q -t 5,16 -o "$tmp/out/piped.bmp" - <"$tmp/fifo" &
  pid=$!
  exec 3>"$tmp/fifo"
  head -c 100000 "$tmp/big.png" >&3
  # The copy of standard input has written what came, and waits for the rest.
  interrupt_when '[ "$(io wchar)" -ge 100000 ]'
  finish
  exec 3>&-
}

phase_stdout_full() {
  "$batch" -q -t 5,16 -f bmp -o - "$tmp/in/p00.jpg" >"$tmp/fifo" &
  pid=$!
  exec 3<"$tmp/fifo"
  interrupt_when '[ "$(io wchar)" -ge 65536 ]'
  finish
  exec 3<&-
}

for phase in folder jpeg-rows webp-encode stdin-wait stdout-full; do
  "phase_${phase//-/_}"
  leftovers=$(find "$tmp/out" -name '.tintara-*' | wc -l)
  [ "$leftovers" -eq 0 ] || fail "$leftovers temporary files left"
  extra=$(find "$tmp/out" -type f ! -name 'p*.bmp' ! -name old.jpg | wc -l)
  [ "$extra" -eq 0 ] || fail "an interrupted output was left: $(find "$tmp/out" -type f ! -name 'p*.bmp' ! -name old.jpg)"
  echo "PASS: $phase"
done
