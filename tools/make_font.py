#!/usr/bin/python3
"""Builds data/OrvaFont.ttf, the program's symbol font.

Every glyph code c of the program's glyph tables sits at the code point U+F000 + c.
The astrological symbols are taken from DejaVu Sans (Debian's fonts-dejavu-core);
those DejaVu lacks (sextile, semisextile, quincunx, sesquiquadrate) are drawn from
strokes, and the house cusps and minor aspects get short lettering.  Plain ASCII is
copied as well, so that texts mixing glyphs with "=" or blanks stay in one font.

Run with Debian's python3-fontforge:
    /usr/bin/python3 tools/make_font.py [output.ttf]
The output is committed, so the build itself needs no font tool.
"""

import math
import os
import sys

import fontforge
import psMat

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BASE = 0xF000

# glyph code -> Unicode character of DejaVu Sans
SYMBOLS = {
    # objects
    91: 0x2609,   # Sun
    95: 0x263D,   # Moon
    97: 0x263F,   # Mercury
    99: 0x2640,   # Venus
    103: 0x2642,  # Mars
    106: 0x2643,  # Jupiter
    109: 0x2644,  # Saturn
    111: 0x2645,  # Uranus
    114: 0x2646,  # Neptune
    119: 0x2647,  # Pluto
    120: 0x26B7,  # Chiron
    122: 0x26B3,  # Ceres
    123: 0x26B5,  # Juno
    124: 0x26B4,  # Pallas
    125: 0x26B6,  # Vesta
    248: 0x25D1,  # Moon at an eclipse
    250: 0x25CF,  # prenatal new moon
    241: 0x260A,  # ascending node
    242: 0x260B,  # descending node
    121: 0x263E,  # White Moon
    159: 0x26B8,  # Black Moon
    243: 0x25C7,  # formula point
    154: 0x2297,  # Part of Fortune
    156: 0x271A,  # Cross of Fate
    # signs
    165: 0x2648, 167: 0x2649, 170: 0x264A, 174: 0x264B, 177: 0x264C, 180: 0x264D,
    182: 0x264E, 184: 0x264F, 190: 0x2650, 191: 0x2651, 195: 0x2652, 198: 0x2653,
    # aspects
    201: 0x260C,  # conjunction
    205: 0x25A1,  # square
    207: 0x25B3,  # trine
    210: 0x260D,  # opposition
    211: 0x22BB,  # semisextile
    213: 0x22BC,  # quincunx
    215: 0x2220,  # semisquare (and 22.5 degrees)
    233: 0x2225,  # parallel
    234: 0x22D5,  # contra-parallel
    # list markers and the ingress mark
    199: 0x2714,
    200: 0x2716,
    247: 0x2192,
    # the option boxes of the technique list: ingress into a house, ingress at a degree, lunar
    # ingress and change of direction
    132: 0x2302,
    176: 0x00B0,
    76: 0x263D,
    35: 0x211E,
}

# glyph code -> short lettering
LETTERS = {
    131: "AC", 235: "2", 236: "3", 237: "IC", 238: "5", 138: "6", 140: "DC",
    147: "8", 149: "9", 155: "MC", 239: "11", 240: "12",
    126: "Pr", 162: "Ep", 161: "Vx",
    218: "Q", 219: "D", 220: "bQ", 223: "Td", 225: "S", 226: "N", 227: "bN",
    228: "V", 229: "C", 230: "A", 231: "cA", 232: "18",
}

WIDTH = 1836      # advance of the DejaVu planet symbols
STROKE = 150      # stroke width of the drawn aspects


def bar(pen, x0, y0, x1, y1, w=STROKE):
    """A straight stroke from (x0, y0) to (x1, y1) as a closed rectangle."""
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy)
    ox, oy = -dy / n * w / 2, dx / n * w / 2
    pts = [(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)]
    # counter-clockwise outer contour
    area = sum(pts[i][0] * pts[(i + 1) % 4][1] - pts[(i + 1) % 4][0] * pts[i][1] for i in range(4))
    if area < 0:
        pts.reverse()
    pen.moveTo(pts[0])
    for p in pts[1:]:
        pen.lineTo(p)
    pen.closePath()


def draw_sextile(g):
    pen = g.glyphPen()
    cx, cy, r = WIDTH / 2, 620, 620
    for a in (90, 30, 150):
        t = math.radians(a)
        bar(pen, cx - r * math.cos(t), cy - r * math.sin(t), cx + r * math.cos(t), cy + r * math.sin(t))
    pen = None


def draw_sesquisquare(g):
    pen = g.glyphPen()
    x0, x1, y0, y1 = 400, 1200, 0, 800
    bar(pen, x0, y0, x1, y0)
    bar(pen, x1, y0, x1, y1)
    bar(pen, x1, y1, x0, y1)
    bar(pen, x0, y1, x0, y0)
    # the angle above the square
    bar(pen, 300, 1000, 1500, 1000)
    bar(pen, 300, 1000, 1400, 1450)
    pen = None


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "OrvaFont.ttf")
    src = fontforge.open(DEJAVU)
    bold = fontforge.open(DEJAVU_BOLD)

    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.is_quadratic = True
    font.fontname = "OrvaFont"
    font.familyname = "OrvaFont"
    font.fullname = "OrvaFont"
    font.weight = "Regular"
    font.em = src.em
    font.ascent = src.ascent
    font.descent = src.descent
    font.copyright = ("Glyphs derived from DejaVu Sans (Bitstream Vera license / public domain "
                      "changes); built by tools/make_font.py")
    font.version = "1.0"

    def copy_glyph(source, cp_from, cp_to):
        source.selection.select(cp_from)
        source.copy()
        font.selection.select(cp_to)
        font.paste()
        font[cp_to].unlinkRef()

    # plain ASCII
    for cp in range(0x20, 0x7F):
        copy_glyph(src, cp, cp)

    for code, cp in SYMBOLS.items():
        copy_glyph(src, cp, BASE + code)
        font[BASE + code].width = max(font[BASE + code].width, WIDTH)

    g = font.createChar(BASE + 204)
    draw_sextile(g)
    g.width = WIDTH
    g = font.createChar(BASE + 216)
    draw_sesquisquare(g)
    g.width = WIDTH

    # lettering: bold letters, squeezed into the advance of a symbol
    for code, text in LETTERS.items():
        g = font.createChar(BASE + code)
        widths = sum(bold[ord(ch)].width for ch in text)
        scale = min(1.0, (WIDTH - 200) / widths)
        x = (WIDTH - widths * scale) / 2
        for ch in text:
            layer = bold[ord(ch)].foreground.dup()
            layer.transform(psMat.compose(psMat.scale(scale, 1.0), psMat.translate(x, 0)))
            g.foreground += layer
            x += bold[ord(ch)].width * scale
        g.width = WIDTH

    for g in font.glyphs():
        g.removeOverlap()
        g.correctDirection()
        g.round()
    font.generate(out)
    print("wrote", out, "with", sum(1 for _ in font.glyphs()), "glyphs")


if __name__ == "__main__":
    main()
