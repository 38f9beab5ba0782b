#!/usr/bin/env python3
"""Binary CGM files (ISO 8632-3 encoding) and what a reader drawing them on a
recording metafile context must record.

Each fixture is written element by element by `Cgm`, which also keeps its own
model of the picture state and notes, for every element, the records the
drawing must leave in the metafile as text lines:

  mapmode M | bkmode M | windoworg X Y | windowext X Y | savedc | restoredc N
  clip L T R B | textcolor C | textalign A | charextra E
  polyline pen=S,W,C x,y ...      polygon pen=.. brush=S,C,H x,y ...
  polypolygon pen=.. brush=.. counts=5,5 x,y ...
  rectangle|ellipse pen=.. brush=.. L,T,R,B
  arc pen=.. L,T,R,B XS,YS XE,YE  pie|chord pen=.. brush=.. L,T,R,B XS,YS XE,YE
  textout font=H,E,W,I,FACE X,Y HEXBYTES

Colours are eight hex digits (0x02000000 marks a palette-relative colour).
`make FOLDER` writes NAME.cgm, NAME.expected and cases.txt (name, expected
result code, raster width and height), plus samples.txt: pixel points of the
raster fixture with the colour the picture has there.
"""
import math
import os
import struct
import sys

import numpy as np

PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL = 0, 1, 2, 3, 4, 5
BS_SOLID, BS_NULL, BS_HATCHED = 0, 1, 2
TA_LEFT, TA_RIGHT, TA_CENTER, TA_TOP, TA_BOTTOM, TA_BASELINE = 0, 2, 6, 0, 8, 24


def i16(*values):
    return b"".join(struct.pack(">h", v) for v in values)


def u16(*values):
    return b"".join(struct.pack(">H", v) for v in values)


def pstring(text):
    data = text.encode("latin-1")
    return bytes([len(data)]) + data


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


def f32(value):
    return float(np.float32(value))


def trunc_f32_product(a, b):
    """int(a * b) with both as single precision, as the reader computes."""
    return int(np.float32(np.float32(a) * np.float32(b)))


