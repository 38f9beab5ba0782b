#!/usr/bin/env python3
"""Independent model of the page curl's main pass, written from the effect's
description: the fold line, the two halves of the cylinder and the walk of
the folded-back flap, in single precision, with the shading.

Reads commands on stdin, one a line, and prints one answer line each:
  curl W H ANGLE FRACTION SHADING PROGRESS BACKGROUND [COLOUR]
      -> the 32-bit target pixels, hex, rows joined by "/", after the main
         pass of a block over (0, 0, W, H) on a target filled with
         BACKGROUND. The picture is opaque, without alpha planes; its pixel
         (x, y) is picture(x, y) below, or COLOUR all over.
  rule DEPTH TRANSLUCENT PICTUREALPHA TARGETALPHA SHADED OPACITY S:SA:D:DA:SHADE ...
      -> "D:DA ..." (hex): each picture pixel S (alpha SA) written over
         target pixel D (alpha DA) by the pixel rule of that routine.
"""
import math
import struct
import sys


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def trunc(v):
    return 0 if v != v else int(v)


def picture(x, y):
    return (((x * 37 + y * 11) & 0xFF) << 16) | (((x * 5 + y * 29) & 0xFF) << 8) | (((x ^ y) * 3) & 0xFF)


def shade(v, sh):
    a = sh >> 24
    white = (sh & 0xFFFFFF) != 0
    out = 0
    for m in (0xFF0000, 0x00FF00, 0x0000FF):
        c = v & m
        k = m if white else 0
        out |= ((c * 256 + a * (k - c)) >> 8) & m
    return out


def clamp_ratio(v):
    return max(-1.0, min(1.0, v))


