#!/usr/bin/env python3
"""Independent model of how an animation path measures its outline.

Flattens cubic segments by forward differencing, builds the table of
cumulative lengths (straight pieces in whole units, the running length
carried across contours) and answers the position and direction at a
distance. Every operation rounds to single precision through struct, as the
player's float code does. Standard library only.

Writes seeded random outlines (lines, closed contours, curves, several
contours, extreme coordinates) with the table and a few positions each:

    case OX OY                 # the sub-vector's offset
    contour N
    X Y TYPE                   # N lines; floats as 8 hex digits of their bits
    table M
    L X Y                      # M lines
    at D WANT PX PY ANGLE      # D: distance bits; PX PY whole numbers; ANGLE decimal
    end

Usage: pathmodel.py OUTPUT [SEED] [COUNT]
"""
import math
import random
import struct
import sys

CLOSED = 16
OPEN = 17
LINE = 20
CONTROL = 24
INT_MIN, INT_MAX = -2147483648, 2147483647


def f32(x):
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def from_bits(b):
    return struct.unpack('<f', struct.pack('<I', b & 0xFFFFFFFF))[0]


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    return f32(a * b)


def div(a, b):
    if b == 0:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return f32(a / b)


def sqrt32(v):
    if math.isnan(v) or v < 0:
        return math.nan
    return f32(math.sqrt(v))


def saturate(v, nearest=False):
    """Float to a 32-bit whole number: cut (or nearest, ties even), NaN 0,
    out of range saturated."""
    if math.isnan(v):
        return 0
    if math.isinf(v):
        return INT_MAX if v > 0 else INT_MIN
    w = round(v) if nearest else math.trunc(v)
    return max(INT_MIN, min(INT_MAX, w))


def rsq(v):
    """The bit-pattern guess and one Newton step."""
    y = from_bits((0x5F3759DF - (bits(v) >> 1)) & 0xFFFFFFFF)
    half = mul(0.5, v)
    return mul(y, sub(1.5, mul(mul(half, y), y)))


def curve_steps(px, py):
    ax = add(sub(px[0], mul(2.0, px[1])), px[2])
    ay = add(sub(py[0], mul(2.0, py[1])), py[2])
    bx = add(sub(px[1], mul(2.0, px[2])), px[3])
    by = add(sub(py[1], mul(2.0, py[2])), py[3])
    ga = add(mul(ax, ax), mul(ay, ay))
    gb = add(mul(bx, bx), mul(by, by))
    g = ga if ga > gb else gb
    r = rsq(mul(rsq(g), f32(0.3)))
    n = saturate(r, nearest=True)
    u = rsq(mul(r, r))
    if u < f32(0.01):
        u, n = f32(0.01), 99
    if n < 2:
        n, u = 2, 0.5
    return n, u


def curve_points(px, py, n, u):
    m = n + 1
    u2 = mul(u, u)
    u3 = mul(u2, u)
    c1 = [mul(3.0, sub(p[1], p[0])) for p in (px, py)]
    c2 = [mul(3.0, add(sub(p[0], mul(2.0, p[1])), p[2])) for p in (px, py)]
    c3 = [add(sub(p[3], p[0]), mul(3.0, sub(p[1], p[2]))) for p in (px, py)]
    d1 = [add(add(mul(c1[i], u), mul(c2[i], u2)), mul(c3[i], u3)) for i in (0, 1)]
    d2 = [add(mul(mul(2.0, c2[i]), u2), mul(mul(6.0, c3[i]), u3)) for i in (0, 1)]
    d3 = [mul(mul(6.0, c3[i]), u3) for i in (0, 1)]
    p = [px[0], py[0]]
    out = [tuple(p)]
    for _ in range(1, m - 1):
        for i in (0, 1):
            p[i] = add(p[i], d1[i])
            d1[i] = add(d1[i], d2[i])
            d2[i] = add(d2[i], d3[i])
        out.append(tuple(p))
    out.append((px[3], py[3]))
    return out


