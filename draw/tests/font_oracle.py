"""Glyph records, outlines and name entries of a TrueType font, as fontTools
reads them, for the drawing object's tests.

font_oracle.py FONT CODE... prints, per character code (decimal):
  G code advance xMin yMin xMax yMax
  P type x y   (each outline point in font units with y negated; quadratic
               segments as cubics, types 16 start, 20 line, 24 control)
and then one line per name id 1, 2, 4 (platform 3, language 0x409):
  N id HEX     (the UTF-16 text, low byte first)
"""
import sys

from fontTools.pens.basePen import decomposeQuadraticSegment
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def outline(glyph_set, name):
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    points = []
    current = None
    for op, args in pen.value:
        if op == "moveTo":
            current = args[0]
            points.append((16, current))
        elif op == "lineTo":
            current = args[0]
            points.append((20, current))
        elif op == "qCurveTo":
            for control, end in decomposeQuadraticSegment(list(args)):
                c1 = ((current[0] + 2 * control[0]) / 3, (current[1] + 2 * control[1]) / 3)
                c2 = ((2 * control[0] + end[0]) / 3, (2 * control[1] + end[1]) / 3)
                points += [(24, c1), (24, c2), (20, end)]
                current = end
        elif op == "curveTo":
            points += [(24, args[0]), (24, args[1]), (20, args[2])]
            current = args[2]
    return points


def main():
    font = TTFont(sys.argv[1])
    cmap = font.getBestCmap()
    glyph_set = font.getGlyphSet()
    glyf = font["glyf"] if "glyf" in font else None
    for code in map(int, sys.argv[2:]):
        name = cmap.get(code)
        if name is None:
            print("G", code, "none")
            continue
        advance = font["hmtx"][name][0]
        g = glyf[name] if glyf else None
        box = (g.xMin, g.yMin, g.xMax, g.yMax) if g is not None and g.numberOfContours != 0 else (0, 0, 0, 0)
        print("G", code, advance, *box)
        for kind, (x, y) in outline(glyph_set, name):
            print("P", kind, repr(float(x)), repr(float(-y)))
    for name_id in (1, 2, 4):
        record = font["name"].getName(name_id, 3, 1, 0x409)
        if record is not None:
            print("N", name_id, record.toUnicode().encode("utf-16-le").hex())


if __name__ == "__main__":
    main()
