"""Polyline blocks and template files for the importer and library tests.

pold_fixture.py OUT writes one file per case into OUT (NAME.pold blocks, a
library folder of .plv files under OUT/library, and fuzz seeds when asked
with --seeds DIR). The shapes: a five-pointed star, a square and a ring of
two contours.
"""
import math
import os
import struct
import sys

from plxwrite import vector
from plxwrite.vector import CLOSED, CONTROL, LINE


def star(cx, cy, outer, inner, n=5):
    pts = []
    for k in range(2 * n):
        a = math.pi * k / n
        r = outer if k % 2 == 0 else inner
        pts.append((round(cx + r * math.sin(a), 2), round(cy - r * math.cos(a), 2), CLOSED if k == 0 else LINE))
    return pts


def square(l, t, r, b):
    return [(l, t, CLOSED), (r, t, LINE), (r, b, LINE), (l, b, LINE)]


def curve(l, t, r, b):
    return [(l, t, CLOSED), (r, t, CONTROL), (r, b, CONTROL), (l, b, LINE)]


def ring():
    return [square(0, 0, 40, 40), square(10, 10, 30, 30)]


def rec(contours, pen, fill, origin=(0, 0), edits=None):
    return vector.pack_polygon(contours, pen, fill, (origin[0] << 16, origin[1] << 16), edits)


PENS = [vector.pold_pen(3, 0x0000FF, join=7, mitre=4, translucency=0x40), vector.pold_pen(1, 0x00FF00, join=1)]
FILLS = [(0x112233, 0x10), (0x445566, 0)]


def cases():
    out = {}
    records = [rec([star(0, 0, 50, 25)], 0, 1, (10, 20)), rec([square(0, 0, 10, 10)], -1, -1),
               rec(ring(), 1, 0, (-3, 4))]
    out["v256"] = vector.pold_block(records, PENS, FILLS, version=256, offset=(7, -9))
    out["v257"] = vector.pold_block(records, PENS, FILLS, version=257)
    legacy_fills = [vector.legacy_colour_fill(0xABCDEF, opacity=200), vector.legacy_colour_fill(0x00FF00)]
    legacy_pens = [vector.legacy_pen(5.0, 2.0, 3, vector.legacy_colour_fill(0x010203)), vector.legacy_pen(1.5)]
    out["v257trailer"] = vector.pold_block(records, PENS, FILLS, version=257, trailer_fills=legacy_fills,
                                           trailer_pens=legacy_pens)
    pen = vector.pen_block(2.5, 1.0, 3, vector.colour_fill_block(0x0000AA))
    out["v258"] = vector.pold_block(records, PENS, FILLS, version=258,
                                    trailer_fills=[vector.colour_fill_block(0x00AA00), vector.EMPTY_FILL],
                                    trailer_pens=[pen, vector.EMPTY_PEN])
    bad = [records[0], rec([square(0, 0, 5, 5)], 0, 2), records[1]]
    out["badindex"] = vector.pold_block(bad, PENS, FILLS, version=258)
    out["empty"] = vector.pold_block([], PENS, FILLS, version=258, offset=(-5, 7))
    out["edits"] = vector.pold_block([rec([square(0, 0, 8, 8)], -1, 0, edits=[[1, 0, 1, 1]]),
                                      rec(ring(), -1, 0, edits=[[0, 1, 0, 0], [1, 1, 0, 1]])], [], FILLS)
    out["curves"] = vector.pold_block([rec([curve(0, 0, 30, 30)], 0, 0)], PENS, FILLS, version=256)
    # A block claiming more records than its bytes can hold, and one cut short.
    out["overclaim"] = vector.pold_block(records, PENS, FILLS, counts=(1000000, 2, 2))
    out["cut"] = out["v258"][:-30]
    return out


def library(root, version):
    """Default holds 2 templates, Animals 3, .hidden 1 (skipped), deeper/ is not searched."""
    blocks = cases()
    layout = {
        "": ["a.plv", "B.PLV"],
        "Animals": ["cat.plv", "dog.plv", "eel.Plv"],
        ".hidden": ["x.plv"],
        "Animals/deeper": ["y.plv"],
    }
    for folder, names in layout.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for i, name in enumerate(names):
            block = [blocks["v256"], blocks["v258"], blocks["curves"]][i % 3]
            with open(os.path.join(root, folder, name), "wb") as f:
                f.write(vector.plv_file(block, version))
    with open(os.path.join(root, "notes.txt"), "w") as f:
        f.write("not a template\n")
    with open(os.path.join(root, "Animals", "broken.plv"), "wb") as f:
        f.write(b"plxc but not really")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, block in cases().items():
        with open(os.path.join(out, name + ".pold"), "wb") as f:
            f.write(block)
    library(os.path.join(out, "library"), 5)


main()
