#!/usr/bin/env python3
"""Writes Tintara's desktop icons beside this script: tintara.svg (the scalable icon) and
tintara-N.png for each size of the hicolor theme, drawn as PNG by rsvg-convert.

The design is the window's 32 x 32 program icon (src/forms/generate_pictures.py) in full
colour: a framed landscape whose left half is in colour and whose right half is the same scene
in the program's sepia tint. Every size gets its own drawing, not a scaled copy of one: the
frame's edges fall on whole pixels, its moulding is as deep as the size allows, and the small
details (clouds, flowers) appear only where they are more than a blur.

Run it after changing the drawing (needs rsvg-convert, from librsvg2-bin); the files it writes
are committed and installed with the program.
"""

import math
import os
import subprocess
import tempfile

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SCALABLE_SIZE = 256  # the scalable icon is the largest drawing

# The scene is 22 x 18 units, the picture inside the frame of the 32-pixel icon; the right half
# from SPLIT on is in sepia.
SCENE_WIDTH, SCENE_HEIGHT = 22, 18
SPLIT = 11

# The tint of the right half: the first sample of the program's list, a warm brown, as (Cb, Cr).
SEPIA = (-22, 16)

COLOURS = {
    'sky top': (0x4f, 0xb8, 0xf0),
    'sky bottom': (0xc8, 0xec, 0xff),
    'cloud': (0xff, 0xff, 0xff),
    'sun': (0xff, 0xd6, 0x2e),
    'far hill': (0x1f, 0x95, 0x8c),
    'near hill': (0x7c, 0xcf, 0x3a),
    'near shade': (0x3b, 0x8e, 0x2c),
    'flower': (0xe8, 0x36, 0x2a),
}


def luminance(rgb):
    r, g, b = rgb
    return int(r * 0.299 + g * 0.587 + b * 0.114)


def tint(rgb, cb, cr):
    """The colour the program gives a pixel of this colour in the tint (Cb, Cr)."""
    y = luminance(rgb)
    channels = (cr * 1.402 + y, y - cb * 0.3441 - cr * 0.7139, cb * 1.7718 + y - cr * 0.0012)
    return tuple(min(255, max(0, int(c))) for c in channels)


def hex_colour(rgb):
    return '#%02x%02x%02x' % rgb


def curve(top, x0, x1, steps=44):
    """A closed path under the curve y = top(x) from x0 to x1, down to the scene's bottom."""
    points = [(x0 + (x1 - x0) * i / steps, 0.0) for i in range(steps + 1)]
    points = [(x, top(x)) for x, _ in points]
    path = 'M%.3f,%.3f ' % points[0] + ' '.join('L%.3f,%.3f' % p for p in points[1:])
    return path + ' L%.3f,%d L%.3f,%d Z' % (x1, SCENE_HEIGHT, x0, SCENE_HEIGHT)


def cloud(left, top, width):
    """A cloud of three puffs on a flat base, `width` units wide."""
    h = width * 0.36
    return ('<ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f"/>' % (left + width / 2, top + h * 0.7, width / 2, h * 0.45) +
            '<circle cx="%.2f" cy="%.2f" r="%.2f"/>' % (left + width * 0.38, top + h * 0.45, h * 0.45) +
            '<circle cx="%.2f" cy="%.2f" r="%.2f"/>' % (left + width * 0.62, top + h * 0.55, h * 0.35))


FLOWERS = ((2, 14), (6, 16), (9, 13), (13, 15), (17, 14), (20, 16))


def scene(colour, pixels_per_unit):
    """The landscape in scene units, its colours given by colour(name)."""
    parts = [
        '<rect width="%d" height="%d" fill="url(#sky-%s)"/>' % (SCENE_WIDTH, SCENE_HEIGHT, colour('id')),
        '<circle cx="11" cy="5" r="3.4" fill="%s"/>' % colour('sun'),
    ]
    if pixels_per_unit >= 0.9:
        parts.append('<g fill="%s">%s%s</g>' % (colour('cloud'), cloud(1, 1.7, 6.5), cloud(15, 2.7, 6.5)))
    parts += [
        '<path fill="%s" d="%s"/>' % (colour('far hill'),
                                     curve(lambda x: 10 + 1.4 * math.sin((x - 0.5) / 2.2), 0, SCENE_WIDTH)),
        '<path fill="%s" d="%s"/>' % (colour('near hill'),
                                     curve(lambda x: 13 + 1.5 * math.cos((x - 5.5) / 3.5), 0, SCENE_WIDTH)),
        '<path fill="%s" d="%s"/>' % (colour('near shade'),
                                     curve(lambda x: 16.2 + 0.3 * math.cos(x / 2.5), 0, SCENE_WIDTH)),
    ]
    if pixels_per_unit >= 1.4:
        radius = max(0.55, 0.7 / pixels_per_unit)
        parts.append('<g fill="%s">%s</g>' % (colour('flower'), ''.join(
            '<circle cx="%.1f" cy="%.1f" r="%.2f"/>' % (x + 0.5, y + 0.5, radius) for x, y in FLOWERS)))
    return ''.join(parts)


