#!/usr/bin/env python3
"""Independent model of the transition clock, ramps and block orders.

Reads commands on stdin, one a line, and prints one answer line each:
  ease EASING DURATION ELAPSED   -> the time the blocks get
  ramp FROM TO T SPAN CURVE      -> the ramp value
  order COLUMNS ROWS PATTERN     -> the cells in switch order, "c,r c,r ..."
  place SL ST SR SB EL ET ER EB AL AT AR AB T SPAN
                                 -> "l t r b": the per-mille rectangle between
                                    the start and end ones at T of SPAN,
                                    placed in the pixel area
  shuffle SEED CELLS             -> the random order, "i i ...", from the
                                    15-bit generator seeded with SEED
  blind STYLE INPLACE ACROSS N A0 A1 B C
                                 -> per strip "in0 in1 out0 out1 shift" along
                                    the slats' axis, strips joined by ";"
                                    (B elapsed of C, already reversed)
  slide DIRECTION W H A D        -> "ix iy ox oy": the incoming and outgoing
                                    displacements at A of D
  exit ANGLE CX CY L T R B       -> "x y": where the ray from (CX, CY) at ANGLE
                                    degrees clockwise from up leaves the rect
  angled DX DY DIFF TOTAL REVERSED BSX BSY BEX BEY FADE
                                 -> "sx sy bx by fade": the angled scroll's
                                    position, blur and fade
  pixel PATTERN W H SEED STEPS   -> the reveal mask after STEPS steps, rows
                                    of 0 and 1 joined by "/" (the dissolve's
                                    cell offsets from the generator at SEED)
  gradient FEATHER E SPAN REVERSED MMX
                                 -> "low high": the gradient reveal's
                                    thresholds at E of SPAN
  gmask W H FEATHER E SPAN REVERSED MMX
                                 -> the reveal mask over the gradient
                                    (7x + 29y) mod 256, values by " ", rows
                                    by "/" (numpy)
  shapegeom S N SHARP ROT L T R B TIME SPAN BORDER
                                 -> "bl bt br bb|x,y x,y ...|dl dt dr db": the
                                    shape's bounds, corners and dirty rectangle
                                    over the box L T R B at TIME of SPAN
  shapemask S N SHARP ROT L T R B TIME SPAN BORDER
                                 -> the mask over the box, "1" inside, "0"
                                    outside or under the border pen, "?" within
                                    1.5 px of an edge; rows by "/" (numpy)
  jigsaw SEED COLUMNS ROWS       -> the random order's pieces "i i ...": the
                                    first drawn, 6 x ROWS draws for the tab
                                    words, then one draw a piece
  jigsawmask SEED COLUMNS ROWS ORDER L T R B N
                                 -> the reveal mask over the area L T R B once
                                    the first N pieces of ORDER (not 10) are in:
                                    "1" revealed, "0" not, "?" within a pixel of
                                    a tab curve; rows by "/" (numpy; the tab
                                    words from the generator at SEED)
  pose FLIP REVERSED SZ MZ EZ AX AY AZ ELAPSED SPAN
                                 -> "ax ay az flipped zoom": the 3D card's
                                    pose (angles in half-turns given), float32
"""
import math
import sys


def bounce(x):
    k = math.ceil(math.log(1 - (7 - 11 * x) / 8) / math.log(0.5))
    p = 0.5 ** k
    q = 2 * (1 - p)
    return p * p - ((11 - 6 * q - 11 * x) / 4) ** 2


def curve(e, x):
    a = 1 - x
    table = {
        2: lambda: x * x,
        3: lambda: x * (2 - x),
        4: lambda: 1 - math.cos(x * 3.141 / 2),
        5: lambda: math.sin(x * 3.141 / 2),
        6: lambda: (1 - math.cos(x * 3.141592654)) * 0.5,
        7: lambda: bounce(x),
        8: lambda: 1 - bounce(1 - x),
        9: lambda: 2 ** (10 * (x - 1)) * math.cos(x * 62.82 * 1.5 / 3),
        10: lambda: 1 - 2 ** (10 * (a - 1)) * math.cos(a * 62.82 * 1.5 / 3),
        11: lambda: x * x * x,
        12: lambda: x * (2 - x),
        13: lambda: 1 - 5 ** (10 * (a - 1)) * math.cos(a * 62.82 * 18 / 3),
        14: lambda: 1 - 5 ** (10 * (a - 1)) * math.cos(a * 62.82 * 1.5 / 5),
    }
    return table[e]() if e in table else x


