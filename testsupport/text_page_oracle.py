"""What a page showing a text document must look like, computed apart from
the engine: lines and their items placed by the layout model
(text_layout_model), characters by the measuring model, and each glyph's
coverage from FreeType (python3-freetype, unhinted outline at the run's
pixel size, at the model's fractional position), composited in the text
colour over the paper.

    text_page_oracle.py OUT_FOLDER

writes, for each frame, NAME.txt (the document, in text_layout_model's case
format: doc, para and run lines, then "frame WIDTH HEIGHT SCROLL_X SCROLL_Y
PAPER INK") and NAME.ppm (the expected frame).
"""
import math
import os
import sys

import freetype

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_layout_model as layout_model  # noqa: E402
import text_measure_model as model  # noqa: E402

SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
SERIF = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
WIDTH, HEIGHT = 320, 200
PAPER, INK = 0xFFFFFF, 0x000000


def paragraph(alignment, runs, default_tab=48.0, tabs=()):
    return {"left": 0, "right": 0, "lineIndent": 0, "indentFirst": True, "spaceBefore": 0.0, "spaceAfter": 6.0,
            "spacing": (0, 1, False), "alignment": alignment, "defaultTab": default_tab, "tabs": list(tabs),
            "runs": runs}


# A left paragraph whose runs sit after tabs (a default stop and a set one),
# then a centred paragraph of two faces that wraps onto a second line.
DOCUMENT = {
    "wrap": 300.0, "marginLeft": 0, "marginRight": 0, "marginTop": 0, "frameWidth": WIDTH,
    "paras": [
        paragraph(0, [(SANS, 12.0, "Name", True), (SERIF, 14.0, "after a stop", True),
                      (SANS, 10.0, "and a set one", False)], tabs=[(200.0, 0)]),
        paragraph(2, [(SERIF, 12.0, "A centred paragraph, ", False),
                      (SANS, 12.0, "whose words wrap onto the next line here", False)]),
    ],
}

FRAMES = [
    # name, scroll x, scroll y
    ("page", 0.0, 0.0),
    # Scrolled by fractions of a pixel, the first line wholly out of the
    # frame (lines the frame cuts are left out unless asked for).
    ("scrolled", -2.25, 23.5),
]


def _round(value):
    # Half away from zero, as C's lround.
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


def coverage(doc, dx, dy):
    canvas = [[0] * WIDTH for _ in range(HEIGHT)]
    placed = []
    layout_model.layout(doc, placed)
    faces = {}
    for line, baseline, x in placed:
        f32 = model.f32
        pen = f32(x)
        for item in line.items:
            m = item.metrics()
            if item.chars:
                result = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars))
                face = faces.setdefault(item.font, freetype.Face(item.font))
                size, h = m["size"], m["h"]
                for i, ch in enumerate(item.chars):
                    if ch == " ":
                        continue
                    gx = pen + (h * result.positions[i - 1] if i else 0.0) + dx
                    gy = baseline + dy
                    face.load_char(ch, freetype.FT_LOAD_NO_SCALE | freetype.FT_LOAD_NO_HINTING |
                                   freetype.FT_LOAD_NO_BITMAP)
                    ox, oy = math.floor(gx), math.floor(gy)
                    raw = face.glyph.outline._FT_Outline
                    for k in range(raw.n_points):
                        point = raw.points[k]
                        px = point.x * size + (gx - ox)
                        py = -point.y * size + (gy - oy)
                        point.x = _round(px * 64.0)
                        point.y = -_round(py * 64.0)
                    face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
                    bitmap = face.glyph.bitmap
                    left, top = face.glyph.bitmap_left, face.glyph.bitmap_top
                    for row in range(bitmap.rows):
                        for col in range(bitmap.width):
                            cx, cy = ox + left + col, oy - top + row
                            if 0 <= cx < WIDTH and 0 <= cy < HEIGHT:
                                canvas[cy][cx] = min(255, canvas[cy][cx] + bitmap.buffer[row * bitmap.pitch + col])
            # The pen moves on by the item's whole width: text, trailing
            # spaces and tab.
            pen = f32(pen + m["width"])
    return canvas


def channel(paper, ink, cover, shift):
    p, i = (paper >> shift) & 255, (ink >> shift) & 255
    return (p * (255 - cover) + i * cover + 127) // 255


def write_document(out, doc, scroll_x, scroll_y):
    out.write("doc\t%r\t%d\t%d\t%d\t%d\n" % (doc["wrap"], doc["marginLeft"], doc["marginRight"], doc["marginTop"],
                                          doc["frameWidth"]))
    for para in doc["paras"]:
        tabs = ",".join("%r:%d" % t for t in para["tabs"]) or "-"
        v, d, m = para["spacing"]
        out.write("para\t%d\t%d\t%d\t%d\t%r\t%r\t%d\t%d\t%d\t%d\t%r\t%s\n" % (
            para["left"], para["right"], para["lineIndent"], int(para["indentFirst"]), para["spaceBefore"],
            para["spaceAfter"], v, d, int(m), para["alignment"], para["defaultTab"], tabs))
        for font, points, text, tab in para["runs"]:
            out.write("run\t%s\t%r\t%s\t%d\n" % (font, points, text.encode("utf-16-le").hex(), int(tab)))
    out.write("frame\t%d\t%d\t%r\t%r\t%d\t%d\n" % (WIDTH, HEIGHT, scroll_x, scroll_y, PAPER, INK))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, scroll_x, scroll_y in FRAMES:
        with open(os.path.join(folder, name + ".txt"), "w") as out:
            write_document(out, DOCUMENT, scroll_x, scroll_y)
        canvas = coverage(DOCUMENT, -scroll_x, -scroll_y)
        with open(os.path.join(folder, name + ".ppm"), "wb") as ppm:
            ppm.write(b"P6 %d %d 255\n" % (WIDTH, HEIGHT))
            pixels = bytearray()
            for row in canvas:
                for c in row:
                    # Colours hold red in the low byte.
                    pixels += bytes((channel(PAPER, INK, c, 0), channel(PAPER, INK, c, 8), channel(PAPER, INK, c, 16)))
            ppm.write(bytes(pixels))


if __name__ == "__main__":
    main()
