#!/usr/bin/env python3
"""Writes resources/fonts/zun-symbols.ttf, the program's symbol font "Zun Symbols".

The font holds the 35 file-type marks, one glyph per private-use code point,
and nothing else: no letters, digits or space, so that it never shadows text
when it is picked as a fallback face. Each mark is a small pictogram built from
a few geometric pieces (strokes, discs, tiles with cut-outs) in a square design
box, sized so that the ink is about one em wide and centred on the line box,
which is where the file-type mark painter centres it.

How the outlines are made: every piece is a closed contour in a unit square
(y pointing up). Filled pieces run clockwise and cut-outs counter-clockwise, as
TrueType expects; filled pieces may overlap each other (the non-zero rule
joins them), and every cut-out lies wholly inside filled ink and never
overlaps another cut-out. Strokes are offset polylines with mitred joins and
round caps; arcs and ellipses are polylines fine enough for any screen size.

The output is reproducible (fixed timestamps), so running the script again
gives the same bytes. The generated file is committed; the build does not need
Python.

Usage:
  gen_symbol_font.py [OUTPUT]    (OUTPUT defaults to resources/fonts/zun-symbols.ttf)
  gen_symbol_font.py --check     (exit status 1 when the committed file differs)

Needs fontTools (Debian: python3-fonttools).
"""

import io
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "Zun Symbols"
UPM = 1000
ASCENT = 900
DESCENT = 200
# The unit square maps to this box: 840 units wide, centred on the advance and
# on the middle of the line box ((ASCENT - DESCENT) / 2 above the baseline).
ADVANCE = 1000
BOX = 840
ORIGIN_X = (ADVANCE - BOX) / 2
ORIGIN_Y = (ASCENT - DESCENT) / 2 - BOX / 2
TIMESTAMP = timestampFromString("Mon Jan  1 00:00:00 2024")

# Stroke widths in unit-square terms.
W = 0.13
THIN = 0.09


# ---- contour helpers ---------------------------------------------------------

def area(points):
    s = 0.0
    for i, (x0, y0) in enumerate(points):
        x1, y1 = points[(i + 1) % len(points)]
        s += x0 * y1 - x1 * y0
    return s / 2


def fill(points):
    """A filled contour: clockwise."""
    points = list(points)
    return points if area(points) < 0 else points[::-1]


def hole(points):
    """A cut-out: counter-clockwise."""
    points = list(points)
    return points if area(points) > 0 else points[::-1]


def arc(cx, cy, r, a0, a1, ry=None, steps=None):
    """Points on an arc from angle a0 to a1 (degrees, either direction)."""
    ry = r if ry is None else ry
    if steps is None:
        steps = max(4, int(abs(a1 - a0) / 7.5))
    out = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        out.append((cx + r * math.cos(a), cy + ry * math.sin(a)))
    return out


def ellipse(cx, cy, rx, ry, rotate=0.0, steps=64):
    c, s = math.cos(math.radians(rotate)), math.sin(math.radians(rotate))
    out = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        x, y = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + x * c - y * s, cy + x * s + y * c))
    return out


def circle(cx, cy, r, steps=48):
    return ellipse(cx, cy, r, r, steps=steps)


def rounded_rect(x0, y0, x1, y1, r):
    out = []
    for cx, cy, a in ((x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180), (x1 - r, y0 + r, 270)):
        out.extend(arc(cx, cy, r, a, a + 90, steps=8))
    return out


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def quad(p0, p1, p2, steps=12):
    """Points of a quadratic Bézier curve."""
    out = []
    for i in range(steps + 1):
        t = i / steps
        a, b, c = (1 - t) ** 2, 2 * t * (1 - t), t * t
        out.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return out


def join(*runs):
    """Concatenates point runs, dropping a repeated point where two meet."""
    out = []
    for run in runs:
        for p in run:
            if not out or math.dist(out[-1], p) > 1e-9:
                out.append(p)
    return out


def _unit(dx, dy):
    n = math.hypot(dx, dy)
    return dx / n, dy / n


