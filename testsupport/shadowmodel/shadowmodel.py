#!/usr/bin/env python3
"""Independent integer model of the destination-over shadow kernels and the
blurred-mask builder. Writes random cases with their expected results:

  comp KIND DEPTH LANES W H OX OY OPACITY COLOUR L T R B
  blur SOFTNESS LANES W H OX OY SL ST SR SB DL DT DR DB
followed by lines of hex bytes (comp: pixels, alpha, mask, expected pixels,
expected alpha; blur: source, tested, destination, expected destination).
KIND is HO, HT, SO or ST (hard/soft, opaque/translucent); L T R B is the
object box (hard, clipped to the plane) or the mask rectangle (soft)."""
import random
import struct
import sys

R = [65535, 65535] + [65536 // a for a in range(2, 256)]
FIELDS = {15: (0x1F, 0x3E0, 0x7C00), 16: (0x1F, 0x7E0, 0xF800),
          24: (0xFF, 0xFF00, 0xFF0000), 32: (0xFF, 0xFF00, 0xFF0000)}
BYTES = {15: 2, 16: 2, 24: 3, 32: 4}
# (mask, shift) for red, green, blue of each depth's format.
FORMAT = {15: ((0x7C00, 7), (0x3E0, 2), (0x1F, -3)), 16: ((0xF800, 8), (0x7E0, 3), (0x1F, -3)),
          24: ((0xFF0000, 16), (0xFF00, 8), (0xFF, 0)), 32: ((0xFF0000, 16), (0xFF00, 8), (0xFF, 0))}

KERNELS = {
    1: (3, [0, 3, 0, 3, 10, 3, 0, 3, 0]),
    2: (3, [1, 3, 1, 3, 5, 3, 1, 3, 1]),
    3: (5, [0, 1, 3, 1, 0, 1, 3, 5, 3, 1, 3, 5, 15, 5, 3, 1, 3, 5, 3, 1, 0, 1, 3, 1, 0]),
    4: (5, [1, 3, 5, 3, 1, 3, 5, 7, 5, 3, 5, 7, 9, 7, 5, 3, 5, 7, 5, 3, 1, 3, 5, 3, 1]),
    5: (7, [0, 5, 10, 15, 10, 5, 0, 5, 10, 15, 20, 15, 10, 5, 10, 15, 20, 25, 20, 15, 10,
            15, 20, 25, 30, 25, 20, 15, 10, 15, 20, 25, 20, 15, 10, 5, 10, 15, 20, 15, 10, 5,
            0, 5, 10, 15, 10, 5, 0]),
}


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def scaled(weights):
    f = f32(256.0 / sum(weights))
    return [min(255, int(f32(w * f))) for w in weights]


def colour_to_pixel(depth, colour):
    p = 0
    for (mask, shift), byte in zip(FORMAT[depth], (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)):
        v = byte << shift if shift >= 0 else byte >> -shift
        p = (p & ~mask) | (v & mask)
    return p


def load(buf, off, n):
    return int.from_bytes(buf[off:off + n], 'little')


def store(buf, off, n, v, colour_only):
    if colour_only:
        n = 3
    buf[off:off + n] = (v & ((1 << (8 * n)) - 1)).to_bytes(n, 'little')


def blend_plain(depth, d, a, s, c):
    A = a + (((255 - a) * s + 255) >> 8)
    out = 0
    for f, m in enumerate(FIELDS[depth]):
        T = (d & m) * a + (255 - a) * (((c & m) * s) >> 8)
        if A == 255:
            v = T >> 8
        elif f < 2:
            v = (T * R[A]) >> 16
        else:
            v = (T >> 16) * R[A]
        out |= v & m
    return out, A


def blend_lanes32(d, a, s, c):
    A = 255 - (((255 - a) * (255 - s)) >> 8)
    out = 0
    for k in range(3):
        dk, ck = (d >> (8 * k)) & 0xFF, (c >> (8 * k)) & 0xFF
        T = (dk * a + ((ck * s) >> 8) * (255 - a)) & 0xFFFF
        v = T >> 8
        if A != 255:
            v = min(255, ((v << 8) * R[A]) >> 16 if R[A] < 65536 else 0)
        out |= v << (8 * k)
    return out, A


def composite(kind, depth, lanes, w, h, ox, oy, opacity, colour, rect, px, al, mk):
    hard, trans = kind[0] == 'H', kind[1] == 'T'
    opacity = max(0, min(255, opacity))
    if not trans:
        opacity = 255
    B = BYTES[depth]
    C = colour_to_pixel(depth, colour)
    l, t, r, b = rect
    if hard:
        cov_area = (0, 0, w, h)
    else:
        cov_area = (max(0, l), max(0, t), min(w, r), min(h, b))
    dl, dt, dr, db = l + ox, t + oy, r + ox, b + oy
    dl, dt = max(dl, 0, cov_area[0] + ox), max(dt, 0, cov_area[1] + oy)
    dr, db = min(dr, w, cov_area[2] + ox), min(db, h, cov_area[3] + oy)
    if dl >= dr or dt >= db:
        return
    width = dr - dl
    colour_only = lanes and depth == 32
    rows = range(db - 1, dt - 1, -1) if hard and oy >= 0 else range(dt, db)
    cov_plane = al if hard else mk

    def one(i, x, y, cv):
        s = cv[i]
        a = al[y * w + x]
        if s == 0 or a == 255:
            return
        if trans:
            s = (s * opacity) >> 8
        o = (y * w + x) * B
        if a == 0:
            store(px, o, B, C, colour_only)
            al[y * w + x] = s
            return
        d = load(px, o, B)
        v, A = blend_lanes32(d, a, s, C) if colour_only else blend_plain(depth, d, a, s, C)
        store(px, o, B, v, colour_only)
        al[y * w + x] = A

    for y in rows:
        start = (y - oy) * w + (dl - ox)
        cv = bytes(cov_plane[start:start + width])  # a row's coverage, read before it is written
        if not (hard and oy == 0 and ox > 0):
            cv = None
        i = 0
        while i < width:
            cur = cv if cv is not None else cov_plane[start:start + width]
            if width - i > 4:
                c4 = cur[i:i + 4]
                a4 = al[y * w + dl + i:y * w + dl + i + 4]
                if all(v == 0 for v in c4) or all(v == 255 for v in a4):
                    i += 4
                    continue
                if all(v == 0 for v in a4):
                    for k in range(4):
                        store(px, (y * w + dl + i + k) * B, B, C, colour_only)
                        al[y * w + dl + i + k] = (c4[k] * opacity) >> 8 if trans else c4[k]
                    i += 4
                    continue
                for k in range(4):
                    one(i, dl + i, y, cur if cv is not None else cov_plane[start:start + width])
                    i += 1
                continue
            one(i, dl + i, y, cur)
            i += 1


def shadow_blur(softness, lanes, w, h, ox, oy, srect, drect, src, tst, dst):
    size, weights = KERNELS[softness]
    total = sum(weights)
    sc = scaled(weights)
    half = size // 2
    sl, st, sr, sb = max(srect[0], 0), max(srect[1], 0), min(srect[2], w), min(srect[3], h)
    dl, dt, dr, db = max(drect[0], 0), max(drect[1], 0), min(drect[2], w), min(drect[3], h)
    if sl >= sr or st >= sb or dl >= dr or dt >= db:
        return

    def hidden(x, y):
        px, py = x + ox, y + oy
        return sl <= px < sr and st <= py < sb and tst[py * w + px] == 255

    def plain(x, y):
        total_sum = 0
        for j in range(-half, half + 1):
            v = y + j
            if not st <= v < sb:
                continue
            for i in range(-half, half + 1):
                u = x + i
                if sl <= u < sr:
                    total_sum += src[v * w + u] * weights[(j + half) * size + i + half]
        dst[y * w + x] = min(255, total_sum // total)

    for y in range(dt, db):
        rows_inside = y - half >= st and y + half < sb
        x = dl
        while x < dr:
            if lanes and rows_inside and x + 3 < dr and x - half >= sl and x + 3 + half < sr:
                for lane in range(4):
                    acc = 0
                    for j in range(size):
                        for i in range(size):
                            acc = min(65535, acc + src[(y + j - half) * w + x + lane + i - half] * sc[j * size + i])
                    if not hidden(x + lane, y):
                        dst[y * w + x + lane] = acc >> 8
                x += 4
                continue
            if not hidden(x, y):
                plain(x, y)
            x += 1


def alpha_plane(rng, n):
    # Runs of 0 and 255 with translucent values between, so every step of
    # the kernels is met.
    out = bytearray()
    while len(out) < n:
        kind = rng.random()
        run = rng.randint(1, 12)
        if kind < 0.3:
            out += bytes(run)
        elif kind < 0.6:
            out += bytes([255]) * run
        else:
            out += bytes(rng.randint(0, 255) for _ in range(run))
    return out[:n]


def main():
    rng = random.Random(20261219)
    lines = []
    for n in range(600):
        kind = rng.choice(['HO', 'HT', 'SO', 'ST'])
        depth = rng.choice([15, 16, 24, 32])
        lanes = n % 2
        w, h = rng.randint(1, 40), rng.randint(1, 12)
        ox, oy = rng.randint(-6, 6), rng.randint(-4, 4)
        if n % 7 == 0:
            oy = 0
        opacity = rng.choice([0, 1, 128, 200, 254, 255]) if kind[1] == 'T' else 255
        colour = rng.getrandbits(24)
        l, t = rng.randint(-4, w), rng.randint(-3, h)
        rect = (l, t, l + rng.randint(0, w + 4), t + rng.randint(0, h + 3))
        B = BYTES[depth]
        px = bytearray(rng.getrandbits(8) for _ in range(w * h * B))
        if depth in (15, 16):
            for i in range(1, len(px), 2):
                if depth == 15:
                    px[i] &= 0x7F
        al = alpha_plane(rng, w * h)
        mk = alpha_plane(rng, w * h)
        epx, eal = bytearray(px), bytearray(al)
        composite(kind, depth, lanes, w, h, ox, oy, opacity, colour, rect, epx, eal, mk)
        lines.append('comp %s %d %d %d %d %d %d %d %d %d %d %d %d' % ((kind, depth, lanes, w, h, ox, oy, opacity, colour) + rect))
        lines += [bytes(b).hex() or '-' for b in (px, al, mk, epx, eal)]
    for n in range(300):
        softness = rng.randint(1, 5)
        lanes = n % 2
        w, h = rng.randint(1, 30), rng.randint(1, 16)
        ox, oy = rng.randint(-5, 5), rng.randint(-5, 5)
        l, t = rng.randint(-2, w // 2), rng.randint(-2, h // 2)
        srect = (l, t, l + rng.randint(0, w + 2), t + rng.randint(0, h + 2))
        drect = srect if n % 3 else (rng.randint(-2, w), rng.randint(-2, h), rng.randint(0, w + 2), rng.randint(0, h + 2))
        src = alpha_plane(rng, w * h)
        tst = src if n % 2 == 0 else alpha_plane(rng, w * h)
        dst = bytearray(rng.getrandbits(8) for _ in range(w * h))
        exp = bytearray(dst)
        shadow_blur(softness, lanes, w, h, ox, oy, srect, drect, src, tst, exp)
        lines.append('blur %d %d %d %d %d %d %d %d %d %d %d %d %d %d' % ((softness, lanes, w, h, ox, oy) + srect + drect))
        lines += [bytes(b).hex() or '-' for b in (src, tst, dst, exp)]
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
