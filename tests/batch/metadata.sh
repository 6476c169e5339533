#!/usr/bin/env bash
# What toned files carry: a camera's EXIF (with its thumbnail, interoperability and GPS
# directories) from JPEG and HEIF files into every output format, EXIF that is damaged, and
# metadata too large for a JPEG file. Each case checks the command's warning line, the metadata
# written (read with exiftool), and that every reader opens the output without a word: libtiff
# (tiffinfo), ImageMagick, GraphicsMagick and vips, with exiftool -validate finding nothing. A
# reader or maker that is not installed is skipped, and said so.
#   metadata.sh /path/to/tintara-batch
set -uo pipefail
batch=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
have() { command -v "$1" > /dev/null || { echo "skipped: $1 is not installed"; return 1; }; }

# A camera's JPEG file, 40 x 24, turned by its orientation; its EXIF states a pixel size of
# 4000 x 3000 and holds an orange thumbnail.
convert -size 20x24 xc:red xc:blue +append "$tmp/camera.jpg"
convert -size 16x10 xc:orange "$tmp/thumb.jpg"
exiftool -q -overwrite_original -n -Make=Camera -Model=One -Orientation=6 "-ThumbnailImage<=$tmp/thumb.jpg" \
    -InteropIndex=R98 -ExifImageWidth=4000 -ExifImageHeight=3000 -GPSLatitude=35.5 -GPSLatitudeRef=N -GPSProcessingMethod=GPS \
    -XResolution=72 -YResolution=72 -ResolutionUnit=2 -JFIF:all= "$tmp/camera.jpg"
[ "$(exiftool -b -ThumbnailImage "$tmp/camera.jpg" | wc -c)" -gt 0 ] || fail "camera.jpg made without a thumbnail"
# The same with a colour profile and XMP, which --keep-luminance copies as they are.
cp "$tmp/camera.jpg" "$tmp/camera-icc.jpg"
exiftool -q -overwrite_original "-ICC_Profile<=/usr/share/color/icc/sRGB.icc" -XMP-dc:Title=Dunes "$tmp/camera-icc.jpg" ||
    fail "camera-icc.jpg made without a profile"
inputs="camera.jpg camera-icc.jpg garbage.jpg big-exif.png big-xmp.png"
# The same as a HEIF file: heif-enc keeps a JPEG file's EXIF.
have heif-enc && heif-enc -q 90 "$tmp/camera.jpg" -o "$tmp/camera.heic" > /dev/null && inputs+=" camera.heic"
# A JPEG file whose EXIF segment holds three bytes of no EXIF.
convert -size 40x24 xc:gray "$tmp/gray.jpg"
python3 -c "import sys; d=open(sys.argv[1],'rb').read(); open(sys.argv[2],'wb').write(d[:2]+b'\xff\xe1\x00\x0bExif\x00\x00\x01\x02\x03'+d[2:])" \
    "$tmp/gray.jpg" "$tmp/garbage.jpg"
# 100 KB of EXIF, and of XMP: more than one JPEG segment holds.
long=$(python3 -c "print('d' * 100000)")
convert -size 40x24 xc:gray "$tmp/big-exif.png" && exiftool -q -q -overwrite_original "-EXIF:ImageDescription=$long" "$tmp/big-exif.png"
convert -size 40x24 xc:gray "$tmp/big-xmp.png" && exiftool -q -q -overwrite_original "-XMP-dc:Description=$long" -XMP-dc:Title=Dunes "$tmp/big-xmp.png"

# Every reader opens the file without a word, and exiftool finds nothing to say.
readers_accept() {
    local file=$1 said
    if [[ $file == *.tif ]] && have tiffinfo; then
        said=$(tiffinfo "$file" 2>&1 > /dev/null) && [ -z "$said" ] || fail "$file: tiffinfo: $said"
    fi
    said=$(convert "$file" "$tmp/check.png" 2>&1) && [ -z "$said" ] || fail "$file: convert: $said"
    if have gm; then
        said=$(gm identify "$file" 2>&1 > /dev/null) && [ -z "$said" ] || fail "$file: gm identify: $said"
    fi
    if have vips; then
        said=$(vips copy "$file" "$tmp/check.v" 2>&1) && [ -z "$said" ] || fail "$file: vips: $said"
    fi
    said=$(exiftool -validate -warning -a -s3 "$file")
    [ "$said" = OK ] || fail "$file: exiftool -validate: $said"
}

tag() { exiftool -s3 -n "-$1" "$2"; }