def _offset_side(points, half, closed):
    """The polyline moved `half` to its left, with mitred (or bevelled) joins."""
    n = len(points)
    out = []
    for i in range(n):
        p = points[i]
        has_prev = closed or i > 0
        has_next = closed or i < n - 1
        if has_prev:
            d0 = _unit(p[0] - points[i - 1][0], p[1] - points[i - 1][1])
        if has_next:
            q = points[(i + 1) % n]
            d1 = _unit(q[0] - p[0], q[1] - p[1])
        if not has_prev:
            d0 = d1
        if not has_next:
            d1 = d0
        n0 = (-d0[1], d0[0])
        n1 = (-d1[1], d1[0])
        mx, my = n0[0] + n1[0], n0[1] + n1[1]
        ml = math.hypot(mx, my)
        cos_half = ml / 2  # cosine of half the turning angle
        # The inside of a turn always meets at the mitre point (a bevel there
        # would leave a small reversed loop); the outside of a turn sharper
        # than 120 degrees is bevelled.
        inside = (d0[0] * d1[1] - d0[1] * d1[0]) * half > 0
        if ml < 1e-9 or (cos_half < 0.5 and not inside):
            out.append((p[0] + n0[0] * half, p[1] + n0[1] * half))
            out.append((p[0] + n1[0] * half, p[1] + n1[1] * half))
        else:
            k = half / cos_half
            out.append((p[0] + mx / ml * k, p[1] + my / ml * k))
    return out


def stroke(points, width=W, cap="round"):
    """A filled outline around an open polyline."""
    half = width / 2
    left = _offset_side(points, half, False)
    right = _offset_side(points[::-1], half, False)
    out = list(left)
    if cap == "round":
        # Around the end from the left side to the right side, and likewise at
        # the start; the ends' directions give the arcs' centres.
        end, before = points[-1], points[-2]
        a = math.degrees(math.atan2(end[1] - before[1], end[0] - before[0]))
        out.extend(arc(end[0], end[1], half, a + 90, a - 90, steps=10)[1:-1])
        out.extend(right)
        start, after = points[0], points[1]
        a = math.degrees(math.atan2(start[1] - after[1], start[0] - after[0]))
        out.extend(arc(start[0], start[1], half, a + 90, a - 90, steps=10)[1:-1])
    else:
        out.extend(right)
    return fill(out)


def ring(points, width=W):
    """The band around a closed polyline: a filled outer contour and a cut-out."""
    half = width / 2
    a = _offset_side(points, half, True)
    b = _offset_side(points, -half, True)
    outer, inner = (a, b) if abs(area(a)) > abs(area(b)) else (b, a)
    return [fill(outer), hole(inner)]


def segment(p, q, width=W):
    return stroke([p, q], width)


def mirror_x(points):
    return [(1 - x, y) for x, y in points]


def page_body():
    """A page whose top right corner is folded: the body and its dog-ear."""
    body = fill([(0.14, 0.02), (0.14, 0.98), (0.58, 0.98), (0.58, 0.70), (0.86, 0.70), (0.86, 0.02)])
    ear = fill([(0.66, 0.98), (0.66, 0.78), (0.86, 0.78)])
    return [body, ear]


def tile():
    return fill(rounded_rect(0.06, 0.06, 0.94, 0.94, 0.15))


# ---- the marks -----------------------------------------------------------------

def mark_c():
    return [stroke(arc(0.5, 0.5, 0.36, 45, 315), 0.15)]


def mark_cpp():
    return [
        stroke(arc(0.38, 0.5, 0.31, 50, 310), W),
        segment((0.70, 0.5), (0.94, 0.5), THIN),
        segment((0.82, 0.38), (0.82, 0.62), THIN),
    ]


def mark_py():
    a = fill(rounded_rect(0.04, 0.40, 0.60, 0.96, 0.13))
    b = fill(rounded_rect(0.40, 0.04, 0.96, 0.60, 0.13))
    return [a, b, hole(circle(0.20, 0.80, 0.065)), hole(circle(0.80, 0.20, 0.065))]


def mark_rs():
    teeth, outer, root = 8, 0.48, 0.37
    points = []
    for k in range(teeth):
        base = 360 * k / teeth
        for a, r in ((-13, root), (-8, outer), (8, outer), (13, root)):
            t = math.radians(base + a)
            points.append((0.5 + r * math.cos(t), 0.5 + r * math.sin(t)))
    return [fill(points), hole(circle(0.5, 0.5, 0.15))]


def mark_go():
    return ring(circle(0.63, 0.5, 0.27), W) + [
        segment((0.05, 0.70), (0.22, 0.70), THIN),
        segment((0.02, 0.50), (0.22, 0.50), THIN),
        segment((0.08, 0.30), (0.22, 0.30), THIN),
    ]


def mark_java():
    cup = fill([(0.10, 0.58), (0.70, 0.58), (0.64, 0.16), (0.16, 0.16)])
    handle = stroke(arc(0.69, 0.40, 0.12, 80, -80), THIN)
    saucer = segment((0.06, 0.06), (0.80, 0.06), THIN)
    steam = []
    for x0 in (0.30, 0.50):
        wave = [(x0 + 0.045 * math.sin(math.pi * 2 * i / 12), 0.68 + 0.26 * i / 12) for i in range(13)]
        steam.append(stroke(wave, 0.07))
    return [cup, handle, saucer] + steam


