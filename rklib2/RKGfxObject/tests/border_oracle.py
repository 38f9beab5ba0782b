"""Frames and outlines of the border drawable, drawn here from what a user sees.

border_oracle.py CASES OUT reads one case a line:
  NAME STYLE ROUNDED WIDTH RADIUS SIDES THICK L T R B W H PIXELS ALPHA
where WIDTH and RADIUS are the effective sizes in pixels, (L, T, R, B) the
object's area on a W x H target, PIXELS a raw file of the drawn grey levels
(one byte a pixel, colour 1 white and colour 2 at 128 on black) and ALPHA the
alpha plane after the draw (255 before it). The expected picture is drawn with
pycairo (even-odd, anti-aliased), its area measured with shapely. Writes
"NAME same|differs DETAIL" per case.
"""
import math
import sys

import cairo
from shapely import affinity
from shapely.geometry import Point, box
from shapely.ops import unary_union

WHITE, GREY = 1.0, 128 / 255.0


def rounded_path(cr, l, t, r, b, radius):
    radius = max(0.0, min(radius, (r - l) / 2, (b - t) / 2))
    if radius == 0:
        cr.rectangle(l, t, r - l, b - t)
        return
    cr.new_sub_path()
    cr.arc(r - radius, t + radius, radius, -math.pi / 2, 0)
    cr.arc(r - radius, b - radius, radius, 0, math.pi / 2)
    cr.arc(l + radius, b - radius, radius, math.pi / 2, math.pi)
    cr.arc(l + radius, t + radius, radius, math.pi, 3 * math.pi / 2)
    cr.close_path()


def ellipse_path(cr, l, t, r, b):
    cr.save()
    cr.translate((l + r) / 2, (t + b) / 2)
    cr.scale((r - l) / 2, (b - t) / 2)
    cr.new_sub_path()
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.close_path()
    cr.restore()


def rounded_shape(l, t, r, b, radius):
    radius = max(0.0, min(radius, (r - l) / 2, (b - t) / 2))
    if radius <= 0:
        return box(l, t, r, b)
    return box(l + radius, t + radius, r - radius, b - radius).buffer(radius, resolution=256)


def ellipse_shape(l, t, r, b):
    c = Point(0, 0).buffer(1.0, resolution=512)
    c = affinity.scale(c, (r - l) / 2, (b - t) / 2, origin=(0, 0))
    return affinity.translate(c, (l + r) / 2, (t + b) / 2)


def ring(cr, outer, inner, radii=(0, 0), ellipse=False):
    for rect, radius in ((outer, radii[0]), (inner, radii[1])):
        if ellipse:
            ellipse_path(cr, *rect)
        else:
            rounded_path(cr, *rect, radius)


def ring_shape(outer, inner, radii=(0, 0), ellipse=False):
    if ellipse:
        return ellipse_shape(*outer).difference(ellipse_shape(*inner))
    return rounded_shape(*outer, radii[0]).difference(rounded_shape(*inner, radii[1]))


def grow(rect, d):
    l, t, r, b = rect
    return (l - d, t - d, r + d, b + d)


