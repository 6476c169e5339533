#!/usr/bin/env bash
# tintara-batch on a photographer's folder: every picture format in, each output format out,
# decoded by ImageMagick and checked against the rule on a white and a black block; metadata
# kept and stripped (read with exiftool); EXIF orientation noted, or applied with --auto-orient;
# unreadable pictures fail with a line while the others are written; metadata beyond the bound
# is left out with a warning, and not read for an output that keeps none; the command line
# refuses an -o extension that names no format written.
#   formats.sh /path/to/tintara-batch /path/to/png_with_metadata.py
set -uo pipefail
batch=$1 png_with_metadata=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The monotone of white in the tint (-22, 16) is 255,250,215 and of black 22,0,0. A picture
# whose left half is white and right half black, 40 x 24, every pixel opaque.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:; }
expect_rule() {  # file, exact (1) or give or take (0)
    local white black
    white=$(pixel "$1" 5 5) black=$(pixel "$1" 35 5)
    if [ "$2" = 1 ]; then
        [ "$white" = 255,250,215 ] && [ "$black" = 22,0,0 ] || fail "$1: white $white, black $black"
    else
        python3 -c "import sys; w=[int(v) for v in '$white'.split(',')]; b=[int(v) for v in '$black'.split(',')]
sys.exit(0 if max(abs(x-y) for x,y in zip(w+b,[255,250,215,22,0,0])) <= 6 else 1)" || fail "$1: white $white, black $black"
    fi
}

mkdir "$tmp/shoot"
convert -size 20x24 xc:white xc:black +append -depth 16 "$tmp/halves.png"
convert "$tmp/halves.png" "$tmp/shoot/a.png"
convert "$tmp/halves.png" -depth 16 -compress zip "$tmp/shoot/b.tif"
convert "$tmp/halves.png" -define webp:lossless=true "$tmp/shoot/c.webp"
convert "$tmp/halves.png" -quality 95 "$tmp/shoot/d.heic"
convert "$tmp/halves.png" -depth 8 "$tmp/e.png" && cjxl -d 0 "$tmp/e.png" "$tmp/shoot/e.jxl" >/dev/null 2>&1
convert "$tmp/halves.png" -quality 98 -density 300 -units PixelsPerInch -profile /usr/share/color/icc/sRGB.icc "$tmp/shoot/f.jpg"
exiftool -q -overwrite_original -n -Orientation=6 -Artist=Photographer -XMP-dc:Title=Dunes "$tmp/shoot/f.jpg"
echo "a sidecar" > "$tmp/shoot/notes.txt"
printf 'not a picture' > "$tmp/shoot/broken.png"
convert -size 64x64 plasma:fractal "$tmp/noisy.png" && head -c 2000 "$tmp/noisy.png" > "$tmp/shoot/cut.png"

for format in bmp png tiff webp jpg; do
    out="$tmp/out-$format"
    "$batch" -t -22,16 -f "$format" -d "$out" -v "$tmp/shoot" > /dev/null 2> "$tmp/err"
    status=$?
    [ $status = 1 ] || fail "-f $format: exit $status, not 1 for the unreadable pictures"
    grep -q "broken.png: " "$tmp/err" || fail "-f $format: no line for broken.png"
    grep -q "cut.png: PNG: " "$tmp/err" || fail "-f $format: no PNG line for cut.png"
    grep -q "skipped (no picture extension): .*notes.txt" "$tmp/err" || fail "-f $format: notes.txt not listed"
    grep -q "written 6, skipped 1, failed 2, warnings 0" "$tmp/err" || fail "-f $format: summary: $(tail -1 "$tmp/err")"
    grep -q "note: 1 picture carries an EXIF orientation" "$tmp/err" || fail "-f $format: no orientation note"
    ext=$format; [ "$format" = tiff ] && ext=tif
    for name in a b c d e f; do
        file="$out/$name.$ext"
        [ -f "$file" ] || { fail "$file missing"; continue; }
        exact=1
        { [ "$format" = jpg ] || [ "$name" = d ] || [ "$name" = f ]; } && exact=0
        expect_rule "$file" $exact
    done
    [ -e "$out/broken.$ext" ] || [ -e "$out/cut.$ext" ] && fail "-f $format: an output for an unreadable picture"
done