def mark_kt():
    return [fill([(0.08, 0.08), (0.08, 0.92), (0.92, 0.92), (0.50, 0.50), (0.92, 0.08)])]


def mark_js():
    hook = join([(0.62, 0.80), (0.62, 0.40)], arc(0.45, 0.40, 0.17, 0, -160))
    return [tile(), hole(stroke(hook, 0.12))]


def mark_ts():
    tee = [(0.24, 0.78), (0.76, 0.78), (0.76, 0.66), (0.56, 0.66), (0.56, 0.20), (0.44, 0.20), (0.44, 0.66),
           (0.24, 0.66)]
    return [tile(), hole(tee)]


def mark_jsx():
    out = []
    for angle in (0, 60, 120):
        out += ring(ellipse(0.5, 0.5, 0.43, 0.16, angle), 0.07)
    return out + [fill(circle(0.5, 0.5, 0.08))]


def mark_rb():
    gem = fill([(0.22, 0.86), (0.78, 0.86), (0.97, 0.60), (0.50, 0.05), (0.03, 0.60)])
    return [gem, hole(rect(0.14, 0.58, 0.86, 0.65))]


def mark_php():
    return ring(ellipse(0.5, 0.5, 0.42, 0.27), 0.11) + [segment((0.30, 0.5), (0.70, 0.5), THIN)]


def mark_lua():
    return [fill(circle(0.44, 0.44, 0.38)), hole(circle(0.58, 0.58, 0.11)), fill(circle(0.88, 0.88, 0.09))]


def mark_swift():
    steps = 24
    lower, upper = [], []
    for i in range(steps + 1):
        t = i / steps
        x = 0.04 + 0.92 * t
        y = 0.10 + 0.70 * t ** 2.2
        lower.append((x, y))
        upper.append((x - 0.08 * math.sin(math.pi * t), y + 0.34 * math.sin(math.pi * t)))
    wing = fill(lower + upper[::-1][1:-1])
    return [wing]


def mark_ps1():
    return [
        tile(),
        hole(stroke([(0.24, 0.70), (0.46, 0.50), (0.24, 0.30)], 0.11)),
        hole(segment((0.54, 0.28), (0.76, 0.28), 0.10)),
    ]


def mark_sh():
    return [
        stroke([(0.10, 0.78), (0.45, 0.50), (0.10, 0.22)], 0.14),
        segment((0.56, 0.20), (0.92, 0.20), W),
    ]


def mark_html():
    left = [(0.36, 0.82), (0.07, 0.50), (0.36, 0.18)]
    return [stroke(left), stroke(mirror_x(left))]


def mark_xml():
    left = [(0.28, 0.76), (0.05, 0.50), (0.28, 0.24)]
    return [stroke(left, 0.11), stroke(mirror_x(left), 0.11), segment((0.58, 0.90), (0.42, 0.10), 0.11)]


def _hash(x0, x1, y0, y1, width, slant=0.0):
    w = x1 - x0
    h = y1 - y0
    out = []
    for f in (1 / 3, 2 / 3):
        x = x0 + w * f
        out.append(segment((x + slant, y1), (x - slant, y0), width))
        y = y0 + h * f
        out.append(segment((x0, y), (x1, y), width))
    return out


def mark_css():
    return _hash(0.10, 0.90, 0.08, 0.92, 0.11, slant=0.06)


def mark_scss():
    frame = ring(rounded_rect(0.08, 0.08, 0.92, 0.92, 0.16), THIN)
    return frame + _hash(0.27, 0.73, 0.27, 0.73, 0.075)


def mark_vue():
    return [fill([(0.02, 0.90), (0.29, 0.90), (0.50, 0.50), (0.71, 0.90), (0.98, 0.90), (0.50, 0.06)])]


def mark_svelte():
    s = join(arc(0.5, 0.70, 0.20, 30, 270), arc(0.5, 0.30, 0.20, 90, -150))
    return [stroke(s, W)]


def mark_json():
    top = join(quad((0.40, 0.92), (0.27, 0.92), (0.27, 0.78)), [(0.27, 0.60)], quad((0.27, 0.60), (0.27, 0.50),
                                                                                      (0.13, 0.50)))
    bottom = [(x, 1 - y) for x, y in top]
    pieces = [top, bottom, mirror_x(top), mirror_x(bottom)]
    return [stroke(p, 0.10) for p in pieces]