def curl(w, h, angle, fraction, shading, progress, background, picture=picture):
    c, s, t = f(math.cos(angle)), f(math.sin(angle)), f(math.tan(angle))
    r = f(w * fraction)
    e = f(r / f(abs(c)))
    slant = f(h * t)
    if t < 0:
        sx, ex = f(0.0 - e), f(f(w + e) - slant)
    else:
        sx, ex = f(f(0.0 - e) - slant), f(w + e)
    cw = trunc(e)
    pos = not (s < 0)
    f157 = f(1.57)

    fx, fy, fs = [], [], []
    d = 0.0 if pos else (-r if c < 0 else r)
    for i in range(cw):
        g = f(f(r * f(math.asin(clamp_ratio(f(d / r))))) - d)
        if pos:
            fx.append(trunc(f(g * c)))
            fy.append(trunc(f(-g * s)))
            d = f(d + c)
        else:
            fx.append(trunc(f(-g * c)))
            fy.append(trunc(f(g * s)))
            d = f(d - c)
        v = f(math.sin(f(f((cw - i) * f157) / cw)))
        fs.append(max(0, min(64, trunc(f(f(1.0 - v) * 16.0)) if pos else trunc(f(v * 16.0)))) << 24)

    bx, by, bs = [], [], []
    a, b = (0.0, r) if pos else (r, 0.0)
    rises = pos == (c > 0)
    negate = (pos and c > 0) or (not pos and not c > 0)
    for i in range(cw):
        v = f(f(f(r * f(math.asin(clamp_ratio(f(a / r))))) - b) - f(2.0 * r))
        if negate:
            bx.append(trunc(f(-v * c)))
            by.append(trunc(f(v * s)))
        else:
            bx.append(trunc(f(v * c)))
            by.append(trunc(f(-v * s)))
        if rises:
            a, b = f(a + c), f(b - c)
        else:
            a, b = f(a - c), f(b + c)
        q = f(math.sin(f(f(f(i * f157) / cw) + f157)))
        bs.append(max(0, min(64, trunc(f(f(1.0 - q) * 64.0)) if pos else trunc(f(q * 64.0)))) << 24)

    length = w + h
    dx, dy = f(math.cos(f(2.0 * angle))), -f(math.sin(f(2.0 * angle)))
    if s < 0:
        dx, dy = -dx, -dy
    stepx, stepy, ws = [], [], []
    ax = ay = 0.0
    lx = ly = 0
    for i in range(length):
        ax, ay = f(ax + dx), f(ay + dy)
        stepx.append(trunc(ax) - lx)
        stepy.append(trunc(ay) - ly)
        lx, ly = trunc(ax), trunc(ay)
    n, m = trunc(f(r * f(0.3))), trunc(f(r * f(0.75)))
    for i in range(length):
        if i < n:
            ws.append(((i * 64) // n) << 24 | 0xFFFFFF)
        elif i < 2 * n:
            ws.append((((n - (i - n)) * 64) // n) << 24 | 0xFFFFFF)
        elif i < 2 * n + m:
            ws.append((((i - 2 * n) * 32) // m) << 24)
        else:
            ws.append(0x20000000)

    def look(v, sh):
        return shade(v, sh) if shading else v

    out = [[background] * w for _ in range(h)]
    p = progress if pos else f(1.0 - progress)
    x = f(sx + f(f(ex - sx) * p))
    for row in range(h):
        F = trunc(x)
        fold, end = (F, F + cw) if pos else (F - cw, F)
        over, under = max(0, end - w), max(0, -fold)
        left, right = (0, min(w, fold)) if pos else (max(0, end), w)
        if pos:
            count = max(0, fold - over - under)
            px, py, tx, step = fold + bx[0], row + by[0], fold - 1, -1
        else:
            count = max(0, w - end - over - under)
            px, py, tx, step = end + bx[cw - 1], row + by[cw - 1], end, 1
        drawn = 0
        for k in range(count):
            if 0 <= px < w and 0 <= py < h and 0 <= tx < w:
                out[row][tx] = look(picture(px, py), ws[k])
                drawn += 1
            px, py, tx = px + stepx[k], py + stepy[k], tx + step
        if pos:
            right -= drawn
        else:
            left += drawn
        for xx in range(left, right):
            out[row][xx] = picture(xx, row)
        count = end - fold - under - over
        if count > 0:
            for mx, my, ms in ((fx, fy, fs), (bx, by, bs)):
                for q in range(under, under + count):
                    X, Y = fold + q + mx[q], row + my[q]
                    if 0 <= X < w and 0 <= Y < h:
                        out[row][fold + q] = look(picture(X, Y), ms[q])
        x = f(x + t)
    return "/".join(" ".join("%x" % v for v in line) for line in out)


MASKS = {15: (0x7C00, 0x03E0, 0x001F), 16: (0xF800, 0x07E0, 0x001F),
         24: (0xFF0000, 0x00FF00, 0x0000FF), 32: (0xFF0000, 0x00FF00, 0x0000FF)}


def reciprocal(n):
    return 65535 if n < 2 else 65536 // n


def blend(masks, s, d, a):
    return sum(((((s & m) * 256 + (255 - a) * ((d & m) - (s & m))) >> 8) & m) for m in masks)


def rule(depth, translucent, picture_alpha, target_alpha, shaded, opacity, s, sa, d, da, sh):
    masks = MASKS[depth]
    if not translucent:
        a = sa if picture_alpha else 255
    else:
        a = (opacity * sa) >> 8 if picture_alpha else opacity
    if not target_alpha:
        out = s if a == 255 else blend(masks, s, d, a)
        if shaded:
            strength, white = sh >> 24, (sh & 0xFFFFFF) != 0
            out = sum(((((out & m) * 256 + strength * ((m if white else 0) - (out & m))) >> 8) & m) for m in masks)
        return out, da
    if da == 0 or a == 255:
        return s, a
    if da == 255:
        return blend(masks, s, d, a), 255
    n = a + (((255 - a) * da + 255) >> 8)
    out = 0
    for i, m in enumerate(masks):
        total = (s & m) * a + (255 - a) * (((d & m) * da) >> 8)
        if n == 255:
            v = total >> 8
        elif i == 0:
            v = (total >> 16) * reciprocal(n)
        else:
            v = (total * reciprocal(n)) >> 16
        out |= v & m
    return out, n


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "curl":
            w, h = int(words[1]), int(words[2])
            angle, fraction = f(float(words[3])), f(float(words[4]))
            colour = int(words[8], 16) if len(words) > 8 else None
            look = (lambda x, y: colour) if colour is not None else picture
            print(curl(w, h, angle, fraction, words[5] == "1", f(float(words[6])), int(words[7], 16), look))
        elif words[0] == "rule":
            flags = [int(v) for v in words[1:7]]
            answers = []
            for item in words[7:]:
                s, sa, d, da, sh = (int(v, 16) for v in item.split(":"))
                out, alpha = rule(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5], s, sa, d, da, sh)
                answers.append("%x:%x" % (out, alpha))
            print(" ".join(answers))
        else:
            print("?")


main()
