"""Checks renderer results against shapely, for the drawing module's tests.

render_oracle.py CASES reads lines:
  P x0 y0 x1 y1 ...      a contour of the next polygon (one line a contour)
  E                      the polygon ends; its area under both rules is
                         even-odd: the symmetric difference of the contours,
                         nonzero: their union (the contours run one way)
  S l t r b              a strip the renderer found for the last polygon
  H x y rule answer      a hit test of the last polygon (rule 1 nonzero)
and prints "strips N outside M hits N wrong M".
"""
import sys

from shapely.geometry import Point, Polygon, box
from shapely.ops import unary_union


def main():
    contours, areas = [], None
    strips = outside = hits = wrong = 0
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == "P":
            v = list(map(float, f[1:]))
            contours.append(Polygon(list(zip(v[0::2], v[1::2]))).buffer(0))
        elif f[0] == "E":
            even = contours[0]
            for c in contours[1:]:
                even = even.symmetric_difference(c)
            areas = {0: even, 1: unary_union(contours)}
            contours = []
        elif f[0] == "S":
            l, t, r, b = map(float, f[1:])
            strips += 1
            if not areas[1].buffer(1e-6).contains(box(l, t, r, b)):
                outside += 1
                if outside <= 5:
                    sys.stderr.write("strip %s outside by %.3f\n" % (f[1:], box(l, t, r, b).difference(areas[1]).area))
        elif f[0] == "H":
            x, y, rule, answer = float(f[1]), float(f[2]), int(f[3]), int(f[4])
            area = areas[rule]
            # Points on a boundary may go either way.
            if area.boundary.distance(Point(x, y)) < 1e-3:
                continue
            hits += 1
            if area.contains(Point(x, y)) != bool(answer):
                wrong += 1
    print("strips", strips, "outside", outside, "hits", hits, "wrong", wrong)


if __name__ == "__main__":
    main()
