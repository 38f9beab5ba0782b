"""What a page showing single text runs must look like, computed apart from
the engine: engine runs (glyph coverage from FreeType, unhinted, at the
measuring model's positions), GDI runs (FreeType's hinted monochrome
glyphs at whole-pixel advances, as the platform's device context draws
them), underlines of styles 1-3 (solid, dashes of 1.5 and 4 thicknesses) and
background boxes from cairo's coverage of the same rectangles, shadows as
the run's mask moved by the shadow offset, and sub- and superscript runs at
0.66 of their size moved by half their (widened) descent or ascent.

Every run stands on its own line (above, below, underline offset and
thickness given), so none shares a transform, a dash phase or a box with
another. Passes go over all runs in turn: backgrounds, shadows, then text.

write(folder) writes runs.txt (one run a line:
    run KIND FONT POINTS PEN_X PEN_Y STYLE OFFSET THICKNESS ABOVE BELOW
        BASELINE INK SHADOW SHADOW_DX SHADOW_DY BACKGROUND TEXT_HEX
  KIND engine or gdi, colours 0x00BBGGRR or -1 for none) and the
frame's bounds, runs-low.ppm and runs-high.ppm: each channel of each pixel
as composited with every coverage within one level of the model's.
"""
import math
import os
import sys

import cairo
import freetype
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_measure_model as model  # noqa: E402
import text_render_oracle as render_oracle  # noqa: E402

f32 = model.f32
SANS = render_oracle.SANS
SERIF = render_oracle.SERIF
DEJAVU = render_oracle.DEJAVU
WIDTH, HEIGHT = 360, 200
PAPER = 0xFFFFFF
NONE = -1

# kind, font, points, pen x, pen y, underline style, offset, thickness,
# line above, line below, baseline mode, ink, shadow, shadow dx, dy,
# background, text
RUNS = [
    ("engine", SANS, 16.0, 8.25, 24.0, 1, 3.0, 2.0, 22.0, 7.0, 0, 0x000000, NONE, 0, 0, NONE, "Underlined"),
    ("engine", SERIF, 15.0, 8.6, 52.4, 2, 2.0, 1.5, 22.0, 7.0, 0, 0x800000, NONE, 0, 0, NONE, "Short dashes"),
    ("engine", DEJAVU, 14.0, 9.0, 80.75, 3, 2.0, 2.0, 22.0, 7.0, 0, 0x000080, NONE, 0, 0, NONE, "Long dashes"),
    ("engine", SANS, 15.0, 150.3, 24.5, 0, 0, 0, 20.0, 6.0, 0, 0x202020, NONE, 0, 0, 0x90E0F0, "On a box"),
    ("engine", SERIF, 20.0, 150.0, 58.25, 0, 0, 0, 24.0, 7.0, 0, 0x003000, 0xA0A0A0, 2, 2, NONE, "Shadowed"),
    ("engine", SANS, 16.0, 250.0, 58.0, 0, 0, 0, 22.0, 7.0, 2, 0x000000, NONE, 0, 0, NONE, "sup"),
    ("engine", SANS, 16.0, 290.5, 58.0, 0, 0, 0, 22.0, 7.0, 1, 0x000000, NONE, 0, 0, NONE, "sub"),
    # Superscript underlined on a box with a shadow: every pass at once.
    ("engine", SERIF, 18.0, 150.75, 96.0, 1, 2.0, 1.0, 24.0, 8.0, 2, 0x000000, 0xC0C0C0, 1, 1, 0xD0F0D0,
     "All in one"),
    ("gdi", SANS, 12.0, 8.0, 130.0, 1, 2.0, 1.0, 16.0, 5.0, 0, 0x000000, NONE, 0, 0, 0xF0D0D0, "GDI underlined"),
    ("gdi", SERIF, 14.0, 150.4, 130.0, 3, 2.0, 1.0, 18.0, 6.0, 0, 0x600000, 0xB0B0B0, 2, 1, NONE, "GDI shadow"),
    ("gdi", SANS, 12.0, 8.0, 170.3, 2, 2.0, 1.0, 16.0, 5.0, 0, 0x000060, NONE, 0, 0, NONE, "GDI dashes, half y"),
    ("gdi", SERIF, 14.0, 250.0, 130.0, 1, 2.0, 1.0, 18.0, 6.0, 2, 0x000000, NONE, 0, 0, 0xE0E0FF, "GDI sup"),
    ("gdi", SANS, 14.0, 200.0, 170.0, 0, 0, 0, 18.0, 6.0, 1, 0x000000, 0xC0C0C0, 1, 1, NONE, "GDI sub"),
]


def _dashes(length, dash):
    if not length > 0:
        return []
    if not dash > 0:
        return [(0.0, length)]
    spans, at = [], 0.0
    while at < length:
        spans.append((at, min(at + dash, length)))
        at += 2 * dash
    return spans


