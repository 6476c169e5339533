#!/usr/bin/env python3
"""Writes the stored pictures of Tintara's windows into pictures/ beside this script.

Run it after changing a drawing; the files it writes are committed and compiled in as
resources. Standard library only: every file is put together byte by byte.

- Button glyphs (open, save, change, back): 16-colour bitmaps. As usual for button glyphs,
  the colour of the bottom-left pixel is the transparent colour; every glyph here uses
  fuchsia (FF00FF, index 13 of the standard palette) for it and nowhere else.
- Position markers (arrow_h, arrow_v): 16-colour bitmaps, drawn opaque.
- Maker's logo (logo): 88 x 32, 256 colours, the wordmark "Korvel" anti-aliased on a
  maroon badge.
- Program icon (tintara.ico, and icon.bmp with the glyph convention): 32 x 32, 16 colours,
  a photo frame whose left half is in colour and whose right half is the same scene in sepia.
"""

import math
import os
import struct

# The standard 16-colour palette as (red, green, blue), with the letter each drawing uses.
PALETTE16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
LETTERS = {
    'k': 0,   # black
    'm': 1,   # maroon
    'g': 2,   # green
    'o': 3,   # olive
    'n': 4,   # navy
    'p': 5,   # purple
    't': 6,   # teal
    's': 7,   # silver
    'd': 8,   # grey (dark)
    'r': 9,   # red
    'l': 10,  # lime
    'y': 11,  # yellow
    'b': 12,  # blue
    '.': 13,  # fuchsia: transparent
    'c': 14,  # aqua
    'w': 15,  # white
}
TRANSPARENT = LETTERS['.']


# ---------------------------------------------------------------------------------------
# File formats

def row_size(width, bits):
    return (width * bits + 31) // 32 * 4


def pack_rows(rows, bits):
    """Packs rows of palette indices (top row first) into bottom-up, padded DIB rows."""
    out = bytearray()
    for row in reversed(rows):
        packed = bytearray()
        if bits == 8:
            packed.extend(row)
        elif bits == 4:
            for i in range(0, len(row), 2):
                high = row[i]
                low = row[i + 1] if i + 1 < len(row) else 0
                packed.append(high << 4 | low)
        else:  # 1 bit, most significant bit first
            for i in range(0, len(row), 8):
                byte = 0
                for j, bit in enumerate(row[i:i + 8]):
                    byte |= bit << (7 - j)
                packed.append(byte)
        packed.extend(b'\0' * (row_size(len(row), bits) - len(packed)))
        out.extend(packed)
    return bytes(out)


def info_header(width, height, bits, image_size, colours):
    """BITMAPINFOHEADER (40 bytes), uncompressed, no resolution given."""
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size, 0, 0,
                       colours, 0)


def colour_table(palette, entries):
    """RGBQUADs (blue, green, red, 0), padded with black to the given number of entries."""
    padded = list(palette) + [(0, 0, 0)] * (entries - len(palette))
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in padded)


def bmp_file(rows, bits, palette):
    """A bottom-up, uncompressed bitmap file with a full colour table (2^bits entries)."""
    width, height = len(rows[0]), len(rows)
    pixels = pack_rows(rows, bits)
    table = colour_table(palette, 1 << bits)
    offset = 14 + 40 + len(table)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return file_header + info_header(width, height, bits, len(pixels), 0) + table + pixels


def ico_file(rows, mask):
    """A one-image icon file: a 16-colour BMP image followed by its AND mask (1 = clear)."""
    width, height = len(rows[0]), len(rows)
    xor_bits = pack_rows(rows, 4)
    and_bits = pack_rows(mask, 1)
    image = (info_header(width, 2 * height, 4, len(xor_bits) + len(and_bits), 0)
             + colour_table(PALETTE16, 16) + xor_bits + and_bits)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', width, height, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def art_rows(art, width, height):
    """Turns a drawing of palette letters into rows of indices, checking its size."""
    assert len(art) == height, f'{len(art)} rows, expected {height}'
    for line in art:
        assert len(line) == width, f'row {line!r} is {len(line)} wide, expected {width}'
    return [[LETTERS[ch] for ch in line] for line in art]