def pieces(case):
    """(cairo painter, shapely shape, grey) per painted piece, in paint order."""
    style, rounded, w, rho, sides = case["style"], case["rounded"], case["w"], case["rho"], case["sides"]
    area = case["area"]
    out = []
    if w <= 0:
        return out
    if style == 1 and sides == 15 or style == 6:
        radii = (rho, rho - w) if rounded and style == 1 else (0, 0)
        inner = grow(area, -w)
        out.append((lambda cr: ring(cr, area, inner, radii), ring_shape(area, inner, radii), WHITE))
    elif style == 1:
        # Bands along the chosen sides of the rectangle through the last
        # pixel column and row (the shape builder's corner points).
        l, t, r, b = area
        c = grow(area, -w / 2)
        cl, ct, cr_, cb = c[0], c[1], c[2] - 1, c[3] - 1
        hw = w / 2
        boxes = []
        if sides & 1:
            boxes.append((cl - hw, ct - hw, cl + hw, cb + hw))
        if sides & 2:
            boxes.append((cl - hw, ct - hw, cr_ + hw, ct + hw))
        if sides & 4:
            boxes.append((cr_ - hw, ct - hw, cr_ + hw, cb + hw))
        if sides & 8:
            boxes.append((cl - hw, cb - hw, cr_ + hw, cb + hw))
        shape = unary_union([box(*x) for x in boxes])

        def paint(cr, shape=shape):
            for poly in getattr(shape, "geoms", [shape]):
                xs = list(poly.exterior.coords)
                cr.move_to(*xs[0])
                for p in xs[1:]:
                    cr.line_to(*p)
                cr.close_path()

        out.append((paint, shape, WHITE))
    elif style == 2:
        t6 = w / 6
        # A middle band of the second colour under two lines of the first;
        # a rounded frame keeps its radius outside and loses its width inside.
        mid_o, mid_i = grow(area, -(2 * t6 - 1)), grow(area, -(4 * t6 + 1))
        mr = max(0.0, rho - 2 * t6) if rounded else 0
        mrad = (mr, mr - 2 * t6 - 2) if rounded else (0, 0)
        out.append((lambda cr: ring(cr, mid_o, mid_i, mrad), ring_shape(mid_o, mid_i, mrad), GREY))
        o_o, o_i = area, grow(area, -2 * t6)
        i_o, i_i = grow(area, -4 * t6), grow(area, -w)
        orad = (rho, rho - 2 * t6) if rounded else (0, 0)
        ir = max(0.0, rho - 4 * t6)
        irad = (ir, ir - 2 * t6) if rounded else (0, 0)

        def lines(cr):
            ring(cr, o_o, o_i, orad)
            ring(cr, i_o, i_i, irad)

        out.append((lines, ring_shape(o_o, o_i, orad).union(ring_shape(i_o, i_i, irad)), WHITE))
    elif style == 4:
        inner = grow(area, -w)
        out.append((lambda cr: ring(cr, area, inner, ellipse=True), ring_shape(area, inner, ellipse=True), WHITE))
    elif style in (100, 101):
        l, t, r, b = area
        il, it, ir_, ib = grow(area, -w)
        light, dark = (WHITE, GREY) if style == 100 else (GREY, WHITE)
        # Top and left bands in one colour, bottom and right in the other,
        # meeting on the diagonals at the top-right and bottom-left corners.
        first = [(l, t), (r, t), (ir_, it), (il, it), (il, ib), (l, b)]
        second = [(r, t), (r, b), (l, b), (il, ib), (ir_, ib), (ir_, it)]
        for pts, grey in ((first, light), (second, dark)):
            def paint(cr, pts=pts):
                cr.move_to(*pts[0])
                for p in pts[1:]:
                    cr.line_to(*p)
                cr.close_path()

            from shapely.geometry import Polygon
            out.append((paint, Polygon(pts), grey))
    elif style == 3:
        radii = (rho, max(0.0, rho - w)) if rounded else (0, 0)
        inner = grow(area, -w)
        out.append((lambda cr: ring(cr, area, inner, radii), ring_shape(area, inner, radii), WHITE))
    return out


def outline(case):
    l, t, r, b = case["area"]
    if case["thick"]:
        l, t, r, b = l + 1, t + 1, r - 1, b - 1
    rect = (l, t, r, b)
    if case["style"] == 4:
        return lambda cr: ellipse_path(cr, *rect)
    if case["rounded"]:
        return lambda cr: rounded_path(cr, *rect, case["rho"])
    return lambda cr: cr.rectangle(l, t, r - l, b - t)


def render(width, height, painters, background=0.0):
    surface = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
    stride = surface.get_stride()
    cr = cairo.Context(surface)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.set_operator(cairo.OPERATOR_SOURCE)
    cr.set_source_rgba(0, 0, 0, background)
    cr.paint()
    cr.set_operator(cairo.OPERATOR_OVER)
    for paint, grey in painters:
        # Opaque pieces replace what lies below them in proportion to their
        # coverage: the grey level is carried in a separate pass per piece.
        mask = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
        m = cairo.Context(mask)
        m.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        paint(m)
        m.fill()
        mask.flush()
        surface.flush()
        data, md = surface.get_data(), mask.get_data()
        for y in range(height):
            for x in range(width):
                i = y * stride + x
                a = md[y * mask.get_stride() + x] / 255.0
                data[i] = int(round(data[i] * (1 - a) + 255 * grey * a))
        surface.mark_dirty()
    surface.flush()
    d = surface.get_data()
    return [d[y * stride + x] for y in range(height) for x in range(width)]


