"""What a page showing a text document must look like, computed apart from
the engine: lines and their items placed by the layout model
(text_layout_model), characters by the measuring model, and each glyph's
coverage from FreeType (python3-freetype, unhinted outline at the run's
pixel size, at the model's fractional position), composited in the text
colour over the paper.

    text_page_oracle.py OUT_FOLDER

writes, for each frame, NAME.txt (the document, in text_layout_model's case
format: doc, para and run lines, then "frame WIDTH HEIGHT SCROLL_X SCROLL_Y
PAPER INK") and the expected frame's bounds NAME-low.ppm and NAME-high.ppm
(each channel composited with every coverage within a level of the
model's), then the single runs' page
of text_runs_page_model.
"""
import math
import os
import sys

import freetype

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import text_layout_model as layout_model  # noqa: E402
import text_render_oracle as render_oracle  # noqa: E402
import text_measure_model as model  # noqa: E402
import text_runs_page_model as runs_model  # noqa: E402

SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
SERIF = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
WIDTH, HEIGHT = 320, 200
PAPER, INK = 0xFFFFFF, 0x000000


def paragraph(alignment, runs, default_tab=48.0, tabs=(), bullet=None):
    para = {"left": 0, "right": 0, "lineIndent": 0, "indentFirst": True, "spaceBefore": 0.0, "spaceAfter": 6.0,
            "spacing": (0, 1, False), "alignment": alignment, "defaultTab": default_tab, "tabs": list(tabs),
            "runs": runs}
    if bullet:
        para["bullet"] = bullet
    return para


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

# Lists on the text drawable: a heading, two text bullets, then numbered
# paragraphs (decimal, roman between brackets, words wide enough to push the
# text to a tab stop).
DOT = ("text", SANS, 12.0, "\u2022")
LISTS = {
    "wrap": 300.0, "marginLeft": 0, "marginRight": 0, "marginTop": 0, "frameWidth": WIDTH,
    "paras": [
        paragraph(0, [(SERIF, 14.0, "Things to take", False)]),
        paragraph(0, [(SANS, 12.0, "Bread from the baker on the corner", False)], bullet=DOT),
        paragraph(0, [(SERIF, 12.0, "Milk, ", False), (SANS, 12.0, "and cheese", False)], bullet=DOT),
        paragraph(0, [(SERIF, 12.0, "A numbered paragraph long enough to wrap onto its next line", False)],
                  bullet=("number", SERIF, 12.0, 0, "", ".")),
        paragraph(2, [(SANS, 12.0, "Centred and second", False)], bullet=("number", SANS, 12.0, 2, "(", ")")),
        paragraph(0, [(SERIF, 12.0, "In words", False)], bullet=("number", SERIF, 12.0, 6, "", ":")),
    ],
}
# The drawable's frames: name, the document, scroll x and y, selection,
# scale (the drawable's own, about the page's top-left corner).
# Scrolled down by a line, the frame starts at the second line's top (the
# selection is shown scrolled back to the top); the
# edit deletes the second bullet's paragraph end, so its text joins the
# numbered paragraph and takes its bullet (the numbers that follow stay).
LIST_FRAMES = [
    ("lists", LISTS, 0.0, 0.0, None, 1.0),
    ("lists-down", LISTS, 0.0, None, None, 1.0),
    ("lists-selected", LISTS, 0.0, 0.0, (40, 48), 1.0),
    ("lists-edited", layout_model.edit_doc(LISTS, 66, 1, None), 0.0, 0.0, None, 1.0),
    # At twice the size the glyphs are rendered at twice the pixel size at
    # twice the positions (the page shows the top-left quarter).
    ("lists-scaled", layout_model.edit_doc(LISTS, 66, 1, None), 0.0, 0.0, None, 2.0),
]

