"""Exact pixel coverage of polygons, against the renderer's bytes.

Input lines: "P x0 y0 x1 y1 ..." starts a polygon; "C x y v" is the
renderer's coverage v (0-255) of pixel (x, y) for the last polygon.
Prints "pixels N worst D over K": K pixels differ by more than the tolerance.
"""
import sys

from shapely.geometry import Polygon, box
from shapely.prepared import prep

tolerance = int(sys.argv[2]) if len(sys.argv) > 2 else 2
polygons = []
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == "P":
        v = list(map(float, f[1:]))
        polygons.append((Polygon(list(zip(v[0::2], v[1::2]))), {}))
    elif f[0] == "C":
        polygons[-1][1][(int(f[1]), int(f[2]))] = int(f[3])

pixels = worst = over = 0
for poly, got in polygons:
    inside = prep(poly)
    minx, miny, maxx, maxy = poly.bounds
    for y in range(int(miny) - 1, int(maxy) + 2):
        for x in range(int(minx) - 1, int(maxx) + 2):
            cell = box(x, y, x + 1, y + 1)
            if inside.contains(cell):
                want = 255.0
            elif not inside.intersects(cell):
                want = 0.0
            else:
                want = poly.intersection(cell).area * 255.0
            d = abs(got.get((x, y), 0) - want)
            pixels += 1
            worst = max(worst, d)
            if d > tolerance + 0.5:
                over += 1
print("pixels %d worst %.2f over %d" % (pixels, worst, over))