def mark_yml():
    return [
        segment((0.06, 0.80), (0.60, 0.80)),
        segment((0.28, 0.50), (0.94, 0.50)),
        segment((0.28, 0.20), (0.80, 0.20)),
    ]


def mark_csv():
    out = [fill(rounded_rect(0.04, 0.10, 0.96, 0.90, 0.10))]
    x0, x1, y0, y1, gap = 0.13, 0.87, 0.19, 0.81, 0.075
    cw = (x1 - x0 - 2 * gap) / 3
    ch = (y1 - y0 - 2 * gap) / 3
    for row in range(3):
        for col in range(3):
            cx = x0 + col * (cw + gap)
            cy = y0 + row * (ch + gap)
            out.append(hole(rect(cx, cy, cx + cw, cy + ch)))
    return out


def mark_sql():
    rx, ry, x0, x1 = 0.42, 0.12, 0.08, 0.92
    out = [fill(ellipse(0.5, 0.84, rx, ry))]
    for top, bottom in ((0.74, 0.50), (0.42, 0.18)):
        upper = arc(0.5, top, rx, 180, 360, ry=ry)
        lower = arc(0.5, bottom, rx, 360, 180, ry=ry)
        out.append(fill(join(upper, lower)))
    return out


def mark_toml():
    out = []
    for y, knob in ((0.78, 0.30), (0.50, 0.68), (0.22, 0.44)):
        out.append(segment((0.06, y), (0.94, y), 0.08))
        out.append(fill(circle(knob, y, 0.12)))
    return out


def mark_git():
    branch = quad((0.75, 0.60), (0.75, 0.32), (0.30, 0.30))
    return [
        segment((0.25, 0.84), (0.25, 0.16), THIN),
        stroke(branch, THIN),
        fill(circle(0.25, 0.84, 0.12)),
        fill(circle(0.25, 0.16, 0.12)),
        fill(circle(0.75, 0.62, 0.12)),
    ]


def mark_lock():
    shackle = join([(0.28, 0.46)], arc(0.5, 0.66, 0.22, 180, 0), [(0.72, 0.46)])
    return [
        stroke(shackle, 0.11),
        fill(rounded_rect(0.12, 0.04, 0.88, 0.52, 0.08)),
        hole(circle(0.5, 0.28, 0.08)),
    ]


def mark_md():
    m = [(0.16, 0.32), (0.16, 0.68), (0.30, 0.50), (0.44, 0.68), (0.44, 0.32)]
    arrow = [(0.655, 0.68), (0.745, 0.68), (0.745, 0.48), (0.83, 0.48), (0.70, 0.30), (0.57, 0.48), (0.655, 0.48)]
    return [fill(rounded_rect(0.02, 0.16, 0.98, 0.84, 0.10)), hole(stroke(m, THIN)), hole(arrow)]


def mark_pdf():
    return page_body() + [hole(rounded_rect(0.26, 0.16, 0.74, 0.42, 0.05))]


def mark_doc():
    lines = [rect(0.26, 0.525, 0.74, 0.595), rect(0.26, 0.365, 0.74, 0.435), rect(0.26, 0.205, 0.60, 0.275)]
    return page_body() + [hole(line) for line in lines]


def mark_image():
    frame = ring(rounded_rect(0.06, 0.12, 0.94, 0.88, 0.10), THIN)
    hills = fill([(0.16, 0.20), (0.40, 0.54), (0.56, 0.36), (0.66, 0.46), (0.84, 0.20)])
    return frame + [hills, fill(circle(0.70, 0.68, 0.08))]


def mark_zip():
    out = [fill(rounded_rect(0.14, 0.02, 0.86, 0.98, 0.10))]
    for i, top in enumerate((0.88, 0.78, 0.68, 0.58, 0.48)):
        x0 = 0.42 if i % 2 == 0 else 0.50
        out.append(hole(rect(x0, top - 0.08, x0 + 0.08, top)))
    out.append(hole(rect(0.40, 0.12, 0.60, 0.32)))
    return out


def mark_file():
    outline = [(0.16, 0.04), (0.16, 0.96), (0.60, 0.96), (0.84, 0.72), (0.84, 0.04)]
    return ring(outline, THIN) + [stroke([(0.60, 0.94), (0.60, 0.72), (0.82, 0.72)], THIN)]


