"""An exact model of the colour-scheme recolouring, and colorsys beside it.

hsl_oracle.py OUT writes "H colour packed" lines (RGB to packed HSL and back
"B packed colour") and "R colour palette tag result" lines for fixed and
random cases, computed with the conversion's own float constants. colorsys
must agree with every conversion to within 2 (degrees of hue, 255ths of
lightness and saturation); exit 1 otherwise. Recoloured channels are not
compared with colorsys: a whole degree of hue moves a channel by up to 4.
"""
import colorsys
import math
import random
import struct
import sys

K = struct.unpack("<f", struct.pack("<I", 0x3B80807F))[0]
J = struct.unpack("<f", struct.pack("<I", 0x3C888723))[0]


def rgb_to_hsl(c):
    r, g, b = c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF
    mx, mn = max(r, g, b), min(r, g, b)
    l = (mx + mn) >> 1
    if mx == mn:
        return 0xFFFF, l, 0
    if l < 128:
        s = math.trunc((mx - mn) / (mx + mn) * 255)
    else:
        s = math.trunc((mx - mn) * K / (2 - (mx + mn) * K) * 255)
    d = float(mx - mn)
    if r == mx:
        h = (g - b) / d
    elif g == mx:
        h = (b - r) / d + 2
    else:
        h = (r - g) / d + 4
    h *= 60
    while h < 0:
        h += 360
    return math.trunc(h) & 0xFFFF, l, max(0, min(255, s))


def int16(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def channel(m1, m2, h):
    if h > 360:
        h -= 360
    elif h < 0:
        h += 360
    if h < 60:
        v = m1 + math.trunc((m2 - m1) * h * J)
    elif h < 180:
        v = m2
    elif h < 240:
        v = m1 + math.trunc((m2 - m1) * (240 - h) * J)
    else:
        v = m1
    return v % 256


def hsl_to_rgb(h, l, s):
    if s == 0:
        return l | l << 8 | l << 16
    if l < 128:
        m2 = math.trunc(l * (s * K + 1))
    else:
        m2 = math.trunc(l * (1 - s * K) + 0.5 + s)
    m1 = 2 * l - m2
    r = channel(m1, m2, int16(h + 120))
    g = channel(m1, m2, int16(h))
    b = channel(m1, m2, int16(h - 120))
    return r + g * 256 + b * 65536


def recolour(c, p, t):
    h, l, s = rgb_to_hsl(c)
    ph, pl, ps = rgb_to_hsl(p)
    if t & 1:
        h = ph
    if t & 2:
        s = ps
    if t & 4:
        l = max(0, min(255, l + pl - 128))
    return hsl_to_rgb(h, l, s)


def colorsys_differs(c):
    h, l, s = rgb_to_hsl(c)
    r, g, b = (c & 0xFF) / 255, ((c >> 8) & 0xFF) / 255, ((c >> 16) & 0xFF) / 255
    ch, cl, cs = colorsys.rgb_to_hls(r, g, b)
    worst = max(abs(l - cl * 255), abs(s - cs * 255))
    if h != 0xFFFF:
        dh = abs(h - ch * 360) % 360
        worst = max(worst, min(dh, 360 - dh))
    return worst


def main():
    rnd = random.Random(67)
    out = open(sys.argv[1], "w")
    colours = [0xFF, 0xFF0000, 0xFF00, 0x808080, 0, 0xFFFFFF, 0x123456, 0xFA00FA]
    colours += [rnd.randrange(1 << 24) for _ in range(300)]
    for c in colours:
        h, l, s = rgb_to_hsl(c)
        packed = h | l << 16 | s << 24
        out.write("H %d %d\n" % (c, packed))
        out.write("B %d %d\n" % (packed, hsl_to_rgb(h, l, s)))
    worst = max(colorsys_differs(c) for c in colours)
    cases = [(0xFF, 0xFF0000, 0x11), (0x808080, 0xFF, 0x14), (0xFAFAFA, 0x90FFFF, 0x14)]
    for _ in range(600):
        cases.append((rnd.randrange(1 << 24), rnd.randrange(1 << 24), rnd.choice([1, 2, 3, 4, 5, 6, 7]) | 0x10))
    for c, p, t in cases:
        ours = recolour(c, p, t)
        out.write("R %d %d %d %d\n" % (c, p, t, ours))
    if worst > 2:
        print("colorsys differs by %g" % worst, file=sys.stderr)
        return 1
    return 0


sys.exit(main())
