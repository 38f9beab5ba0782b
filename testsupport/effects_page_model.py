#!/usr/bin/env python3
"""Independent numpy model of a page of effect looks, as the player should
show it: each object's box of one colour is drawn into a layer of its own
with an alpha plane, its look elements act on that layer from the deepest
(first drawn) to the shallowest, and the layer is laid over the page picture.

  effects_page_model.py PAGE.png OUT.png [over]

OBJECTS below is the page the end-to-end test writes (keep the two alike);
with `over` the last object shows its over look. OUT is the expected frame.
The relief's height map is relief.png beside PAGE.png, as big as its box.
The element models follow the written rules of each element: the opaque and
translucent destination-over blends, the five soft kernels with their
four-lane pre-scaled weights (used where four neighbouring windows fit the
source rectangle), the flare's capsule dilation with quarter-disc stamps,
the running-sum box blur in premultiplied colour, the generated masks
of alpha_gradients.py under the alpha-effect brush, the relief's grey mask,
and the layer laid over the page as the group composes it: its opaque box
copied, the rest through the SSE2 32-bit alpha blit (the processor forms are
the ones a player on x86-64 takes)."""
import math
import os
import subprocess
import sys

import numpy as np
from PIL import Image

# The five soft kernels and the float rounding come from the shadow
# kernels' own model.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "shadowmodel"))
from shadowmodel import KERNELS, R, f32  # noqa: E402

W, H = 320, 240

# (box L T R B, colour 0x00BBGGRR, elements); the over look's extra elements
# follow in OVER.
OBJECTS = [
    ((20, 20, 80, 60), 0x000000FF, [("shadow", dict(soft=False, colour=0x00800000, distance=6, direction=2))]),
    ((120, 20, 180, 60), 0x0000FF00,
     [("shadow", dict(soft=True, colour=0x00000040, distance=5, direction=3, transparency=40, softness=3))]),
    ((220, 20, 280, 60), 0x00FF0000, [("flare", dict(colour=0x0000FFFF, size=4, transparency=30, softness=2))]),
    ((20, 100, 80, 140), 0x0000FFFF, [("blur", dict(h=5, v=3, passes=2))]),
    ((120, 100, 180, 140), 0x000000FF, [("alpha", dict(kind=2, start=0, end=255))]),
    ((220, 100, 280, 140), 0x00FF00FF, [("alpha", dict(kind=4, start=40, end=230))]),
    ((220, 170, 280, 210), 0x00808080, [("texture", dict(depth=15))]),
    ((120, 170, 180, 210), 0x00808000, []),
]
OVER = [("flare", dict(colour=0x0000FF80, size=3, transparency=0, softness=1)),
        ("shadow", dict(soft=True, colour=0x00000000, distance=4, direction=2, transparency=20, softness=5))]
DEPTH = {"texture": 90, "blur": 75, "alpha": 60, "flare": 50, "shadow": 40}


def rgb(colour):
    return np.array([colour & 255, (colour >> 8) & 255, (colour >> 16) & 255], dtype=np.int64)


class Layer:
    def __init__(self):
        self.c = np.zeros((H, W, 3), dtype=np.int64)
        self.a = np.zeros((H, W), dtype=np.int64)


def blend(layer, cov, colour, opacity):
    """Destination over of one colour with coverage cov (a whole plane) at
    an opacity (255: opaque)."""
    C = rgb(colour)
    for y in range(H):
        for x in range(W):
            s, a = int(cov[y, x]), int(layer.a[y, x])
            if s == 0 or a == 255:
                continue
            if opacity != 255:
                s = (s * opacity) >> 8
            if a == 0:
                layer.c[y, x] = C
                layer.a[y, x] = s
                continue
            # The 32-bit four-lane form, which the player takes.
            A = 255 - (((255 - a) * (255 - s)) >> 8)
            if A == 0:
                continue
            d = layer.c[y, x]
            out = []
            for ch in range(3):
                T = (int(d[ch]) * a + ((int(C[ch]) * s) >> 8) * (255 - a)) & 0xFFFF
                out.append((T >> 8) if A == 255 else (((T >> 8) * R[A]) >> 8) & 255)
            layer.c[y, x] = out
            layer.a[y, x] = A


