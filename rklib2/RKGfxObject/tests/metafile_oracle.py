"""A Windows metafile as libwmf reads it, against our picture of it.

metafile_oracle.py WMF OURS W H L T R B converts WMF with wmf2svg (libwmf-bin),
draws its rectangles and ellipses with pycairo at the size of (L, T, R, B) and
compares that with the same part of OURS (raw little-endian 0x00RRGGBB words,
W x H). Pixels are compared away from the shapes' edges; writes
"same|differs MATCHED_FRACTION".
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

import cairo

NAMED = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255), "white": (255, 255, 255),
         "black": (0, 0, 0), "none": None}


def colour(value):
    if value in NAMED:
        return NAMED[value]
    m = re.match(r"#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})", value)
    if m:
        return tuple(int(g, 16) for g in m.groups())
    m = re.match(r"rgb\((\d+),(\d+),(\d+)\)", value.replace(" ", ""))
    return tuple(int(g) for g in m.groups()) if m else None


def draw_libwmf(cr, wmf, width, height):
    """Draws libwmf's picture of WMF (its rectangles and ellipses, filled)
    with the context CR over (0, 0, WIDTH, HEIGHT)."""
    svg_path = os.path.join(tempfile.mkdtemp(), "libwmf.svg")
    subprocess.run(["wmf2svg", "-o", svg_path, wmf], check=True, stderr=subprocess.DEVNULL)
    svg = open(svg_path).read()
    size = re.search(r'<svg width="([\d.]+)" height="([\d.]+)"', svg)
    sw, sh = float(size.group(1)), float(size.group(2))
    cr.save()
    cr.scale(width / sw, height / sh)
    for kind, attrs in re.findall(r"<(rect|ellipse)([^>]*)/>", svg, re.S):
        a = dict(re.findall(r'(\w+)="([^"]*)"', attrs))
        style = dict(item.split(":", 1) for item in (s.strip() for s in a.get("style", "").split(";")) if ":" in item)
        cr.new_path()
        if kind == "rect":
            cr.rectangle(float(a["x"]), float(a["y"]), float(a["width"]), float(a["height"]))
        else:
            cr.save()
            cr.translate(float(a["cx"]), float(a["cy"]))
            cr.scale(float(a["rx"]), float(a["ry"]))
            cr.arc(0, 0, 1, 0, 6.283185307)
            cr.restore()
        fill = colour(style.get("fill", "none").strip())
        if fill:
            cr.set_source_rgb(*(c / 255 for c in fill))
            cr.fill()
    cr.restore()


def main():
    wmf, ours_path = sys.argv[1], sys.argv[2]
    w, h, l, t, r, b = (int(v) for v in sys.argv[3:9])
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, r - l, b - t)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    draw_libwmf(cr, wmf, r - l, b - t)
    surface.flush()
    stride, data = surface.get_stride(), surface.get_data()
    theirs = [[struct.unpack_from("<I", data, y * stride + 4 * x)[0] & 0xFFFFFF for x in range(r - l)]
              for y in range(b - t)]
    ours = struct.unpack("<%dI" % (w * h), open(ours_path, "rb").read())
    matched = total = 0
    for y in range(1, b - t - 1):
        for x in range(1, r - l - 1):
            near = {theirs[y + dy][x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)}
            if len(near) > 1:
                continue  # an edge (or outline) pixel
            want = theirs[y][x]
            mine = ours[(y + t) * w + x + l] & 0xFFFFFF
            total += 1
            if max(abs(((mine >> s) & 255) - ((want >> s) & 255)) for s in (0, 8, 16)) <= 40:
                matched += 1
    fraction = matched / max(total, 1)
    print("%s %.3f" % ("same" if fraction >= 0.97 else "differs", fraction))


if __name__ == "__main__":
    main()
