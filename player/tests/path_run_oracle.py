"""The place and direction a path animation gives its object, from an
independent model of the path's points (float32 through struct, as the
player keeps them) and the easing curve, for every millisecond of the pass:
one "MS X Y UPRIGHT" line each, UPRIGHT 1 while the way runs vertically.

    path_run_oracle.py CURVE DURATION START END X0 Y0 X1 Y1 ...
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import easingmodel  # noqa: E402

WHOLE = 100000


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def into_path(pos):
    # Both ends belong to the path; only a place past one wraps round.
    while pos > WHOLE:
        pos -= WHOLE
    while pos < 0:
        pos += WHOLE
    return pos


def place(points, ends, d):
    """The point (rounded as the player rounds) and whether the piece is upright."""
    k = 1
    while k < len(ends) - 1 and d > ends[k]:
        k += 1
    (ax, ay), (bx, by) = points[k - 1], points[k]
    vx, vy = f32(bx - ax), f32(by - ay)
    span = f32(ends[k] - ends[k - 1])
    if span != 0.0:
        t = f32(f32(d - ends[k - 1]) / span)
        vx, vy = f32(vx * t), f32(vy * t)
    qx, qy = f32(ax + vx), f32(ay + vy)
    return int(f32(qx + 0.5)), int(f32(qy + 0.5)), bx == ax


def main():
    v = [int(a, 0) for a in sys.argv[1:]]
    curve, duration, start, end = v[:4]
    points = [(f32(v[i]), f32(v[i + 1])) for i in range(4, len(v) - 1, 2)]
    ends = [0.0]
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        ends.append(f32(ends[-1] + f32(math.hypot(bx - ax, by - ay))))
    length = ends[-1]
    first = place(points, ends, 0.0)
    span, way = abs(end - start), 1 if end >= start else -1
    for ms in range(duration + 1):
        moved = easingmodel.curve(curve, ms, duration, span, 0) if ms < duration else span
        d = f32(into_path(start + way * moved) * float(length) / WHOLE)
        x, y, upright = place(points, ends, d)
        print("%d %d %d %d" % (ms, x - first[0], y - first[1], 1 if upright else 0))


if __name__ == "__main__":
    main()
