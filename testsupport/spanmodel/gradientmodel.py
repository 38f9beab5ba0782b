#!/usr/bin/env python3
"""Independent model of the graduated fill's set-up and the gradient span routines.

Writes a case file of seeded random fills (stops, shape, angle, parameters,
rectangle, centre), one scan line of spans with coverage, a destination row
and its alpha row, and the bytes the live routine must leave. Single
precision through struct, the platform's libm through math; cases where a
ramp index falls within the last bits of an integer are left out.

Usage: gradientmodel.py OUTPUT [SEED] [COUNT]
"""
import math
import random
import struct
import sys

R = [65535, 65535] + [65536 // i for i in range(2, 256)]
MASKS = {15: (0x1F, 0x3E0, 0x7C00), 16: (0x1F, 0x7E0, 0xF800),
         24: (0xFF, 0xFF00, 0xFF0000), 32: (0xFF, 0xFF00, 0xFF0000)}
BPP = {15: 2, 16: 2, 24: 3, 32: 4}
PI32 = struct.unpack('<f', bytes.fromhex('db0f4940'))[0]
HALFPI32 = struct.unpack('<f', bytes.fromhex('db0fc93f'))[0]
TWOPI32 = 6.2831854820251465


class Ambiguous(Exception):
    pass


def f32(x):
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def fdiv(a, b):
    if b == 0:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * (1 if math.copysign(1, b) > 0 else -1)
    return f32(a / b)


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def prepare(fill, rect):
    l, t, r, b = rect
    w, h = r - l, b - t
    p = dict(inv_radius=0.0, frequency=0.0, arms=0.0, ox=0.0, oy=0.0, offx=0.0, offy=0.0, angle=0.0,
             scale=0.0, slope=0.0, inv_slope=0.0, sx=0.0, sy=0.0, norm=0.0, inv_width=0.0, phase=0.0,
             height=h, width=w, reverse=0)
    p['ox'] = f32(l + (w >> 1))
    p['oy'] = f32(t + (h >> 1))
    p['inv_width'] = fdiv(1.0, f32(w))
    rx = ry = 0.0
    mode = fill['centremode']
    if mode == 0:
        rx, ry = f32(trunc_div(w, 2)), f32(trunc_div(h, 2))
    elif mode == 1:
        p['offx'] = f32(f32(f32(w) * f32(fill['cx'] - 50.0)) / 100.0)
        p['offy'] = f32(f32(f32(h) * f32(fill['cy'] - 50.0)) / 100.0)
        p['ox'] = f32(p['ox'] + p['offx'])
        p['oy'] = f32(p['oy'] + p['offy'])
        rx = f32(abs(p['offx']) + f32(trunc_div(w, 2)))
        ry = f32(abs(p['offy']) + f32(trunc_div(h, 2)))
    d = f32(f32(rx * rx) + f32(ry * ry))
    i = bits(d)
    i = 0x5F3759DF - ((i - (1 << 32) if i >= 1 << 31 else i) >> 1)
    y = struct.unpack('<f', struct.pack('<I', i & 0xFFFFFFFF))[0]
    hh = f32(0.5 * d)
    p['inv_radius'] = f32(y * (1.5 - (y * hh) * y))
    p['arms'] = fill['arms']
    p['frequency'] = f32(fill['arms'] / 10.0) if fill['shape'] == 7 else fill['frequency']
    p['phase'] = fill['phase']
    p['reverse'] = fill['reverse']
    a = fill['angle'] % 360
    p['angle'] = f32(a / 360.0 * (2 * math.pi))
    if fill['shape'] == 0:
        p['ox'], p['oy'] = f32(l), f32(t)
        bb = (a + 270) % 360
        p['angle'] = f32(bb / 360.0 * (2 * math.pi))
        if bb in (0, 180):
            p['slope'] = 0.0
            p['reverse'] = int(bb == 180)
            p['scale'] = fdiv(1.0, f32(w))
        elif bb in (90, 270):
            p['slope'] = f32(0.1)
            p['inv_slope'] = 0.0
            p['reverse'] = int(bb == 270)
            p['scale'] = fdiv(1.0, f32(h))
        else:
            s = f32(math.tan(p['angle']))
            inv = fdiv(1.0, s)
            k = fdiv(1.0, f32(s + inv))
            p['slope'], p['inv_slope'], p['norm'] = s, inv, k
            p['reverse'] = int(90 < bb < 270)
            if bb % 180 > 90:
                p['oy'] = f32(b)
                p['sx'] = f32(h * k)
                p['sy'] = f32(s * p['sx'])
                X = f32(f32(w * inv) * k)
            else:
                X = f32(f32(h + f32(w * inv)) * k)
            Y = f32(X * s)
            ex, ey = f32(p['sx'] - X), f32(p['sy'] - Y)
            p['scale'] = f32(1.0 / math.sqrt(f32(f32(ex * ex) + f32(ey * ey))))
    return p


def build_ramp(colours, positions):
    n = len(colours)
    pos = list(positions)
    floor, corrected = 0, False
    for i in range(n):
        if pos[i] < floor:
            pos[i], corrected = floor, True
        if pos[i] > 255:
            pos[i], corrected = 255, True
        floor = pos[i]
    if corrected:
        pos = [i * 255 // (n - 1) if n > 1 else 0 for i in range(n)]
    ramp = []

    def segment(count, a, b):
        for j in range(count):
            e = 0
            for sh in (16, 8, 0):
                ca, cb = (a >> sh) & 0xFF, (b >> sh) & 0xFF
                e |= ((ca * (count - j) + cb * j) // count) << (16 - sh)
            ramp.append(e)
    prev = 0
    for i in range(n):
        pp = pos[i] * 1000 // 255
        segment(pp - prev, colours[max(i - 1, 0)], colours[i])
        prev = pp
    segment(1000 - prev, colours[-1], colours[-1])
    return ramp


def near_integer(x):
    return math.isfinite(x) and abs(x - round(x)) < 1e-6 * max(1.0, abs(x))


def index_of(x):
    if near_integer(x) and x > 0.5:
        raise Ambiguous()
    if not math.isfinite(x) or x < 0:
        return 0
    return 999 if x >= 999 else int(x)


def shape_index(shape, p, u, v):
    if shape == 0:
        if p['slope'] == 0:
            q = f32(f32(u - p['ox']) * p['scale'])
        elif p['inv_slope'] == 0:
            q = f32(f32(v - p['oy']) * p['scale'])
        else:
            a, b = f32(u - p['ox']), f32(v - p['oy'])
            w = f32(a * p['inv_slope'] + b)
            d = f32(w * p['norm'])
            e = f32(d * p['slope'])
            q = f32(math.sqrt(d * d + e * e) * p['scale'])
        if q < 0:
            q = 0.0
        i = index_of(999.0 * q)
        return 999 - i if p['reverse'] else i
    if shape == 1:
        dx, dy = f32(u - p['ox']), f32(v - p['oy'])
        hw, hh = f32(p['width'] * 0.5), f32(p['height'] * 0.5)

        def part(dd, half, off):
            if dd < 0:
                den = -f32(half + off)
            else:
                den = f32(half - off)
            if den == 0:
                return math.nan if dd == 0 else math.copysign(math.inf, dd) * math.copysign(1, den)
            return f32(dd / den)
        sx, sy = part(dx, hw, p['offx']), part(dy, hh, p['offy'])
        q = f32((1.0 - sx) * (1.0 - sy)) if math.isfinite(sx) and math.isfinite(sy) else math.nan
        if not q > 0:
            return 0
        return index_of(999.0 * q)
    if shape == 2:
        dx, dy = f32(u - p['ox']), f32(v - p['oy'])
        d = f32(math.sqrt(dx * dx + dy * dy))
        t = f32(1.0 - d * p['inv_radius'])
        return index_of(999.0 * t)
    if shape == 3:
        dx = f32(u - p['ox'])
        dy = v - p['oy']
        s = f32((math.atan2(dx, dy) + math.pi) + p['angle'])
        if s > 2 * math.pi:
            s = f32(s - TWOPI32)
        t = f32(s / TWOPI32)
        return index_of(999.0 * t)
    if shape in (4, 5, 6):
        dx = f32(u - p['ox'])
        dy = f32(p['oy'] - v) if p['reverse'] else f32(v - p['oy'])
        r = f32(math.sqrt(dx * dx + dy * dy))
        if r == 0:
            return 0
        a = f32(math.asin(max(-1.0, min(1.0, dy / r))))
        if dx < 0 and dy > 0:
            phi = f32(a + PI32)
        elif dx < 0:
            phi = f32(a - PI32)
        else:
            phi = -a
        psi = f32(phi + HALFPI32)
        turn = (psi + p['angle']) * p['arms']
        if shape == 6:
            den = (r + p['phase']) * p['frequency']
            if den == 0:
                return 0
            x = turn + 1.0 / den
        else:
            f = f32(p['frequency'] * 100.0 * p['inv_width'])
            if shape == 4:
                x = turn + (r + p['phase']) * f
            else:
                m = (r + p['phase']) * f
                if m < 0:
                    return 0
                x = math.sqrt(m) + turn
        return wave(x)
    dx, dy = f32(u - p['ox']), f32(v - p['oy'])
    r = f32(math.sqrt(dx * dx + dy * dy))
    if shape == 7:
        k = f32(p['frequency'] * 100.0 * p['inv_width'])
        return wave((r + p['phase']) * k)
    k = f32(100.0 * p['inv_width'])
    d = (r + p['phase']) * p['frequency']
    return wave(d * f32(d) * k)


def wave(x):
    if not math.isfinite(x):
        return 0
    return index_of((math.sin(x) + 1.0) * 499.5)


def dither(entry, carry, depth):
    out = []
    keeps = (0xF8, 0xFC if depth == 16 else 0xF8, 0xF8)
    for ch in range(3):
        v = min(255, ((entry >> (8 * ch)) & 0xFF) + carry[ch])
        q = v & keeps[ch]
        carry[ch] = v - q
        out.append(q)
    b, g, r = out
    if depth == 15:
        return (r << 7) | (g << 2) | (b >> 3)
    return (r << 8) | (g << 3) | (b >> 3)


def blend(depth, s, d, c):
    out = 0
    for m in MASKS[depth]:
        out |= ((s & m) * 256 + (255 - c) * ((d & m) - (s & m))) & (m * 256) & 0xFFFFFFFF
    return (out & 0xFFFFFFFF) >> 8


def composite(depth, s, d, c, a):
    cc = 255 - c
    n = c + ((cc * a + 255) >> 8)
    out = 0
    for f, m in enumerate(MASKS[depth]):
        t = (s & m) * c + cc * (((d & m) * a) >> 8)
        if n == 255:
            out |= (t >> 8) & m
        elif f == 2:
            out |= ((t >> 16) * R[n]) & m
        else:
            out |= ((t * R[n]) >> 16) & m
    return out, n


def run(c):
    depth, alpha = c['depth'], c['alpha']
    bpp = BPP[depth]
    dest, dalpha = bytearray(c['dest']), bytearray(c['dalpha'])
    p, ramp = c['params'], c['ramp']
    left, top, right, bottom = (float(v) for v in c['clamp'])
    opacity = 255 - c['transparency']
    translucent = c['transparency'] != 0
    du, dv = c['du'], c['dv']

    def load(x):
        return int.from_bytes(dest[x * bpp:x * bpp + bpp], 'little')

    def store(x, v):
        dest[x * bpp:x * bpp + bpp] = (v & ((1 << (8 * bpp)) - 1)).to_bytes(bpp, 'little')

    for (x0, x1, kind) in c['spans']:
        d = x0 - c['originx']
        u = f32(c['u0'] + d * du)
        v = f32(c['v0'] + d * dv)
        n = x1 - x0
        if kind not in (1, 2) or n <= 0:
            continue
        carry = [0, 0, 0]
        x = x0
        while n > 0:
            if kind == 2:
                k = 0
                while k < n and c['cov'][x + k] == 0:
                    k += 1
                if k:
                    n -= k
                    x += k
                    u = f32(u + k * du)
                    v = f32(v + k * dv)
                    continue
                cov = c['cov'][x]
                w = (cov * opacity) >> 8 if translucent else cov
            else:
                w = opacity if translucent else 255
            if w or kind == 1 or not translucent:  # full runs draw even at weight 0
                cu, cv = u, v
                cu = left if cu < left else cu
                cu = right if cu > right else cu
                cv = top if cv < top else cv
                cv = bottom if cv > bottom else cv
                e = ramp[shape_index(c['shape'], p, cu, cv)]
                s = dither(e, carry, depth) if depth <= 16 else (e & 0xFFFFFF if depth == 24 else e)
                if alpha:
                    a = dalpha[x]
                    if w == 255 or a == 0:
                        dalpha[x] = w
                        store(x, s)
                    else:
                        out, na = composite(depth, s, load(x), w, a)
                        dalpha[x] = na
                        store(x, out)
                else:
                    store(x, s if w == 255 else blend(depth, s, load(x), w))
            u = f32(u + du)
            v = f32(v + dv)
            x += 1
            n -= 1
    return bytes(dest), bytes(dalpha)


WIDTH = 48


def random_case(rng):
    c = {}
    c['depth'] = rng.choice((15, 16, 24, 32))
    c['alpha'] = rng.randrange(2)
    c['transparency'] = rng.choice((0, 0, 1, 128, 255, rng.randrange(1, 256)))
    c['shape'] = rng.randrange(9)
    n = rng.randrange(1, 5)
    c['colours'] = [rng.randrange(1 << 24) for _ in range(n)]
    c['positions'] = sorted(rng.randrange(-10, 280) for _ in range(n)) if rng.random() < 0.8 else \
        [rng.randrange(-10, 280) for _ in range(n)]
    c['angle'] = rng.randrange(0, 720) if rng.random() < 0.7 else rng.choice((0, 90, 180, 270, 45, 135, 225, 315))
    c['frequency'] = f32(rng.uniform(0.001, 2.0))
    c['armsn'] = rng.randrange(0, 6)
    c['phase'] = f32(rng.uniform(0, 40))
    c['reverse'] = rng.randrange(2)
    c['centremode'] = rng.choice((0, 0, 1, 1, 2))
    c['cx'], c['cy'] = f32(rng.uniform(0, 100)), f32(rng.uniform(0, 100))
    left, top = rng.randrange(-20, 20), rng.randrange(-20, 20)
    c['rect'] = (left, top, left + rng.randrange(1, 120), top + rng.randrange(1, 90))
    fill = dict(shape=c['shape'], centremode=c['centremode'], cx=c['cx'], cy=c['cy'], arms=float(c['armsn']),
                frequency=c['frequency'], phase=c['phase'], reverse=c['reverse'], angle=c['angle'])
    c['params'] = prepare(fill, c['rect'])
    c['ramp'] = build_ramp(c['colours'], c['positions'])
    r = c['rect']
    c['clamp'] = (r[0], r[1], r[2] - 1, r[3] - 1)
    c['originx'] = rng.randrange(0, WIDTH)
    c['u0'] = f32(rng.uniform(r[0] - 10, r[2] + 10))
    c['v0'] = f32(rng.uniform(r[1] - 10, r[3] + 10))
    c['du'] = f32(rng.choice((1.0, rng.uniform(-2, 2))))
    c['dv'] = f32(rng.choice((0.0, rng.uniform(-1, 1))))
    spans, x = [], 0
    while x < WIDTH - 1 and len(spans) < 6:
        x0 = rng.randrange(x, WIDTH)
        x1 = rng.randrange(x0, WIDTH + 1)
        spans.append((x0, x1, rng.choice((1, 1, 2, 2, 0, 3))))
        x = x1
    c['spans'] = spans
    cov = []
    while len(cov) < WIDTH:
        cov += [0] * rng.randrange(0, 7) if rng.random() < 0.4 else [rng.choice((255, rng.randrange(1, 256)))]
    c['cov'] = cov[:WIDTH]
    c['dest'] = bytes(rng.randrange(256) for _ in range(WIDTH * BPP[c['depth']]))
    c['dalpha'] = bytes(rng.choice((0, 255, rng.randrange(256))) for _ in range(WIDTH))
    return c


def write_case(out, c, expect):
    h = lambda b: b.hex() if b else '-'
    out.write('gradient %d %d %d %d\n' % (c['depth'], c['alpha'], c['transparency'], c['shape']))
    out.write('stops %d %s\n' % (len(c['colours']),
                                 ' '.join('%d %d' % cp for cp in zip(c['colours'], c['positions']))))
    out.write('style %d %08x %d %08x %d %d %08x %08x\n' % (c['angle'], bits(c['frequency']), c['armsn'],
                                                            bits(c['phase']), c['reverse'], c['centremode'],
                                                            bits(c['cx']), bits(c['cy'])))
    out.write('rect %d %d %d %d\n' % c['rect'])
    out.write('coords %d %08x %08x %08x %08x\n' % (c['originx'], bits(c['u0']), bits(c['v0']), bits(c['du']),
                                                   bits(c['dv'])))
    out.write('spans %d %s\n' % (len(c['spans']), ' '.join('%d %d %d' % s for s in c['spans'])))
    out.write('cov %s\n' % h(bytes(c['cov'])))
    out.write('dest %s %s\n' % (h(c['dest']), h(c['dalpha'])))
    out.write('expect %s %s\n' % (h(expect[0]), h(expect[1])))


def main():
    path = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 3306
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 600
    rng = random.Random(seed)
    written = skipped = 0
    with open(path, 'w') as out:
        while written < count:
            c = random_case(rng)
            try:
                expect = run(c)
            except Ambiguous:
                skipped += 1
                continue
            write_case(out, c, expect)
            written += 1
    print('%d cases, %d left out at integer boundaries' % (written, skipped))


if __name__ == '__main__':
    main()
