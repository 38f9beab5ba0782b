#!/usr/bin/env python3
"""A played frame against filled polygons drawn with pycairo (even-odd) on a
plain page.

  polygons_model.py FRAME.png TOLERANCE PAGE RRGGBB:X,Y,X,Y,... ...

Pixels inside a flat area of the expected picture must equal the frame's
within TOLERANCE in each channel; edge pixels are left out. Writes "same N" (N compared pixels) or
"differs X Y OURS WANT"."""
import sys

import cairo
from PIL import Image


def rgb(text):
    value = int(text, 16)
    return (value >> 16 & 255) / 255, (value >> 8 & 255) / 255, (value & 255) / 255


def compare_flat(frame, surface, tolerance=0):
    """The verdict line for FRAME (a PIL picture) against SURFACE."""
    width, height = frame.size
    surface.flush()
    stride, data = surface.get_stride(), bytes(surface.get_data())

    def want(x, y):
        at = y * stride + 4 * x
        return (data[at + 2], data[at + 1], data[at])

    compared = 0
    for y in range(1, height - 1):
        for x in range(1, width - 1):
            here = want(x, y)
            if any(want(x + dx, y + dy) != here for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                continue
            compared += 1
            ours = frame.getpixel((x, y))
            if max(abs(a - b) for a, b in zip(ours, here)) > tolerance:
                return "differs %d %d %s %s" % (x, y, ours, here)
    return "same %d" % compared


def main():
    frame = Image.open(sys.argv[1]).convert("RGB")
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, *frame.size)
    cr = cairo.Context(surface)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.set_source_rgb(*rgb(sys.argv[3]))
    cr.paint()
    for shape in sys.argv[4:]:
        colour, points = shape.split(":")
        xy = [float(v) for v in points.split(",")]
        cr.move_to(xy[0], xy[1])
        for i in range(2, len(xy), 2):
            cr.line_to(xy[i], xy[i + 1])
        cr.close_path()
        cr.set_source_rgb(*rgb(colour))
        cr.fill()
    print(compare_flat(frame, surface, int(sys.argv[2])))


if __name__ == "__main__":
    main()