FRAMES = [
    # name, scroll x, scroll y, selected characters (first, end) or None
    ("page", 0.0, 0.0, None),
    # Scrolled by fractions of a pixel, the first line wholly out of the
    # frame (lines the frame cuts are left out unless asked for).
    ("scrolled", -2.25, 23.5, None),
    # Characters 2 to 9 of the centred paragraph's first line (the first
    # paragraph holds 31 characters and its end).
    ("selected", 0.0, 0.0, (34, 42)),
]


def _engine_origin(pen, baseline, dx, dy, h, position, ink_top):
    """A glyph's origin as the run computes it, in single precision: in its
    mask (the pen's fraction, one pixel in, five down), then moved by the
    mask's whole-pixel origin. Computed in page coordinates instead, an
    origin on a 1/64-pixel rounding tie (centred lines put many there) may
    round the other way."""
    f32 = model.f32
    px, py = f32(pen + dx), f32(baseline + dy)
    fx = f32(px - math.floor(px))
    top = math.floor(f32(py - ink_top))
    fy = f32(py - top)
    x = f32(f32(fx + 1.0) + f32(h * position))
    y = f32(fy + 5.0)
    return math.floor(px) - 1 + x, top - 5 + y


def _scaled_origin(pen, baseline, dx, dy, h, position, ink_top, scale):
    """A glyph's origin as a run under a scaling transform computes it: the
    pen mapped through the scale, its mask's whole-pixel origin taken from
    the scaled ink box's top-left, the glyph steps by the scaled matrix."""
    f32 = model.f32
    px, py = f32(f32(pen + dx) * scale), f32(f32(baseline + dy) * scale)
    fx = f32(px - math.floor(px))
    fy = f32(py - math.floor(f32(py + f32(-ink_top * scale))))
    x = f32(f32(fx + 1.0) + f32(f32(h * scale) * position))
    y = f32(fy + 5.0)
    return int(f32(f32(px - fx) - 1.0)) + x, int(f32(f32(py - fy) - 5.0)) + y


def _origin(pen, baseline, dx, dy, h, position, ink_top, scale):
    if scale == 1.0:
        return _engine_origin(pen, baseline, dx, dy, h, position, ink_top)
    return _scaled_origin(pen, baseline, dx, dy, h, position, ink_top, scale)


def coverage(doc, dx, dy, scale=1.0):
    canvas = [[0] * WIDTH for _ in range(HEIGHT)]
    placed = []
    layout_model.layout(doc, placed)
    faces = {}
    for line, baseline, x, _, _, _, _ in placed:
        f32 = model.f32
        pen = f32(x)
        for item in line.items:
            m = item.metrics()
            if item.chars:
                result = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars))
                face = faces.setdefault(item.font, freetype.Face(item.font))
                size, h = m["size"], m["h"]
                ink_top = render_oracle.glyph_ink_top(item.font, item.chars, size)
                for i, ch in enumerate(item.chars):
                    if ch == " ":
                        continue
                    gx, gy = _origin(pen, baseline, dx, dy, h, result.positions[i - 1] if i else 0.0, ink_top,
                                     scale)
                    render_oracle.draw_glyph(face, ch, model.f32(size * scale), gx, gy, canvas)
            # The pen moves on by the item's whole width: text, trailing
            # spaces and tab.
            pen = f32(pen + m["width"])
    # Bullets: the text in the box in front of the paragraph's first line,
    # ten pixels in, on that line's baseline.
    seen = set()
    for line, baseline, x, _, _, _, index in placed:
        para = doc["paras"][index]
        if index in seen or not para.get("bullet"):
            continue
        seen.add(index)
        bullet = para["bullet"]
        text = para["bullet_text"]
        item = layout_model.Item(bullet[1], bullet[2], text, False)
        m = item.metrics()
        result = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars))
        face = faces.setdefault(item.font, freetype.Face(item.font))
        ink_top = render_oracle.glyph_ink_top(item.font, item.chars, m["size"])
        pen = f32(f32(f32(x) - para["box"]) + 10.0)
        for i, ch in enumerate(item.chars):
            if ch != " ":
                gx, gy = _origin(pen, baseline, dx, dy, m["h"], result.positions[i - 1] if i else 0.0, ink_top,
                                 scale)
                render_oracle.draw_glyph(face, ch, model.f32(m["size"] * scale), gx, gy, canvas)
    return canvas