# Code point, glyph name, drawing. The code points are the file-type mark
# painter's table; each appears once.
MARKS = [
    (0xE649, "c", mark_c),
    (0xE646, "cpp", mark_cpp),
    (0xE606, "python", mark_py),
    (0xE68B, "rust", mark_rs),
    (0xE627, "go", mark_go),
    (0xE66D, "java", mark_java),
    (0xE634, "kotlin", mark_kt),
    (0xE60C, "javascript", mark_js),
    (0xE628, "typescript", mark_ts),
    (0xE625, "jsx", mark_jsx),
    (0xE605, "ruby", mark_rb),
    (0xE608, "php", mark_php),
    (0xE620, "lua", mark_lua),
    (0xE699, "swift", mark_swift),
    (0xE683, "powershell", mark_ps1),
    (0xE691, "shell", mark_sh),
    (0xE60E, "html", mark_html),
    (0xE614, "css", mark_css),
    (0xE603, "scss", mark_scss),
    (0xE6A0, "vue", mark_vue),
    (0xE697, "svelte", mark_svelte),
    (0xE60B, "json", mark_json),
    (0xE6A8, "yaml", mark_yml),
    (0xE619, "xml", mark_xml),
    (0xE64A, "csv", mark_csv),
    (0xE64D, "database", mark_sql),
    (0xE615, "config", mark_toml),
    (0xE65D, "git", mark_git),
    (0xE672, "lock", mark_lock),
    (0xE609, "markdown", mark_md),
    (0xE67D, "pdf", mark_pdf),
    (0xE6A5, "document", mark_doc),
    (0xE60D, "image", mark_image),
    (0xE6AA, "archive", mark_zip),
    (0xE64E, "file", mark_file),
]


# ---- the font ------------------------------------------------------------------

def to_font_units(x, y):
    return (round(ORIGIN_X + x * BOX), round(ORIGIN_Y + y * BOX))


def draw_glyph(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        points = []
        for p in contour:
            q = to_font_units(*p)
            if not points or q != points[-1]:
                points.append(q)
        if len(points) > 1 and points[0] == points[-1]:
            points.pop()
        if len(points) < 3:
            continue
        pen.moveTo(points[0])
        for q in points[1:]:
            pen.lineTo(q)
        pen.closePath()
    glyph = pen.glyph()
    if glyph.numberOfContours > 0:
        glyph.flags[0] |= 0x40  # OVERLAP_SIMPLE: contours overlap on purpose
    return glyph


def notdef_glyph():
    # An empty box, as fonts conventionally draw a missing glyph.
    outer = fill(rect(0.1, 0.0, 0.9, 1.0))
    inner = hole(rect(0.18, 0.08, 0.82, 0.92))
    return draw_glyph([outer, inner])


def build():
    names = [".notdef"] + ["uni%04X_%s" % (cp, name) for cp, name, _ in MARKS]
    glyphs = {".notdef": notdef_glyph()}
    cmap = {}
    for (cp, name, draw), glyph_name in zip(MARKS, names[1:]):
        glyphs[glyph_name] = draw_glyph(draw())
        cmap[cp] = glyph_name
    assert len(cmap) == len(MARKS) == 35, "every code point once"

    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in names:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (ADVANCE, getattr(glyph, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({
        "copyright": "Copyright Pellor",
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": "Pellor: Zun Symbols Regular: 1.000",
        "fullName": "Zun Symbols Regular",
        "version": "Version 1.000",
        "psName": "ZunSymbols-Regular",
    })
    fb.setupOS2(
        sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
        usWinAscent=ASCENT, usWinDescent=DESCENT,
        fsType=0, achVendID="PLLR",
        ulCodePageRange1=1 << 31,  # symbol character set
        ulCodePageRange2=0,
    )
    os2 = fb.font["OS/2"]
    os2.ulUnicodeRange1 = os2.ulUnicodeRange2 = os2.ulUnicodeRange3 = os2.ulUnicodeRange4 = 0
    os2.ulUnicodeRange2 = 1 << (60 - 32)  # Private Use Area
    fb.setupPost()
    fb.setupHead(unitsPerEm=UPM, created=TIMESTAMP, modified=TIMESTAMP, fontRevision=1.0)
    fb.font.recalcTimestamp = False

    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default = os.path.join(root, "resources", "fonts", "zun-symbols.ttf")
    data = build()
    if len(argv) > 1 and argv[1] == "--check":
        with open(default, "rb") as f:
            same = f.read() == data
        print("zun-symbols.ttf is %s" % ("up to date" if same else "out of date"))
        return 0 if same else 1
    target = argv[1] if len(argv) > 1 else default
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes, %d marks)" % (target, len(data), len(MARKS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