def _cairo_cover(rects, width, height):
    """Coverage 0..255 of the union of rectangles (x, y, w, h)."""
    surface = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
    ctx = cairo.Context(surface)
    for x, y, w, h in rects:
        ctx.rectangle(x, y, w, h)
    ctx.fill()
    surface.flush()
    data, stride = surface.get_data(), surface.get_stride()
    return [[data[r * stride + c] for c in range(width)] for r in range(height)]


def _underline(canvas, x0, x1, y, thickness, style):
    dash = {2: thickness * 1.5, 3: thickness * 4.0}.get(style, 0.0)
    rects = [(x0 + a, y - thickness / 2, b - a, thickness) for a, b in _dashes(x1 - x0, dash)]
    cover = _cairo_cover(rects, len(canvas[0]), len(canvas))
    for r, row in enumerate(cover):
        for c, v in enumerate(row):
            # Coverage adds where the line crosses glyph ink, up to full.
            canvas[r][c] = min(255, canvas[r][c] + v)


class Placed:
    """A run's mask (coverage rows) with its frame origin, and its box."""

    def __init__(self, run):
        (self.kind, self.font, self.points, self.pen_x, self.pen_y, self.style, self.offset, self.thickness,
         self.above, self.below, self.mode, self.ink, self.shadow, self.sdx, self.sdy, self.background,
         self.text) = run
        self.box = None
        (self._engine if self.kind == "engine" else self._gdi)()

    def _engine(self):
        run = model.Run(font=self.font, points=self.points, dpi=96, text=self.text, baseline_mode=self.mode)
        result = model.measure(run)
        size, h = render_oracle.pixel_scales(run)
        head = TTFont(self.font)["head"]
        # The baseline shift: half the widened ascent (up) or descent (down).
        shift = 0.0
        if self.mode == 2:
            shift = -f32(f32(f32(f32(head.yMax) * size) * 1.5) * 0.5)
        elif self.mode == 1:
            shift = -f32(f32(f32(f32(head.yMin) * size) * 1.5) * 0.5)
        px, py = f32(self.pen_x), f32(self.pen_y + shift)
        ink_top = render_oracle.glyph_ink_top(self.font, self.text, size)
        fx = f32(px - math.floor(px))
        fy = f32(py - math.floor(py - ink_top))
        self.origin = (math.floor(px) - 1, math.floor(py - ink_top) - 5)
        canvas = [[0] * 460 for _ in range(90)]
        face = freetype.Face(self.font)
        for i, ch in enumerate(self.text):
            if ch == " ":
                continue
            # In single precision, as the run places glyphs in its mask.
            gx = f32(f32(fx + 1.0) + f32(h * result.positions[i - 1])) if i else f32(fx + 1.0)
            render_oracle.draw_glyph(face, ch, size, gx, f32(fy + 5.0), canvas)
        width = result.text_width
        if self.style:
            y = math.floor(self.offset + fy) + 5 + self.thickness / 2
            start = f32(fx + 1.0)
            if self.mode == 2:
                y -= shift
            _underline(canvas, math.floor(start), math.ceil(f32(width + start)), y, self.thickness, self.style)
        self.mask = canvas
        if self.background >= 0:
            # The box spans the line's spaced extents about the unshifted
            # baseline, from the pen to one pixel past the whole width.
            x0 = self.origin[0] + 1 + fx
            top = self.origin[1] + 5 + fy + math.floor(1 - self.above - shift)
            bottom = self.origin[1] + 5 + fy + math.ceil(self.below - shift + 1)
            self.box = (x0, top, math.ceil(width) + 1, bottom - top)

    def _gdi(self):
        face = freetype.Face(self.font)
        tt = TTFont(self.font)
        os2, hhea, upem = tt["OS/2"], tt["hhea"], tt["head"].unitsPerEm
        points = f32(self.points * f32(0.66)) if self.mode else self.points
        em = int(96 * points / 72.0)  # the LOGFONT's character height
        scale = em / upem
        ascent = render_oracle.win_round(os2.usWinAscent * scale)
        descent = render_oracle.win_round(os2.usWinDescent * scale)
        gap = hhea.lineGap - ((os2.usWinAscent + os2.usWinDescent) - (hhea.ascent - hhea.descent))
        leading = max(0, render_oracle.win_round(gap * scale))
        face.set_char_size(em * 64, em * 64, 72, 72)
        # Whole pixels up by half the widened ascent, or down by half the
        # widened descent, both with the external leading.
        shift = 0
        if self.mode == 2:
            shift = -math.ceil((ascent + leading) * 1.5 * 0.5)
        elif self.mode == 1:
            shift = -math.floor(-(descent + leading) * 1.5 * 0.5)
        py = f32(self.pen_y + shift)
        fy = f32(py - math.floor(py))
        # The cell's top sits a whole pixel above the rounded baseline.
        self.origin = (int(self.pen_x), math.floor(py) - (ascent - leading))
        baseline = math.floor(fy + 0.5 - leading) + ascent
        canvas = [[0] * 460 for _ in range(90)]
        pen = 0
        flags = freetype.FT_LOAD_TARGET_MONO | freetype.FT_LOAD_MONOCHROME | freetype.FT_LOAD_NO_BITMAP
        for ch in self.text:
            face.load_char(ch, flags)
            glyph = face.glyph
            advance = (glyph.advance.x + 32) >> 6
            glyph.render(freetype.FT_RENDER_MODE_MONO)
            bitmap = glyph.bitmap
            for row in range(bitmap.rows):
                for col in range(bitmap.width):
                    if bitmap.buffer[row * bitmap.pitch + (col >> 3)] & (0x80 >> (col & 7)):
                        x, y = pen + glyph.bitmap_left + col, baseline - glyph.bitmap_top + row
                        if 0 <= x < 460 and 0 <= y < 90:
                            canvas[y][x] = 255
            pen += advance
        if self.style:
            y = math.floor(self.offset + fy) + (ascent - leading) + self.thickness / 2
            if self.mode == 2:
                y -= shift
            _underline(canvas, 0, pen, y, self.thickness, self.style)
        self.mask = canvas
        if self.background >= 0:
            top = self.origin[1] + ascent + math.floor(1 - self.above - shift)
            bottom = self.origin[1] + ascent + math.ceil(self.below - shift + 1)
            self.box = (self.origin[0], top, pen + 1, bottom - top)