def selection_box(doc, first, end):
    """The inverted pixels (left, top, right, bottom, inclusive) of a
    selection of characters [first, end) within one line: the polygon from
    the first character's x to the end character's x plus 2, over the line's
    height (and the paragraph's space after, on its last line), corners
    truncated, filled as GDI fills polygons (the right and
    bottom edges left out)."""
    placed = []
    layout_model.layout(doc, placed)
    f32 = model.f32
    counter = 0
    for k, (line, baseline, x, top, sa, sd, para) in enumerate(placed):
        if counter <= first < counter + line.count:
            pen = f32(x)
            position = counter
            start = stop = None
            for item in line.items:
                n = item.count()
                m = item.metrics()
                result = model.measure(model.Run(font=item.font, points=item.points, dpi=96, text=item.chars))

                def char_x(i):
                    return 0.0 if i < 1 else f32(m["h"] * result.positions[i - 1])
                if start is None and first < position + n:
                    start = f32(pen + char_x(first - position))
                if end <= position + n:
                    stop = f32(pen + char_x(end - position))
                    break
                position += n
                pen = f32(pen + m["width"])
            assert start is not None and stop is not None, "one line only"
            # A paragraph's last line covers the space after it too.
            height = f32(sa + sd)
            if k + 1 == len(placed) or placed[k + 1][6] != para:
                assert k + 1 < len(placed), "the text's last line covers its unspaced descent"
                height = f32(height + doc["paras"][para]["spaceAfter"])
            bottom = f32(top + height) + 1.0
            return int(start), int(f32(stop + 3.0) - 1.0) - 1, int(top), int(bottom - 1.0) - 1
        counter += line.count
        if k + 1 == len(placed) or placed[k + 1][6] != para:
            counter += 1  # the paragraph's end
    raise ValueError("selection outside the text")


def write_document(out, doc, scroll_x, scroll_y):
    layout_model.write_document(out, doc)
    out.write("frame\t%d\t%d\t%r\t%r\t%d\t%d\n" % (WIDTH, HEIGHT, scroll_x, scroll_y, PAPER, INK))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, doc, scroll_x, scroll_y, selection, scale in [(f[0], DOCUMENT) + f[1:] + (1.0,) for f in FRAMES] + \
            LIST_FRAMES:
        if scroll_y is None:
            placed = []
            layout_model.layout(doc, placed)
            scroll_y = placed[1][3]
        with open(os.path.join(folder, name + ".txt"), "w") as out:
            write_document(out, doc, scroll_x, scroll_y)
            if selection:
                out.write("select\t%d\t%d\n" % selection)
        canvas = coverage(doc, -scroll_x, -scroll_y, scale)
        box = selection_box(doc, *selection) if selection else None
        # Each channel's bounds, composited as the colour spans mix with
        # every coverage within a level of the model's.
        frame = [[[((PAPER >> s) & 255,) * 2 for s in (0, 8, 16)] for _ in range(WIDTH)] for _ in range(HEIGHT)]
        for y, row in enumerate(canvas):
            for x, c in enumerate(row):
                runs_model.blend_bounds(frame[y][x], INK, c)
                if box and box[0] <= x <= box[1] and box[2] <= y <= box[3]:
                    frame[y][x] = [(255 - hi, 255 - lo) for lo, hi in frame[y][x]]  # the selection inverts
        for suffix, bound in (("-low", 0), ("-high", 1)):
            with open(os.path.join(folder, name + suffix + ".ppm"), "wb") as ppm:
                ppm.write(b"P6 %d %d 255\n" % (WIDTH, HEIGHT))
                ppm.write(bytes(channel[bound] for row in frame for pixel in row for channel in pixel))
    runs_model.write(folder)


if __name__ == "__main__":
    main()
