#!/usr/bin/env python3
"""Independent model of the nearest-texel, one-to-one and bilinear texture span routines.

Writes a case file of seeded random spans with the bytes every processor
path must leave in the destination and its alpha plane. Integer kernels,
single precision through struct; standard library only.

Usage: spanmodel.py OUTPUT [SEED] [COUNT]
"""
import random
import struct
import sys

R = [65535, 65535] + [65536 // i for i in range(2, 256)]

FIELDS = {
    15: ((0x1F, 0), (0x3E0, 5), (0x7C00, 10)),
    16: ((0x1F, 0), (0x7E0, 5), (0xF800, 11)),
    24: ((0xFF, 0), (0xFF00, 8), (0xFF0000, 16)),
    32: ((0xFF, 0), (0xFF00, 8), (0xFF0000, 16)),
}
WIDEN = {15: (3, 3, 3), 16: (3, 2, 3), 24: (0, 0, 0), 32: (0, 0, 0)}
BPP = {15: 2, 16: 2, 24: 3, 32: 4}


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def f32bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def blend_plain(depth, d, s, w):
    out = 0
    for mask, sh in FIELDS[depth]:
        df, sf = (d & mask) >> sh, (s & mask) >> sh
        out |= ((df * (256 - w) + sf * w) // 256) << sh
    return out


def blend_lanes(depth, d, s, w):
    # Widened fields give the same colour; the fourth byte of 32-bit pixels
    # stays the destination's.
    out = 0
    for (mask, sh), wd in zip(FIELDS[depth], WIDEN[depth]):
        d8, s8 = ((d & mask) >> sh) << wd, ((s & mask) >> sh) << wd
        v = (d8 * 256 + w * (s8 - d8)) >> 8
        out |= (v >> wd) << sh
    if depth == 32:
        out |= d & 0xFF000000
    return out


def new_alpha(t, da):
    return t + (((255 - t) * da + 255) >> 8)


def composite_plain(depth, d, s, t, da, na, top_rule=True):
    out = 0
    for i, (mask, sh) in enumerate(FIELDS[depth]):
        total = (s & mask) * t + (255 - t) * (((d & mask) * da) >> 8)
        if na == 255:
            v = total >> 8
        elif i == 2 and top_rule:
            v = (total >> 16) * R[na]
        else:
            v = (total * R[na]) >> 16
        out |= v & mask
    return out


def composite_lanes(depth, d, s, t, da, na):
    k = ((255 - t) * da) >> 8
    out = 0
    for (mask, sh), wd in zip(FIELDS[depth], WIDEN[depth]):
        d8, s8 = ((d & mask) >> sh) << wd, ((s & mask) >> sh) << wd
        o = min(255, 4 * (((s8 * t + d8 * k) // 2) * (R[na] // 2) // 65536))
        out |= (o >> wd) << sh
    return out


class Case:
    pass


def index_trunc(x, lo, hi):
    if not x >= lo:
        return lo
    if x > hi:
        return hi
    return int(x)


def index_round(x, lo, hi):
    y = x if x > lo else float(lo)
    y = y if y < hi else float(hi)
    return int(round(y))


def run(c, path):
    depth, bpp = c.depth, BPP[c.depth]
    dest = bytearray(c.dest)
    dalpha = bytearray(c.dalpha)
    lanes = path != 0
    opacity = 255 - c.transparency

    def load(buf, off):
        return int.from_bytes(buf[off:off + bpp], 'little')

    def texel(iu, iv):
        return load(c.tex, c.texorigin + iv * c.pitch + iu * bpp)

    def texalpha(iu, iv):
        return c.texalpha[c.alphaorigin + iv * c.apitch + iu]

    def store(x, v):
        dest[(c.destoff + x) * bpp:(c.destoff + x + 1) * bpp] = (v & ((1 << (8 * bpp)) - 1)).to_bytes(bpp, 'little')

    def blend(x, s, w):
        d = load(dest, (c.destoff + x) * bpp)
        store(x, blend_lanes(depth, d, s, w) if lanes else blend_plain(depth, d, s, w))

    def composite(x, s, t):
        da = dalpha[x]
        na = new_alpha(t, da)
        d = load(dest, (c.destoff + x) * bpp)
        store(x, composite_lanes(depth, d, s, t, da, na) if lanes else composite_plain(depth, d, s, t, da, na))
        dalpha[x] = na

    def draw(x, iu, iv, cov, full):
        if not full and cov == 0:
            return
        k = c.kind
        if k == 0:
            if c.translucent:
                w = opacity if full else (cov * opacity) >> 8
                if not full and w == 0:
                    return
                blend(x, texel(iu, iv), w)
            elif cov == 255:
                store(x, texel(iu, iv))
            else:
                blend(x, texel(iu, iv), cov)
        elif k == 1:
            if c.translucent:
                if full:
                    a = texalpha(iu, iv)
                    if a == 0:
                        return
                    m = a if (c.strict and opacity == 255) else (a * opacity) >> 8
                else:
                    w = (cov * opacity) >> 8
                    if w == 0:
                        return
                    a = texalpha(iu, iv)
                    if a == 0:
                        return
                    m = (a * w) >> 8
            else:
                a = texalpha(iu, iv)
                if a == 0:
                    return
                m = a if cov == 255 else (a * cov) >> 8
            if c.strict and m == 0:
                return
            if m == 255:
                store(x, texel(iu, iv))
            else:
                blend(x, texel(iu, iv), m)
        else:
            if k == 3:
                a = texalpha(iu, iv)
                if a == 0:
                    return
                if not c.translucent:
                    m = a if cov == 255 else (a * cov) >> 8
                elif full:
                    m = a if opacity == 255 else (a * opacity) >> 8
                else:
                    t0 = (cov * opacity) >> 8
                    if t0 == 0:
                        return
                    m = (a * t0) >> 8
                if c.strict and m == 0:
                    return
            elif c.translucent:
                m = opacity if full else (cov * opacity) >> 8
                if not full and m == 0:
                    return
            else:
                m = cov
            s = texel(iu, iv)
            if m == 255:
                store(x, s)
                dalpha[x] = 255
            elif dalpha[x] == 0:
                store(x, s)
                dalpha[x] = m
            elif dalpha[x] == 255:
                blend(x, s, m)
            else:
                composite(x, s, m)

    def zeros(pos, remaining):
        k = 0
        while k < remaining and c.cov[pos + k] == 0:
            k += 1
        return k

    l, t, r, b = c.clamp
    du, dv = c.du, c.dv
    for x0, x1, kind in c.spans:
        n = x1 - x0
        if kind not in (1, 2) or n <= 0:
            continue
        full = kind == 1
        off = x0 - c.originx
        u = f32(c.u0 + off * du)
        v = f32(c.v0 + off * dv)
        x, rem = x0, n

        def cov_at(i):
            return 255 if full else c.cov[x + i]

        if path in (0, 1):
            while rem > 0:
                if not full:
                    k = zeros(x, rem)
                    if k:
                        x += k
                        rem -= k
                        u = f32(u + k * du)
                        v = f32(v + k * dv)
                        continue
                draw(x, index_trunc(u, l, r), index_trunc(v, t, b), cov_at(0), full)
                x += 1
                rem -= 1
                u = f32(u + du)
                v = f32(v + dv)
        elif path == 2:
            ua, ub, va, vb = u, f32(u + du), v, f32(v + dv)
            su, sv = f32(du + du), f32(dv + dv)
            while rem > 0:
                if not full:
                    k = zeros(x, rem)
                    if k:
                        ku, kv = f32(k * du), f32(k * dv)
                        ua, ub, va, vb = f32(ua + ku), f32(ub + ku), f32(va + kv), f32(vb + kv)
                        x += k
                        rem -= k
                        continue
                ia = (index_trunc(ua, l, r), index_trunc(va, t, b))
                ib = (index_trunc(ub, l, r), index_trunc(vb, t, b))
                skip = c.kind in (1, 3) and texalpha(*ia) == 0 and texalpha(*ib) == 0
                if not skip:
                    draw(x, ia[0], ia[1], cov_at(0), full)
                    if rem >= 2:
                        draw(x + 1, ib[0], ib[1], cov_at(1), full)
                ua, ub, va, vb = f32(ua + su), f32(ub + su), f32(va + sv), f32(vb + sv)
                x += 2
                rem -= 2
        else:
            offu = [0.0, du, f32(du + du), f32(3.0 * du)]
            offv = [0.0, dv, f32(dv + dv), f32(3.0 * dv)]
            lu = [f32(u + o) for o in offu]
            lv = [f32(v + o) for o in offv]
            gu, gv = f32(4.0 * du), f32(4.0 * dv)
            while rem > 0:
                if not full:
                    k = zeros(x, rem)
                    if k:
                        ku, kv = f32(k * du), f32(k * dv)
                        lu = [f32(a + ku) for a in lu]
                        lv = [f32(a + kv) for a in lv]
                        x += k
                        rem -= k
                        continue
                for i in range(min(rem, 4)):
                    draw(x + i, index_round(lu[i], l, r), index_round(lv[i], t, b), cov_at(i), full)
                lu = [f32(a + gu) for a in lu]
                lv = [f32(a + gv) for a in lv]
                x += 4
                rem -= 4
    return bytes(dest), bytes(dalpha)


def run_copy(c, path):
    """One-to-one walk: the start texel once per span, then along the row,
    clipped to the clamp rectangle."""
    depth, bpp = c.depth, BPP[c.depth]
    dest = bytearray(c.dest)
    dalpha = bytearray(c.dalpha)
    lanes = path != 0
    w = 255 - c.transparency
    l, t, r, b = c.clamp

    def load(buf, off):
        return int.from_bytes(buf[off:off + bpp], 'little')

    def store(x, v):
        dest[(c.destoff + x) * bpp:(c.destoff + x + 1) * bpp] = (v & ((1 << (8 * bpp)) - 1)).to_bytes(bpp, 'little')

    def blend(x, s, k):
        d = load(dest, (c.destoff + x) * bpp)
        store(x, blend_lanes(depth, d, s, k) if lanes else blend_plain(depth, d, s, k))

    def comp(x, s, wt):
        a = dalpha[x]
        if wt == 255 or a == 0:
            store(x, s)
            dalpha[x] = wt
        elif a == 255:
            blend(x, s, wt)
        else:
            na = new_alpha(wt, a)
            d = load(dest, (c.destoff + x) * bpp)
            store(x, composite_lanes(depth, d, s, wt, a, na) if lanes
                  else composite_plain(depth, d, s, wt, a, na, depth >= 24 or (c.kind == 3 and c.translucent)))
            dalpha[x] = na

    for x0, x1, kind in c.spans:
        n = x1 - x0
        if kind not in (1, 2) or n <= 0:
            continue
        off = x0 - c.originx
        col = int(f32(c.u0 + off * c.du))
        row = int(f32(c.v0 + off * c.dv))
        if row < t or row > b:
            continue
        for i in range(n):
            cc = col + i
            if cc < l or cc > r:
                continue
            x = x0 + i
            h = 255 if kind == 1 else c.cov[x]
            if h == 0:
                continue
            cls = 'full' if kind == 1 else ('run' if h == 255 else 'partial')
            s = load(c.tex, c.texorigin + row * c.pitch + cc * bpp)
            q = c.texalpha[c.alphaorigin + row * c.apitch + cc]
            if c.kind == 0:
                if not c.translucent:
                    if cls == 'partial':
                        blend(x, s, h)
                    else:
                        store(x, s)
                elif cls == 'partial':
                    k = (h * w) >> 8
                    if k:
                        blend(x, s, k)
                elif w == 255:
                    store(x, s)
                elif cls == 'run' or w:
                    blend(x, s, w)
            elif c.kind == 1:
                if not c.translucent:
                    k = (h * q) >> 8 if cls == 'partial' else q
                elif cls == 'full':
                    k = q if w == 255 else (w * q) >> 8
                elif cls == 'run':
                    if q == 0:
                        continue
                    if q == 255:
                        if w == 255:
                            store(x, s)
                        else:
                            blend(x, s, w)
                    else:
                        blend(x, s, q if w == 255 else (q * w) >> 8)
                    continue
                else:
                    k = (((h * w) >> 8) * q) >> 8
                if k == 0:
                    continue
                if k == 255:
                    store(x, s)
                else:
                    blend(x, s, k)
            elif c.kind == 2:
                if not c.translucent:
                    wt = h if cls == 'partial' else 255
                elif cls == 'partial':
                    wt = (h * w) >> 8
                    if not wt:
                        continue
                else:
                    wt = w
                    if cls == 'full' and not wt:
                        continue
                comp(x, s, wt)
            elif not c.translucent:
                wt = (h * q) >> 8 if cls == 'partial' else q
                if wt:
                    comp(x, s, wt)
            else:
                if cls == 'full':
                    wt = q if w == 255 else (q * w) >> 8
                elif cls == 'run':
                    if q == 0:
                        continue
                    wt = w if q == 255 else (q if w == 255 else (q * w) >> 8)
                else:
                    wt = (q * ((h * w) >> 8)) >> 8
                if wt or cls == 'run':
                    comp(x, s, wt)
    return bytes(dest), bytes(dalpha)


def bilinear_axis(x, lo, hi):
    """Clamped position (NaN to the lower bound): texel, neighbour, 256ths."""
    if not x >= lo:
        x = float(lo)
    if x > hi:
        x = float(hi)
    i = min(max(int(x), lo), hi)
    f = min(max(int((x - i) * 256), 0), 256)
    return i, min(max(i + 1, lo), hi), f


def field_values(depth, p):
    return [(p & mask) >> sh for mask, sh in FIELDS[depth]]


def join_fields(depth, vals):
    out = 0
    for v, (mask, sh) in zip(vals, FIELDS[depth]):
        out |= v << sh
    return out


def run_bilinear(c, path):
    """Bilinear members, plain (path 0) and lane (path 1) writes."""
    depth, bpp = c.depth, BPP[c.depth]
    dest = bytearray(c.dest)
    dalpha = bytearray(c.dalpha)
    lanes = path == 1
    opacity = 255 - c.transparency
    texalpha_kind = c.kind in (1, 3)
    top_rule = not (c.translucent and c.kind == 2 and depth < 24)
    maxima = [mask >> sh for mask, sh in FIELDS[depth]]

    def load(buf, off):
        return int.from_bytes(buf[off:off + bpp], 'little')

    def texel(iu, iv):
        return load(c.tex, c.texorigin + iv * c.pitch + iu * bpp)

    def texalpha(iu, iv):
        return c.texalpha[c.alphaorigin + iv * c.apitch + iu]

    def store(x, v):
        dest[(c.destoff + x) * bpp:(c.destoff + x + 1) * bpp] = (v & ((1 << (8 * bpp)) - 1)).to_bytes(bpp, 'little')

    def blend(x, s, w):
        d = load(dest, (c.destoff + x) * bpp)
        store(x, blend_lanes(depth, d, s, w) if lanes else blend_plain(depth, d, s, w))

    def draw(x, u, v, cov, full):
        w = cov
        if c.translucent:
            w = opacity if full else (cov * opacity) >> 8
            if not full and w == 0:
                return
        l, t, r, b = c.clamp
        iu, iu1, fu = bilinear_axis(u, l, r)
        iv, iv1, fv = bilinear_axis(v, t, b)
        wt = [((256 - fu) * (256 - fv)) >> 8, (fu * (256 - fv)) >> 8, ((256 - fu) * fv) >> 8, (fu * fv) >> 8]
        wt[0] += 256 - sum(wt)
        pos = [(iu, iv), (iu1, iv), (iu, iv1), (iu1, iv1)]
        ta = 255
        if texalpha_kind:
            al = [texalpha(*q) for q in pos]
            ta = al[0] if len(set(al)) == 1 else sum(a * k for a, k in zip(al, wt)) >> 8
            if ta == 0:
                return
            w = ta if w == 255 else (ta * w) >> 8
            wt = [k if a == 255 else (k * a) >> 8 for a, k in zip(al, wt)]
            if w == 0:
                return
        if fu <= 1 or fu >= 255:
            col = 0 if fu <= 1 else 1
            picks = [col, col + 2]
            if fv <= 1:
                picks = [col]
            elif fv >= 255:
                picks = [col + 2]
        else:
            picks = [0, 1, 2, 3]
        if len(picks) == 1:
            s = texel(*pos[picks[0]])
        else:
            sums = [0, 0, 0]
            for j in picks:
                for f, val in enumerate(field_values(depth, texel(*pos[j]))):
                    sums[f] += (val * wt[j]) // 256
            if texalpha_kind and ta < 255:
                sums = [min(v * R[ta] // 256, m) for v, m in zip(sums, maxima)]
            s = join_fields(depth, sums)
        if c.kind in (0, 1):
            if w == 255:
                store(x, s)
            else:
                blend(x, s, w)
            return
        da = dalpha[x]
        if w == 255:
            store(x, s)
            dalpha[x] = 255
        elif da == 0:
            store(x, s)
            dalpha[x] = w
        elif da == 255:
            blend(x, s, w)
        else:
            na = new_alpha(w, da)
            d = load(dest, (c.destoff + x) * bpp)
            store(x, composite_lanes(depth, d, s, w, da, na) if lanes
                  else composite_plain(depth, d, s, w, da, na, top_rule))
            dalpha[x] = na

    du, dv = c.du, c.dv
    for x0, x1, kind in c.spans:
        n = x1 - x0
        if kind not in (1, 2) or n <= 0:
            continue
        full = kind == 1
        off = x0 - c.originx
        u = f32(c.u0 + off * du)
        v = f32(c.v0 + off * dv)
        x, rem = x0, n
        while rem > 0:
            if not full:
                k = 0
                while k < rem and c.cov[x + k] == 0:
                    k += 1
                if k:
                    x += k
                    rem -= k
                    u = f32(u + k * du)
                    v = f32(v + k * dv)
                    continue
            draw(x, u, v, 255 if full else c.cov[x], full)
            x += 1
            rem -= 1
            u = f32(u + du)
            v = f32(v + dv)
    return bytes(dest), bytes(dalpha)


def random_case(rng):
    c = Case()
    c.depth = rng.choice((15, 16, 24, 32))
    pick = rng.random()
    c.copy = pick < 0.3
    c.bilinear = pick >= 0.6
    c.translucent = rng.random() < (0.5 if c.bilinear else 0.35)
    c.kind = rng.choice((0, 1, 2, 3))
    # The translucent bilinear family's one-texel members of the texture
    # alpha kinds follow their own weight rules.
    c.strict = c.bilinear and c.translucent and c.kind in (1, 3)
    if c.bilinear and c.translucent:
        c.transparency = rng.choice((rng.randint(1, 254), rng.randint(1, 254), 0, 1, 255))
    else:
        c.transparency = rng.choice((rng.randint(1, 255), 255, 0 if c.copy else 1)) if c.translucent else 0
    bpp = BPP[c.depth]
    w, h = rng.randint(1, 9), rng.randint(1, 6)
    pad = rng.randint(0, 3)
    pitch = (w + pad) * bpp + rng.randint(0, 3)
    apitch = w + rng.randint(0, 5)
    c.tex = bytes(rng.getrandbits(8) for _ in range(pitch * h))
    weights = (0, 255, rng.randint(1, 254))
    c.texalpha = bytes(rng.choice(weights) if rng.random() < 0.6 else rng.getrandbits(8) for _ in range(apitch * h))
    if c.bilinear and rng.random() < 0.3:
        # Bright texels beside transparent ones: the filtered alpha's division.
        c.tex = bytes(rng.choice((255, 255, rng.getrandbits(8))) for _ in range(pitch * h))
        c.texalpha = bytes(rng.choice((0, 0, 255)) for _ in range(apitch * h))
    neg = rng.random() < 0.3  # rows bottom-up
    c.pitch = -pitch if neg else pitch
    c.apitch = -apitch if neg else apitch
    c.texorigin = pitch * (h - 1) if neg else 0
    c.alphaorigin = apitch * (h - 1) if neg else 0
    l = rng.randint(0, w - 1)
    t = rng.randint(0, h - 1)
    c.clamp = (l, t, rng.randint(l, w - 1), rng.randint(t, h - 1))
    width = rng.randint(1, 70)
    c.destoff = rng.randint(0, 3)  # unaligned starts
    c.dest = bytes(rng.getrandbits(8) for _ in range((width + c.destoff) * bpp))
    c.dalpha = bytes(rng.choice((0, 255, rng.getrandbits(8))) for _ in range(width))
    c.cov = bytes(rng.choice((0, 0, 0, 255, rng.getrandbits(8))) for _ in range(width))
    spans = []
    x = 0
    while x < width and len(spans) < 4:
        x0 = x + rng.randint(0, 5)
        x1 = min(width, x0 + rng.randint(-1, 30))
        if x0 >= width:
            break
        spans.append((x0, x1, rng.choice((1, 1, 2, 2, 2, 0, 3))))
        x = max(x0, x1)
    c.spans = spans
    c.originx = rng.randint(-5, width)
    scale = rng.choice((1.0, 0.25, 0.1, 0.3333, 2.0, 0.7))
    if c.copy and rng.random() < 0.7:
        scale = 1.0
    if c.bilinear and rng.random() < 0.2:
        scale = rng.choice((1.0 / 256, 3.0 / 256, 0.5))  # near-texel shortcuts
    c.du = f32(rng.uniform(-1.5, 1.5) * scale)
    c.dv = f32(rng.uniform(-0.5, 0.5) * scale)
    c.u0 = f32(rng.uniform(-3, w + 3))
    c.v0 = f32(rng.uniform(-2, h + 2))
    if c.bilinear and rng.random() < 0.2:
        c.u0 = f32(rng.randint(-1, w) + rng.choice((0.0, 1.0 / 256, 2.0 / 256, 254.0 / 256, 255.0 / 256)))
        c.v0 = f32(rng.randint(-1, h) + rng.choice((0.0, 1.0 / 256, 2.0 / 256, 254.0 / 256, 255.0 / 256)))
    if c.copy and spans and rng.random() < 0.8:
        # Start texels near the clamp rectangle, so most spans draw.
        c.originx = spans[0][0] + rng.randint(-2, 2)
        c.u0 = f32(rng.uniform(c.clamp[0] - 2, c.clamp[2] + 1))
        c.v0 = f32(rng.uniform(c.clamp[1], c.clamp[3] + 0.99))
        if rng.random() < 0.7:
            c.du, c.dv = 1.0, 0.0
    return c


def hexs(b):
    return b.hex() if b else '-'


def write_case(out, c):
    family = (4 if c.bilinear else 2 if c.copy else 0) + int(c.translucent)
    out.write('case %d %d %d %d\n' % (c.depth, c.kind, family, c.transparency))
    out.write('tex %d %d %s\n' % (c.texorigin, c.pitch, hexs(c.tex)))
    out.write('alpha %d %d %s\n' % (c.alphaorigin, c.apitch, hexs(c.texalpha)))
    out.write('clamp %d %d %d %d\n' % c.clamp)
    out.write('dest %d %s %s\n' % (c.destoff, hexs(c.dest), hexs(c.dalpha)))
    out.write('cov %s\n' % hexs(c.cov))
    out.write('spans %d %s\n' % (len(c.spans), ' '.join('%d %d %d' % s for s in c.spans)))
    out.write('coords %d %08x %08x %08x %08x\n' % (c.originx, f32bits(c.u0), f32bits(c.v0), f32bits(c.du),
                                                  f32bits(c.dv)))
    for path in range(4):
        if c.copy:
            d, a = run_copy(c, path)
        elif c.bilinear and path < 2:
            d, a = run_bilinear(c, path)
        else:
            d, a = run(c, path)
        out.write('expect %d %s %s\n' % (path, hexs(d), hexs(a)))


def main():
    target = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261217
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2400
    rng = random.Random(seed)
    with open(target, 'w') as out:
        for _ in range(count):
            write_case(out, random_case(rng))


if __name__ == '__main__':
    main()