class Cgm:
    def __init__(self):
        self.data = bytearray()
        self.lines = ["mapmode 8", "windoworg 0 0", "windowext 32767 32767", "bkmode 1"]
        self.colour_precision = 1
        self.index_precision = 1
        self.colour_max = [255, 255, 255]
        self.table = [None] * 256
        self.max_index = 255
        self.vdc = [0, 0, 32767, 32767]
        self.clip = list(self.vdc)
        self.raster = (0, 0)
        self.fonts = []
        self.face, self.weight, self.italic = "", 0, 0
        self.marker_type, self.marker_size, self.marker_colour = 0, 0, 0
        self.pending = None
        self.reset()

    # -- the state a BEGIN PICTURE resets
    def reset(self):
        self.clip_active = False
        self.edge_visible = False
        self.set_flags = {"line": False, "edge": False, "fill": False, "text": False}
        self.text_colour = 0
        self.background = 0xFFFFFF
        self.scale = 1.0
        self.brush = [BS_SOLID, 0, 0]
        self.height, self.escapement = 12, 0
        self.line_pen = [PS_SOLID, 1, 0]
        self.edge_pen = [PS_SOLID, 1, 0]
        self.align = TA_BASELINE
        self.colour_mode = 1

    # -- encoding
    def element(self, cls, ident, params=b"", partitions=None):
        if partitions is None and len(params) <= 30:
            self.data += struct.pack(">H", (cls << 12) | (ident << 5) | len(params))
            self.data += params
            if len(params) % 2:
                self.data += b"\0"
            return
        self.data += struct.pack(">H", (cls << 12) | (ident << 5) | 31)
        pieces = partitions or [params]
        for n, piece in enumerate(pieces):
            more = 0x8000 if n + 1 < len(pieces) else 0
            self.data += struct.pack(">H", more | len(piece)) + piece
            if len(piece) % 2:
                self.data += b"\0"

    def colour_bytes(self, r, g, b):
        if self.colour_precision == 1:
            return bytes([r, g, b])
        return u16(r, g, b)

    def index_bytes(self, index):
        return bytes([index]) if self.index_precision == 1 else i16(index)

    # -- the model's arithmetic
    def logical(self, x, y):
        return (trunc_f32_product(x, self.scale), self.vdc[1] + self.vdc[3] - trunc_f32_product(y, self.scale))

    def scaled(self, v):
        return trunc_f32_product(v, self.scale)

    def component(self, value, i):
        maximum = self.colour_max[i] or 255
        return max(0, min(255, math.floor(value * (255.0 / maximum))))

    def direct(self, r, g, b):
        return rgb(self.component(r, 0), self.component(g, 1), self.component(b, 2)) + 0x02000000

    def indexed(self, index):
        if 0 <= index <= self.max_index and self.table[index] is not None:
            return self.table[index]
        return self.background

    @staticmethod
    def pen_text(pen):
        return "pen=%d,%d,%08x" % tuple(pen)

    @staticmethod
    def brush_text(brush):
        # A brush object keeps what its style uses: no colour when hollow, no hatch unless hatched.
        style, colour, hatch = brush
        if style == BS_NULL:
            colour, hatch = 0, 0
        elif style == BS_SOLID:
            hatch = 0
        return "brush=%d,%08x,%d" % (style, colour, hatch)

    def edge_pen_now(self):
        if self.edge_visible:
            return list(self.edge_pen)
        if self.brush[0] == BS_NULL:
            return [self.edge_pen[0], self.edge_pen[1], self.brush[1]]
        return [PS_NULL, 1, 0]

    @staticmethod
    def points_text(points):
        return " ".join("%d,%d" % p for p in points)

    # -- class 0
    def begin_metafile(self, name="fixture"):
        self.element(0, 1, pstring(name))

    def end_metafile(self):
        self.element(0, 2)

    def begin_picture(self, name="picture"):
        self.element(0, 3, pstring(name))
        self.reset()

    # -- class 1
    def colour_precision_bits(self, bits):
        self.element(1, 7, i16(bits))
        self.colour_precision = bits // 8

    def index_precision_bits(self, bits):
        self.element(1, 8, i16(bits))
        self.index_precision = bits // 8

    def maximum_colour_index(self, value):
        self.element(1, 9, i16(value))
        if value > self.max_index:
            self.table = [None] * (value + 1)
            self.max_index = value

    def colour_value_extent(self, black, white):
        self.element(1, 10, self.colour_bytes(*black) + self.colour_bytes(*white))
        self.colour_max = list(white)

    def font_list(self, names):
        self.element(1, 13, b"".join(pstring(n) for n in names))
        self.fonts = list(names[:64])

    # -- class 2
    def colour_selection_mode(self, mode):
        self.element(2, 2, i16(mode))
        self.colour_mode = mode

    def vdc_extent(self, x1, y1, x2, y2):
        self.element(2, 6, i16(x1, y1, x2, y2))
        w, h = abs(x2 - x1), abs(y2 - y1)
        self.scale = 1.0
        c = [x1, y1, x2, y2]
        if w > 32767 or h > 32767:
            self.scale = f32(np.float32(32767.0) / np.float32(max(w, h)))
            c = [trunc_f32_product(v, self.scale) for v in c]
            w, h = abs(c[2] - c[0]), abs(c[3] - c[1])
        self.lines += ["mapmode 8", "windoworg %d %d" % (min(c[0], c[2]), min(c[1], c[3])), "windowext %d %d" % (w, h)]
        self.vdc = c
        self.clip = list(c)
        if w == 0 or h == 0:
            self.raster = (0, 0)
            return
        r = int(np.float32(h) * (np.float32(600.0) / np.float32(w)))
        if r <= 600:
            self.raster = (600, r)
        else:
            self.raster = (int(np.float32(w) * (np.float32(600.0) / np.float32(h))), 600)

    def background_colour(self, r, g, b):
        self.element(2, 7, self.colour_bytes(r, g, b))
        self.background = rgb(r & 255, g & 255, b & 255)
        box = "%d,%d,%d,%d" % tuple(self.vdc)
        self.lines.append("rectangle pen=0,1,%08x brush=0,%08x,0 %s" % (self.background, self.background, box))
        complement = rgb(255 - (r & 255), 255 - (g & 255), 255 - (b & 255))
        if not self.set_flags["line"]:
            self.line_pen[2] = complement
        if not self.set_flags["edge"]:
            self.edge_pen[2] = complement
        if not self.set_flags["fill"]:
            self.brush[1] = complement
        if not self.set_flags["text"]:
            self.text_colour = complement

    # -- class 3
    def clip_rectangle(self, x1, y1, x2, y2):
        self.element(3, 5, i16(x1, y1, x2, y2))
        a, b = self.logical(x1, y1), self.logical(x2, y2)
        self.clip = [min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])]

    def clip_indicator(self, on):
        self.element(3, 6, i16(on))
        if on:
            self.lines += ["savedc", "clip %d %d %d %d" % tuple(self.clip)]
            self.clip_active = True
        elif self.clip_active:
            self.lines.append("restoredc -1")
            self.clip_active = False

    # -- class 5
    def _colour_param(self, colour):
        """colour: (r, g, b) in direct mode or an index in indexed mode."""
        if self.colour_mode == 1:
            return self.colour_bytes(*colour), self.direct(*colour)
        return self.index_bytes(colour), self.indexed(colour)

    @staticmethod
    def _style(value):
        return {2: PS_DASH, 3: PS_DOT, 4: PS_DASHDOT, 5: PS_DASHDOTDOT}.get(value, PS_SOLID)

    def line_type(self, value):
        self.element(5, 2, i16(value))
        self.line_pen[0] = self._style(value)

    def line_width(self, value):
        self.element(5, 3, i16(value))
        self.line_pen[1] = max(1, self.scaled(value))

    def line_colour(self, colour):
        data, value = self._colour_param(colour)
        self.element(5, 4, data)
        self.line_pen[2] = value
        self.set_flags["line"] = True

    def marker_type_set(self, value):
        self.element(5, 6, i16(value))
        self.marker_type = value

    def marker_size_set(self, value):
        self.element(5, 7, i16(value))
        self.marker_size = value

    def marker_colour_set(self, colour):
        data, value = self._colour_param(colour)
        self.element(5, 8, data)
        self.marker_colour = value

    def text_font_index(self, index):
        self.element(5, 10, i16(index))
        if index < 1 or index > 64:
            return
        name = self.fonts[index - 1].lower() if index <= len(self.fonts) else ""
        self.weight = 700 if "bold" in name else 400
        self.italic = 1 if "italic" in name else 0
        self.face = "Arial"
        if "helvetica" in name:
            self.face = "Helvetica"
        if "times" in name:
            self.face = "Times New Roman"

    def text_colour_set(self, colour):
        data, value = self._colour_param(colour)
        self.element(5, 14, data)
        self.text_colour = value
        self.set_flags["text"] = True

    def character_height(self, value):
        self.element(5, 15, i16(value))
        self.height = int(np.float32(np.float32(value) * np.float32(self.scale)) * np.float32(-1.3888888))

    def character_orientation(self, up, base):
        self.element(5, 16, i16(up[0], up[1], base[0], base[1]))
        a = math.atan2(base[0], base[1]) * 180.0 / math.pi
        if a < 0:
            a += 360
        angle = math.floor(a + 0.5) - 90
        if angle < 0:
            angle += 360
        self.escapement = 10 * angle

    def text_alignment(self, horizontal, vertical):
        self.element(5, 18, i16(horizontal, vertical) + b"\0" * 8)
        h = {2: TA_CENTER, 3: TA_RIGHT}.get(horizontal, TA_LEFT)
        v = {1: TA_TOP, 2: TA_BOTTOM}.get(vertical, TA_BASELINE)
        self.align = h + v

    def interior_style(self, value):
        self.element(5, 22, i16(value))
        self.brush[0] = BS_SOLID if value == 1 else BS_HATCHED if value in (2, 3) else BS_NULL

    def fill_colour(self, colour):
        data, value = self._colour_param(colour)
        self.element(5, 23, data)
        self.brush[1] = value
        self.set_flags["fill"] = True

    def hatch_index(self, value):
        self.element(5, 24, i16(value))
        self.brush[2] = {1: 0, 2: 1, 3: 3, 4: 2, 5: 4}.get(value, 5)

    def edge_type(self, value):
        self.element(5, 27, i16(value))
        self.edge_pen[0] = self._style(value)

    def edge_width(self, value):
        self.element(5, 28, i16(value))
        self.edge_pen[1] = max(1, self.scaled(value))

    def edge_colour(self, colour):
        data, value = self._colour_param(colour)
        self.element(5, 29, data)
        self.edge_pen[2] = value
        self.set_flags["edge"] = True

    def edge_visibility(self, on):
        self.element(5, 30, i16(on))
        self.edge_visible = on == 1

    def colour_table(self, start, colours):
        if self.colour_precision == 1:
            data = i16(start) + b"".join(bytes(c) for c in colours)
        else:
            data = i16(start) + b"".join(u16(*c) for c in colours)
        self.element(5, 34, data)
        for k, c in enumerate(colours):
            index = start + k
            if index > self.max_index:
                break
            self.table[index] = rgb(*(self.component(c[j], j) for j in range(3)))

    # -- class 4
    def polyline(self, points):
        self.element(4, 1, b"".join(i16(*p) for p in points))
        self.lines.append("polyline %s %s" % (self.pen_text(self.line_pen), self.points_text([self.logical(*p) for p in points])))

    def disjoint_polyline(self, points):
        self.element(4, 2, b"".join(i16(*p) for p in points))
        for i in range(len(points) // 2):
            seg = [self.logical(*points[2 * i]), self.logical(*points[2 * i + 1])]
            self.lines.append("polyline %s %s" % (self.pen_text(self.line_pen), self.points_text(seg)))

    def polymarker(self, points):
        self.element(4, 3, b"".join(i16(*p) for p in points))
        pen = self.pen_text([PS_SOLID, 1, self.marker_colour])
        d = self.marker_size // 2
        for x, y in points:
            if self.marker_type in (1, 4):
                brush = [BS_SOLID, self.marker_colour, 0] if self.marker_type == 1 else [BS_NULL, 0, 0]
                a, b = self.logical(x - d, y + d), self.logical(x + d, y - d)
                self.lines.append("ellipse %s %s %d,%d,%d,%d" % (pen, self.brush_text(brush), a[0], a[1], b[0], b[1]))
                continue
            if self.marker_type == 2:
                segs = [((x, y + d), (x, y - d)), ((x + d, y), (x - d, y))]
            elif self.marker_type == 5:
                segs = [((x - d, y + d), (x + d, y - d)), ((x + d, y + d), (x - d, y - d))]
            else:
                ends = [(d, d), (0, d), (-d, d), (-d, 0), (-d, -d), (0, -d), (d, -d), (d, 0)]
                segs = [((x, y), (x + ex, y + ey)) for ex, ey in ends]
            for p, q in segs:
                self.lines.append("polyline %s %s" % (pen, self.points_text([self.logical(*p), self.logical(*q)])))

    def _draw_text(self):
        position, text = self.pending
        self.lines.append("charextra 0")
        self.lines.append("textcolor %08x" % self.text_colour)
        self.lines.append("textalign %d" % self.align)
        font = "font=%d,%d,%d,%d,%s" % (self.height, self.escapement, self.weight, self.italic, self.face)
        self.lines.append("textout %s %d,%d %s" % (font, position[0], position[1], text.encode("latin-1").hex()))
        self.lines += ["textalign 0", "textcolor 00000000"]
        self.pending = None

    def text(self, x, y, string, final=1):
        self.element(4, 4, i16(x, y, final) + pstring(string))
        self.pending = (self.logical(x, y), string[:255])
        if final:
            self._draw_text()

    def append_text(self, string, final=1):
        self.element(4, 6, i16(final) + pstring(string))
        position, text = self.pending if self.pending else ((0, 0), "")
        self.pending = (position, (text + string)[:255])
        if final:
            self._draw_text()

    def polygon(self, points):
        self.element(4, 7, b"".join(i16(*p) for p in points))
        self.lines.append("polygon %s %s %s" % (self.pen_text(self.edge_pen_now()), self.brush_text(self.brush),
                                               self.points_text([self.logical(*p) for p in points])))

    def polygon_set(self, points):
        self.element(4, 8, b"".join(i16(x, y, 1) for x, y in points))
        count = len(points) // 4
        pts = []
        for j in range(count):
            quad = [self.logical(*points[4 * j + k]) for k in range(4)]
            pts += quad + [quad[0]]
        self.lines.append("polypolygon %s %s counts=%s %s" % (
            self.pen_text(self.edge_pen_now()), self.brush_text(self.brush), ",".join(["5"] * count), self.points_text(pts)))

    def rectangle(self, x1, y1, x2, y2):
        self.element(4, 11, i16(x1, y1, x2, y2))
        a, b = self.logical(x1, y1), self.logical(x2, y2)
        self.lines.append("rectangle %s %s %d,%d,%d,%d" % (self.pen_text(self.edge_pen_now()), self.brush_text(self.brush),
                                                          a[0], a[1], b[0], b[1]))

    def circle(self, x, y, r):
        self.element(4, 12, i16(x, y, r))
        c = self.logical(x, y)
        r = self.scaled(r)
        self.lines.append("ellipse %s %s %d,%d,%d,%d" % (self.pen_text(self.edge_pen_now()), self.brush_text(self.brush),
                                                        c[0] - r, c[1] - r, c[0] + r, c[1] + r))

    def arc_centre(self, x, y, start, end, radius, close=None):
        data = i16(x, y, start[0], start[1], end[0], end[1], radius)
        if close is not None:
            data += i16(close)
        self.element(4, 15 if close is None else 16, data)
        c = self.logical(x, y)
        sx, sy, ex, ey, r = (self.scaled(v) for v in (start[0], start[1], end[0], end[1], radius))
        box = "%d,%d,%d,%d %d,%d %d,%d" % (c[0] - r, c[1] - r, c[0] + r, c[1] + r, c[0] + sx, c[1] - sy, c[0] + ex, c[1] - ey)
        if close is None:
            self.lines.append("arc %s %s" % (self.pen_text(self.line_pen), box))
        else:
            kind = "pie" if close == 0 else "chord"
            self.lines.append("%s %s %s %s" % (kind, self.pen_text(self.edge_pen_now()), self.brush_text(self.brush), box))

    def arc_3point(self, p1, p2, p3, close=None):
        """The circle through three points, from the first to the third past the second."""
        data = i16(*p1, *p2, *p3) + (i16(close) if close is not None else b"")
        self.element(4, 13 if close is None else 14, data)
        (ax, ay), (bx, by), (cx, cy) = (self.logical(*p) for p in (p1, p2, p3))
        d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by))
        if d == 0:
            if close is None:
                self.lines.append("polyline %s %s" % (self.pen_text(self.line_pen),
                                                      self.points_text([(ax, ay), (bx, by), (cx, cy)])))
            return
        a2, b2, c2 = ax * ax + ay * ay, bx * bx + by * by, cx * cx + cy * cy
        ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d
        uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d
        radius = math.hypot(ax - ux, ay - uy)

        def angle(x, y):
            a = math.atan2(-(y - uy), x - ux)
            return a + 2 * math.pi if a < 0 else a

        def ccw(f, t):
            return t - f if t >= f else t - f + 2 * math.pi

        t1, t2, t3 = angle(ax, ay), angle(bx, by), angle(cx, cy)
        start, end = ((ax, ay), (cx, cy)) if ccw(t1, t2) <= ccw(t1, t3) else ((cx, cy), (ax, ay))
        box = "%d,%d,%d,%d %d,%d %d,%d" % (round_half_away(ux - radius), round_half_away(uy - radius),
                                           round_half_away(ux + radius), round_half_away(uy + radius),
                                           start[0], start[1], end[0], end[1])
        if close is None:
            self.lines.append("arc %s %s" % (self.pen_text(self.line_pen), box))
        else:
            self.lines.append("%s %s %s %s" % ("pie" if close == 0 else "chord", self.pen_text(self.edge_pen_now()),
                                               self.brush_text(self.brush), box))

    def ellipse(self, centre, p, q, start=None, end=None, close=None):
        """ELLIPSE without vectors, ELLIPTICAL ARC with them, its CLOSE form with close."""
        data = i16(*centre, *p, *q)
        kind = 0
        if start is not None:
            data += i16(*start, *end)
            kind = 1
            if close is not None:
                data += i16(close)
                kind = 2 if close == 0 else 3
        self.element(4, 17 if kind == 0 else 18 if kind == 1 else 19, data)
        c, lp, lq = self.logical(*centre), self.logical(*p), self.logical(*q)
        sv = (self.scaled(start[0]), self.scaled(start[1])) if start else (0, 0)
        ev = (self.scaled(end[0]), self.scaled(end[1])) if end else (0, 0)
        pen = self.pen_text(self.line_pen if kind == 1 else self.edge_pen_now())
        brush = self.brush_text(self.brush)
        if lp[1] == c[1] and lq[0] == c[0]:
            box = "%d,%d,%d,%d" % (2 * c[0] - lp[0], lq[1], lp[0], 2 * c[1] - lq[1])
            rays = "%d,%d %d,%d" % (c[0] + sv[0], c[1] - sv[1], c[0] + ev[0], c[1] - ev[1])
            if kind == 0:
                self.lines.append("ellipse %s %s %s" % (pen, brush, box))
            elif kind == 1:
                self.lines.append("arc %s %s %s" % (pen, box, rays))
            else:
                self.lines.append("%s %s %s %s %s" % ("pie" if kind == 2 else "chord", pen, brush, box, rays))
            return
        points = ellipse_points(c, lp, lq, sv, ev, kind)
        if points is None:
            return
        if kind == 1:
            self.lines.append("polyline %s %s" % (pen, self.points_text(points)))
        else:
            self.lines.append("polygon %s %s %s" % (pen, brush, self.points_text(points)))


