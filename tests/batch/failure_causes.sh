#!/usr/bin/env bash
# Failure lines that need a setting of their own name the real cause: -o /dev/stdout into a pipe
# (no regular file), an output whose new content must be made in a $TMPDIR that does not exist,
# and -d beneath a read-only mount. Nothing is written where an output is refused. (The causes
# that need no such setting are in command_line.sh's table, in both languages.)
#   failure_causes.sh /path/to/tintara-batch
set -uo pipefail
batch=$(realpath "$1")
tmp=$(mktemp -d)
ro=$tmp/ro
trap 'mountpoint -q "$ro" && umount "$ro"; chmod 755 "$tmp/locked"; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL ($1): $2"; failures=$((failures + 1)); }
cd "$tmp" || exit 1
chmod 755 "$tmp"
convert -size 12x10 gradient:red-blue a.png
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
  [ "$status" = 1 ] || fail "$name" "status $status, not 1"
  grep -qF -- "$text" err || fail "$name" "standard error lacks '$text': $(cat err)"
}

expect "-o /dev/stdout into a pipe" "a.png: cannot create /dev/stdout: not a regular file" \
  bash -c 'set -o pipefail; "$0" -q -t 5,16 -o /dev/stdout a.png | cat >piped' "$batch"
[ -s piped ] && fail "-o /dev/stdout into a pipe" "bytes went into the pipe"
expect "TMPDIR that does not exist" \
  "a.png: cannot create locked/out.bmp: no temporary file can be made in the temporary folder /no/such/folder: No such file or directory" \
  env TMPDIR=/no/such/folder "${as_user[@]}" "$batch" -q -t 5,16 -o locked/out.bmp a.png
[ "$(cat locked/out.bmp)" = old ] || fail "TMPDIR that does not exist" "the output changed"
if [ "$(id -u)" = 0 ] && mkdir "$ro" && mount -t tmpfs -o ro,size=64k tmpfs "$ro" 2>/dev/null; then
  expect "-d beneath a read-only mount" "a.png: cannot create $ro/out/a.bmp: Read-only file system" \
    "$batch" -q -t 5,16 -d "$ro/out" a.png
else
  echo "SKIP (-d beneath a read-only mount): a file system cannot be mounted here"
fi

[ "$failures" = 0 ] || exit 1
echo "PASS: failure_causes.sh"
