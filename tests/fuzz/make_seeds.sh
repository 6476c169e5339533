#!/usr/bin/env bash
# Makes the seed pictures of the picture readers' fuzz targets (corpus/png, tiff, webp, heif,
# jxl, metadata) with ImageMagick, cjxl and exiftool: small pictures of each kind a reader
# handles. Run from anywhere; the files are committed.
set -euo pipefail
cd "$(dirname "$0")/corpus"
mkdir -p png tiff webp heif jxl metadata
src=$(mktemp --suffix=.png)
trap 'rm -f "$src"' EXIT
convert -size 9x7 gradient:red-blue \( -size 9x7 gradient:white-black \) -alpha off -compose copy_opacity -composite "$src"
convert "$src" -alpha off -depth 8 png24:png/rgb8.png
convert "$src" -depth 16 -interlace PNG png64:png/rgba16-interlaced.png
convert "$src" -alpha off -colors 5 png8:png/palette.png
convert "$src" -alpha off -colorspace gray -threshold 50% -define png:bit-depth=1 -define png:color-type=0 png:png/grey1.png
cp png/rgb8.png png/exif.png && exiftool -q -n -overwrite_original -Orientation=6 -Artist=seed png/exif.png
convert "$src" -depth 16 -compress zip tiff:tiff/rgba16-deflate.tif
convert "$src" -alpha off -depth 8 -compress lzw -define tiff:tile-geometry=16x16 tiff:tiff/rgb8-tiled.tif
convert "$src" -alpha off -colors 5 -type palette tiff:tiff/palette.tif
convert "$src" -depth 8 -interlace plane tiff:tiff/planes.tif
convert "$src" -alpha off -compress jpeg tiff:tiff/jpeg.tif
convert "$src" -define webp:lossless=true webp:webp/lossless.webp
convert "$src" -quality 50 webp:webp/lossy-alpha.webp
convert "$src" -alpha off -quality 50 heic:heif/picture.heic
convert "$src" -quality 50 avif:heif/picture.avif
cjxl -d 0 png/rgb8.png jxl/lossless.jxl >/dev/null 2>&1
cjxl -d 1 png/rgba16-interlaced.png jxl/lossy-alpha.jxl >/dev/null 2>&1
convert "$src" -alpha off jpg:metadata/plain.jpg
exiftool -q -n -overwrite_original -Orientation=8 -Artist=seed -XMP:Title=seed metadata/plain.jpg
