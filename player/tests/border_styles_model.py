#!/usr/bin/env python3
"""A played page of bordered objects (colour 1 white, colour 2 grey 128, on
black) against pictures of the same frames drawn here.

  border_styles_model.py FRAME.png CASES

CASES holds one object a line: STYLE ROUNDED WIDTH RADIUS SIDES L T R B.
The solid styles are drawn by the drawable tests' pycairo and shapely
pictures (border_oracle.py) and judged as there, each in its own box. The
neon frame is a ramp across the band from white at the outer edge to grey at
the inner edge, mitred at square corners and circular round rounded ones;
its pixels are compared away from the seams between its pieces. Writes one
line per object: "INDEX same|differs DETAIL"."""
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rklib2", "RKGfxObject",
                                "tests"))
import border_oracle  # noqa: E402

GREY = 128


def neon_expected(x, y, l, t, r, b, w, rho, rounded):
    """The ramp's level at pixel (x, y), or None on a seam or outside."""
    px, py = x + 0.5, y + 0.5
    if rounded and rho > 0:
        for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            cx = l + rho if sx < 0 else r - rho
            cy = t + rho if sy < 0 else b - rho
            if (px - cx) * sx > 0 and (py - cy) * sy > 0:
                d = rho - math.hypot(px - cx, py - cy)
                if d < 1 or d > min(w, rho) - 1:
                    return None
                return 255 + (GREY - 255) * d / w
    sides = (x - l, r - 1 - x, y - t, b - 1 - y)
    d = min(sides)
    if d >= w:
        return None
    if sorted(sides)[1] - d <= 1:
        return None  # a mitre between two pieces
    if rounded and rho > 0 and (x < l + rho + 1 or x > r - rho - 2) and (y < t + rho + 1 or y > b - rho - 2):
        return None  # where a side piece meets a corner piece
    return 255 + (GREY - 255) * (d + 0.5) / w


def neon(frame, case):
    style, rounded, w, rho, sides, l, t, r, b = case
    worst, compared, problems = {}, 0, []
    for y in range(int(t), int(b)):
        for x in range(int(l), int(r)):
            want = neon_expected(x, y, l, t, r, b, w, rho, rounded)
            if want is None:
                continue
            got = frame.getpixel((x, y))
            compared += 1
            band = min(x - l, r - 1 - x) < min(y - t, b - 1 - y)
            piece = "corner" if rounded and (x < l + rho or x >= r - rho) and (y < t + rho or y >= b - rho) else \
                ("side" if band else "top")
            worst[piece] = max(worst.get(piece, 0), max(abs(c - want) for c in got))
    # The ramp is stepped once a pixel: half a step at the pixel centres,
    # and a whole one where the upright ramps of the side pieces lean (the
    # fill's own slope for upright angles) and round the corners' circles.
    step = (255 - GREY) / w
    for piece, limit in (("top", step / 2 + 2.5), ("side", step + 2.5), ("corner", step + 2.5)):
        if worst.get(piece, 0) > limit:
            problems.append("%s worst %.1f" % (piece, worst[piece]))
    if compared == 0:
        problems.append("nothing compared")
    return "%s %d compared%s" % ("differs" if problems else "same", compared,
                                 "".join("; " + p for p in problems))


def solid(frame, case):
    style, rounded, w, rho, sides, l, t, r, b = case
    # Each object is judged in its own box with a pixel of margin.
    L, T, R, B = int(l) - 1, int(t) - 1, int(r) + 1, int(b) + 1
    width, height = R - L, B - T
    local = {"style": style, "rounded": rounded, "w": w, "rho": rho, "sides": sides, "thick": int(w > 1),
             "area": (l - L, t - T, r - L, b - T)}
    ps = border_oracle.pieces(local)
    theirs = border_oracle.render(width, height, [(p, g) for p, _, g in ps])
    ours, grey_planes = [], True
    for y in range(T, B):
        for x in range(L, R):
            red, green, blue = frame.getpixel((x, y))
            grey_planes = grey_planes and red == green == blue
            ours.append(green)
    worst, many, s_ours, s_theirs = border_oracle.compare(ours, theirs, 24, width, height)
    problems = []
    if not grey_planes:
        problems.append("not grey")
    if worst > 160 or many:
        problems.append("pixels worst %d, %d beyond 24 off the edges" % (worst, many))
    # On the page the layer's alpha weighs the anti-aliased outer edge once
    # more than on the drawable's own target: sums within 2 %, not 1.5 %.
    if abs(s_ours - s_theirs) > 0.02 * max(s_theirs, 255):
        problems.append("coverage %d against %d" % (s_ours, s_theirs))
    if style not in (2, 100, 101):
        area = sum(shape.area * 255 * g for _, shape, g in ps)
        if abs(s_ours - area) > 0.02 * max(area, 255):
            problems.append("area %.0f against shapely %.0f" % (s_ours / 255, area / 255))
    return ("differs " if problems else "same ") + ("; ".join(problems) or "-")


def main():
    frame = Image.open(sys.argv[1]).convert("RGB")
    for index, line in enumerate(l for l in open(sys.argv[2]) if l.split()):
        f = line.split()
        case = (int(f[0]), int(f[1]), float(f[2]), float(f[3]), int(f[4])) + tuple(float(v) for v in f[5:9])
        print(index, neon(frame, case) if case[0] == 3 else solid(frame, case))


if __name__ == "__main__":
    main()