def segment_angle(dx, dy):
    a = math.floor(math.atan2(dy, dx) * 180.0 / math.pi + 0.5)
    if a < 0:
        a += 360
    a += 90
    return a - 360 if a >= 360 else a


def ellipse_points(c, p, q, start, end, kind):
    ux, uy = p[0] - c[0], p[1] - c[1]
    vx, vy = q[0] - c[0], q[1] - c[1]
    a, b = math.sqrt(ux * ux + uy * uy), math.sqrt(vx * vx + vy * vy)
    if a == 0 or b == 0:
        return None
    # The ellipse C + u cos t + v sin t of conjugate semi-diameters u and v.
    det = ux * vy - uy * vx
    A = ux * ux + vx * vx
    if A == 0 or det == 0:
        return None
    step = 1 + int(math.floor(max(a, b) / 4096))
    below, above = [], []
    n = 0
    while True:
        x = n * step
        B = -2 * x * (ux * uy + vx * vy)
        C = x * x * (uy * uy + vy * vy) - det * det
        disc = B * B - 4 * A * C
        if disc < 0:
            break
        if n >= 4096:
            return None
        root = math.sqrt(disc)
        y1, y2 = (-B + root) / (2 * A), (-B - root) / (2 * A)
        px = c[0] + int(round_half_away(x))
        below.append((px, c[1] + round_half_away(max(y1, y2))))
        above.append((px, c[1] + round_half_away(min(y1, y2))))
        n += 1
    right = below + above[::-1]
    outline = right + [(2 * c[0] - x, 2 * c[1] - y) for x, y in right]
    if kind == 0:
        return outline

    def find(vector):
        target = segment_angle(vector[0], vector[1])
        low, high, probed = 0, len(outline) - 1, 0
        while low <= high:
            mid = (low + high) // 2
            probed = mid
            angle = segment_angle(outline[mid][0] - c[0], -(outline[mid][1] - c[1]))
            if angle == target:
                return mid
            if angle < target:
                low = mid + 1
            else:
                high = mid - 1
        return probed

    i, to = find(start), find(end)
    result = [c] if kind == 2 else []
    while True:
        result.append(outline[i])
        if i == to:
            break
        i = (i + 1) % len(outline)
    return result