def palette(name):
    """colour(name) for the colour half ('colour') or the sepia half ('sepia')."""
    def colour(part):
        if part == 'id':
            return name
        rgb = COLOURS[part]
        return hex_colour(rgb if name == 'colour' else tint(rgb, *SEPIA))
    return colour


def frame_layout(n):
    """The frame's outer rectangle, its black edge and its moulding, in whole pixels."""
    scale = n / 32
    left = math.floor(scale + 0.5)
    top = math.floor(3 * scale + 0.5)
    edge = max(1, round(n / 64))
    moulding = max(1, math.floor(3 * scale))
    return left, top, n - 2 * left, n - 2 * top, edge, moulding


def bevel(x, y, w, h, width, light, dark):
    """A raised edge of `width` just inside the rectangle: light top and left, dark bottom and right."""
    outer = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    inner = [(x + width, y + width), (x + w - width, y + width), (x + w - width, y + h - width),
             (x + width, y + h - width)]

    def polygon(points, fill):
        return '<polygon fill="%s" points="%s"/>' % (fill, ' '.join('%g,%g' % p for p in points))
    return (polygon([outer[3], outer[0], outer[1], inner[1], inner[0], inner[3]], light) +
            polygon([outer[1], outer[2], outer[3], inner[3], inner[2], inner[1]], dark))


def icon_svg(n):
    left, top, width, height, edge, moulding = frame_layout(n)
    inset = edge + moulding
    px, py, pw, ph = left + inset, top + inset, width - 2 * inset, height - 2 * inset
    ppu = pw / SCENE_WIDTH
    white, silver, grey = '#ffffff', '#c8c8c8', '#808080'
    frame = ['<rect x="%d" y="%d" width="%d" height="%d" rx="%g" fill="#1a1a1a"/>' % (left, top, width, height, edge / 2),
             '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (
                 left + edge, top + edge, width - 2 * edge, height - 2 * edge, silver)]
    # The moulding: lit on its outer edge, sunk at its inner edge, as deep as the size allows.
    line = edge if moulding >= 3 else 1
    if moulding >= 2:
        frame.append(bevel(left + edge, top + edge, width - 2 * edge, height - 2 * edge, line, white, grey))
    if moulding >= 3:
        frame.append(bevel(px - line, py - line, pw + 2 * line, ph + 2 * line, line, grey, white))

    sky = ''.join(
        '<linearGradient id="sky-%s" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
        % (name, palette(name)('sky top'), palette(name)('sky bottom')) for name in ('colour', 'sepia'))
    clips = ('<clipPath id="colour-half"><rect width="%d" height="%d"/></clipPath>'
             '<clipPath id="sepia-half"><rect x="%d" width="%d" height="%d"/></clipPath>'
             % (SPLIT, SCENE_HEIGHT, SPLIT, SCENE_WIDTH - SPLIT, SCENE_HEIGHT))
    picture = ('<g transform="translate(%d %d) scale(%g %g)">' % (px, py, pw / SCENE_WIDTH, ph / SCENE_HEIGHT) +
               '<g clip-path="url(#colour-half)">%s</g>' % scene(palette('colour'), ppu) +
               '<g clip-path="url(#sepia-half)">%s</g>' % scene(palette('sepia'), ppu) + '</g>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<title>Tintara</title>\n<defs>%s%s</defs>\n%s\n%s\n</svg>\n'
            % (n, n, n, n, sky, clips, ''.join(frame), picture))


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, 'tintara.svg'), 'w') as out:
        out.write(icon_svg(SCALABLE_SIZE))
    with tempfile.TemporaryDirectory() as scratch:
        for n in SIZES:
            drawing = os.path.join(scratch, 'tintara-%d.svg' % n)
            with open(drawing, 'w') as out:
                out.write(icon_svg(n))
            subprocess.run(['rsvg-convert', '--width', str(n), '--height', str(n), '--output',
                            os.path.join(folder, 'tintara-%d.png' % n), drawing], check=True)


if __name__ == '__main__':
    main()
