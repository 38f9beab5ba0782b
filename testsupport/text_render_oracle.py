"""What a text run's mask must hold, computed apart from the engine: glyph
coverage from FreeType (python3-freetype, unhinted outlines at the run's
pixel size, moved by the same sub-pixel offset) at the positions of the
measuring model (text_measure_model), and the underline's coverage from
cairo (python3-cairo) over the same rectangle.

    text_render_oracle.py OUT_FOLDER

writes one PGM per case (coverage 0..255, width x height of the canvas) and
cases.txt: NAME FONT POINTS DPI PEN_X PEN_Y UNDERLINE_STYLE OFFSET THICKNESS TEXT_HEX.
The canvas is the mask's coordinate space: the run's baseline start lies at
(1 + sub-pixel x, 5 + sub-pixel y).
"""
import ctypes
import math
import os
import sys

import cairo
import freetype
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_measure_model as model  # noqa: E402

WIDTH, HEIGHT = 420, 70


def _round(value):
    # Half away from zero, as C's lround.
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)

SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
SERIF = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
SERIF_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf"
MONO = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

CASES = [
    # name, font, points, dpi, pen x, pen y, underline style, offset, thickness, text
    ("plain", SANS, 12.0, 96, 10.0, 30.0, 0, 0, 0, "Hamburgefonstiv"),
    ("half", SANS, 24.0, 96, 10.5, 30.0, 0, 0, 0, "Wavy text, 42!"),
    ("quarter", DEJAVU, 18.0, 96, 3.25, 40.0, 0, 0, 0, "Quarter px"),
    ("underlined", SERIF, 24.0, 96, 7.75, 30.0, 1, 3.0, 2.0, "Under line"),
    # Sizes whose scale is no power of two, at offsets off the 1/64 grid.
    ("serif9", SERIF, 9.0, 96, 2.3, 20.0, 0, 0, 0, "Quick brown fox jumps"),
    ("mono13", MONO, 13.0, 72, 5.6875, 25.4, 0, 0, 0, "jumps{}[]()@"),
    ("dejavu17", DEJAVU, 17.0, 96, 0.83, 33.37, 0, 0, 0, "Sphinx & Co. g%"),
    ("bold30", SERIF_BOLD, 30.0, 96, 11.1, 44.9, 0, 0, 0, "Ag W&Q"),
    ("sans10", SANS, 10.5, 120, 4.4, 19.6, 0, 0, 0, "0123456789 $@#"),
]


def pixel_scales(run):
    """The run's (size, horizontal scale) in pixels per font unit. A new
    transform starts at 12 points and keeps that size (not 12000 * 0.001 in
    single precision) when a run of 12 points asks for it."""
    f32 = model.f32
    size, h, _, _ = model.scales(run)
    upem = TTFont(run.font)["head"].unitsPerEm
    per_point = f32(run.dpi / (upem * 72.0))
    target = f32(f32(run.points * run.scale) * 1000.0)
    if run.baseline_mode != 0:
        target = f32(target * f32(0.66))
    start = f32(per_point * 12.0)
    if per_point and f32(f32(start / per_point) * 1000.0) == target:
        size = start
        h = f32(size * f32(run.width_scale))
    return size, h


def glyph_ink_top(font_path, text, size):
    font = TTFont(font_path)
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    from fontTools.pens.boundsPen import BoundsPen
    top = None
    for ch in text.rstrip(" "):
        if ch == " " or ord(ch) not in cmap:
            continue
        pen = BoundsPen(glyphs)
        glyphs[cmap[ord(ch)]].draw(pen)
        if pen.bounds:
            y_max = pen.bounds[3]
            top = y_max if top is None else max(top, y_max)
    return model.f32(model.f32(top or 0) * size)