def ease(e, d, elapsed):
    if e == 1:
        return elapsed
    x = min(max(elapsed / d, 0.0), 1.0)
    t = d * curve(e, x)
    return int(min(max(t, 0.0), d))


def ramp(a, b, t, span, c):
    if c in (-1, 1):
        x = t / span
        t = int(span * (math.sqrt(x) if c == -1 else x * x))
    v = (b - a) * t
    # integer division truncating toward zero
    q = abs(v) // span
    return a + (q if v >= 0 else -q)


def order(cols, rows, pattern):
    inside = lambda c, r: 0 <= c < cols and 0 <= r < rows
    seen = []
    if pattern <= 7:
        ax, ay = [(0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1), (1, 0), (1, 1)][pattern]
        sx, sy = -ay, ax
        c = 0 if ax == 1 else cols - 1 if ax == -1 else (0 if sx == 1 else cols - 1)
        r = 0 if ay == 1 else rows - 1 if ay == -1 else (0 if sy == 1 else rows - 1)
        for _ in range(cols * rows):
            seen.append((c, r))
            c, r = c + sx, r + sy
            if pattern % 2 == 0:
                if not inside(c, r):
                    c, r = c + ax - sx, r + ay - sy
                    sx, sy = -sx, -sy
            else:
                if not 0 <= c < cols:
                    c, r = c - sx, r + ay - sy
                    if not 0 <= r < rows:
                        c, r = c + ax, r - ay
                    sx, sy = -sx, -sy
                if not 0 <= r < rows:
                    c, r = c + ax - sx, r - sy
                    if not 0 <= c < cols:
                        c, r = c - ax, r + ay
                    sx, sy = -sx, -sy
                if not inside(c, r):
                    c, r = 0, 0
        return seen
    # spirals: bounds [left, right] x [top, bottom] turning as the cursor meets them
    if pattern == 8:
        c, r, sx, sy = 0, 0, 0, 1
        left, right, top, bottom = 1, cols - 1, 0, rows - 1
        grow = 1
    else:
        R, C = rows, cols
        if R < C:
            r = (R - 1) >> 1
            top, bottom = r - 1, r + 1
            if R & 1:
                c = C - ((R + 1) >> 1)
                sx, sy = -1, 0
                left, right = ((R + 1) >> 1) - 1, c + 1
            else:
                c = R >> 1
                sx, sy = 1, 0
                left, right = (R >> 1) - 1, C - (R >> 1)
        else:
            c = C >> 1
            left, right = (C >> 1) - 1, (C >> 1) + 1
            if C % 2 == 0:
                r = (C - 2) >> 1
                sx, sy = 0, 1
                top, bottom = r - 1, R - r - 1
            else:
                r = R - ((C + 1) >> 1)
                sx, sy = 0, -1
                top, bottom = ((C + 1) >> 1) - 2, r + 1
        grow = -1
    for _ in range(cols * rows):
        seen.append((c, r))
        turn = False
        if sx < 0 and c == left:
            left += grow; turn = True
        if sx > 0 and c == right:
            right -= grow; turn = True
        if sy < 0 and r == top:
            top += grow; turn = True
        if sy > 0 and r == bottom:
            bottom -= grow; turn = True
        if turn:
            sx, sy = (sy, -sx) if pattern == 8 else (-sy, sx)
        c, r = c + sx, r + sy
    return seen


def tdiv(a, b):
    """Integer division truncating toward zero, as 32-bit C arithmetic does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def place(start, end, area, t, span):
    cur = [tdiv((b - a) * t, span) + a for a, b in zip(start, end)]
    w, h = area[2] - area[0], area[3] - area[1]
    return (area[0] + tdiv(w * cur[0], 1000), area[1] + tdiv(h * cur[1], 1000),
            area[0] + tdiv(w * cur[2], 1000), area[1] + tdiv(h * cur[3], 1000))


class Generator:
    """The runtime library's linear congruential generator, 15-bit values."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def shuffle(seed, cells):
    g = Generator(seed)
    order = list(range(cells))
    for p in range(cells - 1, -1, -1):
        q = g.next() % cells
        order[p], order[q] = order[q], order[p]
    return order