def compare(ours, theirs, tolerance, width, height):
    """Worst difference, the pixels beyond the tolerance that lie away from
    every edge of the expected picture, and both sums."""
    diffs = [abs(a - b) for a, b in zip(ours, theirs)]

    def near_edge(i):
        x, y = i % width, i // width
        seen = set()
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                u, v = x + dx, y + dy
                if 0 <= u < width and 0 <= v < height:
                    seen.add(theirs[v * width + u])
        return len(seen) > 1

    inner = sum(1 for i, d in enumerate(diffs) if d > tolerance and not near_edge(i))
    return max(diffs), inner, sum(ours), sum(theirs)


def polygon_case(f):
    """NAME 900 SCALE TX TY PEN W H PIXELS X Y ...: a shape filled at 128 and
    stroked in white (round joins), its points scaled and moved first."""
    scale, tx, ty, pen = (float(v) for v in f[2:6])
    width, height = int(f[6]), int(f[7])
    ours = list(open(f[8], "rb").read())
    xy = [float(v) for v in f[9:]]
    pts = [(x * scale + tx, y * scale + ty) for x, y in zip(xy[0::2], xy[1::2])]

    def path(cr):
        cr.move_to(*pts[0])
        for q in pts[1:]:
            cr.line_to(*q)
        cr.close_path()

    def stroke(cr):
        path(cr)
        cr.set_line_width(pen)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.stroke()

    theirs = render(width, height, [(path, GREY), (stroke, WHITE)])
    worst, many, s_ours, s_theirs = compare(ours, theirs, 24, width, height)
    problems = []
    if worst > 160 or many:
        problems.append("pixels worst %d, %d beyond 24 off the edges" % (worst, many))
    if abs(s_ours - s_theirs) > 0.015 * max(s_theirs, 255):
        problems.append("coverage %d against %d" % (s_ours, s_theirs))
    return "%s %s %s" % (f[0], "differs" if problems else "same", "; ".join(problems) or "-")


def main():
    cases_path, out_path = sys.argv[1], sys.argv[2]
    lines = []
    for line in open(cases_path):
        f = line.split()
        if not f:
            continue
        name = f[0]
        if f[1] == "900":
            lines.append(polygon_case(f))
            continue
        case = {"style": int(f[1]), "rounded": int(f[2]), "w": float(f[3]), "rho": float(f[4]),
                "sides": int(f[5]), "thick": int(f[6]),
                "area": tuple(float(v) for v in f[7:11])}
        width, height = int(f[11]), int(f[12])
        ours = list(open(f[13], "rb").read())
        alpha = list(open(f[14], "rb").read())
        ps = pieces(case)
        theirs = render(width, height, [(p, g) for p, _, g in ps])
        worst, many, s_ours, s_theirs = compare(ours, theirs, 24, width, height)
        # Coverage summed over the picture against the shapes' areas.
        area = sum(shape.area * 255 * g for _, shape, g in ps) if case["style"] not in (2, 100, 101) else None
        problems = []
        # The rasteriser's anti-aliasing differs from cairo's on edge pixels
        # only; away from the edges the pictures agree and the sums must too.
        if worst > 160 or many:
            problems.append("pixels worst %d, %d beyond 24 off the edges" % (worst, many))
        if abs(s_ours - s_theirs) > 0.015 * max(s_theirs, 255):
            problems.append("coverage %d against %d" % (s_ours, s_theirs))
        if area is not None and abs(s_ours - area) > 0.015 * max(area, 255):
            problems.append("area %.0f against shapely %.0f" % (s_ours / 255, area / 255))
        # The pieces paint opaque colour over the cut alpha plane.
        mask = render(width, height, [(outline(case), WHITE)] + [(p, WHITE) for p, _, _ in ps])
        if case["style"] != 0:
            worst_a, many_a, sa, sm = compare(alpha, mask, 24, width, height)
            if worst_a > 160 or many_a or abs(sa - sm) > 0.015 * max(sm, 255):
                problems.append("alpha worst %d, %d beyond 24, %d against %d" % (worst_a, many_a, sa, sm))
        lines.append("%s %s %s" % (name, "differs" if problems else "same", "; ".join(problems) or "-"))
    with open(out_path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
