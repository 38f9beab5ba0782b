#!/usr/bin/env python3
"""A played page of picture objects against pictures drawn here: a Windows
metafile as libwmf reads it (wmf2svg, drawn with pycairo over the object's
box, where the player stretches it) and a vector picture's two shapes drawn
with pycairo at its own size at its object's top-left corner.

  picture_objects_model.py FRAME.png WMF WL WT WR WB VL VT

Pixels inside a flat area of the expected picture must equal the frame's
exactly; edge pixels are left out. Writes "same N" (N compared pixels) or
"differs X Y OURS WANT"."""
import os
import re
import subprocess
import sys
import tempfile

import cairo
from PIL import Image

import polygons_model

NAMED = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255), "white": (255, 255, 255),
         "black": (0, 0, 0)}


def metafile_shapes(cr, wmf, w, h):
    svg_path = os.path.join(tempfile.mkdtemp(), "libwmf.svg")
    subprocess.run(["wmf2svg", "-o", svg_path, wmf], check=True, stderr=subprocess.DEVNULL)
    svg = open(svg_path).read()
    size = re.search(r'<svg width="([\d.]+)" height="([\d.]+)"', svg)
    cr.save()
    cr.scale(w / float(size.group(1)), h / float(size.group(2)))
    for kind, attrs in re.findall(r"<(rect|ellipse)([^>]*)/>", svg, re.S):
        a = dict(re.findall(r'(\w+)="([^"]*)"', attrs))
        fill = re.search(r"fill:\s*(\w+)", a.get("style", ""))
        cr.new_path()
        if kind == "rect":
            cr.rectangle(float(a["x"]), float(a["y"]), float(a["width"]), float(a["height"]))
        else:
            cr.save()
            cr.translate(float(a["cx"]), float(a["cy"]))
            cr.scale(float(a["rx"]), float(a["ry"]))
            cr.arc(0, 0, 1, 0, 6.283185307)
            cr.restore()
        cr.set_source_rgb(*(c / 255 for c in NAMED[fill.group(1)]))
        cr.fill()
    cr.restore()


def vector_shapes(cr):
    # The template's fills are stored as 0x00BBGGRR.
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.rectangle(0, 0, 60, 40)
    cr.set_source_rgb(0, 0xC0 / 255, 0)
    cr.fill()
    cr.move_to(10, 30)
    cr.line_to(30, 5)
    cr.line_to(50, 30)
    cr.close_path()
    cr.set_source_rgb(0, 0, 1)
    cr.fill()


def main():
    frame = Image.open(sys.argv[1]).convert("RGB")
    wmf = sys.argv[2]
    wl, wt, wr, wb, vl, vt = (int(v) for v in sys.argv[3:9])
    width, height = frame.size
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.save()
    cr.translate(wl, wt)
    metafile_shapes(cr, wmf, wr - wl, wb - wt)
    cr.restore()
    cr.save()
    cr.translate(vl, vt)
    vector_shapes(cr)
    cr.restore()
    print(polygons_model.compare_flat(frame, surface))


if __name__ == "__main__":
    main()