class Table:
    def __init__(self):
        self.lengths, self.xs, self.ys = [], [], []
        self.running = 0.0

    def append(self, length, p):
        self.lengths.append(length)
        self.xs.append(p[0])
        self.ys.append(p[1])

    def add_contour(self, points, offset):
        n = len(points)
        if n == 0:
            return

        def placed(i):
            x, y, _ = points[i % n]
            return (add(x, offset[0]), add(y, offset[1]))

        c = placed(0)
        self.append(self.running, c)
        stored = self.running
        last = n if points[0][2] == CLOSED else n - 1
        k = 1
        while k <= last:
            if points[k % n][2] == CONTROL:
                p1, p2, p3 = placed(k), placed(k + 1), placed(k + 2)
                px = [c[0], p1[0], p2[0], p3[0]]
                py = [c[1], p1[1], p2[1], p3[1]]
                steps, u = curve_steps(px, py)
                for q in curve_points(px, py, steps, u):
                    dx, dy = sub(q[0], c[0]), sub(q[1], c[1])
                    self.running = add(self.running, sqrt32(add(mul(dx, dx), mul(dy, dy))))
                    if self.running != stored:
                        self.append(self.running, q)
                        c = q
                        stored = self.running
                c = p3
                k += 3
                continue
            p = placed(k)
            dx = f32(float(saturate(sub(p[0], c[0]))))
            dy = f32(float(saturate(sub(p[1], c[1]))))
            self.running = add(self.running, sqrt32(add(mul(dx, dx), mul(dy, dy))))
            if self.running != stored:
                self.append(self.running, p)
                stored = self.running
                c = p
            k += 1

    def position(self, d, want):
        if not self.lengths:
            return None
        lo, hi = 0, len(self.lengths) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if d <= self.lengths[mid]:
                hi = mid
            else:
                lo = mid
        ax, ay = self.xs[lo], self.ys[lo]
        vx, vy = sub(self.xs[hi], ax), sub(self.ys[hi], ay)
        angle = 0.0
        if want:
            if vx == 0:
                angle = -math.pi / 2 if vy <= 0 else math.pi / 2
            elif vy == 0:
                angle = math.pi if vx <= 0 else 0.0
            else:
                angle = math.atan2(vy, vx)
            if math.isnan(angle):
                angle = 0.0  # an undefined direction (infinite pieces) points along x
        span = sub(self.lengths[hi], self.lengths[lo])
        if span != 0:
            t = div(sub(d, self.lengths[lo]), span)
            vx, vy = mul(vx, t), mul(vy, t)
        qx, qy = add(ax, vx), add(ay, vy)
        return saturate(add(qx, 0.5)), saturate(add(qy, 0.5)), angle


def random_contour(rnd, scale):
    kind = rnd.choice(["line", "closed", "curve", "closedcurve"])
    n = rnd.randint(1, 9)
    points = []
    first = CLOSED if kind.startswith("closed") else OPEN
    points.append((f32(rnd.uniform(-scale, scale)), f32(rnd.uniform(-scale, scale)), first))
    i = 1
    while i < n:
        if "curve" in kind and rnd.random() < 0.6 and i + 2 < n + 2:
            for _ in range(2):
                points.append((f32(rnd.uniform(-scale, scale)), f32(rnd.uniform(-scale, scale)), CONTROL))
            points.append((f32(rnd.uniform(-scale, scale)), f32(rnd.uniform(-scale, scale)), LINE))
            i += 3
        else:
            points.append((f32(rnd.uniform(-scale, scale)), f32(rnd.uniform(-scale, scale)), LINE))
            i += 1
    if rnd.random() < 0.1 and len(points) > 1:
        points.append(points[-1][:2] + (LINE,))  # a repeated point adds nothing
    if rnd.random() < 0.1:
        # Collinear control points: the segment gets three points.
        x0, y0 = points[-1][0], points[-1][1]
        points += [(add(x0, 1.0), y0, CONTROL), (add(x0, 2.0), y0, CONTROL), (add(x0, 3.0), y0, LINE)]
    return points


def main():
    out = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    rnd = random.Random(seed)
    lines = []
    for case in range(count):
        scale = rnd.choice([5.0, 100.0, 1000.0, 1e5, 1e9, 3e38]) if case % 7 else 0.5
        contours = [random_contour(rnd, scale) for _ in range(rnd.randint(1, 3))]
        offset = (f32(rnd.uniform(-50, 50)), f32(rnd.uniform(-50, 50))) if rnd.random() < 0.5 else (0.0, 0.0)
        table = Table()
        for c in contours:
            table.add_contour(c, offset)
        lines.append("case %08x %08x" % (bits(offset[0]), bits(offset[1])))
        for c in contours:
            lines.append("contour %d" % len(c))
            lines += ["%08x %08x %d" % (bits(x), bits(y), t) for x, y, t in c]
        lines.append("table %d" % len(table.lengths))
        lines += ["%08x %08x %08x" % (bits(l), bits(x), bits(y))
                  for l, x, y in zip(table.lengths, table.xs, table.ys)]
        total = table.lengths[-1] if table.lengths else 0.0
        for frac in (-0.1, 0.0, 0.25, 0.5, 0.999, 1.0, 1.2, rnd.random()):
            d = f32(total * frac) if math.isfinite(total) else f32(rnd.uniform(-10, 1000))
            for want in (0, 1):
                r = table.position(d, want)
                if r is None:
                    lines.append("at %08x %d none" % (bits(d), want))
                else:
                    lines.append("at %08x %d %d %d %.17g" % (bits(d), want, r[0], r[1], r[2]))
        lines.append("end")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
