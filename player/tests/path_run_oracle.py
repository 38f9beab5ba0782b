"""The place and direction a path animation gives its object, from the
independent model of the path's points and the easing curve, for every
millisecond of one pass: one "MS X Y UPRIGHT" line each, UPRIGHT 1 while the
way runs vertically.

    path_run_oracle.py CURVE DURATION START END X0 Y0 X1 Y1 ...
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
import animation_oracle  # noqa: E402
import easingmodel  # noqa: E402


def main():
    v = [int(a, 0) for a in sys.argv[1:]]
    curve, duration, start, end = v[:4]
    points = [(v[i], v[i + 1]) for i in range(4, len(v) - 1, 2)]
    table = animation_oracle.path_table(points)
    length = table.lengths[-1]
    x0, y0, _ = table.position(0.0, True)
    span, way = abs(end - start), 1 if end >= start else -1
    for ms in range(duration + 1):
        moved = easingmodel.curve(curve, ms, duration, span, 0) if ms < duration else span
        pos = animation_oracle.into_path(start + way * moved)
        d = animation_oracle.f32(pos * float(length) / animation_oracle.WHOLE)
        x, y, angle = table.position(d, True)
        upright = abs(abs(angle) - math.pi / 2) < 1e-9
        print("%d %d %d %d" % (ms, x - x0, y - y0, 1 if upright else 0))


if __name__ == "__main__":
    main()