def blurred_mask(src, rect, softness):
    """The kernel-weighted average of src over rect (positions outside add
    nothing): the plain quotient, or the four-lane pre-scaled sum where the
    four windows from x on lie inside rect."""
    size, w = KERNELS[softness]
    k = np.array(w, dtype=np.int64).reshape(size, size)
    f = f32(256.0 / k.sum())
    kl = np.array([min(255, int(f32(v * f))) for v in w], dtype=np.int64).reshape(size, size)
    L, T, Rt, B = rect
    half = size // 2
    inside = np.zeros((H + 2 * half, W + 2 * half), dtype=np.int64)
    inside[T + half:B + half, L + half:Rt + half] = src[T:B, L:Rt]
    plain = np.zeros((H, W), dtype=np.int64)
    lane = np.zeros((H, W), dtype=np.int64)
    for j in range(size):
        for i in range(size):
            window = inside[j:j + H, i:i + W]
            plain += window * k[j, i]
            lane += window * kl[j, i]
    plain = np.minimum(plain // int(k.sum()), 255)
    lane = np.minimum(np.minimum(lane, 65535) // 256, 255)
    out = np.zeros((H, W), dtype=np.int64)
    for y in range(T, B):
        rows_inside = y - half >= T and y + half < B
        x = L
        while x < Rt:
            if rows_inside and x + 3 < Rt and x - half >= L and x + 3 + half < Rt:
                out[y, x:x + 4] = lane[y, x:x + 4]
                x += 4
            else:
                out[y, x] = plain[y, x]
                x += 1
    return out


def shadow_offset(p):
    d = p["distance"]
    return {0: (-d, -d), 1: (d, -d), 3: (-d, d)}.get(p["direction"], (d, d))


def margins(name, p):
    """What each drawable paints beyond the box (left, top, right, bottom):
    the layer holds the box grown by the largest of them."""
    if name == "shadow":
        ex, ey = (v + 7 if v > 0 else v - 7 for v in shadow_offset(p))
        return (-ex if ex < 0 else 0, -ey if ey < 0 else 0, ex if ex >= 0 else 0, ey if ey >= 0 else 0)
    if name == "flare":
        return (p["size"] + 7,) * 4
    if name == "blur":
        return (p["h"] // 2 + 1, p["v"] // 2 + 1, p["h"] // 2 + 1, p["v"] // 2 + 1)
    return (0, 0, 0, 0)


def shadow(layer, box, p, target):
    ox, oy = shadow_offset(p)
    opacity = 255 - p["transparency"] * 255 // 100 if p["soft"] else 255
    L, T, Rt, B = box
    if not p["soft"]:
        # The coverage is the layer's own alpha one offset back; the rows are
        # read before they are written.
        cov = np.zeros((H, W), dtype=np.int64)
        cov[T + oy:B + oy, L + ox:Rt + ox] = layer.a[T:B, L:Rt]
        blend(layer, cov, p["colour"], opacity)
        return
    c = (max(L - 4, target[0]), max(T - 4, target[1]), min(Rt + 4, target[2]), min(B + 4, target[3]))
    mask = blurred_mask(layer.a, c, p["softness"])
    cov = np.zeros((H, W), dtype=np.int64)
    cL, cT, cR, cB = c
    cov[cT + oy:cB + oy, cL + ox:cR + ox] = mask[cT:cB, cL:cR]
    blend(layer, cov, p["colour"], opacity)


def stamp(r):
    s = np.zeros((r, r), dtype=np.int64)
    for i in range(r):
        for j in range(r):
            dx, dy = f32(r - j), f32(r - i)
            e = f32(f32(math.sqrt(f32(dx * dx + dy * dy))) - r)
            s[i, j] = 255 if e < 0 else (min(255, int(f32((1 - e) * 255))) if e < 1 else 0)
    return s


def dilate(src, x, y, opacity):
    """Every run of one value grows into a capsule: x to the sides with
    quarter-disc corners, y up and down; the maximum over all runs."""
    out = np.zeros((H, W), dtype=np.int64)
    st = stamp(x) if x > 0 else np.zeros((0, 0), dtype=np.int64)

    def put(row, col, values):
        if 0 <= row < H:
            for n, v in enumerate(values):
                if 0 <= col + n < W:
                    out[row, col + n] = max(out[row, col + n], int(v))
    for k in range(H):
        col = 0
        while col < W:
            v = int(src[k, col])
            if v == 0:
                col += 1
                continue
            end = col
            while end < W and src[k, end] == v:
                end += 1
            n = end - col
            if opacity != 255:
                v = (v * opacity) >> 8
            for m in range(x):
                corner = [(v * int(st[m, j])) >> 8 for j in range(x)]
                line = corner + [v] * n + corner[::-1]
                put(k - y + m, col - x, line)
                corner = [(v * int(st[x - 1 - m, j])) >> 8 for j in range(x)]
                put(k + y - x + 1 + m, col - x, corner + [v] * n + corner[::-1])
            for row in range(k - y + x, k + y - x + 1):
                put(row, col - x, [v] * (n + 2 * x))
            col = end
    return out


def flare(layer, p, target):
    opacity = min(255, max(0, 255 - p["transparency"] * 255 // 100))
    mask = dilate(layer.a, p["size"], p["size"], opacity)
    if p["softness"]:
        mask = blurred_mask(mask, target, p["softness"])
    blend(layer, mask, p["colour"], 255)


def blur_pass(c, a, n, axis):
    """One running-sum pass along the axis (1: rows, 0: columns) over the
    whole layer, outside positions transparent."""
    h = n // 2
    n = 2 * h + 1
    recip = R[n]
    pre = np.where(a[..., None] == 255, c, np.where(a[..., None] == 0, 0, (c * a[..., None]) >> 8))
    S = np.zeros_like(pre)
    A = np.zeros_like(a)
    length = a.shape[axis]
    for off in range(-h, h + 1):
        lo, hi = max(0, -off), min(length, length - off)
        if axis == 1:
            S[:, lo:hi] += pre[:, lo + off:hi + off]
            A[:, lo:hi] += a[:, lo + off:hi + off]
        else:
            S[lo:hi] += pre[lo + off:hi + off]
            A[lo:hi] += a[lo + off:hi + off]
    # A wholly opaque window keeps alpha 255 and the plain average.
    opaque = A == 255 * n
    na = np.where(opaque, 255, np.minimum((A * recip) >> 16, 255))
    v = np.where(opaque[..., None], S // n, (S * recip) >> 16)
    tab = np.array(R, dtype=np.int64)[na]
    nc = np.where(na[..., None] == 255, np.minimum(v, 255), np.minimum((v * tab[..., None]) >> 8, 255))
    nc = np.where(na[..., None] == 0, c, nc)
    return nc, na


def blur(layer, p, target):
    L, T, Rt, B = target
    c, a = layer.c[T:B, L:Rt], layer.a[T:B, L:Rt]
    for _ in range(p["passes"]):
        c, a = blur_pass(c, a, p["h"], 1)
        c, a = blur_pass(c, a, p["v"], 0)
    layer.c[T:B, L:Rt], layer.a[T:B, L:Rt] = c, a


def alpha(layer, box, p):
    L, T, Rt, B = box
    here = os.path.dirname(os.path.abspath(__file__))
    text = subprocess.run([sys.executable, os.path.join(here, "alpha_gradients.py"), str(p["kind"]), str(p["start"]),
                           str(p["end"]), "0", "0", str(Rt - L), str(B - T)],
                          check=True, capture_output=True, text=True).stdout.replace("\n", "")
    m = np.array([int(text[i:i + 2], 16) for i in range(0, len(text), 2)], dtype=np.int64).reshape(B - T, Rt - L)
    # The alpha-effect brush: (mask x alpha) >> 8, so 255 over 255 is 254.
    layer.a[T:B, L:Rt] = (layer.a[T:B, L:Rt] * m) >> 8


def grey_mask(picture):
    """The 32-bit grey-mask routine's processor form: two pixels a step while
    more than three of the row remain, grey = floor((R + G + B) x 85 / 256);
    the pixels left over floor((R + G + B) / 3)."""
    total = picture.sum(axis=2)
    grey = total // 3
    n = picture.shape[1]
    paired = 0
    while n - paired > 3:
        paired += 2
    grey[:, :paired] = (total[:, :paired] * 85) >> 8
    return grey


def relief(layer, box, p, heights):
    """The bump map's four-lane 32-bit form: k = trunc(strength x 128), each
    colour byte moves by ((t k) >> 7) - k for the height t under it."""
    L, T, Rt, B = box
    k = int(p["depth"] * 0.1 * 128)
    d = ((heights.astype(np.int64) * k) >> 7) - k
    layer.c[T:B, L:Rt] = np.clip(layer.c[T:B, L:Rt] + d[..., None], 0, 255)


def blend_run(out, layer, y, x0, x1):
    """The 32-bit alpha blit of one run of a row, in groups of eight from its
    start: all 0 skipped, all 255 copied, any other group blended with weight
    a for every pixel, 255 included; the last 0 to 7 pixels one at a time
    (0 skipped, 255 copied, otherwise weight a). Each channel becomes
    floor((s a + d (256 - a)) / 256)."""
    def weigh(x):
        a = int(layer.a[y, x])
        out[y, x] = (layer.c[y, x] * a + out[y, x] * (256 - a)) >> 8
    x = x0
    while x1 - x >= 8:
        group = layer.a[y, x:x + 8]
        if (group == 255).all():
            out[y, x:x + 8] = layer.c[y, x:x + 8]
        elif (group != 0).any():
            for i in range(x, x + 8):
                weigh(i)
        x += 8
    for i in range(x, x1):
        a = int(layer.a[y, i])
        if a == 255:
            out[y, i] = layer.c[y, i]
        elif a:
            weigh(i)


def lay_over(out, layer, target, cover):
    """The layer laid over the page: where it declares itself opaque (cover,
    the box) its colour is copied, the rest of its rectangle is blitted with
    its alpha, run by run."""
    L, T, Rt, B = target
    for y in range(T, B):
        runs = [(L, Rt)]
        if cover and cover[1] <= y < cover[3]:
            cl, cr = max(cover[0], L), min(cover[2], Rt)
            out[y, cl:cr] = layer.c[y, cl:cr]
            runs = [(L, cl), (cr, Rt)]
        for x0, x1 in runs:
            if x1 > x0:
                blend_run(out, layer, y, x0, x1)


def frame(page, over, heights):
    out = page.astype(np.int64)
    for number, (box, colour, elements) in enumerate(OBJECTS):
        if over and number == len(OBJECTS) - 1:
            elements = elements + OVER
        layer = Layer()
        L, T, Rt, B = box
        layer.c[T:B, L:Rt] = rgb(colour)
        layer.a[T:B, L:Rt] = 255
        grow = [max([0] + [margins(n, p)[i] for n, p in elements]) for i in range(4)]
        target = (max(L - grow[0], 0), max(T - grow[1], 0), min(Rt + grow[2], W), min(B + grow[3], H))
        for name, p in sorted(elements, key=lambda e: -DEPTH[e[0]]):
            if name == "shadow":
                shadow(layer, box, p, target)
            elif name == "flare":
                flare(layer, p, target)
            elif name == "blur":
                blur(layer, p, target)
            elif name == "texture":
                relief(layer, box, p, heights)
            else:
                alpha(layer, box, p)
        opaque = not any(name in ("blur", "alpha", "texture") for name, _ in elements)
        lay_over(out, layer, target, box if opaque else None)
    return out.astype(np.uint8)


def main():
    page = np.asarray(Image.open(sys.argv[1]).convert("RGB"))
    picture = np.asarray(Image.open(os.path.join(os.path.dirname(sys.argv[1]), "relief.png")).convert("RGB"))
    heights = grey_mask(picture.astype(np.int64))
    Image.fromarray(frame(page, len(sys.argv) > 3 and sys.argv[3] == "over", heights)).save(sys.argv[2])


if __name__ == "__main__":
    main()