def glyph_rows(art, width, height):
    rows = art_rows(art, width, height)
    assert rows[-1][0] == TRANSPARENT, 'the bottom-left pixel names the transparent colour'
    return rows


# ---------------------------------------------------------------------------------------
# Button glyphs, drawn in palette letters ('.' is the transparent fuchsia).

OPEN = [  # 17 x 14: a yellow folder, its front flap swinging open
    "..kkkk...........",
    ".kwyyyk..........",
    "kwyyyyykkkkkkk...",
    "kwyyyyyyyyyyyok..",
    "kwyyyyyyyyyyyok..",
    "kwyyykkkkkkkkkkkk",
    "kwookwwwwwwwwwwyk",
    "kwookwyyyyyyyyok.",
    "kwokwyyyyyyyyyok.",
    "kwokwyyyyyyyyok..",
    "kwkwyyyyyyyyyok..",
    "kwkwyyyyyyyyok...",
    "kkoooooooooook...",
    ".kkkkkkkkkkkk....",
]

SAVE = [  # 14 x 14: a navy floppy disk, shutter at the top, label below, dropping a shadow
    "kkkkkkkkkkkk..",
    "knnsssssssnnk.",
    "knnsssskksnnkd",
    "knnsssskksnnkd",
    "knnsssskksnnkd",
    "knnsssssssnnkd",
    "knnnnnnnnnnnkd",
    "knwwwwwwwwwnkd",
    "knwdddddddwnkd",
    "knwwwwwwwwwnkd",
    "knwdddddddwnkd",
    "knwwwwwwwwwnkd",
    "kkkkkkkkkkkkkd",
    ".ddddddddddddd",
]

CHANGE = [  # 19 x 21: a dog-eared sheet with two lines of text over a coloured landscape
    "kkkkkkkkkkkkk......",
    "kwwwwwwwwwwwkskk...",
    "kwddddddddwwksssk..",
    "kwwwwwwwwwwwkssssk.",
    "kwddddddwwwwkkkkkkd",
    "kwwwwwwwwwwwwwwwwkd",
    "kwkkkkkkkkkkkkkkwkd",
    "kwkcccccccccccckwkd",
    "kwkccccccccyycckwkd",
    "kwkcccwccccyycckwkd",
    "kwkccwbbccwcccckwkd",
    "kwkcbbbbbwbbccckwkd",
    "kwkbbbbbbbbbbbckwkd",
    "kwkllllllllllllkwkd",
    "kwklrllllglrlllkwkd",
    "kwkgggglrggggggkwkd",
    "kwkggggggggggggkwkd",
    "kwkkkkkkkkkkkkkkwkd",
    "kwwwwwwwwwwwwwwwwkd",
    "kkkkkkkkkkkkkkkkkkd",
    ".ddddddddddddddddd.",
]

BACK = [  # 16 x 16: a light-blue arrow pointing left, lit from the top left
    "................",
    ".......nn.......",
    "......nwn.......",
    ".....nwcn.......",
    "....nwccn.......",
    "...nwccccnnnnnn.",
    "..nwccccwwwwwwn.",
    ".nwcccccccccccn.",
    ".ntcccccccccccn.",
    "..ntccccctttttn.",
    "...ntccctnnnnnn.",
    "....ntccn.......",
    ".....ntcn.......",
    "......ntn.......",
    ".......nn.......",
    "................",
]

# Position markers around the picked point: a red stroke framed by one white pixel.
ARROW_H = ["wwwwwwww", "wrrrrrrw", "wwwwwwww"]
ARROW_V = ["www"] + ["wrw"] * 6 + ["www"]


# ---------------------------------------------------------------------------------------
# The maker's logo: the wordmark "Korvel" in light gold on a maroon badge, 88 x 32.
#
# The letters are strokes of a fixed width around centre lines (straight strokes and
# elliptic arcs), sampled 5 x 5 times per pixel for anti-aliasing. The 256-entry colour
# table is 16 bands of two rows, each with a 16-step ramp from its background colour to its
# ink colour, so both the badge and the letters can shade from top to bottom:
# index = band * 16 + coverage step.

