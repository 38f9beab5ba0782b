"""Areas of the standard shapes and frames, built here from their geometry.

shape_oracle.py CASES OUT reads cases ("K name args...", then "C x y ..." per
flattened contour, then "E"). Our area is the first contour's minus the rest
("ring") or the sum of all ("sum"). The expected area comes from shapely:
ellipses as scaled circles, stars from their corners, frames as the outer
shape minus the inner one, border strips as the union of side boxes.
Writes "A same|differs ours theirs" per case (within 0.5 %).
"""
import math
import sys

from shapely import affinity
from shapely.geometry import Point, Polygon, box
from shapely.ops import unary_union


def ellipse(l, t, r, b):
    if r <= l or b <= t:
        return Polygon()
    c = Point(0, 0).buffer(1.0, resolution=512)
    c = affinity.scale(c, (r - l) / 2, (b - t) / 2, origin=(0, 0))
    return affinity.translate(c, (l + r) / 2, (t + b) / 2)


def rounded(l, t, r, b, radius):
    if radius <= 0:
        return box(l, t, r, b)
    return box(l + radius, t + radius, r - radius, b - radius).buffer(radius, resolution=512)


def star(n):
    ri = 15.0 if n == 3 else 25.0
    pts = []
    for k in range(2 * n):
        a = math.pi * k / n
        rad = 50.0 if k % 2 == 0 else ri
        pts.append((rad * math.sin(a), -rad * math.cos(a)))
    return Polygon(pts)


def strips(l, t, r, b, w, mask):
    h = w / 2
    r1, b1 = r - 1, b - 1
    parts = []
    if mask & 2:
        parts.append(box(l - h, t - h, r1 + h, t + h))
    if mask & 4:
        parts.append(box(r1 - h, t - h, r1 + h, b1 + h))
    if mask & 8:
        parts.append(box(l - h, b1 - h, r1 + h, b1 + h))
    if mask & 1:
        parts.append(box(l - h, t - h, l + h, b1 + h))
    return unary_union(parts)


def expected(name, a):
    if name == "ellipse":
        return ellipse(*a).area
    if name == "star":
        return star(int(a[0])).area
    if name == "polygon":
        n = int(a[0])
        return 0.5 * n * 50 * 50 * math.sin(2 * math.pi / n)
    h = a[4] / 2 if len(a) > 4 else 0
    l, t, r, b = a[:4]
    if name == "frame":
        return box(l - h, t - h, r + h, b + h).area - box(l + h, t + h, r - h, b - h).area
    if name == "ellipseframe":
        return ellipse(l - h, t - h, r + h, b + h).area - ellipse(l + h, t + h, r - h, b - h).area
    if name == "roundedframe":
        rad, w = a[5], a[4]
        outer = rounded(l - h, t - h, r + h, b + h, rad)
        inner = rounded(l + h, t + h, r - h, b - h, max(rad - w, 0))
        return outer.area - inner.area
    if name == "sides":
        return strips(l, t, r, b, a[4], int(a[5])).area
    raise ValueError(name)


def area(ring):
    if len(ring) < 3:
        return 0.0
    return Polygon(ring).area


def main():
    out = open(sys.argv[2], "w")
    case, contours = None, []
    for raw in open(sys.argv[1]):
        f = raw.split()
        if not f:
            continue
        if f[0] == "K":
            case = (f[1], f[2], [float(v) for v in f[3:]])
            contours = []
        elif f[0] == "C":
            v = [float(x) for x in f[1:]]
            contours.append([(v[2 * i], v[2 * i + 1]) for i in range(len(v) // 2)])
        elif f[0] == "E":
            name, combine, args = case
            areas = [area(c) for c in contours]
            ours = areas[0] - sum(areas[1:]) if combine == "ring" else sum(areas)
            theirs = expected(name, args)
            same = abs(ours - theirs) <= 0.005 * max(abs(theirs), 1.0)
            out.write("A %s %.6f %.6f\n" % ("same" if same else "differs", ours, theirs))


main()