def _mix(paper, ink, cover):
    """A colour fill's compositing at full opacity: the weight is the
    coverage times 255 in 1/256ths, and the channel mixes in 1/256ths,
    truncated, as the graphics library's colour spans mix."""
    weight = (max(0, min(255, cover)) * 255) >> 8
    if weight <= 0:
        return paper
    return (ink * weight + paper * (255 - weight)) >> 8


def _blend(frame, x, y, colour, cover, solid=False):
    """Composites into the bounds (low, high) of each channel, for every
    coverage within one level of the model's: glyph rasterisers may round a
    level apart, and the mix turns one level into up to two. Wholly covered
    pixels of a polygon store the ink itself; in a mask they may be stored
    (runs the spans fill) or mixed at the top weight."""
    if 0 <= x < WIDTH and 0 <= y < HEIGHT:
        blend_bounds(frame[y][x], colour, cover, solid)


def blend_bounds(pixel, colour, cover, solid=False):
    """The bounds of each channel of the pixel (a list of (low, high)) after
    the colour is composited with the coverage, give or take a level."""
    if cover <= 0:
        return
    for k, shift in enumerate((0, 8, 16)):
        ink = (colour >> shift) & 255
        if solid and cover >= 255:
            values = [ink]
        else:
            values = [_mix(p, ink, c) for p in pixel[k] for c in (cover - 1, cover + 1)]
            if cover + 1 >= 255:
                values.append(ink)
        pixel[k] = (min(values), max(values))


def picture(runs):
    frame = [[[(255, 255)] * 3 for _ in range(WIDTH)] for _ in range(HEIGHT)]
    placed = [Placed(run) for run in runs]
    for run in placed:
        if run.box:
            # The drawing module's polygon edges start and end on quarter
            # pixels rows (nearest, ties to even); across, they are exact.
            x, y, w, h = run.box
            top, bottom = round(4 * f32(y)) / 4, round(4 * f32(y + h)) / 4
            cover = _cairo_cover([(x, top, w, bottom - top)], WIDTH, HEIGHT)
            for y in range(HEIGHT):
                for x in range(WIDTH):
                    _blend(frame, x, y, run.background, cover[y][x], True)
    for colour_of, moved in ((lambda r: r.shadow, lambda r: (r.sdx, r.sdy)), (lambda r: r.ink, lambda r: (0, 0))):
        for run in placed:
            colour = colour_of(run)
            if colour < 0:
                continue
            dx, dy = moved(run)
            for my, row in enumerate(run.mask):
                for mx, cover in enumerate(row):
                    _blend(frame, run.origin[0] + mx + dx, run.origin[1] + my + dy, colour, cover)
    return frame


def write(folder):
    with open(os.path.join(folder, "runs.txt"), "w") as out:
        out.write("frame\t%d\t%d\t%d\n" % (WIDTH, HEIGHT, PAPER))
        for run in RUNS:
            fields = ["run"] + [repr(v) if isinstance(v, float) else str(v) for v in run[:-1]]
            out.write("\t".join(fields + [run[-1].encode("utf-16-le").hex()]) + "\n")
    frame = picture(RUNS)
    for name, bound in (("runs-low.ppm", 0), ("runs-high.ppm", 1)):
        with open(os.path.join(folder, name), "wb") as ppm:
            ppm.write(b"P6 %d %d 255\n" % (WIDTH, HEIGHT))
            ppm.write(bytes(channel[bound] for row in frame for pixel in row for channel in pixel))


if __name__ == "__main__":
    os.makedirs(sys.argv[1], exist_ok=True)
    write(sys.argv[1])