def blind(style, in_place, across, n, a0, a1, b, c):
    halves = style in (2, 3)
    strips = []
    for i in range(2 * n if halves else n):
        d = i // 2 if halves else i
        s0 = a0 + tdiv(d * (a1 - a0), n)
        s1 = a0 + tdiv((d + 1) * (a1 - a0), n)
        w = s1 - s0
        m = (s0 + s1) >> 1
        shift = 0
        if style == 1:
            k = w * b // c
            inc = (s1 - k, s1)
            out = (s0, s1 - k) if in_place else (s0 + k, s1)
            shift = 0 if in_place else -(w - k)
        elif style == 2:
            h = (w >> 1) * b // c
            towards_s1 = (i % 2 == 0) == bool(across)
            if towards_s1:
                inc = (m, m + h)
                out = (m + h, s1) if in_place else (m, s1 - h)
                shift = 0 if in_place else s1 - (m + h)
            else:
                inc = (m - h, m)
                out = (s0, m - h) if in_place else (s0 + h, m)
                shift = 0 if in_place else s0 + h - m
        elif style == 3:
            h = (w >> 1) * b // c
            if i % 2 == 0:
                inc = (s0, s0 + h)
                out = (s0 + h, m) if in_place else (s0, m - h)
                shift = 0 if in_place else m - (s0 + h)
            else:
                inc = (s1 - h, s1)
                out = (m, s1 - h) if in_place else (m + h, s1)
                shift = 0 if in_place else m + h - s1
        else:
            k = w * b // c
            inc = (s0, s0 + k)
            out = (s0 + k, s1) if in_place else (s0, s0 + (w - k))
            shift = 0 if in_place else w - k
        strips.append((inc[0], inc[1], out[0], out[1], shift))
    return strips


def slide(direction, w, h, a, d):
    """Unsigned 32-bit products and quotients for the first term."""
    u = lambda v: v & 0xFFFFFFFF
    ix = iy = ox = oy = 0
    if direction == 0:
        ix = u(w * (d - a)) // d
        ox = ix - w
    elif direction == 1:
        iy = u(h * (d - a)) // d
        oy = iy - h
    elif direction == 2:
        ix = u(w * a) // d - w
        ox = w + ix
    elif direction == 3:
        iy = u(h * a) // d - h
        oy = h + iy
    return ix, iy, ox, oy


def trunc(v):
    return int(v)


def exit_point(a, cx, cy, l, t, r, b):
    a %= 360
    k = 3.141592653 / 180
    if a == 90:
        return r, cy
    if a == 270:
        return l, cy
    if 90 < a < 270:
        x = trunc(cx + math.tan(a * k) * (cy - b))
        if l <= x < r:
            return x, b
    else:
        x = trunc(cx - math.tan(a * k) * (t - cy))
        if l <= x < r:
            return x, t
    if a < 180:
        return r, trunc(cy + math.tan((a - 90) * k) * (r - cx))
    return l, trunc(cy + math.tan((270 - a) * k) * (cx - l))


def angled(dx, dy, diff, total, reversed_, bsx, bsy, bex, bey, fade):
    rest = total - diff
    q = diff if reversed_ else rest
    p = rest if reversed_ else diff
    return (tdiv(dx * q, total), tdiv(dy * q, total), tdiv((bex - bsx) * p, total) + bsx,
            tdiv((bey - bsy) * p, total) + bsy, tdiv(-fade * p, total) + fade)


