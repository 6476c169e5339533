#!/usr/bin/env bash
# Regenerates the JPEG fixtures and the renderings they are compared with. The expected
# bitmaps come from djpeg (libjpeg-turbo-progs) with the decoder settings TJPEGImage uses:
# accurate integer IDCT, fancy upsampling and block smoothing (the library's defaults).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A small photo-like picture: smooth gradients, a hard edge and some noise (fixed seed).
picture() {  # width height file
python3 - "$@" <<'PY'
import random, sys
w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
random.seed(7)
px = bytearray()
for y in range(h):
    for x in range(w):
        edge = 60 if (x - w // 2) ** 2 + (y - h // 2) ** 2 < (h // 3) ** 2 else 0
        r = (x * 255 // max(w - 1, 1) + edge) % 256
        g = (y * 255 // max(h - 1, 1) + random.randint(-12, 12)) % 256
        b = ((x + y) * 4 + 2 * edge) % 256
        px += bytes((r, g, b))
open(path, "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(px))
PY
}

picture 64 48 "$tmp/photo.ppm"
picture 17 13 "$tmp/odd.ppm"

cjpeg -quality 85 -sample 2x2 "$tmp/photo.ppm" > baseline420.jpg
cjpeg -quality 85 -sample 1x1 "$tmp/photo.ppm" > sample444.jpg
cjpeg -quality 60 -progressive "$tmp/photo.ppm" > progressive.jpg
cjpeg -quality 85 -restart 1 "$tmp/photo.ppm" > restart.jpg
cjpeg -quality 85 -sample 2x2 "$tmp/odd.ppm" > odd17x13.jpg
cjpeg -quality 85 -grayscale "$tmp/photo.ppm" > grey.jpg
# Cut inside the entropy-coded data: decodes with a warning, the rest filled in.
head -c $(( $(stat -c %s baseline420.jpg) * 2 / 3 )) baseline420.jpg > truncated.jpg
# A progressive file missing its later scans: only here does block smoothing show.
head -c $(( $(stat -c %s progressive.jpg) / 2 )) progressive.jpg > progressive-cut.jpg

for f in baseline420 sample444 progressive restart odd17x13; do
    djpeg -dct int -bmp "$f.jpg" > "$f.bgr24.bmp"
done
# djpeg exits with 2 after a warning.
for f in truncated progressive-cut; do
    djpeg -dct int -bmp "$f.jpg" > "$f.bgr24.bmp" 2>/dev/null || [ $? -eq 2 ]
done
djpeg -dct int -colors 236 -onepass -dither fs -bmp grey.jpg > grey.grey8.bmp
for f in baseline420 progressive odd17x13; do
    djpeg -dct int -colors 236 -dither fs -bmp "$f.jpg" > "$f.colour8.bmp"
done

# Four components (CMYK), which the decoder settings have no conversion for.
convert odd17x13.jpg -colorspace CMYK -quality 80 cmyk.jpg
