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
import sys

import cairo
from PIL import Image

import polygons_model

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "rklib2", "RKGfxObject",
                                "tests"))
import metafile_oracle  # noqa: E402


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
    metafile_oracle.draw_libwmf(cr, wmf, wr - wl, wb - wt)
    cr.restore()
    cr.save()
    cr.translate(vl, vt)
    vector_shapes(cr)
    cr.restore()
    print(polygons_model.compare_flat(frame, surface))


if __name__ == "__main__":
    main()