def pixel(pattern, w, h, seed, steps):
    mask = [[0] * w for _ in range(h)]
    if pattern == 0:
        total = 256
        g = Generator(seed)
        n, rows = (w + 15) // 16, (h + 15) // 16
        offsets = [g.next() & 0xFF for _ in range(n * rows)]
        for _ in range(min(steps, total)):
            for i, r in enumerate(offsets):
                x, y = 16 * (i % n) + r % 16, 16 * (i // n) + r // 16
                if x < w and y < h:
                    mask[y][x] = 1
                offsets[i] = (r + 67) % 256
    elif pattern == 1:
        for k in range(min(steps, 16)):
            for y in range(h):
                for x in range(w):
                    if (k % 2 == 0 and x % 8 == k // 2) or (k % 2 == 1 and y % 8 == (k - 1) // 2):
                        mask[y][x] = 1
    elif pattern == 2:
        col = row = 0
        columns = True
        for _ in range(min(steps, w + h)):
            if columns:
                if col < w:
                    for y in range(h):
                        mask[y][col] = 1
                col += 8
                if col >= w:
                    col, columns = col % 8 + 1, False
            else:
                if row < h:
                    mask[row] = [1] * w
                row += 8
                if row >= h:
                    row, columns = row % 8 + 1, True
    return '/'.join(''.join(str(v) for v in r) for r in mask)


def tquot(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def gradient(feather, e, span, reversed_, mmx):
    if feather == -1:
        f = 10 if mmx else 0
        q = tquot((f + 256) * e, span)
        low, high = min(max(q - f, 0), 255), min(max(q, 0), 255)
        if reversed_:
            low, high = 256 - low, 256 - high
        return low, high
    if reversed_:
        e = span - e
    q = tquot((feather + 256) * e, span)
    return min(q - feather, 255), min(q, 255)


def gmask(w, h, feather, e, span, reversed_, mmx):
    import numpy as np
    low, high = gradient(feather, e, span, reversed_, mmx)
    y, x = np.mgrid[0:h, 0:w]
    g = ((7 * x + 29 * y) % 256).astype(np.int64)
    width = high - low
    ramp = (high - g) * 256 // width if width > 0 else np.zeros_like(g)
    if mmx:
        # Four lanes a step; the last width mod 4 pixels of a row ramp plainly.
        k = (4096 // width) & 0xFFFF if width > 0 else 0
        lanes = w - w % 4
        ramp[:, :lanes] = (k * (high - g[:, :lanes])) // 16
    out = np.where(g >= high, 0, np.where(g < low, 255, np.clip(ramp, 0, 255)))
    if mmx:
        # Whole groups of four: all above high give 0, none above low 255.
        for gx in range(0, w - w % 4, 4):
            grp = g[:, gx:gx + 4]
            above = (grp > high).all(axis=1)
            none = (grp <= low).all(axis=1)
            out[above, gx:gx + 4] = 0
            out[none & ~above, gx:gx + 4] = 255
    return '/'.join(' '.join(str(int(v)) for v in row) for row in out)


def round_out(v, lower):
    r = round(v)
    if abs(v - r) <= 0.001:
        return int(r)
    return math.floor(v) if lower else math.ceil(v)


def shape_geom(s, n, sharp, rot, l, t, r, b, time, span, border):
    import numpy as np
    f = np.float32
    pi = f(3.1415927)
    e = 0
    if border:
        e = max(2, int(math.trunc(float(f(f(r - l) * f(border)) * f(0.001)))))
    w, h = f(r - l) + f(e), f(b - t) + f(e)
    u = f(f(time) / f(span))
    fw, fh = w * u, h * u
    cx, cy = f(l) + w / f(2), f(t) + h / f(2)
    g = f(math.sqrt(float(fw) * float(fw) + float(fh) * float(fh)) / 2.0)
    turn = u * f(rot)
    frame = [cx - fw / f(2), cy - fh / f(2), cx + fw / f(2), cy + fh / f(2)]
    bounds, pts = None, []
    if s == 0:
        frame = [cx - g, cy - g, cx + g, cy + g]
        bounds = [round_out(float(frame[0]), True), round_out(float(frame[1]), True),
                  round_out(float(frame[2]), False), round_out(float(frame[3]), False)]
    elif s in (1, 2) and n >= 1:
        star = s == 2
        rad = f((abs(sharp) / f(256) + f(1)) * g) if star else f(float(g) / math.cos(float(pi / f(n))))
        a = f((turn - f(90)) * f(0.017453292))
        if sharp < 0:
            a = f(a + pi / f(n))
        step = pi / f(n) if star else f(f(2) * pi) / f(n)
        for _ in range(n):
            pts.append((int(float(cx) + math.cos(float(a)) * float(rad)),
                        int(float(cy) + math.sin(float(a)) * float(rad))))
            a = f(a + step)
            if star:
                pts.append((int(float(cx) + math.cos(float(a)) * float(g)),
                            int(float(cy) + math.sin(float(a)) * float(g))))
                a = f(a + step)
        ri = math.trunc(float(rad))
        bounds = [int(float(cx) - ri - 1), int(float(cy) - ri - 1), int(float(cx) + ri + 1), int(float(cy) + ri + 1)]
        frame = [f(v) for v in bounds]
    d = [round_out(float(frame[0]), True), round_out(float(frame[1]), True),
         round_out(float(frame[2]), False), round_out(float(frame[3]), False)]
    grow = max(e, 3)
    d = [d[0] - grow, d[1] - grow, d[2] + grow, d[3] + grow]
    return bounds, pts, d, e


def shapegeom(*a):
    bounds, pts, d, _ = shape_geom(*a)
    bt = ' '.join(map(str, bounds)) if bounds else '-'
    return bt + '|' + ' '.join('%d,%d' % p for p in pts) + '|' + ' '.join(map(str, d))


def shapemask(s, n, sharp, rot, l, t, r, b, time, span, border):
    import numpy as np
    bounds, pts, _, e = shape_geom(s, n, sharp, rot, l, t, r, b, time, span, border)
    ys, xs = np.mgrid[t:b, l:r]
    px, py = xs + 0.5, ys + 0.5
    inside = np.zeros(px.shape, bool)
    dist = np.full(px.shape, 1e9)
    if s == 0 and bounds and bounds[2] > bounds[0] and bounds[3] > bounds[1]:
        ecx, ecy = (bounds[0] + bounds[2]) / 2, (bounds[1] + bounds[3]) / 2
        rx, ry = (bounds[2] - bounds[0]) / 2, (bounds[3] - bounds[1]) / 2
        rho = np.sqrt(((px - ecx) / rx) ** 2 + ((py - ecy) / ry) ** 2)
        inside = rho < 1
        dist = np.abs(rho - 1) * min(rx, ry)
    elif pts:
        q = pts + [pts[0]]
        for (x0, y0), (x1, y1) in zip(q, q[1:]):
            cross = ((y0 > py) != (y1 > py)) & (px < (x1 - x0) * (py - y0) / ((y1 - y0) or 1e-30) + x0)
            inside ^= cross
            dx, dy = x1 - x0, y1 - y0
            ll = dx * dx + dy * dy
            k = np.clip(((px - x0) * dx + (py - y0) * dy) / (ll or 1), 0, 1)
            dist = np.minimum(dist, np.hypot(px - (x0 + k * dx), py - (y0 + k * dy)))
    half = e / 2 if border else 0.5
    white = inside & (dist > half) if border else inside | (dist <= half)
    unsure = np.abs(dist - half) < 1.5
    rows = []
    for y in range(white.shape[0]):
        rows.append(''.join('?' if unsure[y, x] else ('1' if white[y, x] else '0') for x in range(white.shape[1])))
    return '/'.join(rows)


def pose(flip, reversed_, sz, mz, ez, hx, hy, hz, elapsed, span):
    import numpy as np
    f = np.float32
    pi = f(3.1415927)
    maxima = [f(float(f(v)) * 3.141592653589793) for v in (hx, hy, hz)]
    r = span - elapsed
    d = elapsed if reversed_ else r
    part = f(f(d) / f(span)) if span else f(1 if reversed_ else 0)
    angles = [f(m * part) for m in maxima]
    flipped = False
    if flip == 1:
        flipped = elapsed < r
    elif flip == 2:
        for a in angles:
            n = round(float(f(f(f(a + f(1.5707964)) * f(0.31830987)) - f(0.499))))
            flipped = flipped or n % 2 == 1
    if flipped:
        angles[0] = f(angles[0] + pi) if angles[0] != 0 else angles[0]
        angles[1] = f(angles[1] + pi) if angles[1] != 0 else angles[1]
    sz, mz, ez = f(sz), f(mz), f(ez)
    if mz != 0:
        h = span // 2
        if r > elapsed:
            zoom = f(sz + (f(f(mz - sz) * f(elapsed)) / f(h) if h else f(0)))
        else:
            zoom = f(ez + (f(f(mz - ez) * f(r)) / f(h) if h else f(0)))
    elif not reversed_:
        zoom = f(f(f(f(sz - ez) * f(r)) / f(span)) + f(1))
    else:
        zoom = f(f(f(f(ez - sz) * f(elapsed)) / f(span)) + f(1))
    return '%.9g %.9g %.9g %d %.9g' % (angles[0], angles[1], angles[2], flipped, zoom)


def jigsaw(seed, cols, rows):
    g = Generator(seed)
    n = cols * rows
    first = g.next() % n
    for _ in range(6 * rows):
        g.next()
    taken = [False] * n
    taken[first] = True
    seen = [first]
    for revealed in range(1, n):
        b = g.next() % (n - revealed)
        free = [i for i in range(n) if not taken[i]]
        taken[free[b]] = True
        seen.append(free[b])
    return ' '.join(map(str, seen))


def bezier_points(points, steps=48):
    """The cubic segments through 1 + 3k points, flattened."""
    out = [points[0]]
    for i in range(0, len(points) - 1, 3):
        p0, p1, p2, p3 = points[i:i + 4]
        for j in range(1, steps + 1):
            u = j / steps
            a, b, c, d = (1 - u) ** 3, 3 * u * (1 - u) ** 2, 3 * u * u * (1 - u), u ** 3
            out.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return out


def jigsaw_stencil(vertical, pw, ph):
    """The tab stencil of a piece edge, a byte a pixel: 1 on the side the
    flood fill reaches from (1, 1) (bounded by the tab curve, the outline
    along the plane's sides and the plane), 0 beyond the curve, 2 within a
    pixel of the curve. Pixel (x, y) is the drawing point (x, y)."""
    import numpy as np
    hw, hh = pw // 2, ph // 2
    along = [85, 93, 114, 113, 137, 133]
    across = [22, 69, 39, 37, 30]
    if vertical:
        half = [(hw, 0)] + [(pw * along[i] // 200, ph * across[i] // 120) for i in range(5)]
        half.append((pw * along[5] // 200, hh))
        curve = half + [(half[5 - i][0], ph - half[5 - i][1]) for i in range(5)] + [(hw, ph)]
        closing = [(hw, ph + 1), (-1, ph + 1), (-1, -1), (hw, -1)]
    else:
        half = [(0, hh)] + [(pw * across[i] // 120, ph * along[i] // 200) for i in range(5)]
        half.append((hw, ph * along[5] // 200))
        curve = half + [(pw - half[5 - i][0], half[5 - i][1]) for i in range(5)] + [(pw, hh)]
        closing = [(pw + 1, hh), (pw + 1, -1), (-1, -1), (-1, hh)]
    flat = bezier_points(curve)
    ring = flat + closing + [flat[0]]
    py, px = np.mgrid[0:ph, 0:pw].astype(float)
    inside = np.zeros(px.shape, bool)
    for (x0, y0), (x1, y1) in zip(ring, ring[1:]):
        inside ^= ((y0 > py) != (y1 > py)) & (px < (x1 - x0) * (py - y0) / ((y1 - y0) or 1e-30) + x0)
    dist = np.full(px.shape, 1e9)
    for (x0, y0), (x1, y1) in zip(flat, flat[1:]):
        dx, dy = x1 - x0, y1 - y0
        k = np.clip(((px - x0) * dx + (py - y0) * dy) / ((dx * dx + dy * dy) or 1), 0, 1)
        dist = np.minimum(dist, np.hypot(px - (x0 + k * dx), py - (y0 + k * dy)))
    out = inside.astype(np.int8)
    out[dist < 1.0] = 2
    return out


def and3(a, b):
    import numpy as np
    return np.where((a == 0) | (b == 0), 0, np.where((a == 1) & (b == 1), 1, 2)).astype(np.int8)


def not3(a):
    import numpy as np
    return np.where(a == 2, 2, 1 - a).astype(np.int8)


def or3(a, b):
    import numpy as np
    return np.where((a == 1) | (b == 1), 1, np.where((a == 0) & (b == 0), 0, 2)).astype(np.int8)


def jigsaw_piece(c, r, cols, rows, pw, ph, words, stencils):
    """One piece on its scratch plane of 2 pw x 2 ph (three-valued): white,
    the corners between two neighbours black, each side with a neighbour cut
    by the tab stencil (kept with a tab out, a notch where the neighbour's
    tab comes in)."""
    import numpy as np
    hw, hh = pw // 2, ph // 2
    v, h = stencils
    s = np.ones((2 * ph, 2 * pw), np.int8)
    left, right, top, bottom = c != 0, c != cols - 1, r != 0, r != rows - 1
    for on, x, y in ((left and top, 0, 0), (right and top, 2 * pw - hw, 0), (left and bottom, 0, 2 * ph - hh),
                     (right and bottom, 2 * pw - hw, 2 * ph - hh)):
        if on:
            s[y:y + hh, x:x + hw] = 0
    right_tab = lambda col: (words[2 * r] >> (col % 32)) & 1
    bottom_tab = lambda row: (words[2 * row + 1] >> (c % 32)) & 1
    cuts = []
    if left:
        cuts.append((0, hh, v[:, ::-1], True) if not right_tab(c - 1) else (0, hh, v, False))
    if right:
        cuts.append((pw, hh, v, True) if right_tab(c) else (pw, hh, v[:, ::-1], False))
    if top:
        cuts.append((hw, 0, h[::-1, :], True) if not bottom_tab(r - 1) else (hw, 0, h, False))
    if bottom:
        cuts.append((hw, ph, h, True) if bottom_tab(r) else (hw, ph, h[::-1, :], False))
    for x, y, src, keep in cuts:
        part = s[y:y + ph, x:x + pw]
        s[y:y + ph, x:x + pw] = and3(part, src if keep else not3(src))
    return s


def jigsawmask(seed, cols, rows, order_, l, t, r, b, n):
    import numpy as np
    w, hgt = r - l, b - t
    pw = (w + cols - 1) // cols
    pw += pw & 1
    ph = (hgt + rows - 1) // rows
    ph += ph & 1
    g = Generator(seed)
    words = []
    for _ in range(2 * rows):
        a, bb, cc = g.next(), g.next(), g.next()
        words.append((a | bb << 15 | cc << 30) & 0xFFFFFFFF)
    stencils = (jigsaw_stencil(True, pw, ph), jigsaw_stencil(False, pw, ph))
    mask = np.zeros((hgt + 4 * ph, w + 4 * pw), np.int8)  # the area with two pieces' room around it
    for c, rr in order(cols, rows, order_)[:n]:
        piece = jigsaw_piece(c, rr, cols, rows, pw, ph, words, stencils)
        x, y = 2 * pw + c * pw - pw // 2, 2 * ph + rr * ph - ph // 2
        mask[y:y + 2 * ph, x:x + 2 * pw] = or3(mask[y:y + 2 * ph, x:x + 2 * pw], piece)
    area = mask[2 * ph:2 * ph + hgt, 2 * pw:2 * pw + w]
    return '/'.join(''.join('?10'[0 if v == 2 else 1 if v == 1 else 2] for v in row) for row in area)


for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    if w[0] == 'ease':
        print(ease(int(w[1]), int(w[2]), int(w[3])))
    elif w[0] == 'ramp':
        print(ramp(*map(int, w[1:6])))
    elif w[0] == 'order':
        print(' '.join('%d,%d' % p for p in order(int(w[1]), int(w[2]), int(w[3]))))
    elif w[0] == 'place':
        v = list(map(int, w[1:15]))
        print('%d %d %d %d' % place(v[0:4], v[4:8], v[8:12], v[12], v[13]))
    elif w[0] == 'blind':
        v = list(map(int, w[1:9]))
        print(';'.join('%d %d %d %d %d' % p for p in blind(*v)))
    elif w[0] == 'slide':
        print('%d %d %d %d' % slide(*map(int, w[1:6])))
    elif w[0] == 'exit':
        print('%d %d' % exit_point(*map(int, w[1:8])))
    elif w[0] == 'angled':
        print('%d %d %d %d %d' % angled(*map(int, w[1:11])))
    elif w[0] == 'pixel':
        print(pixel(*map(int, w[1:6])))
    elif w[0] == 'gradient':
        print(*gradient(*map(int, w[1:6])))
    elif w[0] == 'gmask':
        print(gmask(*map(int, w[1:8])))
    elif w[0] == 'shapegeom':
        print(shapegeom(*map(int, w[1:12])))
    elif w[0] == 'shapemask':
        print(shapemask(*map(int, w[1:12])))
    elif w[0] == 'jigsaw':
        print(jigsaw(*map(int, w[1:4])))
    elif w[0] == 'jigsawmask':
        print(jigsawmask(*map(int, w[1:10])))
    elif w[0] == 'pose':
        print(pose(int(w[1]), int(w[2]), *map(float, w[3:9]), int(w[9]), int(w[10])))
    elif w[0] == 'shuffle':
        print(' '.join(map(str, shuffle(int(w[1]), int(w[2])))))
