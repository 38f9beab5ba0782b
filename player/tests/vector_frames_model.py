"""The page of the vector frames run drawn by cairo: what each frame at a
movie frame must show.

vector_frames_model.py OUT F... writes OUT/want-F.png (320 x 240) for each
movie frame F: a vector of two outlined boxes, a dash-stroked star, a
vector drawn from a two-shape template, an outline without a fill and the
movie's square at frame F.
Coordinates are stored in 24.8 fixed point, so they are drawn as stored.
"""
import math
import os
import sys

import cairo

STAR = [(0.0, -25.0), (5.88, -8.09), (23.78, -7.73), (9.51, 3.09), (14.69, 20.23), (0.0, 10.0),
        (-14.69, 20.23), (-9.51, 3.09), (-23.78, -7.73), (-5.88, -8.09)]


def stored(c):
    return math.floor(c * 256.0) / 256.0


def bgr(colour):
    """A stored colour (0x00BBGGRR) as cairo's red, green and blue."""
    return (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0


def polygon(ctx, points, dx, dy):
    ctx.new_path()
    for i, (x, y) in enumerate(points):
        (ctx.move_to if i == 0 else ctx.line_to)(dx + stored(x), dy + stored(y))
    ctx.close_path()


def shape(ctx, points, dx, dy, fill=None, pen=None, dashes=None):
    if fill is not None:
        polygon(ctx, points, dx, dy)
        ctx.set_source_rgb(*bgr(fill))
        ctx.fill()
    if pen is not None:
        width, colour = pen
        polygon(ctx, points, dx, dy)
        ctx.set_line_width(width)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_BUTT)
        ctx.set_dash(dashes or [])
        ctx.set_source_rgb(*bgr(colour))
        ctx.stroke()
        ctx.set_dash([])


def page(frame):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 320, 240)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    # The boxes' vector: rect 19 19 121 71 (its outlines inside), its centre at (70, 45).
    shape(ctx, [(-50, -25), (0, -25), (0, 25), (-50, 25)], 70, 45, 0x0000FF, (2, 0))
    shape(ctx, [(0, -25), (50, -25), (50, 25), (0, 25)], 70, 45, 0xFF0000, (2, 0))
    # The star: rect 150 20 210 80, filled, then dashed 6 on, 3 off.
    shape(ctx, STAR, 180, 50, 0x00FFFF, (3, 0x800000), dashes=[6, 3])
    # The template's shapes from its top-left corner: rect 230 20 290 60.
    shape(ctx, [(0, 0), (60, 0), (60, 40), (0, 40)], 230, 20, 0x00C000)
    shape(ctx, [(10, 30), (30, 5), (50, 30)], 230, 20, 0xFF0000)
    # An outline without a fill: rect 243 63 297 97, its centre at (270, 80).
    shape(ctx, [(-25, -15), (25, -15), (25, 15), (-25, 15)], 270, 80, None, (3, 0))
    # The movie (rect 0 100 320 240): its square's centre at x 20 + 10 f, y 30.
    ctx.save()
    ctx.rectangle(0, 100, 320, 140)
    ctx.clip()
    shape(ctx, [(-10, -10), (10, -10), (10, 10), (-10, 10)], 0 + 20 + 10 * frame, 100 + 30, 0x008000)
    ctx.restore()
    return surface


def main():
    out = sys.argv[1]
    for f in sys.argv[2:]:
        page(int(f)).write_to_png(os.path.join(out, "want-%s.png" % f))


if __name__ == "__main__":
    main()