LOGO_WIDTH, LOGO_HEIGHT = 88, 32
STROKE = 2.5           # letter stroke width in pixels
BASELINE, X_HEIGHT, CAP = 23.0, 12.0, 5.0  # y of the baseline, x-height and cap height
SAMPLES = 5
BADGE_TOP, BADGE_BOTTOM = (0x86, 0x22, 0x30), (0x40, 0x0A, 0x14)
INK_TOP, INK_BOTTOM = (0xFF, 0xF4, 0xD0), (0xE4, 0xB4, 0x5C)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def arc_distance(px, py, cx, cy, rx, ry, start, end):
    """Distance to an elliptic arc, angles in degrees clockwise from the right (y down)."""
    angle = math.degrees(math.atan2((py - cy) / ry, (px - cx) / rx)) % 360
    if end - start >= 360 or (angle - start) % 360 <= (end - start) % 360:
        return abs(math.hypot((px - cx) / rx, (py - cy) / ry) - 1) * (rx + ry) / 2
    ends = [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
            for a in (start, end)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends)


def line(ax, ay, bx, by):
    return lambda x, y: segment_distance(x, y, ax, ay, bx, by)


def arc(cx, cy, rx, ry, start=0, end=360):
    return lambda x, y: arc_distance(x, y, cx, cy, rx, ry, start, end)


def wordmark(left):
    """The strokes of "Korvel", its K stem's centre line at x = left."""
    half = STROKE / 2
    top, xtop, base = CAP + half, X_HEIGHT + half, BASELINE - half
    mid = (xtop + base) / 2
    rx, ry = 4.3, (base - xtop) / 2
    k, o, r, v, e, l = left, left + 14.8, left + 23.8, left + 30.8, left + 45.8, left + 54.8
    return [
        line(k, top, k, base), line(k + 0.8, mid + 0.5, k + 9, top),  # K
        line(k + 3.2, mid - 1.4, k + 9.4, base),
        arc(o, mid, rx, ry),                                          # o
        line(r, xtop, r, base), arc(r + 4.6, mid + 0.3, 4.6, ry, 190, 285),  # r
        line(v, xtop, v + 4.3, base), line(v + 8.6, xtop, v + 4.3, base),  # v
        arc(e, mid, rx, ry, 40, 360), line(e - rx, mid, e + rx, mid),  # e
        line(l, top, l, base),                                        # l
    ]