# The camera's EXIF, for the picture as written: no thumbnail, its pixel size (none in a TIFF
# file, whose directory gives it, nor the interoperability that only a compressed file has).
camera_exif() {
    local file=$1 size
    size=$(identify -format '%w %h' "$file")
    [ "$(tag Make "$file")" = Camera ] || fail "$file: the camera's make is lost"
    [ "$(tag GPSLatitude "$file")" = 35.5 ] || fail "$file: the GPS position is lost"
    [ "$(exiftool -b -ThumbnailImage "$file" | wc -c)" = 0 ] && [ -z "$(exiftool -s3 -IFD1:all "$file")" ] ||
        fail "$file: holds the thumbnail"
    if [[ $file == *.tif ]]; then
        [ -z "$(tag ExifImageWidth "$file")$(tag InteropIndex "$file")" ] || fail "$file: holds a compressed file's tags"
    else
        [ "$(tag ExifImageWidth "$file") $(tag ExifImageHeight "$file")" = "$size" ] ||
            fail "$file: EXIF pixel size $(tag ExifImageWidth "$file") x $(tag ExifImageHeight "$file"), not $size"
        [ "$(tag InteropIndex "$file")" = R98 ] || fail "$file: the interoperability index is lost"
    fi
}
# No EXIF: in a TIFF file, no EXIF directory beside the file's own.
no_exif() {
    local group=EXIF:all
    [[ $1 == *.tif ]] && group=ExifIFD:all
    [ -z "$(exiftool -s3 "-$group" "$1")" ] || fail "$1: holds EXIF"
}
# The camera's EXIF as every output has it, and the input's profile and XMP as they were.
camera_exif_icc_xmp() {
    camera_exif "$1"
    cmp -s <(exiftool -b -ICC_Profile "$tmp/camera-icc.jpg") <(exiftool -b -ICC_Profile "$1") || fail "$1: the profile changed"
    [ "$(tag XMP-dc:Title "$1")" = Dunes ] || fail "$1: the XMP title is lost"
}
no_metadata() {
    no_exif "$1"
    [ -z "$(exiftool -s3 -ICC_Profile:all -XMP:all "$1")" ] || fail "$1: holds a profile or XMP"
}
description_length() { [ "$(tag EXIF:ImageDescription "$2" | tr -d '\n' | wc -c)" = "$1" ] || fail "$2: description not $1 bytes"; }
xmp_kept() {
    [ "$(tag XMP-dc:Title "$1")" = Dunes ] || fail "$1: the XMP title is lost"
    [ "$(tag XMP-dc:Description "$1" | tr -d '\n' | wc -c)" = 100000 ] || fail "$1: the XMP description is lost"
}
nothing() { :; }

damaged="the EXIF data are damaged and were left out"
exif_tags="EXIF tags that do not fit in the 64 KB of a JPEG file's EXIF were left out"
# input | options | formats | the warning line (empty: none) | the check of each output
cases=(
    "camera.jpg||jpg png tif webp||camera_exif"
    "camera.jpg|--auto-orient|jpg png tif webp||camera_exif"
    "camera.jpg||bmp||nothing"
    "camera.heic||jpg png tif webp||camera_exif"
    "camera-icc.jpg|--keep-luminance|jpg||camera_exif_icc_xmp"
    "camera-icc.jpg|--keep-luminance --strip|jpg||no_metadata"
    "garbage.jpg||jpg png tif webp|$damaged|no_exif"
    "garbage.jpg|--strict|png tif|$damaged|no_exif"
    "garbage.jpg|--keep-luminance|jpg|$damaged|no_exif"
    "big-exif.png||jpg|$exif_tags|description_length 0"
    "big-exif.png||png tif webp||description_length 100000"
    "big-xmp.png||jpg png tif||xmp_kept"
)
n=0
for line in "${cases[@]}"; do
    IFS='|' read -r input options formats warning check <<< "$line"
    [ -e "$tmp/$input" ] || continue
    for format in $formats; do
        n=$((n + 1))
        out="$tmp/out$n.$format"
        # shellcheck disable=SC2086
        "$batch" -q -t -22,16 $options -o "$out" "$tmp/$input" 2> "$tmp/err"
        status=$?
        name="$input $options -> $format"
        [ $status = 0 ] || { fail "$name: exit $status: $(cat "$tmp/err")"; continue; }
        if [ -n "$warning" ]; then
            [ "$(cat "$tmp/err")" = "$tmp/$input: warning: $warning" ] || fail "$name: said '$(cat "$tmp/err")'"
        else
            [ ! -s "$tmp/err" ] || fail "$name: said '$(cat "$tmp/err")'"
        fi
        readers_accept "$out"
        $check "$out"
    done
done

[ $failures = 0 ] && echo "metadata: all passed" || exit 1