def round_half_away(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


# ---------------------------------------------------------------- fixtures

def simple(name_extent=(0, 0, 1000, 500)):
    c = Cgm()
    c.begin_metafile()
    c.vdc_extent(*name_extent)
    c.begin_picture()
    return c


def fixtures():
    """(name, Cgm or raw bytes, expected code)."""
    out = []

    c = Cgm()
    c.begin_metafile()
    c.end_metafile()
    out.append(("empty", c, 0))

    for name, extent in (("wide", (0, 0, 1000, 500)), ("tall", (0, 0, 500, 1000)),
                         ("scaled", (-30000, -15000, 30000, 15000))):
        c = Cgm()
        c.begin_metafile()
        c.vdc_extent(*extent)
        c.begin_picture()
        c.line_width(40)
        c.polyline([(extent[0], extent[1]), (extent[2], extent[3]), (0, 0)])
        c.circle(0, 0, 200)
        c.end_metafile()
        out.append(("extent_" + name, c, 0))

    c = simple()
    c.background_colour(0, 0, 0)
    c.polyline([(10, 10), (900, 400)])
    c.polygon([(100, 100), (300, 100), (200, 300)])
    c.text(50, 50, "white")
    c.end_metafile()
    out.append(("background_black", c, 0))

    c = simple()
    c.line_colour((255, 0, 0))
    c.background_colour(0, 0, 64)
    c.edge_visibility(1)
    c.fill_colour((0, 255, 0))
    c.polyline([(0, 0), (500, 250)])
    c.polygon([(100, 100), (300, 100), (200, 300)])
    c.begin_picture()
    c.polyline([(0, 10), (500, 20)])
    c.end_metafile()
    out.append(("colour_order", c, 0))

    c = Cgm()
    c.begin_metafile()
    c.colour_precision_bits(16)
    c.index_precision_bits(16)
    c.colour_value_extent((0, 0, 0), (65535, 1000, 255))
    c.maximum_colour_index(15)
    c.vdc_extent(0, 0, 1000, 1000)
    c.begin_picture()
    c.colour_table(1, [(65535, 0, 0), (0, 1000, 0), (0, 0, 255), (32768, 500, 128)])
    c.colour_selection_mode(0)
    c.line_colour(1)
    c.polyline([(0, 0), (100, 100)])
    c.line_colour(4)
    c.polyline([(0, 100), (100, 0)])
    c.line_colour(9)  # never set: the background colour
    c.polyline([(10, 10), (20, 20)])
    c.fill_colour(300)  # beyond the table
    c.polygon([(10, 10), (50, 10), (30, 40)])
    c.maximum_colour_index(1023)
    c.line_colour(1)  # the new table has lost the entry
    c.polyline([(1, 1), (2, 2)])
    c.colour_selection_mode(1)
    c.line_colour((65535, 1000, 255))
    c.polyline([(3, 3), (4, 4)])
    c.end_metafile()
    out.append(("colour_table", c, 0))

    c = simple()
    points = [(x * 10, (x * 37) % 500) for x in range(60)]
    raw = b"".join(i16(*p) for p in points)
    c.element(4, 1, partitions=[raw[:100], raw[100:180], raw[180:]])
    c.lines.append("polyline %s %s" % (c.pen_text(c.line_pen), c.points_text([c.logical(*p) for p in points])))
    c.end_metafile()
    out.append(("long_form", c, 0))

    c = simple()
    for kind in (1, 2, 3, 4, 5, 9):
        c.marker_type_set(kind)
        c.marker_size_set(20 + kind)
        c.marker_colour_set((kind * 25, 0, 255 - kind * 25))
        c.polymarker([(100 * kind, 100), (100 * kind + 30, 200)])
    c.end_metafile()
    out.append(("markers", c, 0))

    c = simple()
    c.font_list(["Helvetica-Bold", "Times-Italic", "Courier", "HELVETICA TIMES BOLD ITALIC"])
    c.text_font_index(1)
    c.character_height(30)
    c.text_colour_set((0, 0, 200))
    c.text(100, 300, "Join", final=0)
    c.append_text("ed text", final=1)
    c.text_font_index(2)
    c.character_orientation((-1, 0), (0, 1))
    c.text_alignment(2, 1)
    c.text(500, 200, "caf\xe9")
    c.text_font_index(3)
    c.text_alignment(3, 2)
    c.character_orientation((0, 1), (1, 0))
    c.text(800, 100, "right")
    c.text_font_index(4)
    c.text_font_index(70)  # no such slot: the font stays
    c.text_alignment(1, 3)
    c.text(10, 10, "x" * 200, final=0)
    c.append_text("y" * 100, final=1)  # kept to 255 characters
    c.end_metafile()
    out.append(("text", c, 0))

    c = simple()
    c.interior_style(0)
    c.fill_colour((200, 0, 0))
    c.polygon([(0, 0), (100, 0), (50, 80)])  # hollow, edges invisible: outlined in the fill colour
    c.interior_style(1)
    c.polygon([(200, 0), (300, 0), (250, 80)])  # solid, edges invisible: no outline
    c.edge_visibility(1)
    c.edge_type(2)
    c.edge_width(7)
    c.edge_colour((0, 0, 255))
    c.interior_style(3)
    c.hatch_index(4)
    c.rectangle(400, 10, 600, 200)
    c.hatch_index(6)
    c.polygon_set([(10 * k, (k * 13) % 400) for k in range(30)])  # 7 quadrilaterals, two points left over
    c.interior_style(4)
    c.circle(700, 300, 0)
    c.line_type(5)
    c.line_width(3)
    c.disjoint_polyline([(0, 0), (10, 10), (20, 0), (30, 10), (40, 40)])
    c.end_metafile()
    out.append(("fills", c, 0))

    c = simple()
    c.fill_colour((10, 20, 30))
    c.arc_centre(500, 250, (100, 0), (0, 100), 100)
    c.arc_centre(300, 250, (100, 0), (-100, -100), 80, close=0)
    c.arc_centre(700, 250, (0, 100), (100, 0), 60, close=1)
    c.ellipse((500, 250), (700, 250), (500, 350))
    c.ellipse((500, 250), (700, 250), (500, 350), start=(1, 0), end=(0, 1))
    c.ellipse((500, 250), (700, 250), (500, 350), start=(0, 1), end=(1, 0), close=1)
    c.ellipse((300, 200), (400, 300), (250, 250))  # turned: a polygon
    c.ellipse((300, 200), (400, 300), (250, 250), start=(1, 0), end=(0, 1))
    c.ellipse((300, 200), (400, 300), (250, 250), start=(0, -1), end=(-1, 0), close=0)
    c.ellipse((700, 150), (800, 200), (680, 230))  # diameters not at right angles
    c.ellipse((700, 150), (800, 200), (680, 230), start=(1, 1), end=(-1, 1))
    c.ellipse((300, 200), (300, 200), (250, 250))  # a zero axis: nothing
    c.arc_3point((100, 100), (200, 200), (300, 100))
    c.arc_3point((300, 100), (200, 200), (100, 100))  # the other way round the same circle
    c.arc_3point((100, 400), (150, 300), (230, 420), close=0)
    c.arc_3point((600, 50), (700, 90), (800, 70), close=1)
    c.arc_3point((10, 10), (20, 20), (30, 30))  # in a line
    c.end_metafile()
    out.append(("arcs", c, 0))

    c = simple()
    c.clip_rectangle(100, 100, 400, 300)
    c.clip_indicator(1)
    c.polyline([(0, 0), (1000, 500)])
    c.clip_indicator(0)
    c.clip_indicator(0)  # not active: nothing
    c.end_metafile()
    out.append(("clip", c, 0))

    # The raster case: filled shapes whose inside colours the picture must show.
    c = simple()
    c.background_colour(250, 250, 250)
    c.edge_visibility(0)
    c.interior_style(1)
    c.fill_colour((200, 30, 30))
    c.polygon([(50, 50), (450, 50), (250, 450)])
    c.fill_colour((30, 160, 30))
    c.rectangle(550, 50, 950, 200)
    c.fill_colour((30, 30, 220))
    c.circle(750, 350, 120)
    c.line_width(9)
    c.line_colour((0, 0, 0))
    c.polyline([(0, 480), (1000, 480)])
    c.end_metafile()
    out.append(("raster", c, 0))

    # Straight-edged shapes only, for a second renderer whose ellipses are not filled.
    c = simple()
    c.background_colour(240, 240, 230)
    c.interior_style(1)
    c.fill_colour((20, 90, 200))
    c.polygon([(30, 30), (300, 60), (250, 400), (60, 300)])
    c.fill_colour((220, 140, 0))
    c.rectangle(350, 100, 650, 420)
    c.fill_colour((0, 150, 90))
    c.polygon_set([(700, 50), (950, 50), (950, 200), (700, 200), (720, 260), (980, 300), (900, 460), (700, 420)])
    c.line_width(12)
    c.line_colour((90, 0, 90))
    c.polyline([(20, 470), (500, 440), (980, 470)])
    c.end_metafile()
    out.append(("straight", c, 0))

    # Damaged and refused files.
    c = Cgm()
    c.begin_picture()
    c.end_metafile()
    out.append(("not_first", c, 332))
    for name, element in (("real_vdc", (1, 3, i16(1))), ("integer_32", (1, 4, i16(32)))):
        c = Cgm()
        c.begin_metafile()
        c.element(*element)
        c.end_metafile()
        out.append((name, c, 332))
    c = simple()
    big = b"\0\0" * 3000
    c.element(4, 1, partitions=[big, big])  # 12000 bytes in two partitions: over the buffer
    c.end_metafile()
    out.append(("partitions_over", c, 332))
    c = simple()
    c.polyline([(0, 0), (10, 10)])
    out.append(("no_end", c, 202))
    c = simple()
    c.polyline([(0, 0), (10, 10), (20, 20), (30, 30)])
    c.end_metafile()
    c.data = c.data[:len(c.data) - 8]
    out.append(("cut_inside", c, 202))
    return out


def samples(c):
    """Pixel points inside the raster fixture's shapes, with their colours."""
    width, height = c.raster
    x0, y0 = min(c.vdc[0], c.vdc[2]), min(c.vdc[1], c.vdc[3])
    w, h = abs(c.vdc[2] - c.vdc[0]), abs(c.vdc[3] - c.vdc[1])

    def pixel(x, y):
        lx, ly = c.logical(x, y)
        return (lx - x0) * width // w, (ly - y0) * height // h

    rows = []
    for point, colour in (((250, 150), (200, 30, 30)), ((750, 120), (30, 160, 30)), ((750, 350), (30, 30, 220)),
                          ((900, 400), (250, 250, 250)), ((500, 480), (0, 0, 0)), ((520, 30), (250, 250, 250))):
        px, py = pixel(*point)
        rows.append("%d %d %d %d %d" % (px, py, *colour))
    return rows


def make(folder):
    os.makedirs(folder, exist_ok=True)
    cases = []
    for name, c, code in fixtures():
        with open(os.path.join(folder, name + ".cgm"), "wb") as f:
            f.write(bytes(c.data))
        with open(os.path.join(folder, name + ".expected"), "w") as f:
            f.write("\n".join(c.lines) + "\n")
        cases.append("%s %d %d %d" % (name, code, c.raster[0], c.raster[1]))
        if name == "raster":
            with open(os.path.join(folder, "samples.txt"), "w") as f:
                f.write("\n".join(samples(c)) + "\n")
    with open(os.path.join(folder, "cases.txt"), "w") as f:
        f.write("\n".join(cases) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "make":
        sys.exit("usage: cgm_fixtures.py make FOLDER")
    make(sys.argv[2])
