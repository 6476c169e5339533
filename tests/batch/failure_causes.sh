#!/usr/bin/env bash
# Each failure line names the real cause: an output that is no regular file (a device, standard
# output through /dev/stdout, a file of /proc), -d beneath a read-only mount, a $TMPDIR that
# does not exist where an output needs it, a bitmap larger than a picture may be, and a picture
# wider than a WebP file holds, said before its pixels are read. Nothing is written into a
# target that is refused.
#   failure_causes.sh /path/to/tintara-batch /path/to/wide20000.png
set -uo pipefail
batch=$(realpath "$1") wide=$(realpath "$2")
tmp=$(mktemp -d)
ro=$tmp/ro
trap 'mountpoint -q "$ro" && umount "$ro"; rm -rf "$tmp"' EXIT
failures=0
cd "$tmp" || exit 1
chmod 755 "$tmp"

convert -size 12x10 gradient:red-blue a.png
# A 20000 x 8 picture whose pixel data is cut short: only a refusal made before reading it can
# say that WebP cannot hold it.
head -c 100 "$wide" >wide-cut.png
# The headers of a 60000 x 60000 bitmap at 24 bits, without its pixels.
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
{ printf 'BM'; le32 54; le32 0; le32 54; le32 40; le32 60000; le32 60000; printf '\x01\x00\x18\x00'
  for _ in 1 2 3 4 5 6; do le32 0; done; } >huge.bmp
# An existing output, writable, in a folder that takes no new file: its new content is made in
# $TMPDIR. The superuser writes any folder, so the run is then made as nobody.
mkdir locked && echo old >locked/out.bmp && chmod 666 locked/out.bmp && chmod 555 locked
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# expect NAME TEXT COMMAND...: the command ends with status 1 and standard error holds TEXT.
expect() {
  local name=$1 text=$2
  shift 2
  LC_ALL=C.UTF-8 "$@" >out 2>err
  local status=$?
  [ "$status" = 1 ] || { echo "FAIL ($name): status $status, not 1"; failures=$((failures + 1)); }
  grep -qF -- "$text" err || { echo "FAIL ($name): standard error lacks '$text': $(cat err)"; failures=$((failures + 1)); }
}

expect "-o /dev/null" "a.png: cannot create /dev/null: not a regular file" \
  "$batch" -q -t 5,16 -o /dev/null a.png
expect "-o /dev/stdout into a pipe" "a.png: cannot create /dev/stdout: not a regular file" \
  bash -c 'set -o pipefail; "$0" -q -t 5,16 -o /dev/stdout a.png | cat >piped' "$batch"
[ -s piped ] && { echo "FAIL (-o /dev/stdout into a pipe): bytes went into the pipe"; failures=$((failures + 1)); }
expect "-o a file of /proc" "a.png: cannot create /proc/self/oom_score_adj: not a regular file" \
  "$batch" -q -t 5,16 -o /proc/self/oom_score_adj a.png
expect "TMPDIR that does not exist" \
  "a.png: cannot create locked/out.bmp: no temporary file can be made in the temporary folder /no/such/folder: No such file or directory" \
  env TMPDIR=/no/such/folder "${as_user[@]}" "$batch" -q -t 5,16 -o locked/out.bmp a.png
[ "$(cat locked/out.bmp)" = old ] || { echo "FAIL (TMPDIR that does not exist): the output changed"; failures=$((failures + 1)); }
expect "a bitmap larger than the bound" \
  "huge.bmp: the picture is larger than the bound: a picture's pixels may take at most 1024 MiB" \
  "$batch" -q -t 5,16 -o huge-out.bmp huge.bmp
expect "WebP wider than the format holds" "wide-cut.png: WebP: a WebP file holds at most 16383 pixels a side: 20000x8" \
  "$batch" -q -t 5,16 -f webp -o wide.webp wide-cut.png
if [ "$(id -u)" = 0 ] && mkdir "$ro" && mount -t tmpfs -o ro,size=64k tmpfs "$ro" 2>/dev/null; then
  expect "-d beneath a read-only mount" "a.png: cannot create $ro/out/a.bmp: Read-only file system" \
    "$batch" -q -t 5,16 -d "$ro/out" a.png
else
  echo "SKIP (-d beneath a read-only mount): a file system cannot be mounted here"
fi

[ "$failures" = 0 ] || exit 1
echo "PASS: failure_causes.sh"
