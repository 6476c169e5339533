#!/usr/bin/env python3
# A white 8 x 8 PNG file carrying a colour profile and an XMP packet of the sizes given, each
# deflated (a few kilobytes however large inflated): for the readers' bound on metadata.
#   png_with_metadata.py OUT ICC_BYTES XMP_BYTES
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


out, icc, xmp = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rows = b"".join(b"\0" + b"\xff" * 24 for _ in range(8))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
png += chunk(b"iCCP", b"profile\0\0" + zlib.compress(b"p" * icc, 9))
# iTXt: keyword, compressed, deflate, no language, no translated keyword, the text.
png += chunk(b"iTXt", b"XML:com.adobe.xmp\0\1\0\0\0" + zlib.compress(b"x" * xmp, 9))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
with open(out, "wb") as f:
    f.write(png)