def coverage(strokes, x, y):
    """Share of the pixel (x, y) covered by any stroke, 0..1."""
    half = STROKE / 2
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            sx, sy = x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES
            if any(d(sx, sy) <= half for d in strokes):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def mix(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def logo_palette():
    palette = []
    for band in range(16):
        t = band / 15
        badge, ink = mix(BADGE_TOP, BADGE_BOTTOM, t), mix(INK_TOP, INK_BOTTOM, t)
        palette.extend(mix(badge, ink, step / 15) for step in range(16))
    return palette


def logo_rows():
    strokes = wordmark(left=16.4)
    rows = []
    for y in range(LOGO_HEIGHT):
        band = y // 2
        row = []
        for x in range(LOGO_WIDTH):
            ink = coverage(strokes, x, y)
            # A hairline under the word, fading out towards its ends.
            if y == 27 and 12 <= x <= 75:
                ink = max(ink, 0.6 * math.sin(math.pi * (x - 11.5) / 65))
            # A faint frame one pixel inside the edge finishes the badge.
            if x in (1, LOGO_WIDTH - 2) and 1 <= y <= LOGO_HEIGHT - 2 or \
                    y in (1, LOGO_HEIGHT - 2) and 1 <= x <= LOGO_WIDTH - 2:
                ink = max(ink, 0.25)
            row.append(band * 16 + round(ink * 15))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------------------
# The program icon: a framed landscape whose left half is in colour and whose right half
# is the same scene as a sepia monotone, which is what the program does to a picture.

ICON_SIZE = 32
FRAME = (1, 3, 30, 28)            # left, top, right, bottom (inclusive) of the frame
PICTURE = (5, 7, 26, 24)          # the picture inside the frame's 3-pixel moulding
SPLIT = 16                        # first column of the sepia half

# Each part of the scene in colour and in sepia. The 16-colour palette has no browns or
# beiges, so the sepia half mixes two colours in a checkerboard where it needs one.
SCENE_COLOURS = {
    'sky': ('c', 'ow'),
    'cloud': ('w', 'w'),
    'sun': ('y', 'w'),
    'far hill': ('t', 'mo'),
    'near hill': ('l', 'o'),
    'near shade': ('g', 'mo'),
    'flower': ('r', 'm'),
}
FLOWERS = {(2, 14), (6, 16), (9, 13), (13, 15), (17, 14), (20, 16)}


def scene_part(x, y):
    """The part of the landscape at picture coordinates (x, y), 0..21 x 0..17."""
    if math.hypot(x - 10.5, y - 4.5) <= 3.3:
        return 'sun'
    if y >= 12.5 + 1.5 * math.cos((x - 5) / 3.5):
        if (x, y) in FLOWERS:
            return 'flower'
        return 'near shade' if y >= 16 else 'near hill'
    if y >= 9.5 + 1.4 * math.sin(x / 2.2):
        return 'far hill'
    if y == 2 and 2 <= x <= 4 or y == 3 and 1 <= x <= 6 or \
            y == 3 and 16 <= x <= 18 or y == 4 and 15 <= x <= 20:
        return 'cloud'
    return 'sky'


def icon_pixel(x, y):
    """The letter at icon pixel (x, y), or None where the icon is clear."""
    left, top, right, bottom = FRAME
    if not (left <= x <= right and top <= y <= bottom):
        return None
    if x in (left, right) or y in (top, bottom):
        return 'k'
    pl, pt, pr, pb = PICTURE
    if pl <= x <= pr and pt <= y <= pb:
        colour, sepia = SCENE_COLOURS[scene_part(x - pl, y - pt)]
        letters = colour if x < SPLIT else sepia
        return letters[(x + y) % len(letters)]
    # The moulding: lit from the top left on its outer edge, its inner edge sunk.
    depth = min(x - left, y - top, right - x, bottom - y)
    lit = x - left == depth or y - top == depth
    if depth == 1:
        return 'w' if lit else 'd'
    if depth == 3:
        return 'd' if lit else 'w'
    return 's'


def icon_art():
    return [''.join(icon_pixel(x, y) or '.' for x in range(ICON_SIZE)) for y in range(ICON_SIZE)]


def icon_files():
    """The icon file (clear pixels masked out) and the same picture as a glyph bitmap."""
    art = icon_art()
    rows = art_rows(art, ICON_SIZE, ICON_SIZE)
    mask = [[1 if ch == '.' else 0 for ch in line] for line in art]
    masked = [[0 if clear else index for index, clear in zip(row, bits)]
              for row, bits in zip(rows, mask)]
    return ico_file(masked, mask), bmp_file(glyph_rows(art, ICON_SIZE, ICON_SIZE), 4, PALETTE16)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pictures')
    os.makedirs(folder, exist_ok=True)
    icon, icon_bitmap = icon_files()
    files = {
        'open.bmp': bmp_file(glyph_rows(OPEN, 17, 14), 4, PALETTE16),
        'save.bmp': bmp_file(glyph_rows(SAVE, 14, 14), 4, PALETTE16),
        'change.bmp': bmp_file(glyph_rows(CHANGE, 19, 21), 4, PALETTE16),
        'back.bmp': bmp_file(glyph_rows(BACK, 16, 16), 4, PALETTE16),
        'arrow_h.bmp': bmp_file(art_rows(ARROW_H, 8, 3), 4, PALETTE16),
        'arrow_v.bmp': bmp_file(art_rows(ARROW_V, 3, 8), 4, PALETTE16),
        'logo.bmp': bmp_file(logo_rows(), 8, logo_palette()),
        'tintara.ico': icon,
        'icon.bmp': icon_bitmap,
    }
    assert len(files['logo.bmp']) == 3894
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