def draw_glyph(face, ch, size, gx, gy, canvas):
    """The character's coverage, its origin at (gx, gy), into the canvas
    (rows of values), placed as FreeType places a scaled glyph: unscaled
    outline points scaled to 1/64 pixels about the glyph origin (y up,
    rounded half away from zero, as FT_MulFix rounds), moved by the origin
    in 1/64 pixels, then rendered by FreeType; where glyphs overlap the
    larger coverage stays, as in a run's mask."""
    height, width = len(canvas), len(canvas[0])
    face.load_char(ch, freetype.FT_LOAD_NO_SCALE | freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
    ox, oy = math.floor(gx), math.floor(gy)
    dx, dy = _round(gx * 64.0) - 64 * ox, _round(gy * 64.0) - 64 * oy
    raw = face.glyph.outline._FT_Outline
    for k in range(raw.n_points):
        point = raw.points[k]
        point.x = _round(point.x * size * 64.0) + dx
        point.y = -(_round(-point.y * size * 64.0) + dy)
    face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
    bitmap = face.glyph.bitmap
    left, top = face.glyph.bitmap_left, face.glyph.bitmap_top
    for row in range(bitmap.rows):
        for col in range(bitmap.width):
            x, y = ox + left + col, oy - top + row
            if 0 <= x < width and 0 <= y < height:
                canvas[y][x] = max(canvas[y][x], bitmap.buffer[row * bitmap.pitch + col])


def render(case):
    name, path, points, dpi, pen_x, pen_y, style, offset, thickness, text = case
    run = model.Run(font=path, points=points, dpi=dpi, text=text)
    result = model.measure(run)
    size, h = pixel_scales(run)
    ink_top = glyph_ink_top(path, text, size)
    fx = pen_x - math.floor(pen_x)
    fy = pen_y - math.floor(pen_y - ink_top)
    canvas = [[0] * WIDTH for _ in range(HEIGHT)]
    face = freetype.Face(path)
    body = text.rstrip(" ")
    for i, ch in enumerate(body):
        if ch == " ":
            continue
        gx = 1 + fx + (h * result.positions[i - 1] if i else 0.0)
        gy = 5 + fy
        draw_glyph(face, ch, size, gx, gy, canvas)
    if style:
        # The underline: from the mask's left margin over the span, centred
        # thickness / 2 below floor(offset + fy) + 5.
        span = result.text_width + result.spacing_total
        start_x = math.floor(fx + 1)
        end_x = math.ceil(span + fx + 1)
        y = math.floor(offset + fy) + 5 + thickness / 2
        surface = cairo.ImageSurface(cairo.FORMAT_A8, WIDTH, HEIGHT)
        ctx = cairo.Context(surface)
        ctx.rectangle(start_x, y - thickness / 2, end_x - start_x, thickness)
        ctx.fill()
        surface.flush()
        data = surface.get_data()
        stride = surface.get_stride()
        for row in range(HEIGHT):
            for col in range(WIDTH):
                cover = data[row * stride + col]
                # Coverage adds where the line crosses glyph ink, up to full.
                canvas[row][col] = min(255, canvas[row][col] + cover)
    return canvas


GDI_FACES = [
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
]
GDI_TEXT = "Sphinx of black quartz, judge my vow"


def win_round(value):
    return int(math.floor(value + 0.5))


def write_gdi_metrics(out):
    """Windows' metrics of a LOGFONT of character height -h from OS/2 and
    hhea, and the text's extent from FreeType's advances as a monochrome
    (hinted) face renders them."""
    for path in GDI_FACES:
        font = TTFont(path)
        os2, hhea, upem = font["OS/2"], font["hhea"], font["head"].unitsPerEm
        for height in (10, 16, 32):
            scale = height / upem
            ascent = win_round(os2.usWinAscent * scale)
            descent = win_round(os2.usWinDescent * scale)
            gap = hhea.lineGap - ((os2.usWinAscent + os2.usWinDescent) - (hhea.ascent - hhea.descent))
            leading = max(0, win_round(gap * scale))
            average = win_round(os2.xAvgCharWidth * scale)
            face = freetype.Face(path)
            face.set_char_size(height * 64, height * 64, 72, 72)
            extent = 0
            for ch in GDI_TEXT:
                face.load_char(ch, freetype.FT_LOAD_TARGET_MONO)
                extent += (face.glyph.advance.x + 32) >> 6
            out.write("\t".join(["gdi", path, str(height), str(ascent), str(descent), str(leading), str(average),
                                  str(extent), GDI_TEXT]) + "\n")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "gdi.txt"), "w") as out:
        write_gdi_metrics(out)
    with open(os.path.join(folder, "cases.txt"), "w") as out:
        for case in CASES:
            canvas = render(case)
            with open(os.path.join(folder, case[0] + ".pgm"), "wb") as pgm:
                pgm.write(b"P5 %d %d 255\n" % (WIDTH, HEIGHT))
                pgm.write(bytes(v for row in canvas for v in row))
            name, path, points, dpi, pen_x, pen_y, style, offset, thickness, text = case
            out.write("\t".join([name, path, repr(points), str(dpi), repr(pen_x), repr(pen_y), str(style),
                                 repr(offset), repr(thickness), text.encode("utf-16-le").hex()]) + "\n")


if __name__ == "__main__":
    main()
