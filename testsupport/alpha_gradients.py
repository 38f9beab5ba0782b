#!/usr/bin/env python3
"""The generated masks of the alpha element, computed on their own.

usage: alpha_gradients.py SHAPE START END LEFT TOP RIGHT BOTTOM
Prints the mask of the rectangle, one row a line, as hex bytes. Values are
16.16 fixed point with signed divisions that truncate toward zero; the byte
is the value shifted down by 16 (its low 8 bits).
"""
import math
import sys


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def byte(v):
    return (v >> 16) & 0xFF


def linear(out, start, step_x, step_y, ref, area):
    left, top = ref[0], ref[1]
    for y in range(area[1], area[3]):
        for x in range(area[0], area[2]):
            out[(x, y)] = byte(start + step_y * (y - top) + step_x * (x - left))


def generate(out, shape, s, e, ref, area):
    w, h = ref[2] - ref[0], ref[3] - ref[1]
    if w <= 0 or h <= 0 or area[2] <= area[0] or area[3] <= area[1]:
        return
    if shape == 1:
        linear(out, s * 65536, 0, tdiv((e - s) * 65536, h), ref, area)
    elif shape == 2:
        linear(out, s * 65536, tdiv((e - s) * 65536, w), 0, ref, area)
    elif shape == 3:
        half = tdiv(e - s, 2)
        linear(out, s * 65536, tdiv(half * 65536, w), tdiv(half * 65536, h), ref, area)
    elif shape == 4:
        linear(out, tdiv(e * 65536, 2) + tdiv(s * 65536, 2), tdiv((s - e) * 32768, w), tdiv((e - s) * 32768, h),
               ref, area)
    elif shape == 5:
        cx, cy = (ref[0] + ref[2]) >> 1, (ref[1] + ref[3]) >> 1
        # Every outer corner has the start level and the centre the end level.
        for q, code, first, second in (((ref[0], ref[1], cx, cy), 3, s, e), ((cx, ref[1], ref[2], cy), 4, s, e),
                                       ((ref[0], cy, cx, ref[3]), 4, e, s), ((cx, cy, ref[2], ref[3]), 3, e, s)):
            part = (max(q[0], area[0]), max(q[1], area[1]), min(q[2], area[2]), min(q[3], area[3]))
            if part[2] > part[0] and part[3] > part[1]:
                generate(out, code, first, second, q, part)
    elif shape == 6:
        cx, cy = (ref[0] + ref[2]) >> 1, (ref[1] + ref[3]) >> 1
        rx, ry = w * w / 4.0, h * h / 4.0
        for y in range(area[1], area[3]):
            for x in range(area[0], area[2]):
                d = (x - cx) * (x - cx) / rx + (y - cy) * (y - cy) / ry
                v = math.trunc((1.0 - math.sqrt(d)) * (e - s) + s)
                out[(x, y)] = min(255, max(0, v))


def main():
    shape, s, e, left, top, right, bottom = (int(v) for v in sys.argv[1:8])
    out = {}
    rect = (left, top, right, bottom)
    generate(out, shape, s, e, rect, rect)
    for y in range(top, bottom):
        print("".join("%02x" % out.get((x, y), 0) for x in range(left, right)))


if __name__ == "__main__":
    main()
