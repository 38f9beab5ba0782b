"""Writes the text engine's test fonts with fontTools, and what fontTools
reads back from them (the oracle the tests compare with).

Usage: make_test_fonts.py OUTPUT_FOLDER

Every font has rectangular glyphs of chosen boxes and advances. The oracle
file fonts.txt holds tab-separated lines:
  font  FILE  UPEM  XMIN YMIN XMAX YMAX  CODEPAGEBITS  FAMILY  STYLE  FULL
  glyph FILE  CODE  ADVANCE  XMIN YMIN XMAX YMAX
read back from the saved files (head, OS/2, name, hmtx, glyf, cmap).
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def box_glyph(box):
    x0, y0, x1, y1 = box
    pen = TTGlyphPen(None)
    if x1 > x0 and y1 > y0:
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen


def build(path, family, style, upem, glyphs, code_pages, weight=400, fs_selection=0x40, zero_box=False,
          cff=False, symbol=False, full=None):
    """glyphs: {code: (name, advance, (xMin, yMin, xMax, yMax))}"""
    order = [".notdef"] + [g[0] for g in glyphs.values()]
    fb = FontBuilder(upem, isTTF=not cff)
    fb.setupGlyphOrder(order)
    cmap = {code: g[0] for code, g in glyphs.items()}
    fb.setupCharacterMap(cmap)
    metrics = {".notdef": (upem // 2, 0)}
    drawn = {}
    for code, (name, advance, box) in glyphs.items():
        metrics[name] = (advance, box[0] if box[2] > box[0] else 0)
        drawn[name] = box
    if cff:
        charstrings = {}
        for name in order:
            x0, y0, x1, y1 = drawn.get(name, (0, 0, 0, 0))
            pen = T2CharStringPen(metrics[name][0], None)
            if x1 > x0 and y1 > y0:
                pen.moveTo((x0, y0))
                pen.lineTo((x0, y1))
                pen.lineTo((x1, y1))
                pen.lineTo((x1, y0))
                pen.closePath()
            charstrings[name] = pen.getCharString()
        fb.setupCFF(family.replace(" ", ""), {"FullName": full or (family + " " + style)}, charstrings, {})
    else:
        glyf = {".notdef": box_glyph((0, 0, 0, 0)).glyph()}
        for name, box in drawn.items():
            glyf[name] = box_glyph(box).glyph()
        fb.setupGlyf(glyf)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=int(upem * 0.8), descent=-int(upem * 0.2))
    fb.setupNameTable({
        "familyName": family,
        "styleName": style,
        "fullName": full or (family + " " + style),
        "psName": (family + "-" + style).replace(" ", ""),
        "uniqueFontIdentifier": "RKTest:" + family + ":" + style,
        "version": "Version 1.0",
    }, mac=False)
    fb.setupOS2(usWeightClass=weight, fsSelection=fs_selection, ulCodePageRange1=code_pages, ulCodePageRange2=0,
                sTypoAscender=int(upem * 0.8), sTypoDescender=-int(upem * 0.2), usWinAscent=int(upem * 0.8),
                usWinDescent=int(upem * 0.2), version=3)
    fb.setupPost()
    if symbol:
        # A symbol font maps its codes from 0xF000 in a (3, 0) subtable.
        from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
        sub = CmapSubtable.newSubtable(4)
        sub.platformID, sub.platEncID, sub.language = 3, 0, 0
        sub.cmap = {0xF000 + (code & 0xFF): g[0] for code, g in glyphs.items()}
        fb.font["cmap"].tables = [sub]
    font = fb.font
    font["head"].macStyle = (1 if weight >= 700 else 0) | (2 if fs_selection & 1 else 0)
    if zero_box:
        font.recalcBBoxes = False
        head = font["head"]
        head.xMin = head.yMin = head.xMax = head.yMax = 0
        if not cff:
            # glyf boxes stay as drawn; only the head box is empty.
            for name in font["glyf"].keys():
                font["glyf"][name].recalcBounds(font["glyf"])
    font.save(path)


def describe(path, out):
    font = TTFont(path)
    head = font["head"]
    os2 = font["OS/2"]
    names = font["name"]

    def name(i):
        record = names.getName(i, 3, 1, 0x409) or names.getName(i, 3, 0, 0x409)
        return record.toUnicode() if record else ""

    base = os.path.basename(path)
    out.write("\t".join(["font", base, str(head.unitsPerEm), str(head.xMin), str(head.yMin), str(head.xMax),
                         str(head.yMax), str(os2.ulCodePageRange1), name(1), name(2), name(4)]) + "\n")
    cmap = font.getBestCmap() or {}
    if not cmap:
        for table in font["cmap"].tables:
            cmap.update(table.cmap)
    hmtx = font["hmtx"]
    glyphset = font.getGlyphSet()
    from fontTools.pens.boundsPen import BoundsPen
    for code in sorted(cmap):
        glyph = cmap[code]
        advance = hmtx[glyph][0]
        pen = BoundsPen(glyphset)
        glyphset[glyph].draw(pen)
        bounds = pen.bounds or (0, 0, 0, 0)
        out.write("\t".join(["glyph", base, str(code), str(advance)] + [str(int(v)) for v in bounds]) + "\n")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    letters = {
        32: ("space", 512, (0, 0, 0, 0)),
        65: ("A", 1200, (40, 0, 1160, 1456)),
        66: ("B", 1100, (90, -200, 1000, 1500)),
        86: ("V", 1300, (0, 0, 1300, 1456)),
        97: ("a", 1000, (60, -20, 940, 1100)),
    }
    fonts = [
        ("RKTestSans-Regular.ttf", dict(family="RKTest Sans", style="Regular", upem=2048, glyphs=letters,
                                        code_pages=(1 << 0) | (1 << 2))),
        ("RKTestSans-BoldItalic.ttf", dict(family="RKTest Sans", style="Bold Italic", upem=2048, glyphs=letters,
                                           code_pages=1, weight=700, fs_selection=0x21)),
        ("RKTestEmptyBox.ttf", dict(family="RKTest Empty", style="Regular", upem=1000,
                                    glyphs={65: ("A", 60, (10, -5, 50, 40)), 66: ("B", 70, (0, -10, 60, 30))},
                                    code_pages=1, zero_box=True)),
        ("RKTestSymbol.ttf", dict(family="RKTest Symbol", style="Regular", upem=1000,
                                  glyphs={0x41: ("alpha", 631, (40, -10, 600, 500)),
                                          0x42: ("beta", 549, (50, -220, 520, 740))},
                                  code_pages=(1 << 31), symbol=True, zero_box=True)),
        ("RKTestBox.ttf", dict(family="RKTest Box", style="Regular", upem=1000,
                               glyphs={65: ("A", 10, (0, -5, 10, 20))}, code_pages=1)),
        ("Untitled-Face.ttf", dict(family="Untitled", style="Regular", upem=1000,
                                   glyphs={65: ("A", 600, (0, 0, 600, 700))}, code_pages=1)),
        ("RKTestCff.ttf", dict(family="RKTest Cff", style="Regular", upem=1000,
                               glyphs={65: ("A", 640, (20, 0, 620, 700))}, code_pages=1, cff=True)),
    ]
    with open(os.path.join(folder, "fonts.txt"), "w") as out:
        for file, params in fonts:
            path = os.path.join(folder, file)
            build(path, **params)
            describe(path, out)
    # A damaged copy: the first kilobyte only, and a file that is no font.
    with open(os.path.join(folder, "RKTestSans-Regular.ttf"), "rb") as source:
        data = source.read()
    with open(os.path.join(folder, "RKTestDamaged.ttf"), "wb") as out:
        out.write(data[: len(data) // 2])
    with open(os.path.join(folder, "notes.txt"), "w") as out:
        out.write("not a font\n")
    os.makedirs(os.path.join(folder, "subfolder"), exist_ok=True)
    # The layout tests' face, kept apart from the folder the font tests scan:
    # every letter 1000 units wide, the space 625 (8 and 5 px at 8 pt, 72 dpi).
    mono = {32: ("space", 625, (0, 0, 0, 0))}
    for code in list(range(65, 91)) + list(range(97, 123)):
        mono[code] = ("g%d" % code, 1000, (0, -200, 1000, 800))
    os.makedirs(os.path.join(folder, "layout"), exist_ok=True)
    build(os.path.join(folder, "layout", "RKTestMono.ttf"), family="RKTest Mono", style="Regular", upem=1000,
          glyphs=mono, code_pages=1)


if __name__ == "__main__":
    main()