# Metadata goes where the format holds it, and --strip drops it.
profile=$(exiftool -s3 -ProfileDescription /usr/share/color/icc/sRGB.icc)
for ext in jpg png tif webp; do
    "$batch" -q -t -22,16 -o "$tmp/kept.$ext" "$tmp/shoot/f.jpg" || fail "kept.$ext not written"
    "$batch" -q -t -22,16 --strip -o "$tmp/stripped.$ext" "$tmp/shoot/f.jpg" || fail "stripped.$ext not written"
    kept=$(exiftool -s3 -ProfileDescription -XMP-dc:Title "$tmp/kept.$ext" | tr '\n' ' ')
    [ "$kept" = "$profile Dunes " ] || fail "kept.$ext: profile and XMP '$kept'"
    [ "$(exiftool -s3 -EXIF:Artist "$tmp/kept.$ext")" = Photographer ] || fail "kept.$ext: no EXIF artist"
    "$batch" -q -t -22,16 -o "$tmp/again.png" "$tmp/kept.$ext" || fail "again.png from kept.$ext not written"
    [ "$(exiftool -s3 -EXIF:Artist "$tmp/again.png")" = Photographer ] || fail "kept.$ext: its EXIF artist is not read"
    if [ "$ext" != webp ]; then
        [ "$(identify -units PixelsPerInch -format '%x' "$tmp/kept.$ext" | cut -d. -f1)" = 300 ] || fail "kept.$ext: resolution"
    fi
    stripped=$(exiftool -s3 -ProfileDescription -XMP-dc:Title -EXIF:Artist "$tmp/stripped.$ext")
    [ -z "$stripped" ] || fail "stripped.$ext still holds '$stripped'"
done

# A profile that inflates beyond 16 MiB is left out with a warning, the XMP packet beside it kept;
# under --strict the picture fails. An output that keeps no metadata reads neither: no warning
# (the summary, which -v prints, counts none).
python3 "$png_with_metadata" "$tmp/inflating.png" $((16 * 1024 * 1024 + 1)) 300
while IFS='|' read -r what options status line; do
    eval "set -- $options"
    "$batch" -t -22,16 "$@" "$tmp/inflating.png" > /dev/null 2> "$tmp/err"
    got=$?
    [ $got = "$status" ] || fail "$what: exit $got, not $status"
    grep -qF -- "$line" "$tmp/err" || fail "$what: no line '$line': $(cat "$tmp/err")"
done <<CASES
kept|-o $tmp/inflating-out.png|0|inflating.png: warning: ICC larger than 16 MiB, left out
strict|--strict -o $tmp/inflating-strict.png|1|inflating.png: ICC larger than 16 MiB, left out (not written: --strict)
bitmap|-v -o $tmp/inflating-out.bmp|0|written 1, skipped 0, failed 0, warnings 0
stripped|-v --strip -o $tmp/inflating-stripped.png|0|written 1, skipped 0, failed 0, warnings 0
CASES
grep -qa XML:com.adobe.xmp "$tmp/inflating-out.png" && ! grep -qa iCCP "$tmp/inflating-out.png" ||
    fail "inflating-out.png: the XMP packet dropped or a profile written"
[ -e "$tmp/inflating-strict.png" ] && fail "--strict wrote inflating-strict.png"

# Orientation: kept as stored by default, turned and reset with --auto-orient.
"$batch" -q -t -22,16 -o "$tmp/stored.png" "$tmp/shoot/f.jpg"
[ "$(identify -format '%wx%h' "$tmp/stored.png")" = 40x24 ] || fail "stored.png turned"
"$batch" -q -t -22,16 --auto-orient -o "$tmp/upright.jpg" "$tmp/shoot/f.jpg"
[ "$(identify -format '%wx%h' "$tmp/upright.jpg")" = 24x40 ] || fail "upright.jpg not turned"
[ "$(exiftool -s3 -n -Orientation "$tmp/upright.jpg")" = 1 ] || fail "upright.jpg keeps its orientation"
# Orientation 6 turns the picture clockwise: its white half comes on top.
[ "$(pixel "$tmp/upright.jpg" 12 5 | cut -d, -f1)" -gt 200 ] || fail "upright.jpg turned the wrong way"

# The output format from -o's extension; one that names no format written is a command-line error.
"$batch" -q -t 0,0 -o "$tmp/named.webp" "$tmp/shoot/a.png" && [ "$(identify -format %m "$tmp/named.webp")" = WEBP ] ||
    fail "-o named.webp is no WebP"
"$batch" -q -t 0,0 -o "$tmp/x.heic" "$tmp/shoot/a.png" 2> "$tmp/err"
[ $? = 2 ] && [ ! -e "$tmp/x.heic" ] || fail "-o x.heic: not refused"

[ $failures = 0 ] && echo "formats: all passed" || exit 1
