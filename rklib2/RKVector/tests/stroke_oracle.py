"""Stroke areas against shapely, and dashes against a Python dash model.

stroke_oracle.py CASES OUT reads cases ("K kind closed width n dashes... m
points...", then "C x y ..." per stroke contour, then "E"). The stroke is
the union of its contours. Bevel strokes are compared with buffer(width / 2,
flat caps, bevel joins), round ones with round caps and joins, dashed ones
with the union of flat-capped buffers of the dashes that the model below
cuts from the line (the pattern carried across vertices). Areas must agree
within 2 %. Writes "A same|differs ours theirs" per case.
"""
import sys

from shapely.geometry import LineString, Polygon
from shapely.ops import substring, unary_union


def dash_intervals(length, dashes):
    """Drawn intervals of the pattern (positive: dash, negative: gap) from 0."""
    out, pos, i = [], 0.0, 0
    period = sum(abs(d) for d in dashes)
    if period <= 0:
        return [(0.0, length)]
    while pos < length:
        d = dashes[i % len(dashes)]
        if d > 0:
            out.append((pos, min(pos + d, length)))
        pos += abs(d)
        i += 1
    return out


def main():
    out = open(sys.argv[2], "w")
    case, contours = None, []
    for raw in open(sys.argv[1]):
        f = raw.split()
        if not f:
            continue
        if f[0] == "K":
            kind, closed, width = f[1], f[2] == "1", float(f[3])
            n = int(f[4])
            dashes = [float(v) for v in f[5:5 + n]]
            m = int(f[5 + n])
            v = [float(x) for x in f[6 + n:6 + n + 2 * m]]
            points = [(v[2 * i], v[2 * i + 1]) for i in range(m)]
            case = (kind, closed, width, dashes, points)
            contours = []
        elif f[0] == "C":
            v = [float(x) for x in f[1:]]
            ring = [(v[2 * i], v[2 * i + 1]) for i in range(len(v) // 2)]
            if len(ring) >= 3:
                contours.append(Polygon(ring).buffer(0))
        elif f[0] == "E":
            kind, closed, width, dashes, points = case
            ours = unary_union(contours).area
            path = LineString(points + ([points[0]] if closed else []))
            h = width / 2
            if kind == "bevel":
                theirs = path.buffer(h, cap_style=2, join_style=3).area
            elif kind == "round":
                theirs = path.buffer(h, cap_style=1, join_style=1).area
            else:
                pieces = [substring(path, a, b).buffer(h, cap_style=2, join_style=2)
                          for a, b in dash_intervals(path.length, dashes)]
                theirs = unary_union(pieces).area
            same = abs(ours - theirs) <= 0.02 * theirs
            out.write("A %s %.3f %.3f\n" % ("same" if same else "differs", ours, theirs))
    out.close()


if __name__ == "__main__":
    main()
