"""The dashed pen border of a rectangle, modelled beside the player.

dash_border_oracle.py pen WIDTH DASH...
    prints the border record's pen bytes (a pen description of that width
    with a dashed style, less its size and kind, which the border record
    stores itself), as decimal numbers.
dash_border_oracle.py samples LEFT TOP RIGHT BOTTOM WIDTH DASH...
    prints "x y 1" for a centre-line pixel of the stroke that a dash covers
    and "x y 0" for one in a gap. The outline runs half a pen width inside
    the rectangle, clockwise on the screen from its top-left corner; the
    pattern (positive lengths drawn, negative ones gaps) carries on around
    the corners. Pixels within 1.5 of a dash end or within a pen width of a
    corner are left out (their edges are smoothed, or the joins cover them).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "rklib2", "RKVector", "tests"))

from plxwrite import vector  # noqa: E402
from stroke_oracle import dash_intervals  # noqa: E402


def pen(width, dashes):
    block = vector.pen_block(width=width, style=vector.style_block(kind=4, dashes=dashes))
    print(" ".join(str(b) for b in block[5:]))


def samples(left, top, right, bottom, width, dashes):
    h = width / 2.0
    l, t, r, b = left + h, top + h, right - h, bottom - h
    # The four sides as (start, direction, length), clockwise on the screen.
    sides = [((l, t), (1, 0), r - l), ((r, t), (0, 1), b - t), ((r, b), (-1, 0), r - l), ((l, b), (0, -1), b - t)]
    total = sum(s[2] for s in sides)
    intervals = dash_intervals(total, dashes)
    ends = [e for iv in intervals for e in iv]
    at = 0.0
    for (sx, sy), (dx, dy), length in sides:
        # Pixel centres along the side's centre line.
        if dy == 0:
            row = int(sy)
            cells = [(x, row, (x + 0.5 - sx) * dx) for x in range(int(left), int(right))]
        else:
            col = int(sx)
            cells = [(col, y, (y + 0.5 - sy) * dy) for y in range(int(top), int(bottom))]
        for x, y, d in cells:
            if d < width or d > length - width:
                continue
            pos = at + d
            if any(abs(pos - e) < 1.5 for e in ends):
                continue
            drawn = any(a <= pos < z for a, z in intervals)
            print("%d %d %d" % (x, y, 1 if drawn else 0))
        at += length


def main():
    args = sys.argv[1:]
    if args[0] == "pen":
        pen(float(args[1]), [float(v) for v in args[2:]])
    else:
        left, top, right, bottom = (float(v) for v in args[1:5])
        samples(left, top, right, bottom, float(args[5]), [float(v) for v in args[6:]])


if __name__ == "__main__":
    main()
