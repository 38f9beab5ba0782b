"""Writes small fonts whose outlines tests know exactly (fontTools).

make_outline_fonts.py FOLDER writes FOLDER/outline.ttf (TrueType outlines)
and FOLDER/outline.otf (the same glyphs as CFF):
  'A' a square (100,0)-(600,700), four corners;
  'B' one quadratic arc from (0,0) over (300,600) to (600,0);
  'C' a 600-corner polygon on a circle of radius 400 about (500,400);
  'D' two contours: a square and a triangle.
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen


def square(pen, x0=100, y0=0, x1=600, y1=700):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def arc(pen):
    pen.moveTo((0, 0))
    pen.qCurveTo((300, 600), (600, 0))
    pen.closePath()


def circle(pen):
    n = 600
    pts = [(round(500 + 400 * math.cos(2 * math.pi * k / n)), round(400 + 400 * math.sin(2 * math.pi * k / n)))
           for k in range(n)]
    pen.moveTo(pts[0])
    for p in pts[1:]:
        pen.lineTo(p)
    pen.closePath()


def two(pen):
    square(pen, 0, 0, 200, 200)
    pen.moveTo((300, 0))
    pen.lineTo((400, 300))
    pen.lineTo((500, 0))
    pen.closePath()


GLYPHS = {"A": square, "B": arc, "C": circle, "D": two}


def build(path, cff):
    order = [".notdef", "space"] + list(GLYPHS)
    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D"})
    drawings = {".notdef": None, "space": None, **GLYPHS}
    metrics = {}
    if cff:
        strings = {}
        for name, draw in drawings.items():
            pen = T2CharStringPen(700, None)
            if draw:
                draw(pen)
            strings[name] = pen.getCharString()
        fb.setupCFF("RKOutlineTest-Regular", {"FullName": "RK Outline Test"}, strings, {})
    else:
        glyphs = {}
        for name, draw in drawings.items():
            pen = TTGlyphPen(None)
            if draw:
                draw(pen)
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
    for name, draw in drawings.items():
        bounds = BoundsPen(None)
        if draw:
            draw(bounds)
        metrics[name] = (700 if name != "space" else 250, bounds.bounds[0] if bounds.bounds else 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "RK Outline Test", "styleName": "Regular",
                       "fullName": "RK Outline Test Regular", "psName": "RKOutlineTest-Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                usWeightClass=400, ulCodePageRange1=0x00000003)
    fb.setupPost()
    fb.save(path)


def main():
    folder = sys.argv[1]
    build(folder + "/outline.ttf", False)
    build(folder + "/outline.otf", True)


if __name__ == "__main__":
    main()
