#!/usr/bin/python3
"""Expected values of the animation actions' fourteen curves, written from
their formulas with Python's math module (the C library's functions), on a
grid of elapsed times, durations, ranges and both flag values.

Usage: easingmodel.py OUTPUT_FILE
Each line: id t d v flag result
"""
import math
import sys

M = 0xFFFFFFFF
PI = math.pi
HALF_PI = math.pi / 2
WAVE = 62.82
LIMIT = 9.2e18


def scale(v, part):
    r = float(v) * part
    if math.isnan(r):
        return 0
    if r >= LIMIT:
        return 9200000000000000000
    if r <= -LIMIT:
        return -9200000000000000000
    return int(r)


def c_log(y):
    # The C library: NaN below 0, minus infinity at 0.
    if math.isnan(y) or y < 0.0:
        return float("nan")
    if y == 0.0:
        return -math.inf
    return math.log(y)


def c_pow(b, e):
    try:
        return math.pow(b, e)
    except OverflowError:
        return math.inf


def c_cos(x):
    return float("nan") if math.isinf(x) or math.isnan(x) else math.cos(x)


def c_ceil(x):
    return x if math.isinf(x) or math.isnan(x) else float(math.ceil(x))


def bounce(x):
    k = c_ceil(c_log(1.0 - (7.0 - 11.0 * x) / 8.0) / math.log(0.5))
    a = c_pow(0.5, k)
    b = 2.0 * (1.0 - a)
    c = (11.0 - 6.0 * b - 11.0 * x) / 4.0
    return a * a - c * c


def elastic(base, freq, x):
    e = 1.0 - x
    return 1.0 - c_pow(base, 10.0 * (e - 1.0)) * c_cos(freq * e)


SHAPES = {
    4: lambda x: 1.0 - c_cos(x * HALF_PI),
    5: lambda x: math.sin(x * HALF_PI),
    6: lambda x: (1.0 - c_cos(PI * x * x)) * 0.5,
    7: lambda x: bounce(x),
    8: lambda x: 1.0 - bounce(1.0 - x),
    9: lambda x: c_pow(2.0, 10.0 * (x - 1.0)) * c_cos((WAVE * 1.5 / 3.0) * x),
    10: lambda x: elastic(3.0, WAVE * 1.5 / 3.0, x),
    11: lambda x: x * x * x,
    12: lambda x: x * (3.0 - x * (3.0 - x)),
    13: lambda x: elastic(5.0, WAVE * 18.0 / 3.0, x),
    14: lambda x: elastic(5.0, WAVE * 1.5 / 5.0, x),
}


def curve(cid, t, d, v, flag):
    if cid not in SHAPES and cid not in (1, 2, 3):
        cid = 1
    if cid == 1:
        if flag:
            return t * d
        if d == 0:
            return v
        x = t / d
        if v < 0:
            return -scale(1, float(-v) * x + 0.5)
        return scale(1, float(v) * x + 0.5)
    if cid == 2:
        if flag:
            rr = ((v & M) * (v & M)) & M
            return 0 if rr == 0 else ((t * t * d * d) & M) // rr
        if d == 0:
            return v
        x = t / d
        return scale(v, x * x)
    if cid == 3:
        if flag:
            q = (4 * (v & M)) & M
            return 0 if q == 0 else (d * ((1 - d // q) & M)) & M
        if d == 0:
            return v
        x = t / d
        return scale(v, (2.0 - x) * x)
    if flag:
        return 1
    if d == 0:
        return v
    x = t / d
    with_nan = SHAPES[cid](x)
    return scale(v, with_nan)


TIMES = [0, 1, 7, 250, 333, 499, 500, 501, 999, 1000, 1001, 1090, 1500, 65535, 123457]
DURATIONS = [0, 1, 3, 500, 1000, 65536, 4294967295]
RANGES = [0, 1, 2, 100, 255, 1000, 65536, 100000, 4294967295, -100, -255]
IDS = [-1, 0] + list(range(1, 16))


def main():
    with open(sys.argv[1], "w") as out:
        for cid in IDS:
            for t in TIMES:
                for d in DURATIONS:
                    for v in RANGES:
                        for flag in (0, 1):
                            out.write("%d %d %d %d %d %d\n" % (cid, t, d, v, flag, curve(cid, t, d, v, flag)))


if __name__ == "__main__":
    main()
